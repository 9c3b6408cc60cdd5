// What the text folder offers the others: the line reader (text_source.h)
// and the token readers of a line.
#ifndef MESHWICK_TEXT_TEXT_H
#define MESHWICK_TEXT_TEXT_H

#include <cstdint>

#include "meshwick/text/text_source.h"
#include "meshwick/variant.h"

inline bool IsBlank(char c) { return c == ' ' || c == '\t'; }

// The one reader of decimal digits, for indices and for the significands of
// numbers: those from c on added to *value, ten times it per digit (past what
// Sum holds the sum wraps, and every caller refuses so many); the byte past
// them. Indices sum in 32 bits: in 64 the face lines took 2 to 4 % longer.
template <class Char, class Sum>
inline const Char *AddDigits(const Char *c, Sum *value)
{
    Sum sum = *value;
    for (unsigned digit; (digit = static_cast<unsigned>(static_cast<unsigned char>(*c)) - '0') < 10; ++c)
        sum = sum * 10 + digit;
    *value = sum;
    return c;
}

// Fixed sizes of the token readers.
enum {
    kKeywordSize = 256,  // the keyword token buffer
    kTokenSize = 255,    // number and name tokens, and the MTL name fields
    kTokenMaxLength = 254,
};

// Tokens of a line, starting at *pos. Spaces and tabs are skipped first; at
// most kTokenMaxLength bytes are copied into s and NUL-terminated; the byte
// that ended the token is consumed (the NUL excepted) and returned.
// ParseString also stops at "/"; ParseName reads a name whole, "/" included.
char ParseString(char *line, int *pos, char *s);
char ParseName(char *line, int *pos, char *s);
// The last name on the rest of the line into s (empty when there is none).
void ParseLastName(char *line, int *pos, char *s);
// "%f" of a token; 0 for text that does not convert, NaN and infinities.
float ParseFloat(char *line, int *pos);
// "%d" of a token; -1 for an empty one. Stores the ending byte in *endc if given.
int ParseInt(char *line, int *pos, char *endc);
vec3 ParseVec3(char *line, int *pos);
// count (2 or 3) numbers read as ParseFloat reads them into values.
template <int count>
void ParseFloats(char *line, int *pos, float *values);
// atoi of a NUL-terminated text, saturated to the int range.
int IndexTextValue(const char *text);

#endif
