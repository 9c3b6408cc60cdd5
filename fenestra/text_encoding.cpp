// The text encodings of titles and keys: Mac OS Roman (both directions, from
// the public code table) and UTF-8.
#include "text_encoding.h"

namespace fenestra {

namespace {

// Unicode code points of the bytes 0x80 to 0xFF; 0x00 to 0x7F are ASCII.
constexpr unsigned short kMacOSRomanHigh[128] = {
    0x00C4, 0x00C5, 0x00C7, 0x00C9, 0x00D1, 0x00D6, 0x00DC, 0x00E1,  // 0x80
    0x00E0, 0x00E2, 0x00E4, 0x00E3, 0x00E5, 0x00E7, 0x00E9, 0x00E8,  // 0x88
    0x00EA, 0x00EB, 0x00ED, 0x00EC, 0x00EE, 0x00EF, 0x00F1, 0x00F3,  // 0x90
    0x00F2, 0x00F4, 0x00F6, 0x00F5, 0x00FA, 0x00F9, 0x00FB, 0x00FC,  // 0x98
    0x2020, 0x00B0, 0x00A2, 0x00A3, 0x00A7, 0x2022, 0x00B6, 0x00DF,  // 0xA0
    0x00AE, 0x00A9, 0x2122, 0x00B4, 0x00A8, 0x2260, 0x00C6, 0x00D8,  // 0xA8
    0x221E, 0x00B1, 0x2264, 0x2265, 0x00A5, 0x00B5, 0x2202, 0x2211,  // 0xB0
    0x220F, 0x03C0, 0x222B, 0x00AA, 0x00BA, 0x03A9, 0x00E6, 0x00F8,  // 0xB8
    0x00BF, 0x00A1, 0x00AC, 0x221A, 0x0192, 0x2248, 0x2206, 0x00AB,  // 0xC0
    0x00BB, 0x2026, 0x00A0, 0x00C0, 0x00C3, 0x00D5, 0x0152, 0x0153,  // 0xC8
    0x2013, 0x2014, 0x201C, 0x201D, 0x2018, 0x2019, 0x00F7, 0x25CA,  // 0xD0
    0x00FF, 0x0178, 0x2044, 0x20AC, 0x2039, 0x203A, 0xFB01, 0xFB02,  // 0xD8
    0x2021, 0x00B7, 0x201A, 0x201E, 0x2030, 0x00C2, 0x00CA, 0x00C1,  // 0xE0
    0x00CB, 0x00C8, 0x00CD, 0x00CE, 0x00CF, 0x00CC, 0x00D3, 0x00D4,  // 0xE8
    0xF8FF, 0x00D2, 0x00DA, 0x00DB, 0x00D9, 0x0131, 0x02C6, 0x02DC,  // 0xF0
    0x00AF, 0x02D8, 0x02D9, 0x02DA, 0x00B8, 0x02DD, 0x02DB, 0x02C7,  // 0xF8
};

void appendUtf8(std::string *out, unsigned codePoint)
{
    if (codePoint < 0x80) {
        out->push_back(static_cast<char>(codePoint));
    } else if (codePoint < 0x800) {
        out->push_back(static_cast<char>(0xC0 | (codePoint >> 6)));
        out->push_back(static_cast<char>(0x80 | (codePoint & 0x3F)));
    } else {
        out->push_back(static_cast<char>(0xE0 | (codePoint >> 12)));
        out->push_back(static_cast<char>(0x80 | ((codePoint >> 6) & 0x3F)));
        out->push_back(static_cast<char>(0x80 | (codePoint & 0x3F)));
    }
}

constexpr unsigned kReplacementCharacter = 0xFFFD;

bool isContinuation(unsigned char byte) { return (byte & 0xC0) == 0x80; }

// The length of the sequence a lead byte starts; 0 for a byte that starts none.
size_t sequenceLength(unsigned char lead)
{
    if (lead < 0x80)
        return 1;
    if (lead >= 0xC2 && lead <= 0xDF)
        return 2;
    if (lead >= 0xE0 && lead <= 0xEF)
        return 3;
    if (lead >= 0xF0 && lead <= 0xF4)
        return 4;
    return 0;
}

// Whether the `length` bytes at `p` are one whole, shortest-form sequence of a
// code point that exists (no surrogate, nothing past U+10FFFF).
bool isWholeSequence(const unsigned char *p, size_t length)
{
    static const unsigned kLeadMask[5] = {0, 0x7F, 0x1F, 0x0F, 0x07};
    static const unsigned kSmallest[5] = {0, 0, 0x80, 0x800, 0x10000};
    unsigned codePoint = p[0] & kLeadMask[length];
    for (size_t i = 1; i < length; ++i) {
        if (!isContinuation(p[i]))
            return false;
        codePoint = (codePoint << 6) | (p[i] & 0x3F);
    }
    return codePoint >= kSmallest[length] && codePoint <= 0x10FFFF && (codePoint < 0xD800 || codePoint > 0xDFFF);
}

}  // namespace

std::string utf8FromMacOSRoman(const char *text)
{
    std::string out;
    for (const unsigned char *p = reinterpret_cast<const unsigned char *>(text); *p != 0; ++p)
        appendUtf8(&out, *p < 0x80 ? *p : kMacOSRomanHigh[*p - 0x80]);
    return out;
}

bool macOSRomanFromUnicode(unsigned codePoint, unsigned char *byte)
{
    if (codePoint < 0x80) {
        *byte = static_cast<unsigned char>(codePoint);
        return true;
    }
    for (unsigned i = 0; i < 128; ++i) {
        if (kMacOSRomanHigh[i] == codePoint) {
            *byte = static_cast<unsigned char>(0x80 + i);
            return true;
        }
    }
    return false;
}

size_t utf8CutPoint(const char *text, size_t cut)
{
    const unsigned char *bytes = reinterpret_cast<const unsigned char *>(text);
    // The sequence that holds the last kept byte starts at most 3 bytes back.
    for (size_t start = cut; start > 0 && cut - start < 4; --start) {
        unsigned char byte = bytes[start - 1];
        if (isContinuation(byte))
            continue;
        // A lead byte whose sequence runs past the cut goes with it.
        size_t length = sequenceLength(byte);
        return length > 1 && start - 1 + length > cut ? start - 1 : cut;
    }
    return cut;
}

bool isValidUtf8(const std::string &text)
{
    const unsigned char *p = reinterpret_cast<const unsigned char *>(text.c_str());
    const unsigned char *end = p + text.size();
    while (p < end) {
        size_t length = sequenceLength(*p);
        if (length == 0 || length > static_cast<size_t>(end - p) || !isWholeSequence(p, length))
            return false;
        p += length;
    }
    return true;
}

std::string validUtf8(const std::string &text)
{
    const unsigned char *p = reinterpret_cast<const unsigned char *>(text.c_str());
    const unsigned char *end = p + text.size();
    std::string out;
    while (p < end) {
        size_t length = sequenceLength(*p);
        bool whole = length > 0 && length <= static_cast<size_t>(end - p) && isWholeSequence(p, length);
        if (!whole) {
            appendUtf8(&out, kReplacementCharacter);
            ++p;
        } else {
            out.append(reinterpret_cast<const char *>(p), length);
            p += length;
        }
    }
    return out;
}

bool latin1FromUtf8(const std::string &utf8, std::string *latin1)
{
    static const unsigned kLeadMask[5] = {0, 0x7F, 0x1F, 0x0F, 0x07};
    latin1->clear();
    for (size_t i = 0; i < utf8.size();) {
        const size_t length = sequenceLength(static_cast<unsigned char>(utf8[i]));
        if (length == 0 || length > utf8.size() - i)
            return false;
        unsigned codePoint = static_cast<unsigned char>(utf8[i]) & kLeadMask[length];
        for (size_t k = 1; k < length; ++k)
            codePoint = (codePoint << 6) | (static_cast<unsigned char>(utf8[i + k]) & 0x3F);
        if (codePoint > 0xFF)
            return false;
        latin1->push_back(static_cast<char>(codePoint));
        i += length;
    }
    return true;
}

}  // namespace fenestra
