// Writes 8-bit RGB pictures as PNG files; tgctl's screenshots are saved through it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// A picture of width x height pixels, three bytes (red, green, blue) per pixel, rows top down.
struct RgbPicture
{
    int width = 0;
    int height = 0;
    std::vector<uint8_t> pixels;
};

// The PNG encoding of picture: one IDAT of stored (uncompressed) deflate blocks, which keeps the
// encoder short; the scripts recompress the file where a small one matters.
std::vector<uint8_t> EncodePng(const RgbPicture& picture);

// Creates or replaces path with the PNG of picture; false when the file cannot be written.
bool WritePngFile(const std::wstring& path, const RgbPicture& picture);
