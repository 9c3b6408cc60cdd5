// globeshine: a gloss-mapped Earth that turns in a window.
// The sea carries a specular highlight, the land does not; "+" and "-" change
// the turning speed and the space bar switches the shading.

#include "fenestra/Fenestra.h"
#include "meshwick/Meshwick.hpp"
#include "pictor/Pictor.h"
#include "shadrel/Shadrel.h"
#include "tensorik/Tensorik.hpp"

GLuint program = 0;
Model *m = nullptr;
GLuint tex = 0;
GLuint gloss = 0;
int texon = 0;
float speed = 0.1f;
float a = 0;
mat4 translationMatrix;
mat4 projectionMatrix;

static void uploadMatrix(const char *name, const mat4 &matrix)
{
    // Matrices are stored row by row, so GL transposes them on the way in.
    glUniformMatrix4fv(glGetUniformLocation(program, name), 1, GL_TRUE, matrix.m);
}

void init()
{
    glClearColor(0.2, 0.2, 0.5, 0.0);
    glEnable(GL_DEPTH_TEST);
    glEnable(GL_CULL_FACE);
    glCullFace(GL_BACK);
    printError("GL inits");

    program = loadShaders("tex.vert", "tex.frag");
    glUseProgram(program);
    printError("init shader");

    m = LoadModel("sphere.obj");

    translationMatrix = T(0, 0, -3);
    projectionMatrix = frustum(-0.5, 0.5, -0.5, 0.5, 1.0, 30.0);
    uploadMatrix("camMatrix", translationMatrix);
    uploadMatrix("projMatrix", projectionMatrix);
    printError("init arrays");

    glUniform1i(glGetUniformLocation(program, "tex"), 0);
    glUniform1i(glGetUniformLocation(program, "gloss"), 1);

    // Each texture stays bound to the unit active while it loads; nothing binds them again.
    glActiveTexture(GL_TEXTURE0);
    PictorTextureSimple("Earth.tga", &tex);
    glActiveTexture(GL_TEXTURE1);
    PictorTextureSimple("Earthgloss.tga", &gloss);

    glUniform1i(glGetUniformLocation(program, "texon"), texon);
}

void display()
{
    printError("pre display");
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);

    a = a + speed;
    mat4 modelMatrix = Ry(a / 2) * T(0, 0, 0);
    uploadMatrix("mdlMatrix", modelMatrix);
    DrawModel(m, program, "inPosition", "inNormal", "inTexCoord");

    printError("display");
    glutSwapBuffers();
}

void keydown(unsigned char key, int x, int y)
{
    (void)x;
    (void)y;
    // The sums are formed in double and stored as float, so ten "-" from 0.1 leave a few billionths.
    if (key == '+')
        speed = speed + 0.01;
    if (key == '-')
        speed = speed - 0.01;
    if (key == ' ')
        texon = 1 - texon;
    glUniform1i(glGetUniformLocation(program, "texon"), texon);
}

int main(int argc, char **argv)
{
    glutInit(&argc, argv);
    glutInitContextVersion(3, 2);
    glutInitDisplayMode(18);
    // Without a window (no display, no GLX) Fenestra has said why on standard error.
    if (glutCreateWindow("Gloss mapping example") < 0)
        return 1;
    glutDisplayFunc(display);
    glutKeyboardFunc(keydown);
    init();
    glutRepeatingTimer(20);
    glutMainLoop();
    return 0;
}
