#include "ImageBytes.h"

#include <vector>

namespace image_bytes {

std::string Big32(std::uint32_t v) {
  return {static_cast<char>(v >> 24), static_cast<char>(v >> 16), static_cast<char>(v >> 8),
          static_cast<char>(v)};
}
std::string Little16(std::uint32_t v) { return {static_cast<char>(v), static_cast<char>(v >> 8)}; }
std::string Little32(std::uint32_t v) { return Little16(v) + Little16(v >> 16); }

std::string PngChunk(const char* type, const std::string& data, std::uint32_t declaredLength) {
  return Big32(declaredLength) + type + data + std::string(4, '\0');
}
std::string PngChunk(const char* type, const std::string& data) {
  return PngChunk(type, data, static_cast<std::uint32_t>(data.size()));
}

std::string PngHeader(std::uint32_t width, std::uint32_t height, int depth) {
  return std::string("\x89PNG\r\n\x1a\n", 8) +
         PngChunk("IHDR", Big32(width) + Big32(height) + static_cast<char>(depth) +
                              std::string("\x06\0\0\0", 4));
}

std::string Png(std::uint32_t width, std::uint32_t height) {
  return PngHeader(width, height) + PngChunk("IDAT", std::string(16, 'x')) + PngChunk("IEND", "");
}

std::string Bmp(std::int32_t width, std::int32_t height, std::uint32_t pixelOffset) {
  std::string info = Little32(40) + Little32(static_cast<std::uint32_t>(width)) +
                     Little32(static_cast<std::uint32_t>(height)) + Little16(1) + Little16(24) +
                     std::string(24, '\0');
  const std::string pixels(64, '\x7f');
  return "BM" + Little32(static_cast<std::uint32_t>(14 + info.size() + pixels.size())) +
         Little32(0) +
         Little32(pixelOffset != 0 ? pixelOffset : 14 + static_cast<std::uint32_t>(info.size())) +
         info + pixels;
}

std::string Gif(std::uint32_t screenWidth, std::uint32_t screenHeight, std::uint32_t frameWidth,
                std::uint32_t frameHeight, bool colourTable) {
  std::string gif = "GIF89a" + Little16(screenWidth) + Little16(screenHeight);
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
  jpeg += "\xff\xc0" + big16(11) + "\x08" + big16(height) + big16(width) + "\x01\x01\x11\x00";
  return jpeg + "\xff\xd9";
}

std::string JpegScans(std::uint32_t width, std::uint32_t height, int components, bool progressive,
                      int scans) {
  auto big16 = [](std::uint32_t v) {
    return std::string{static_cast<char>(v >> 8), static_cast<char>(v)};
  };
  std::string frame = "\x08" + big16(height) + big16(width) + static_cast<char>(components);
  for (int c = 1; c <= components; ++c) frame += std::string{static_cast<char>(c), '\x11', '\0'};
  std::string jpeg = "\xff\xd8";
  jpeg += (progressive ? "\xff\xc2" : "\xff\xc0") +
          big16(static_cast<std::uint32_t>(2 + frame.size())) + frame;
  for (int scan = 0; scan < scans; ++scan) {
    jpeg += "\xff\xda" + big16(8) + "\x01" + static_cast<char>(1 + scan % components) +
            std::string("\0\0\x3f\0", 4) + "\x55";
  }
  return jpeg + "\xff\xd9";
}

std::string Tiff(std::uint32_t width, std::uint32_t height) {
  struct Entry {
    std::uint32_t tag, type, value;
  };
  const std::uint32_t pixels = width * height;
  const Entry entries[] = {{256, 4, width}, {257, 4, height}, {258, 3, 8},
                           {259, 3, 1},     {262, 3, 1},      {273, 4, 0},
                           {277, 3, 1},     {278, 4, height}, {279, 4, pixels}};
  const std::uint32_t count = sizeof entries / sizeof entries[0];
  const std::uint32_t pixelsAt = 8 + 2 + 12 * count + 4;
  std::string tiff = std::string("II*\0", 4) + Little32(8) + Little16(count);
  for (const Entry& entry : entries) {
    const std::uint32_t value = entry.tag == 273 ? pixelsAt : entry.value;
    tiff += Little16(entry.tag) + Little16(entry.type) + Little32(1) +
            (entry.type == 3 ? Little16(value) + Little16(0) : Little32(value));
  }
  return tiff + Little32(0) + std::string(pixels, '\x80');
}

namespace {

std::uint32_t Crc32(const std::string& bytes) {
  std::uint32_t crc = 0xFFFFFFFF;
  for (const char c : bytes) {
    crc ^= static_cast<std::uint8_t>(c);
    for (int bit = 0; bit < 8; ++bit) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1)));
  }
  return ~crc;
}

// A chunk as PNG and MNG frame it, with its real CRC.
std::string CheckedChunk(const char* type, const std::string& data) {
  const std::string body = type + data;
  return Big32(static_cast<std::uint32_t>(data.size())) + body + Big32(Crc32(body));
}

