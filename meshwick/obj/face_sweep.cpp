// The face line sweep, a byte at a time and, with SSE2, 16 bytes at a time.
#include "meshwick/obj/face_sweep.h"

#if defined(__SSE2__) && !GLOBESHINE_PORTABLE
#define MESHWICK_SSE2_SWEEP 1
#include <emmintrin.h>
#endif

namespace {

bool IsBlankByte(char c) { return c == ' ' || c == '\t'; }

}  // namespace

void SweepInPortableForm(const char *c, const char *end, FaceSweep *sweep)
{
    for (; c < end; ++c) {
        const bool blank = IsBlankByte(*c);
        const bool referenceStart = !blank && IsBlankByte(sweep->previous);
        const bool fieldStart = referenceStart || (sweep->previous == '/' && !blank && *c != '/');
        sweep->references += referenceStart;
        sweep->otherStart |= fieldStart && !(*c >= '1' && *c <= '9');
        sweep->slash |= *c == '/';
        sweep->nul |= *c == '\0';
        sweep->previous = *c;
    }
}

#if MESHWICK_SSE2_SWEEP

namespace {

// Whether a byte counts as the one swept last would: a blank, a "/" or other.
bool ActsAs(char byte, char sweptLast)
{
    return IsBlankByte(byte) == IsBlankByte(sweptLast) && (byte == '/') == (sweptLast == '/');
}

// What a sweep over 16-byte blocks has found so far, kept in vectors: per
// byte lane, the references begun there (counted down from 0), and whether
// a field there began with anything but a digit 1 to 9, a "/" or a NUL was
// there; and the blanks and "/"s of the block swept last.
struct BlockSweep {
    __m128i references = _mm_setzero_si128(), otherStarts = _mm_setzero_si128();
    __m128i slashes = _mm_setzero_si128(), nuls = _mm_setzero_si128();
    __m128i lastBlanks, lastSlashes;
};

// Lane 15 set where the byte is a blank (or a "/"), as the last lane of a block.
__m128i LastLaneIf(bool set) { return _mm_insert_epi16(_mm_setzero_si128(), set ? 0xFF00 : 0, 7); }

// Sweeps the 16 bytes from at on, those whose lane in valid is set. A
// byte's previous byte is the lane before it, or the last swept for lane 0.
inline void SweepBlock(const char *at, __m128i valid, BlockSweep *s)
{
    const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i *>(at));
    const __m128i blanks =
        _mm_or_si128(_mm_cmpeq_epi8(bytes, _mm_set1_epi8(' ')), _mm_cmpeq_epi8(bytes, _mm_set1_epi8('\t')));
    const __m128i slashes = _mm_cmpeq_epi8(bytes, _mm_set1_epi8('/'));
    const __m128i afterBlank = _mm_or_si128(_mm_slli_si128(blanks, 1), _mm_srli_si128(s->lastBlanks, 15));
    const __m128i afterSlash = _mm_or_si128(_mm_slli_si128(slashes, 1), _mm_srli_si128(s->lastSlashes, 15));
    // (byte - '1') below 9, unsigned, as a signed comparison of the byte moved by 128.
    const __m128i digit19 = _mm_cmplt_epi8(_mm_add_epi8(bytes, _mm_set1_epi8(static_cast<char>(0x80 - '1'))),
                                           _mm_set1_epi8(static_cast<char>(0x80 + 9)));
    const __m128i referenceStarts = _mm_and_si128(_mm_andnot_si128(blanks, afterBlank), valid);
    const __m128i fieldStarts = _mm_or_si128(
        referenceStarts, _mm_and_si128(_mm_andnot_si128(_mm_or_si128(blanks, slashes), afterSlash), valid));
    s->references = _mm_sub_epi8(s->references, referenceStarts);  // a lane gains one per block at most
    s->otherStarts = _mm_or_si128(s->otherStarts, _mm_andnot_si128(digit19, fieldStarts));
    s->slashes = _mm_or_si128(s->slashes, _mm_and_si128(slashes, valid));
    s->nuls = _mm_or_si128(s->nuls, _mm_and_si128(_mm_cmpeq_epi8(bytes, _mm_setzero_si128()), valid));
    s->lastBlanks = blanks;
    s->lastSlashes = slashes;
}

// Lanes 16 - n to 15 set: the last n bytes of a block.
__m128i LastLanes(long n)
{
    static const unsigned char kLanes[32] = {0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,
                                             0,    0,    0,    0,    0,    0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF,
                                             0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
    return _mm_loadu_si128(reinterpret_cast<const __m128i *>(kLanes + n));
}

}  // namespace

// A rest shorter than a block is swept as the last 16 bytes of the line,
// those before the rest left out, where the byte before the rest acts as the
// one swept last (after a keyword that ends at a "/" it does not); any other
// rest shorter than a block is swept byte by byte. The NUL at end is never loaded with a block: it was just
// stored, and a wider load of it waits for the store. A lane counts at most
// one reference per block, and a line has fewer than 256 blocks.
void Sweep(const char *line, const char *c, const char *end, FaceSweep *sweep)
{
    if (end - c < 16 && (c == end || end - line < 16 || !ActsAs(c[-1], sweep->previous))) {
        SweepInPortableForm(c, end, sweep);
        return;
    }
    BlockSweep s;
    s.lastBlanks = LastLaneIf(IsBlankByte(sweep->previous));
    s.lastSlashes = LastLaneIf(sweep->previous == '/');
    for (; end - c >= 16; c += 16)
        SweepBlock(c, _mm_set1_epi8(-1), &s);
    if (c < end)
        SweepBlock(end - 16, LastLanes(end - c), &s);  // its lane before c's holds c[-1]
    sweep->previous = end[-1];
    const __m128i sums = _mm_sad_epu8(s.references, _mm_setzero_si128());
    sweep->references += _mm_cvtsi128_si32(sums) + _mm_extract_epi16(sums, 4);
    sweep->otherStart |= _mm_movemask_epi8(s.otherStarts) != 0;
    sweep->slash |= _mm_movemask_epi8(s.slashes) != 0;
    sweep->nul |= _mm_movemask_epi8(s.nuls) != 0;
}

#else

void Sweep(const char *, const char *c, const char *end, FaceSweep *sweep) { SweepInPortableForm(c, end, sweep); }

#endif
