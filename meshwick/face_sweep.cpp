// The face line sweep, a byte at a time and, with SSE2, 16 bytes at a time.
#include "meshwick/face_sweep.h"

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

// Set bits of a 16-bit mask, without the library call that __builtin_popcount
// becomes on processors without a popcount instruction.
int BitCount(unsigned mask)
{
    mask = mask - ((mask >> 1) & 0x5555u);
    mask = (mask & 0x3333u) + ((mask >> 2) & 0x3333u);
    mask = (mask + (mask >> 4)) & 0x0F0Fu;
    return static_cast<int>((mask + (mask >> 8)) & 0x1Fu);
}

// What a sweep over 16-byte blocks has found so far, and whether the last
// byte swept was a blank or a "/".
struct BlockSweep {
    int references = 0;
    unsigned otherStarts = 0, slashes = 0, nuls = 0;
    unsigned carryBlank, carrySlash;
};

// Sweeps the 16 bytes from at on, counting those whose bit in valid is set
// (bit i for at[i]).
inline void SweepBlock(const char *at, unsigned valid, BlockSweep *s)
{
    const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i *>(at));
    const unsigned blank = static_cast<unsigned>(_mm_movemask_epi8(
        _mm_or_si128(_mm_cmpeq_epi8(bytes, _mm_set1_epi8(' ')), _mm_cmpeq_epi8(bytes, _mm_set1_epi8('\t')))));
    const unsigned slashMask = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(bytes, _mm_set1_epi8('/'))));
    const unsigned digit19 = static_cast<unsigned>(_mm_movemask_epi8(
        _mm_and_si128(_mm_cmpgt_epi8(bytes, _mm_set1_epi8('0')), _mm_cmplt_epi8(bytes, _mm_set1_epi8(':')))));
    const unsigned referenceStart = ~blank & ((blank << 1) | s->carryBlank) & valid;
    const unsigned fieldStart = (referenceStart | (((slashMask << 1) | s->carrySlash) & ~blank & ~slashMask)) & valid;
    s->references += BitCount(referenceStart);
    s->otherStarts |= fieldStart & ~digit19;
    s->slashes |= slashMask & valid;
    s->nuls |= static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(bytes, _mm_setzero_si128()))) & valid;
    s->carryBlank = blank >> 15;
    s->carrySlash = slashMask >> 15;
}

}  // namespace

// A rest shorter than a block is swept as the last 16 bytes of the line,
// those before the rest left out of the counts; only a line shorter than a
// block is swept byte by byte. The NUL at end is never loaded with a block.
void Sweep(const char *line, const char *c, const char *end, FaceSweep *sweep)
{
    BlockSweep s;
    s.carryBlank = IsBlankByte(sweep->previous);
    s.carrySlash = sweep->previous == '/';
    for (; end - c >= 16; c += 16) {
        SweepBlock(c, 0xFFFFu, &s);
        sweep->previous = c[15];
    }
    if (c < end && end - line >= 16) {
        // Bit 16 - (end - c) stands for c; its previous byte, c[-1], is in the block.
        SweepBlock(end - 16, (0xFFFFu << (16 - (end - c))) & 0xFFFFu, &s);
        sweep->previous = end[-1];
        c = end;
    }
    sweep->references += s.references;
    sweep->otherStart |= s.otherStarts != 0;
    sweep->slash |= s.slashes != 0;
    sweep->nul |= s.nuls != 0;
    SweepInPortableForm(c, end, sweep);
}

#else

void Sweep(const char *, const char *c, const char *end, FaceSweep *sweep) { SweepInPortableForm(c, end, sweep); }

#endif
