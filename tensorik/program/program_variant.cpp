// The program variant's one piece of state; its functions are inline in
// Tensorik.hpp (internal/program_face.inc).
#include "tensorik/Tensorik.hpp"

char transposed = 0;
