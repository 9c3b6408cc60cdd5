/* Step 1 of docs/getting-started.md: a window filled with a clear colour.
   Escape quits. Plain C; links fenestra only.

   usage: step1_window */

#include "fenestra/Fenestra.h"

#include <GL/gl.h>

/* Called whenever the window needs drawing; the frame is shown when it returns. */
static void display(void) { glClear(GL_COLOR_BUFFER_BIT); }

static void keyboard(unsigned char key, int x, int y)
{
    (void)x;
    (void)y;
    if (key == 27) /* Escape */
        glutExit();
}

int main(int argc, char **argv)
{
    glutInit(&argc, argv);
    glutInitWindowSize(400, 300);
    if (glutCreateWindow("Step 1: a window") < 0)
        return 1; /* no display: Fenestra has said why */
    /* The window's OpenGL 3.2 context is current from glutCreateWindow on. */
    glClearColor(0.15f, 0.35f, 0.6f, 1.0f);
    glutDisplayFunc(display);
    glutKeyboardFunc(keyboard);
    glutMainLoop();
    return 0;
}
