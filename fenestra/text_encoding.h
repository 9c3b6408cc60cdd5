// The text encodings of titles and keys: Mac OS Roman and UTF-8.
#ifndef FENESTRA_TEXT_ENCODING_H
#define FENESTRA_TEXT_ENCODING_H

#include <cstddef>
#include <string>

namespace fenestra {

// Mac OS Roman to UTF-8 (every byte is a character).
std::string utf8FromMacOSRoman(const char *text);
// A code point to its Mac OS Roman byte; false when Mac OS Roman lacks it.
bool macOSRomanFromUnicode(unsigned codePoint, unsigned char *byte);
// The largest length <= cut of `text` (at least cut bytes long) that ends
// between two UTF-8 characters; bytes of no valid sequence count one by one.
size_t utf8CutPoint(const char *text, size_t cut);
// Whether every byte of `text` belongs to a whole UTF-8 sequence.
bool isValidUtf8(const std::string &text);
// `text` as valid UTF-8: each byte of no valid sequence becomes U+FFFD.
std::string validUtf8(const std::string &text);
// Valid UTF-8 as Latin-1; false when a character lies beyond U+00FF.
bool latin1FromUtf8(const std::string &utf8, std::string *latin1);

}  // namespace fenestra

#endif
