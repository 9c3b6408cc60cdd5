/* The same loop on freeglut: its timers fire once, so the tick re-arms itself.
   With the argument "idle" it runs no timer and waits until killed. */
#include <GL/freeglut.h>
#include "timer_stats.h"

static void display(void)
{
    glClearColor(0.1f, 0.2f, 0.3f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glutSwapBuffers();
    if (benchFrame())
        glutLeaveMainLoop();
}

static void tick(int value)
{
    glutPostRedisplay();
    glutTimerFunc(BENCH_INTERVAL_MS, tick, value);
}

int main(int argc, char **argv)
{
    glutInit(&argc, argv);
    glutSetOption(GLUT_ACTION_ON_WINDOW_CLOSE, GLUT_ACTION_GLUTMAINLOOP_RETURNS);
    glutInitContextVersion(3, 2);
    glutInitContextProfile(GLUT_CORE_PROFILE);
    /* Fenestra's fixed format: 8 bits of alpha, double buffer, depth, stencil, 4 samples. */
    glutInitDisplayMode(GLUT_RGBA | GLUT_ALPHA | GLUT_DOUBLE | GLUT_DEPTH | GLUT_STENCIL | GLUT_MULTISAMPLE);
    glutSetOption(GLUT_MULTISAMPLE, 4);
    glutInitWindowSize(400, 400);
    glutInitWindowPosition(30, 60);
    glutCreateWindow("freeglut timer");
    glutDisplayFunc(display);
    if (!benchIdle(argc, argv))
        glutTimerFunc(BENCH_INTERVAL_MS, tick, 0);
    glutMainLoop();
    benchReport("freeglut");
    return 0;
}
