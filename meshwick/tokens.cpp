// Tokens and numbers of a line, shared by the OBJ and MTL parsers.
#include <cerrno>
#include <charconv>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "meshwick/internal.h"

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

// Powers of ten that a float holds exactly.
const float kExactPowersOfTen[] = {1e0f, 1e1f, 1e2f, 1e3f, 1e4f, 1e5f, 1e6f, 1e7f, 1e8f, 1e9f, 1e10f};
const int kMaxExactPower = 10;
const unsigned long kMaxExactSignificand = 1ul << 24;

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

// Adds the decimal digits from p on to significand; returns the index past them.
int AddDigits(const char *line, int p, unsigned long *significand)
{
    const unsigned char *c = reinterpret_cast<const unsigned char *>(line) + p;
    unsigned long sum = *significand;
    for (unsigned long digit; (digit = static_cast<unsigned long>(*c) - '0') < 10; ++c)
        sum = sum * 10 + digit;
    *significand = sum;
    return static_cast<int>(c - reinterpret_cast<const unsigned char *>(line));
}

// The token at *pos when it is plain decimal text ("-12.375", "0.5") whose
// digits and power of ten a float holds exactly: one correctly rounded
// division then gives the float that strtof gives. Read in one sweep without
// a copy, the token consumed as ScanToken consumes it. False, with nothing
// consumed, for any other token: it then takes the general way.
bool PlainDecimal(const char *line, int *pos, float *value)
{
    int p = *pos;
    while (IsBlank(line[p]))
        ++p;
    const int start = p;
    const bool negative = line[p] == '-';
    if (negative)
        ++p;
    unsigned long significand = 0;
    const int integerStart = p;
    p = AddDigits(line, p, &significand);
    int digits = p - integerStart, fractionDigits = 0;
    if (line[p] == '.') {
        const int fractionStart = p + 1;
        p = AddDigits(line, fractionStart, &significand);
        fractionDigits = p - fractionStart;
        digits += fractionDigits;
    }
    const char end = line[p];
    // Up to 19 digits cannot overflow the sum; the limits below refuse more.
    if (digits == 0 || digits > 19 || significand > kMaxExactSignificand || fractionDigits > kMaxExactPower ||
        p - start > kTokenMaxLength || !(end == '\0' || IsBlank(end) || end == '/'))
        return false;
    const float magnitude = static_cast<float>(significand) / kExactPowersOfTen[fractionDigits];
    *value = negative ? -magnitude : magnitude;
    *pos = end == '\0' ? p : p + 1;
    return true;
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
    if (PlainDecimal(line, pos, &value))
        return value;
    char end;
    value = TokenToFloat(ScanToken(line, pos, true, &end));
    return std::isfinite(value) ? value : 0.0f;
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
    vec3 v;
    v.x = ParseFloat(line, pos);
    v.y = ParseFloat(line, pos);
    v.z = ParseFloat(line, pos);
    return v;
}

int IndexTextValue(const char *text)
{
    // Short plain integers, nearly every index in practice, without strtol.
    const char *s = text + (*text == '-');
    int value = 0, digits = 0;
    while (s[digits] >= '0' && s[digits] <= '9' && digits < 9)
        value = value * 10 + (s[digits++] - '0');
    if (digits > 0 && s[digits] == '\0')
        return *text == '-' ? -value : value;
    const long wide = strtol(text, nullptr, 10);
    if (wide > INT_MAX)
        return INT_MAX;
    if (wide < INT_MIN)
        return INT_MIN;
    return static_cast<int>(wide);
}
