// Tokens and numbers of a line, shared by the OBJ and MTL parsers.
#include <cerrno>
#include <charconv>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "meshwick/text/text.h"

namespace {

struct TokenSpan {
    const char *start;
    int length;
};

// Finds the token at *pos and consumes the byte that ended it (the NUL stays).
TokenSpan ScanToken(const char *line, int *pos, bool stopAtSlash, char *end)
{
    int p = *pos;
    while (IsBlank(line[p]))
        ++p;
    TokenSpan token = {line + p, 0};
    while (token.length < kTokenMaxLength) {
        const char c = line[p];
        if (c == '\0' || IsBlank(c) || (stopAtSlash && c == '/'))
            break;
        ++token.length;
        ++p;
    }
    *end = line[p];
    if (*end != '\0')
        ++p;
    *pos = p;
    return token;
}

void CopyToken(TokenSpan token, char *s)
{
    memcpy(s, token.start, static_cast<size_t>(token.length));
    s[token.length] = '\0';
}

// The float of a token as "%f" reads it.
float TokenToFloat(TokenSpan token)
{
    const char *end = token.start + token.length;
    float value = 0;
    if (token.length == 0)
        return 0;  // as "%f" leaves the value of an empty token
    // from_chars rounds correctly like strtof; what it refuses goes to sscanf.
    const std::from_chars_result r = std::from_chars(token.start, end, value);
    if (r.ec == std::errc() && r.ptr == end)
        return value;
    char text[kTokenSize];
    CopyToken(token, text);
    value = 0;
    sscanf(text, "%f", &value);
    return value;
}

// Powers of ten that a double holds exactly, as many as a plain decimal has
// fraction digits.
const double kExactPowersOfTen[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,
                                    1e10, 1e11, 1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19};
const int kMaxPlainDigits = 19;  // their sum cannot overflow 64 bits
const uint64_t kMaxExactSignificand = uint64_t(1) << 53;

// Whether a double lies halfway between two floats: the 29 bits a float
// lacks are then a one and zeros. Only then can rounding the correctly
// rounded double to a float give another float than rounding the exact value.
bool IsHalfwayBetweenFloats(double d)
{
    uint64_t bits;
    memcpy(&bits, &d, sizeof bits);
    const uint64_t lost = (uint64_t(1) << 29) - 1;
    return (bits & lost) == uint64_t(1) << 28;
}

bool IsNumberEnd(char c) { return c == '\0' || IsBlank(c) || c == '/'; }

// The token at *pos when it is plain decimal text ("-12.375", "0.5") of at
// most 19 digits whose significand a double holds exactly: one correctly
// rounded division in double, then a rounding to float, gives the float that
// strtof gives unless the double lies halfway between two floats. Read in one
// sweep without a copy, the token consumed as ScanToken consumes it. False,
// with nothing consumed, for any other token: it then takes the general way.
inline bool PlainDecimal(const char *line, int *pos, float *value)
{
    const char *c = line + *pos;
    while (IsBlank(*c))
        ++c;
    const bool negative = *c == '-';
    const char *integer = c + negative;
    uint64_t significand = 0;
    c = AddDigits(integer, &significand);
    int digits = static_cast<int>(c - integer), fractionDigits = 0;
    if (*c == '.') {
        const char *fraction = c + 1;
        c = AddDigits(fraction, &significand);
        fractionDigits = static_cast<int>(c - fraction);
        digits += fractionDigits;
    }
    if (digits == 0 || digits > kMaxPlainDigits || significand > kMaxExactSignificand || !IsNumberEnd(*c))
        return false;
    const double quotient = static_cast<double>(significand) / kExactPowersOfTen[fractionDigits];
    if (IsHalfwayBetweenFloats(quotient))
        return false;
    const float magnitude = static_cast<float>(quotient);
    *value = negative ? -magnitude : magnitude;
    *pos = static_cast<int>(c - line) + (*c != '\0');
    return true;
}

// ParseFloat's way for every token that is not a plain decimal.
float OtherFloat(char *line, int *pos)
{
    char end;
    const float value = TokenToFloat(ScanToken(line, pos, true, &end));
    return std::isfinite(value) ? value : 0.0f;
}

}  // namespace

char ParseString(char *line, int *pos, char *s)
{
    char end;
    CopyToken(ScanToken(line, pos, true, &end), s);
    return end;
}

char ParseName(char *line, int *pos, char *s)
{
    char end;
    CopyToken(ScanToken(line, pos, false, &end), s);
    return end;
}

void ParseLastName(char *line, int *pos, char *s)
{
    const char *rest = line + *pos;
    const char *last = rest + strlen(rest);
    *pos += static_cast<int>(last - rest);
    while (last > rest && IsBlank(last[-1]))
        --last;
    const char *first = last;
    while (first > rest && !IsBlank(first[-1]))
        --first;
    const int length = static_cast<int>(last - first);
    CopyToken({first, length < kTokenMaxLength ? length : kTokenMaxLength}, s);
}

float ParseFloat(char *line, int *pos)
{
    float value;
    return PlainDecimal(line, pos, &value) ? value : OtherFloat(line, pos);
}

int ParseInt(char *line, int *pos, char *endc)
{
    char end;
    const TokenSpan token = ScanToken(line, pos, true, &end);
    if (endc != nullptr)
        *endc = end;
    if (token.length == 0)
        return -1;
    char text[kTokenSize];
    CopyToken(token, text);
    return IndexTextValue(text);
}

vec3 ParseVec3(char *line, int *pos)
{
    float v[3];
    ParseFloats<3>(line, pos, v);
    return {v[0], v[1], v[2]};
}

template <int count>
void ParseFloats(char *line, int *pos, float *values)
{
    int p = *pos;  // kept at hand between the numbers
    for (int i = 0; i < count; ++i)
        if (!PlainDecimal(line, &p, &values[i]))
            values[i] = OtherFloat(line, &p);
    *pos = p;
}
template void ParseFloats<2>(char *line, int *pos, float *values);
template void ParseFloats<3>(char *line, int *pos, float *values);

// Short plain indices never come here: the face readers take them in their
// sweeps (ReadField, StorePlainFace), and the MTL's illum is one per material.
int IndexTextValue(const char *text)
{
    const long wide = strtol(text, nullptr, 10);
    if (wide > INT_MAX)
        return INT_MAX;
    if (wide < INT_MIN)
        return INT_MIN;
    return static_cast<int>(wide);
}
