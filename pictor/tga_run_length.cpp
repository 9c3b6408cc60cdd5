// Decoding run-length packets by pointer from a block of the input.
#include "pictor/tga_run_length.h"

#include "pictor/channel_swap.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

namespace pictor {

namespace {

// A header and 128 pixels of 4 bytes.
const size_t kLongestPacket = 1 + 128 * 4;
const size_t kBlockSize = size_t(1) << 16;
// The word stores of the fast path write up to this many bytes past a packet's pixels (a run of
// 3-byte pixels goes out 24 bytes at a time). Its word loads may reach past the packet too, but
// never past a longest packet from its start, which lies whole in the block.
const size_t kStoreSlack = 24;

// The input, a block at a time. Before each refill the unread tail moves to the front, so that a
// packet is always whole in the block unless the input ends inside it.
class PacketBlock {
public:
    explicit PacketBlock(PictorSource source) : source_(source) {}

    const unsigned char *cursor() const { return cursor_; }
    size_t available() const { return size_t(end_ - cursor_); }
    bool ended() const { return ended_; }
    void moveTo(const unsigned char *cursor) { cursor_ = cursor; }

    // The last place where a packet is known to be whole in the block, or null.
    const unsigned char *lastWholePacket() const
    {
        return available() >= kLongestPacket ? end_ - kLongestPacket : nullptr;
    }

    // Makes a longest packet available, unless the input ends first.
    void topUp()
    {
        if (ended_ || available() >= kLongestPacket)
            return;
        const size_t kept = available();
        std::memmove(block_, cursor_, kept);
        const size_t wanted = kBlockSize - kept;
        const size_t got = source_.read(source_.context, block_ + kept, wanted);
        cursor_ = block_;
        end_ = block_ + kept + got;
        ended_ = got < wanted;
    }

private:
    PictorSource source_;
    unsigned char block_[kBlockSize];
    const unsigned char *cursor_ = block_;
    const unsigned char *end_ = block_;
    bool ended_ = false;
};

// The write position of the packet stream: rows in file order, each filled
// from its start; a packet that reaches a row end carries on in the next row.
class RowCursor {
public:
    RowCursor(unsigned char *image, const Layout &layout) : image_(image), layout_(layout) {}

    bool done() const { return fileRow_ == layout_.height; }
    unsigned char *position() const { return image_ + rowOffset(layout_, fileRow_) + filled_; }
    size_t roomInRow() const { return layout_.rowSize - filled_; }

    void advance(size_t bytes)
    {
        filled_ += bytes;
        if (filled_ == layout_.rowSize) {
            filled_ = 0;
            ++fileRow_;
        }
    }

