/*
 * Builds small PNG, BMP, GIF, JPEG and TIFF files in memory by joining byte strings. The integer
 * helpers fix the byte order, and each builder writes the caller's sizes into the headers without
 * making the pixel data match, so a file of a few dozen bytes can claim a huge picture.
 */
#include "ImageBytes.h"

namespace image_bytes {

// Each cast keeps the low 8 bits, so 0x01020304 gives the bytes 01 02 03 04.
std::string Big32(std::uint32_t v) {
  return {static_cast<char>(v >> 24), static_cast<char>(v >> 16), static_cast<char>(v >> 8),
          static_cast<char>(v)};
}
// Bits above the low 16 are dropped, which lets Little32 pass its value whole for the low half.
std::string Little16(std::uint32_t v) { return {static_cast<char>(v), static_cast<char>(v >> 8)}; }
std::string Little32(std::uint32_t v) { return Little16(v) + Little16(v >> 16); }

std::string PngChunk(const char* type, const std::string& data, std::uint32_t declaredLength) {
  return Big32(declaredLength) + type + data + std::string(4, '\0');
}
std::string PngChunk(const char* type, const std::string& data) {
  return PngChunk(type, data, static_cast<std::uint32_t>(data.size()));
}

std::string PngHeader(std::uint32_t width, std::uint32_t height) {
  // Literals with zero bytes need their length given, or the string would end at the first zero.
  return std::string("\x89PNG\r\n\x1a\n", 8) +
         PngChunk("IHDR", Big32(width) + Big32(height) + std::string("\x08\x06\0\0\0", 5));
}

std::string Png(std::uint32_t width, std::uint32_t height) {
  return PngHeader(width, height) + PngChunk("IDAT", std::string(16, 'x')) + PngChunk("IEND", "");
}

std::string Bmp(std::int32_t width, std::int32_t height, std::uint32_t pixelOffset) {
  std::string info = Little32(40) + Little32(static_cast<std::uint32_t>(width)) +
                     Little32(static_cast<std::uint32_t>(height)) + Little16(1) + Little16(24) +
                     std::string(24, '\0');
  // Always 64 bytes, whatever the size claimed; with 14 and 40 bytes of headers the file is 118
  // bytes long.
  const std::string pixels(64, '\x7f');
  return "BM" + Little32(static_cast<std::uint32_t>(14 + info.size() + pixels.size())) +
         Little32(0) +
         Little32(pixelOffset != 0 ? pixelOffset : 14 + static_cast<std::uint32_t>(info.size())) +
         info + pixels;
}

std::string Gif(std::uint32_t screenWidth, std::uint32_t screenHeight, std::uint32_t frameWidth,
                std::uint32_t frameHeight, bool colourTable) {
  std::string gif = "GIF89a" + Little16(screenWidth) + Little16(screenHeight);
  // The 0x80 flag announces a colour table of two entries, so the six bytes of black and white
  // must follow it.
  gif += colourTable ? std::string("\x80\0\0", 3) + std::string("\0\0\0\xff\xff\xff", 6)
                     : std::string("\0\0\0", 3);
  gif += "\x2c" + Little16(0) + Little16(0) + Little16(frameWidth) + Little16(frameHeight);
  gif += std::string("\0\x02\x02\x44\x01\0", 6);  // no local table, one tiny LZW block
  return gif + "\x3b";
}

std::string Jpeg(std::uint32_t width, std::uint32_t height) {
  auto big16 = [](std::uint32_t v) {
    return std::string{static_cast<char>(v >> 8), static_cast<char>(v)};
  };
  std::string jpeg = "\xff\xd8";
  jpeg += "\xff\xe0" + big16(16) + std::string("JFIF\0\x01\x01\0\0\x01\0\x01\0\0", 14);
  // JPEG stores height before width, both high byte first.
  jpeg += "\xff\xc0" + big16(11) + "\x08" + big16(height) + big16(width) + "\x01\x01\x11\x00";
  return jpeg + "\xff\xd9";
}

std::string Tiff(std::uint32_t width, std::uint32_t height) {
  struct Entry {
    std::uint32_t tag, type, value;
  };
  const Entry entries[] = {{256, 4, width}, {257, 4, height}, {258, 3, 8},  {259, 3, 1},
                           {262, 3, 1},     {273, 4, 0},      {277, 3, 1},  {278, 4, height},
                           {279, 4, 16}};
  const std::uint32_t count = sizeof entries / sizeof entries[0];
  // File header, entry count, nine entries of 12 bytes and the closing zero offset: 8 + 2 + 108 +
  // 4 = 122.
  const std::uint32_t pixelsAt = 8 + 2 + 12 * count + 4;
  std::string tiff = std::string("II*\0", 4) + Little32(8) + Little16(count);
  for (const Entry& entry : entries) {
    const std::uint32_t value = entry.tag == 273 ? pixelsAt : entry.value;
    // A 16-bit value (type 3) sits in the first half of the four-byte field, padded with zeros.
    tiff += Little16(entry.tag) + Little16(entry.type) + Little32(1) +
            (entry.type == 3 ? Little16(value) + Little16(0) : Little32(value));
  }
  return tiff + Little32(0) + std::string(16, '\x80');
}

}  // namespace image_bytes
