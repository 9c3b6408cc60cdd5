// The fast forms of the line reader's and the face sweep's inner loops give
// what their portable forms give, on lines made to hit every block edge.
#include <random>

#include "meshwick/obj/face_sweep.h"
#include "support.h"

namespace {

// Bytes that steer the sweeps: separators, digits that do and do not start a
// positive field, signs, NULs, line breaks and other text.
const char kAlphabet[] = {' ', '\t', '/', '0', '1', '5', '9', '-', 'x', '\0', '\n', '\r', '.', '\xff'};

std::string RandomBytes(std::mt19937 *random, size_t length)
{
    std::uniform_int_distribution<size_t> pick(0, sizeof kAlphabet - 1);
    std::string bytes(length, ' ');
    for (char &c : bytes)
        c = kAlphabet[pick(*random)];
    return bytes;
}

bool operator==(const FaceSweep &a, const FaceSweep &b)
{
    return a.references == b.references && a.otherStart == b.otherStart && a.slash == b.slash && a.nul == b.nul &&
           a.previous == b.previous;
}

}  // namespace

TEST(FastPaths, FaceSweepAgreesWithItsPortableForm)
{
    std::mt19937 random(7);
    for (size_t length = 0; length < 80; ++length)
        for (int round = 0; round < 200; ++round) {
            std::string line = RandomBytes(&random, length);
            line.push_back('\0');  // the NUL the sweep's line ends at
            const char *begin = line.data(), *end = begin + length;
            for (size_t from = 0; from <= length; from += 1 + length / 7)
                // The byte swept last is the one before, or a blank after a
                // keyword whatever ended it ("f/1/1 2/2" begins its sweep at "1").
                for (char previous : {from > 0 ? begin[from - 1] : ' ', ' '}) {
                    FaceSweep fast, portable;
                    fast.previous = portable.previous = previous;
                    Sweep(begin, begin + from, end, &fast);
                    SweepInPortableForm(begin + from, end, &portable);
                    ASSERT_TRUE(fast == portable)
                        << "length " << length << " from " << from << " after '" << previous << "'";
                }
        }
}

TEST(FastPaths, NewlineSearchAgreesWithItsPortableForm)
{
    std::mt19937 random(11);
    std::uniform_int_distribution<size_t> where(0, kLineBudget + 40);
    std::vector<unsigned char> window(kLineBudget + 64);
    for (int round = 0; round < 3000; ++round) {
        for (unsigned char &c : window)
            c = 'a' + round % 7;
        // One or two line breaks anywhere, or none within the budget.
        for (int k = round % 3; k > 0; --k)
            window[std::min(where(random), window.size() - 1)] = '\n';
        ASSERT_EQ(RunBeforeNewline(window.data()), RunBeforeNewlineInPortableForm(window.data())) << round;
    }
}
