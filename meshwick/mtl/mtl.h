// What the mtl folder offers the others: the material library reader.
#ifndef MESHWICK_MTL_MTL_H
#define MESHWICK_MTL_MTL_H

#include "meshwick/text/text.h"

// A null-terminated material list owned by the caller, or null when the
// library cannot be opened (nothing is printed then).
Mtl **ParseMTL(const char *filename);
Mtl **ParseMTLText(TextSource *src);

#endif
