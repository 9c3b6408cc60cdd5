/* Prints the working directory that glutInit leaves, for the resource
   directory test, which runs copies of this program from folders of its own. */
#include "fenestra/Fenestra.h"

#include <limits.h>
#include <stdio.h>
#include <unistd.h>

int main(int argc, char **argv)
{
    char path[PATH_MAX];
    glutInit(&argc, argv);
    if (getcwd(path, sizeof path) == NULL)
        return 1;
    puts(path);
    return 0;
}