    // Zeroes what the fast path's stores may have left past the write position.
    void clearStoreSlack() const
    {
        if (!done())
            std::memset(position(), 0, std::min(kStoreSlack, roomInRow()));
    }

private:
    unsigned char *image_;
    const Layout &layout_;
    size_t fileRow_ = 0;
    size_t filled_ = 0;
};

// ---- the fast path: whole packets inside the block and inside a row, with slack behind them ----

template <size_t BytesPerPixel>
void storeRun(unsigned char *destination, const unsigned char *pixel, size_t count);
template <size_t BytesPerPixel>
void storeRaw(unsigned char *destination, const unsigned char *pixels, size_t count);

template <>
void storeRun<1>(unsigned char *destination, const unsigned char *pixel, size_t count)
{
    if (count > 16) {
        std::memset(destination, pixel[0], count);
        return;
    }
    const uint64_t fill = pixel[0] * 0x0101010101010101u;
    store64(destination, fill);
    store64(destination + 8, fill);
}

template <>
void storeRaw<1>(unsigned char *destination, const unsigned char *pixels, size_t count)
{
    if (count > 16) {
        std::memcpy(destination, pixels, count);
        return;
    }
    store64(destination, load64(pixels));
    store64(destination + 8, load64(pixels + 8));
}

// Eight pixels in three words: the pattern of 24 bytes that repeats.
template <>
void storeRun<3>(unsigned char *destination, const unsigned char *pixel, size_t count)
{
    const uint64_t rgb = swapPairOf3(load64(pixel)) & 0xFFFFFFu;
    const uint64_t first = rgb | rgb << 24 | rgb << 48;
    const uint64_t second = rgb >> 16 | rgb << 8 | rgb << 32 | rgb << 56;
    const uint64_t third = rgb >> 8 | rgb << 16 | rgb << 40;
    for (size_t i = 0; i < count; i += 8, destination += 24) {
        store64(destination, first);
        store64(destination + 8, second);
        store64(destination + 16, third);
    }
}

// Four pixels a step in two overlapping words; the second store mends the first one's top bytes.
template <>
void storeRaw<3>(unsigned char *destination, const unsigned char *pixels, size_t count)
{
    for (size_t i = 0; i < count; i += 4, destination += 12, pixels += 12) {
        store64(destination, swapPairOf3(load64(pixels)));
        store64(destination + 6, swapPairOf3(load64(pixels + 6)));
    }
}

template <>
void storeRun<4>(unsigned char *destination, const unsigned char *pixel, size_t count)
{
    const uint64_t rgba = swapPairOf4(load64(pixel)) & 0xFFFFFFFFu;
    const uint64_t two = rgba | rgba << 32;
    for (size_t i = 0; i < count; i += 4, destination += 16) {
        store64(destination, two);
        store64(destination + 8, two);
    }
}

template <>
void storeRaw<4>(unsigned char *destination, const unsigned char *pixels, size_t count)
{
    for (size_t i = 0; i < count; i += 4, destination += 16, pixels += 16) {
        store64(destination, swapPairOf4(load64(pixels)));
        store64(destination + 8, swapPairOf4(load64(pixels + 8)));
    }
}

// Decodes packets while each lies whole in the block and ends at least kStoreSlack bytes before
// the end of the current row.
template <size_t BytesPerPixel>
void decodeInsideRow(PacketBlock &in, RowCursor &out)
{
    const unsigned char *last = in.lastWholePacket();
    if (last == nullptr || out.done())
        return;
    const unsigned char *packet = in.cursor();
    unsigned char *const start = out.position();
    unsigned char *destination = start;
    unsigned char *const rowEnd = start + out.roomInRow();
    while (packet <= last) {
        const size_t header = packet[0];
        const size_t count = (header & 0x7Fu) + 1;
        const size_t bytes = count * BytesPerPixel;
        if (bytes + kStoreSlack > size_t(rowEnd - destination))
            break;
        if (header & 0x80u) {
            storeRun<BytesPerPixel>(destination, packet + 1, count);
            packet += 1 + BytesPerPixel;
        } else {
            storeRaw<BytesPerPixel>(destination, packet + 1, count);
            packet += 1 + bytes;
        }
        destination += bytes;
    }
    in.moveTo(packet);
    out.advance(size_t(destination - start));
}

// ---- one packet at a time with every check: at row ends, block ends and the input's end ----

void fillPixels(unsigned char *destination, const unsigned char *pixel, size_t bytesPerPixel, size_t count)
{
    if (bytesPerPixel == 1) {
        std::memset(destination, pixel[0], count);
        return;
    }
    for (size_t i = 0; i < count; ++i)
        std::memcpy(destination + i * bytesPerPixel, pixel, bytesPerPixel);
}

// Pixels a run reaches beyond the last row are dropped.
void writeRun(RowCursor &out, const unsigned char *pixel, size_t bytesPerPixel, size_t count)
{
    while (count > 0 && !out.done()) {
        const size_t pixels = std::min(count, out.roomInRow() / bytesPerPixel);
        fillPixels(out.position(), pixel, bytesPerPixel, pixels);
        out.advance(pixels * bytesPerPixel);
        count -= pixels;
    }
}

// A pixel cut short by the input's end is exchanged like the others, its missing bytes zero.
void writeRaw(RowCursor &out, const unsigned char *source, size_t bytes, size_t bytesPerPixel)
{
    while (bytes > 0 && !out.done()) {
        const size_t piece = std::min(bytes, out.roomInRow());
        unsigned char *start = out.position();
        std::memcpy(start, source, piece);
        if (bytesPerPixel >= 3)
            swapRedBlue(start, (piece + bytesPerPixel - 1) / bytesPerPixel, bytesPerPixel);
        out.advance(piece);
        source += piece;
        bytes -= piece;
    }
}

// Returns false when the input has ended: no packet, or a packet cut short (a cut run writes
// nothing, a cut raw packet the bytes it holds).
bool decodeOnePacket(PacketBlock &in, RowCursor &out, size_t bytesPerPixel)
{
    const size_t available = in.available();
    if (available == 0)
        return false;
    const unsigned char *packet = in.cursor();
    const size_t count = (packet[0] & 0x7Fu) + 1;
    if (packet[0] & 0x80u) {
        if (available < 1 + bytesPerPixel)
            return false;
        unsigned char pixel[4];
        std::memcpy(pixel, packet + 1, bytesPerPixel);
        if (bytesPerPixel >= 3)
            std::swap(pixel[0], pixel[2]);
        writeRun(out, pixel, bytesPerPixel, count);
        in.moveTo(packet + 1 + bytesPerPixel);
        return true;
    }
    const size_t bytes = count * bytesPerPixel;
    const size_t held = std::min(bytes, available - 1);
    writeRaw(out, packet + 1, held, bytesPerPixel);
    in.moveTo(packet + 1 + held);
    return held == bytes;
}

template <size_t BytesPerPixel>
void decodePackets(PictorSource source, unsigned char *image, const Layout &layout)
{
    PacketBlock in(source);
    RowCursor out(image, layout);
    bool inLastBlock = false;
    while (!out.done()) {
        decodeInsideRow<BytesPerPixel>(in, out);
        in.topUp();
        // From here on only exact stores: the slack behind the fast path's last packet must read
        // as zero if the data ends before it is overwritten.
        if (!inLastBlock && in.ended() && in.lastWholePacket() == nullptr) {
            out.clearStoreSlack();
            inLastBlock = true;
        }
        if (!out.done() && !decodeOnePacket(in, out, BytesPerPixel))
            return;
    }
}

}  // namespace

void decodeRunLength(PictorSource source, unsigned char *image, const Layout &layout)
{
    if (layout.bytesPerPixel == 4)
        decodePackets<4>(source, image, layout);
    else if (layout.bytesPerPixel == 3)
        decodePackets<3>(source, image, layout);
    else
        decodePackets<1>(source, image, layout);
}

}  // namespace pictor
