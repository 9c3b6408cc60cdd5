// Decoding the run-length packets of TGA types 10 and 11.
#ifndef PICTOR_TGA_RUN_LENGTH_H
#define PICTOR_TGA_RUN_LENGTH_H

#include "pictor/tga_layout.h"
#include "pictor/tga_source.h"

namespace pictor {

// Decodes packets from source into the zeroed image until its last row in file order is complete
// or the input ends; what is not decoded stays zero. Packets run on across row ends, and what a
// packet holds beyond the last row is dropped.
void decodeRunLength(PictorSource source, unsigned char *image, const Layout &layout);

}  // namespace pictor

#endif
