/*
 * Builds TGA test input as byte vectors, moves such vectors to and from disk, and makes the text
 * forms that tests compare with a decoder's output. Header bytes and pixel data are joined into
 * one vector before they are written; no state is kept between calls.
 */
#include "support.h"

#include <fstream>
#include <iterator>
#include <stdexcept>

Bytes headerBytes(const TgaHeader &h)
{
    // Two-byte fields go low byte first, as TGA stores them: a width of 300 becomes 44, 1.
    return {h.idLength,
            h.colourMapType,
            h.imageType,
            0,
            0,
            uint8_t(h.colourMapLength & 0xFF),
            uint8_t(h.colourMapLength >> 8),
            h.colourMapEntrySize,
            uint8_t(h.xOrigin & 0xFF),
            uint8_t(h.xOrigin >> 8),
            uint8_t(h.yOrigin & 0xFF),
            uint8_t(h.yOrigin >> 8),
            uint8_t(h.width & 0xFF),
            uint8_t(h.width >> 8),
            uint8_t(h.height & 0xFF),
            uint8_t(h.height >> 8),
            h.depth,
            h.descriptor};
}

Bytes concat(const std::vector<Bytes> &parts)
{
    Bytes all;
    for (const Bytes &part : parts)
        all.insert(all.end(), part.begin(), part.end());
    return all;
}

void writeFile(const std::string &path, const Bytes &bytes)
{
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char *>(bytes.data()), std::streamsize(bytes.size()));
    if (!out)
        throw std::runtime_error("could not write " + path);
}

Bytes readFile(const std::string &path)
{
    // A file that does not open gives an empty vector, the same result as an empty file.
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::string headerDump(const Bytes &fileBytes)
{
    std::string line;
    // A file shorter than twelve bytes gives fewer numbers; each is followed by a space, the last
    // one too.
    for (size_t i = 0; i < 12 && i < fileBytes.size(); ++i)
        line += std::to_string(fileBytes[i]) + " ";
    return line + "\n";
}

std::string fnv1a(const uint8_t *data, size_t size)
{
    uint32_t hash = 0x811C9DC5u;
    for (size_t i = 0; i < size; ++i)
        hash = (hash ^ data[i]) * 0x01000193u;
    char text[9];
    std::snprintf(text, sizeof text, "%08x", hash);
    return text;
}
