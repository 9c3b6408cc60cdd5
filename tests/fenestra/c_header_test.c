/* The public header is valid C11: this program includes it, calls into the
   library and reads and assigns its globals. It needs no X display. */
#include "c_checks.h"

#include "fenestra/Fenestra.h"

#include <stdio.h>
#include <string.h>

static void keyUp(unsigned char key, int x, int y)
{
    (void)key;
    (void)x;
    (void)y;
}

int main(void)
{
    CHECK(gWindowInitWidth == 400 && gWindowInitHeight == 400);
    CHECK(gWindowInitPositionX == 30 && gWindowInitPositionY == 60);
    CHECK(strcmp(gTitle, "Fenestra window") == 0);
    glutInitWindowSize(640, 480);
    CHECK(gWindowInitWidth == 640 && gWindowInitHeight == 480);
    gKeyUp = keyUp; /* the key-up callback has no setter */
    CHECK(gKeyUp == keyUp);
    CHECK(glutGet(GLUT_WINDOW_WIDTH) == 0);
    CHECK(glutMouseIsDown(10) == 0);
    CHECK(gMousePosition.x == 0.0 && gSavedWindowPosition.size.width == 0.0);
    glutSetWindowTitle("from C");
    CHECK(strcmp(gTitle, "from C") == 0);
    glutExit();
    CHECK(glutGet(FENESTRA_STOP_REQUESTED) == 1);
    return checksResult();
}
