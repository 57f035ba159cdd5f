// PNG encoding of RGB pictures for tgctl's screenshots.
#include "PngFile.h"

#include "Handle.h"

#include <windows.h>

#include <algorithm>

namespace
{
// The bitwise, reflected CRC-32 that PNG chunks use: 0u - (crc & 1u) is all ones when the low bit
// is set and zero otherwise, so the polynomial is applied only then.
uint32_t Crc32(const uint8_t* data, size_t size)
{
    uint32_t crc = ~0u;
    for (size_t i = 0; i < size; ++i)
    {
        crc ^= data[i];
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

// PNG stores every number big-endian.
void PutBigEndian(std::vector<uint8_t>& out, uint32_t value)
{
    for (int shift = 24; shift >= 0; shift -= 8)
        out.push_back(uint8_t(value >> shift));
}

void PutChunk(std::vector<uint8_t>& out, const char* type, const std::vector<uint8_t>& data)
{
    PutBigEndian(out, uint32_t(data.size()));
    const size_t typeStart = out.size();
    out.insert(out.end(), type, type + 4);
    out.insert(out.end(), data.begin(), data.end());
    // The checksum covers the type and the data, not the length.
    PutBigEndian(out, Crc32(out.data() + typeStart, out.size() - typeStart));
}

// The zlib stream of data in stored deflate blocks (at most 65535 bytes each).
std::vector<uint8_t> StoredZlib(const std::vector<uint8_t>& data)
{
    // The two-byte zlib header; the stream ends with the Adler-32 sum of the uncompressed data,
    // kept in a and b.
    std::vector<uint8_t> zlib{0x78, 0x01};
    uint32_t a = 1;
    uint32_t b = 0;
    size_t offset = 0;
    // do-while so that empty data still yields one final empty block, which the stream needs.
    do
    {
        const size_t length = std::min<size_t>(65535, data.size() - offset);
        const bool last = offset + length == data.size();
        // A stored block: one byte holding the final flag, then the length and its one's
        // complement, each little-endian.
        zlib.insert(zlib.end(), {uint8_t(last ? 1 : 0), uint8_t(length), uint8_t(length >> 8),
                                 uint8_t(~length), uint8_t(~length >> 8)});
        for (size_t i = offset; i < offset + length; ++i)
        {
            zlib.push_back(data[i]);
            // Both sums are reduced modulo 65521 for each byte, as Adler-32 requires, so neither
            // can overflow.
            a = (a + data[i]) % 65521;
            b = (b + a) % 65521;
        }
        offset += length;
    } while (offset < data.size());
    PutBigEndian(zlib, (b << 16) | a);
    return zlib;
}
} // namespace

std::vector<uint8_t> EncodePng(const RgbPicture& picture)
{
    std::vector<uint8_t> png{0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    std::vector<uint8_t> header;
    PutBigEndian(header, uint32_t(picture.width));
    PutBigEndian(header, uint32_t(picture.height));
    header.insert(header.end(), {8, 2, 0, 0, 0}); // 8 bits per sample, RGB, no interlace
    PutChunk(png, "IHDR", header);

    // Each row gains a leading filter byte, e.g. a width of 2 gives 6 pixel bytes and 7 in all per
    // row.
    const size_t rowBytes = size_t(picture.width) * 3;
    std::vector<uint8_t> rows;
    rows.reserve(size_t(picture.height) * (rowBytes + 1));
    for (int y = 0; y < picture.height; ++y)
    {
        rows.push_back(0); // filter type "none"
        // Assumes pixels holds at least height * width * 3 bytes.
        const auto row = picture.pixels.begin() + ptrdiff_t(size_t(y) * rowBytes);
        rows.insert(rows.end(), row, row + ptrdiff_t(rowBytes));
    }
    PutChunk(png, "IDAT", StoredZlib(rows));
    // IEND has no data, only its length, type and checksum.
    PutChunk(png, "IEND", {});
    return png;
}

bool WritePngFile(const std::wstring& path, const RgbPicture& picture)
{
    const std::vector<uint8_t> png = EncodePng(picture);
    // CREATE_ALWAYS replaces an existing file; with no sharing, no other handle can open it while
    // it is written.
    const fw::Handle file(CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                      FILE_ATTRIBUTE_NORMAL, nullptr));
    DWORD written = 0;
    // A short write counts as failure as well as a failed call.
    return file && WriteFile(file.Get(), png.data(), DWORD(png.size()), &written, nullptr) &&
           written == png.size();
}
