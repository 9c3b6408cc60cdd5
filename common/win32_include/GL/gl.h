/* Mesa's GL/gl.h brings glext.h's names with it and mingw-w64's does not:
   the libraries' sources see the same names on Windows as on Linux. */
#include_next <GL/gl.h>
#include <GL/glext.h>
