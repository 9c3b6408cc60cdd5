/* The demo's loop on Fenestra: a 20 ms repeating redisplay timer, a clear per
   draw. With the argument "idle" it runs no timer and waits until killed. */
#include "fenestra/Fenestra.h"
#include "timer_stats.h"

#include <GL/gl.h>

static void display(void)
{
    glClearColor(0.1f, 0.2f, 0.3f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    if (benchFrame())
        glutExit();
}

int main(int argc, char **argv)
{
    glutInit(&argc, argv);
    if (glutCreateWindow("Fenestra timer") < 0)
        return 1;
    glutDisplayFunc(display);
    if (!benchIdle(argc, argv))
        glutRepeatingTimer(BENCH_INTERVAL_MS);
    glutMainLoop();
    benchReport("fenestra");
    return 0;
}