// Bits packed from the lowest of each byte up, as lossless WebP reads them.
class BitWriter {
 public:
  void Put(std::uint32_t value, int count) {
    for (int i = 0; i < count; ++i, ++bits_) {
      if (bits_ % 8 == 0) bytes_.push_back('\0');
      if ((value >> i) & 1) bytes_.back() = static_cast<char>(bytes_.back() | (1 << (bits_ % 8)));
    }
  }
  const std::string& Bytes() const { return bytes_; }

 private:
  std::string bytes_;
  int bits_ = 0;
};

}  // namespace

std::string Ico(const std::string& png, int kind) {
  // One entry, the PNG's own width and height (its IHDR's low bytes), planes and depth for an
  // icon, a hot spot at (0, 0) for a cursor.
  const std::string size{png[19], png[23], '\0', '\0'};
  return Little16(0) + Little16(static_cast<std::uint32_t>(kind)) + Little16(1) + size +
         Little16(kind == 1 ? 1 : 0) + Little16(kind == 1 ? 32 : 0) +
         Little32(static_cast<std::uint32_t>(png.size())) + Little32(22) + png;
}

std::string Icns(const std::string& png) {
  const std::string element = "ic07" + Big32(static_cast<std::uint32_t>(8 + png.size())) + png;
  return "icns" + Big32(static_cast<std::uint32_t>(8 + element.size())) + element;
}

std::string Mng(const std::string& png) {
  const std::string width = png.substr(16, 4);
  const std::string height = png.substr(20, 4);
  // Frame size, one tick a second, layers, frames and play time unknown, the simplest profile.
  const std::string header = width + height + Big32(1) + Big32(0) + Big32(0) + Big32(0) + Big32(1);
  return std::string("\x8AMNG\r\n\x1A\n", 8) + CheckedChunk("MHDR", header) + png.substr(8) +
         CheckedChunk("MEND", "");
}

std::string Emf() {
  auto rect = [](std::uint32_t right, std::uint32_t bottom) {
    return Little32(0) + Little32(0) + Little32(right) + Little32(bottom);
  };
  const std::string eof = Little32(14) + Little32(20) + Little32(0) + Little32(16) + Little32(20);
  // Bounds in pixels, frame in hundredths of a millimetre on a 1024 x 768, 320 x 240 mm device.
  std::string header = Little32(1) + Little32(88) + rect(63, 63) + rect(1999, 1999) + " EMF" +
                       Little32(0x10000) + Little32(88 + static_cast<std::uint32_t>(eof.size())) +
                       Little32(2) + Little16(1) + Little16(0) + Little32(0) + Little32(0) +
                       Little32(0) + Little32(1024) + Little32(768) + Little32(320) + Little32(240);
  return header + eof;
}

std::string Wmf() {
  // Key, no handle, the box (0, 0)-(64, 64) at 96 units an inch, and the XOR of those ten words.
  std::vector<std::uint32_t> words = {0xCDD7, 0x9AC6, 0, 0, 0, 64, 64, 96, 0, 0};
  std::uint32_t checksum = 0;
  std::string placeable;
  for (const std::uint32_t word : words) {
    checksum ^= word;
    placeable += Little16(word);
  }
  placeable += Little16(checksum);
  // The header of nine words and the end record of three: twelve words, the longest three.
  const std::string header = Little16(1) + Little16(9) + Little16(0x300) + Little32(12) +
                             Little16(0) + Little32(3) + Little16(0);
  return placeable + header + Little32(3) + Little16(0);
}

std::string WebP(std::uint32_t width, std::uint32_t height) {
  BitWriter bits;
  bits.Put(0x2F, 8);
  bits.Put(width - 1, 14);
  bits.Put(height - 1, 14);
  bits.Put(0, 1);  // no alpha used
  bits.Put(0, 3);  // version
  bits.Put(0, 1);  // no transform
  bits.Put(0, 1);  // no colour cache
  bits.Put(0, 1);  // one prefix code group
  // Green, red, blue, alpha and distance codes, each one symbol long: every pixel the same and
  // no bits spent on it.
  for (const std::uint32_t symbol : {0u, 255u, 0u, 255u, 0u}) {
    bits.Put(1, 1);  // a simple code
    bits.Put(0, 1);  // of one symbol
    bits.Put(1, 1);  // eight bits wide
    bits.Put(symbol, 8);
  }
  std::string data = bits.Bytes();
  const auto length = static_cast<std::uint32_t>(data.size());
  if (data.size() % 2 != 0) data += '\0';
  const std::string chunk = "VP8L" + Little32(length) + data;
  return "RIFF" + Little32(static_cast<std::uint32_t>(4 + chunk.size())) + "WEBP" + chunk;
}

std::string Wbmp(std::uint32_t width, std::uint32_t height) {
  // Type 0, no extra header, and sizes below 128, each a single byte.
  return std::string("\0\0", 2) + static_cast<char>(width) + static_cast<char>(height) +
         std::string(static_cast<std::size_t>((width + 7) / 8) * height, '\x55');
}

}  // namespace image_bytes
