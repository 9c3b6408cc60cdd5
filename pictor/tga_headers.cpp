#include "pictor/Pictor.h"

// Only the first eight bytes are compared on reading; the origin fields may hold anything.
extern "C" {
const GLubyte TGAuncompressedheader[12] = {0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0};
const GLubyte TGAcompressedheader[12] = {0, 0, 10, 0, 0, 0, 0, 0, 0, 0, 0, 0};
const GLubyte TGAuncompressedbwheader[12] = {0, 0, 3, 0, 0, 0, 0, 0, 0, 0, 0, 0};
const GLubyte TGAcompressedbwheader[12] = {0, 0, 11, 0, 0, 0, 0, 0, 0, 0, 0, 0};
}
