/* input_explorer: prints what Fenestra delivers for every key, mouse button
   and pointer move, and what its queries answer. "g" prints the answers of
   glutGet, glutKeyIsDown and glutMouseIsDown; Escape quits. The window turns
   lighter while the left button is held. Plain C, on the C interface.

   usage: input_explorer */

#include "fenestra/Fenestra.h"

#include <GL/gl.h>

#include <stdio.h>

/* Keys that type no character deliver these codes; Control with a letter
   delivers 1 to 26, so several of them mean two keys. */
static const char *specialKeyName(unsigned char code)
{
    static const char *const names[32] = {
        "no character", "F1",   "F2", "F3",    "F4",      "F5",        "F6",   "F7",  "Backspace",
        "Tab",          NULL,   NULL, NULL,    "Return",  NULL,        NULL,   NULL,  NULL,
        NULL,           NULL,   NULL, NULL,    "Page Up", "Page Down", "Home", "End", "Forward Delete",
        "Escape",       "Left", "Up", "Right", "Down"};
    if (code == 127)
        return "Delete";
    return code < 32 && names[code] != NULL ? names[code] : "";
}

static void printKey(const char *what, unsigned char key, int x, int y)
{
    if (key >= 32 && key < 127)
        printf("%s %3d '%c'", what, key, key);
    else if (key >= 1 && key <= 26)
        printf("%s %3d (%s%sControl+%c)", what, key, specialKeyName(key), *specialKeyName(key) ? " or " : "",
               'A' + key - 1);
    else
        printf("%s %3d (%s)", what, key, specialKeyName(key));
    /* 19, 20 and 21 ask for Shift, Control and Alt, which never reach the key callbacks themselves. */
    printf(" at %d,%d%s%s%s\n", x, y, glutKeyIsDown(19) ? " with Shift" : "", glutKeyIsDown(20) ? " with Control" : "",
           glutKeyIsDown(21) ? " with Alt" : "");
}

static void printQueries(void)
{
    printf("glutGet(GLUT_WINDOW_WIDTH) = %d\n", glutGet(GLUT_WINDOW_WIDTH));
    printf("glutGet(GLUT_WINDOW_HEIGHT) = %d\n", glutGet(GLUT_WINDOW_HEIGHT));
    printf("glutGet(GLUT_ELAPSED_TIME) = %d\n", glutGet(GLUT_ELAPSED_TIME));
    printf("glutGet(FENESTRA_MOUSE_X) = %d\n", glutGet(FENESTRA_MOUSE_X));
    printf("glutGet(FENESTRA_MOUSE_Y) = %d\n", glutGet(FENESTRA_MOUSE_Y));
    printf("glutGet(FENESTRA_STOP_REQUESTED) = %d\n", glutGet(FENESTRA_STOP_REQUESTED));
    printf("glutKeyIsDown: Shift %d, Control %d, Alt %d\n", glutKeyIsDown(19), glutKeyIsDown(20), glutKeyIsDown(21));
    printf("glutMouseIsDown(0) = %d\n", glutMouseIsDown(0));
}

static void display(void)
{
    if (glutMouseIsDown(0))
        glClearColor(0.55f, 0.55f, 0.6f, 1.0f);
    else
        glClearColor(0.15f, 0.15f, 0.2f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
}

/* Key x and y are window coordinates with y upward, unlike the mouse's. */
static void keyDown(unsigned char key, int x, int y)
{
    printKey("key down", key, x, y);
    if (key == 'g')
        printQueries();
    if (key == 27)
        glutExit();
}

static void keyUp(unsigned char key, int x, int y) { printKey("key up  ", key, x, y); }

/* Mouse x and y are view coordinates: origin at the top-left, y downward. */
static void mouse(int button, int state, int x, int y)
{
    printf("mouse button %d %s at %d,%d\n", button, state == 0 ? "down" : "up", x, y);
    glutPostRedisplay();
}

static void drag(int x, int y) { printf("drag to %d,%d\n", x, y); }

static void move(int x, int y) { printf("move to %d,%d\n", x, y); }

static void reshape(int width, int height) { printf("reshape to %d x %d\n", width, height); }

int main(int argc, char **argv)
{
    setvbuf(stdout, NULL, _IOLBF, 0); /* a line at a time, into a pipe or a file too */
    glutInit(&argc, argv);
    if (glutCreateWindow("Input explorer") < 0)
        return 1;
    glutDisplayFunc(display);
    glutReshapeFunc(reshape);
    glutKeyboardFunc(keyDown);
    gKeyUp = keyUp; /* there is no setter for key-up: the slot is assigned */
    glutMouseFunc(mouse);
    glutMotionFunc(drag);
    glutPassiveMotionFunc(move);

    printf("type, click and move the pointer; g prints the queries, Escape quits\n");
    printQueries();
    glutMainLoop();
    printf("glutMainLoop returned\n");
    printQueries();
    return 0;
}
