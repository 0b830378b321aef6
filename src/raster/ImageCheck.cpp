#include "raster/ImageCheck.h"

#include <algorithm>
#include <cstring>
#include <string_view>

namespace raster {

namespace {

std::uint32_t Big32(const std::uint8_t* p) {
  return (std::uint32_t{p[0]} << 24) | (std::uint32_t{p[1]} << 16) | (std::uint32_t{p[2]} << 8) |
         p[3];
}
std::uint32_t Big16(const std::uint8_t* p) { return (std::uint32_t{p[0]} << 8) | p[1]; }
std::uint32_t Little16(const std::uint8_t* p) {
  return std::uint32_t{p[0]} | (std::uint32_t{p[1]} << 8);
}
std::uint32_t Little32(const std::uint8_t* p) { return Little16(p) | (Little16(p + 2) << 16); }

std::uint64_t Magnitude(std::int32_t value) {
  return value < 0 ? std::uint64_t{0} - static_cast<std::uint64_t>(static_cast<std::int64_t>(value))
                   : static_cast<std::uint64_t>(value);
}

bool StartsWith(const std::uint8_t* bytes, std::size_t size, const char* magic) {
  const std::size_t length = std::strlen(magic);
  return size >= length && std::memcmp(bytes, magic, length) == 0;
}

bool Has(const std::uint8_t* bytes, std::size_t size, std::size_t offset, std::string_view magic) {
  return size >= offset && size - offset >= magic.size() &&
         std::memcmp(bytes + offset, magic.data(), magic.size()) == 0;
}

// The cost as one look at a file builds it up; the first fault found stays.
class Costing {
 public:
  Costing(ImageFormat format, std::size_t fileBytes) {
    cost_.format = format;
    cost_.heldBytes = fileBytes;
  }

  // False, with the fault noted, for a side beyond the bound.
  bool Sides(std::uint64_t width, std::uint64_t height) {
    if (width <= MAX_PICTURE_SIDE && height <= MAX_PICTURE_SIDE) return true;
    if (cost_.fault == PictureFault::NONE) {
      cost_.width = width;
      cost_.height = height;
    }
    return Fail(PictureFault::TOO_LARGE);
  }
  // The picture as it will be decoded, at 4 bytes a pixel.
  bool Picture(std::uint64_t width, std::uint64_t height) {
    if (!Sides(width, height)) return false;
    cost_.width = width;
    cost_.height = height;
    cost_.heldBytes += width * height * 4;
    return true;
  }
  void Work(std::uint64_t bytes) { cost_.workBytes += bytes; }
  bool Counted(PictureFault fault, std::uint64_t count, std::uint64_t limit) {
    if (count <= limit) return true;
    if (cost_.fault == PictureFault::NONE) cost_.count = count;
    return Fail(fault);
  }
  bool Fail(PictureFault fault) {
    if (cost_.fault == PictureFault::NONE) cost_.fault = fault;
    return false;
  }
  PictureCost Result(bool mayDecode) {
    if (!mayDecode) Fail(PictureFault::CANNOT_DECODE);
    if (cost_.fault == PictureFault::NONE && cost_.Total() > SKIN_PICTURES_BUDGET)
      cost_.fault = PictureFault::OVER_BUDGET;
    return cost_;
  }

 private:
  PictureCost cost_;
};

bool IsSpace(std::uint8_t c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f';
}

// Text as an editor saves it: no control characters but those of layout. Bytes from 0x80 up are
// let through, for UTF-8 and the older code pages alike.
bool LooksLikeText(const std::uint8_t* bytes, std::size_t size) {
  const std::size_t length = std::min(size, FOREIGN_FORMAT_BYTES);
  for (std::size_t i = 0; i < length; ++i)
    if ((bytes[i] < 0x20 && !IsSpace(bytes[i])) || bytes[i] == 0x7F) return false;
  return length > 0;
}

// The marks of the text formats come first, after at most a prolog and a comment or two.
const char* TextFormatOf(const std::uint8_t* bytes, std::size_t size) {
  if (!LooksLikeText(bytes, size)) return nullptr;
  const std::string_view text(reinterpret_cast<const char*>(bytes),
                              std::min(size, FOREIGN_FORMAT_BYTES));
  std::size_t start = text.compare(0, 3, "\xEF\xBB\xBF") == 0 ? 3 : 0;
  while (start < text.size() && IsSpace(static_cast<std::uint8_t>(text[start]))) ++start;
  const std::string_view body = text.substr(start);
  if (body.compare(0, 9, "/* XPM */") == 0) return "an XPM image";
  if (body.compare(0, 7, "#define") == 0 && body.find("_width") != std::string_view::npos)
    return "an XBM image";
  if (body.find("<svg") != std::string_view::npos) return "an SVG drawing";
  return "plain text";
}

// Bytes a pixel as the file stores it, at least one: the Windows decoder keeps the whole picture
// so before it hands it over, and Qt a 16-bit one as 64-bit pixels.
std::uint64_t PngStoredBytes(std::uint8_t depth, std::uint8_t colourType) {
  const std::uint64_t channels = colourType == 2   ? 3
                                 : colourType == 4 ? 2
                                 : colourType == 6 ? 4
                                                   : 1;
  return std::max<std::uint64_t>(1, channels * depth / 8);
}

// A PNG draws nothing unless IHDR comes first and some IDAT follows; a chunk that claims more bytes
// than the file holds is cut off (libpng would try to allocate what the length claims).
bool PngMayDecode(const std::uint8_t* bytes, std::size_t size, Costing& cost) {
  std::size_t at = 8;
  bool first = true;
  bool pixels = false;
  std::uint64_t chunks = 0;
  while (size - at >= 8) {
    const std::uint64_t length = Big32(bytes + at);
    const std::uint8_t* type = bytes + at + 4;
    if (length + 12 > size - at) return false;
    if (first) {
      if (std::memcmp(type, "IHDR", 4) != 0 || length != 13) return false;
      const std::uint64_t width = Big32(bytes + at + 8);
      const std::uint64_t height = Big32(bytes + at + 12);
      if (!cost.Picture(width, height)) return false;
      // The stored picture, and the decoder's own copy at 4 bytes a pixel (GDI+ hands over a
      // bitmap of its own).
      cost.Work(width * height * (PngStoredBytes(bytes[at + 16], bytes[at + 17]) + 4));
      first = false;
    }
    if (std::memcmp(type, "IDAT", 4) == 0) {
      pixels = true;
    } else if (!cost.Counted(PictureFault::TOO_MANY_SEGMENTS, ++chunks, MAX_PICTURE_SEGMENTS)) {
      return false;
    }
    if (std::memcmp(type, "IEND", 4) == 0) break;
    at += static_cast<std::size_t>(length) + 12;
  }
  return pixels;
}

// Pixels that start past the end of the file cannot be read (and wine's stream over the block
// faults when its decoder seeks there).
bool BmpMayDecode(const std::uint8_t* bytes, std::size_t size, Costing& cost) {
  if (size < 26) return true;  // too short to say; the decoder refuses it
  if (Little32(bytes + 10) >= size) return false;
  const std::uint32_t header = Little32(bytes + 14);
  std::uint64_t width = 0;
  std::uint64_t height = 0;
  if (header == 12) {
    width = Little16(bytes + 18);
    height = Little16(bytes + 20);
  } else {
    width = Magnitude(static_cast<std::int32_t>(Little32(bytes + 18)));
    height = Magnitude(static_cast<std::int32_t>(Little32(bytes + 22)));  // negative: top-down
  }
  if (!cost.Picture(width, height)) return false;
  // A run-length picture is unpacked whole into 32-bit pixels before a copy is handed over.
  cost.Work(width * height * 8);
  return true;
}

// Walks every block. A frame with no colour table at all has no defined colours to draw with (and
// wine's decoder faults on one). Qt decodes the screen, the first frame drawn on it; the Windows
// decoder unpacks every frame before it hands one over.
bool GifMayDecode(const std::uint8_t* bytes, std::size_t size, Costing& cost) {
  if (size < 13) return true;
  std::uint64_t width = Little16(bytes + 6);
  std::uint64_t height = Little16(bytes + 8);
  if (!cost.Sides(width, height)) return false;
  const bool globalTable = (bytes[10] & 0x80) != 0;
  std::size_t at = 13 + (globalTable ? 3u << ((bytes[10] & 7) + 1) : 0);
  auto skipSubBlocks = [&] {
    while (at < size && bytes[at] != 0) at += std::size_t{bytes[at]} + 1;
    ++at;
  };
  std::uint64_t blocks = 0;
  std::uint64_t frames = 0;
  std::uint64_t framePixels = 0;
  while (at < size) {
    const std::uint8_t kind = bytes[at];
    if (kind != 0x21 && kind != 0x2C) break;  // the trailer, or something the decoder may judge
    if (!cost.Counted(PictureFault::TOO_MANY_SEGMENTS, ++blocks, MAX_PICTURE_SEGMENTS)) {
      return false;
    }
    if (kind == 0x21) {
      at += 2;
      skipSubBlocks();
      continue;
    }
    if (size - at < 10) break;
    const std::uint64_t left = Little16(bytes + at + 1);
    const std::uint64_t top = Little16(bytes + at + 3);
    const std::uint64_t frameWidth = Little16(bytes + at + 5);
    const std::uint64_t frameHeight = Little16(bytes + at + 7);
    if (!cost.Sides(frameWidth, frameHeight)) return false;
    // A screen of no size takes the first frame's.
    if (++frames == 1 && (width == 0 || height == 0)) {
      width = std::max(width, left + frameWidth);
      height = std::max(height, top + frameHeight);
    }
    framePixels += frameWidth * frameHeight;
    const std::uint8_t flags = bytes[at + 9];
    if (!globalTable && (flags & 0x80) == 0) return false;
    at += 10 + ((flags & 0x80) != 0 ? 3u << ((flags & 7) + 1) : 0) + 1;
    skipSubBlocks();
  }
  if (!cost.Picture(width, height)) return false;
  // Every frame at a byte a pixel, and the screen drawn on.
  cost.Work(framePixels + width * height * 4);
  return true;
}

struct JpegFrame {
  std::uint64_t width = 0;
  std::uint64_t height = 0;
  std::uint64_t components = 0;
  // Coefficients of the whole picture, 64 to a block of 2 bytes each, which a decoder of a file
  // of several scans keeps until the last scan.
  std::uint64_t coefficientBytes = 0;
};

// A frame header (length and all), or false when it is cut short or names no picture.
bool ReadJpegFrame(const std::uint8_t* segment, std::size_t length, JpegFrame& frame) {
  if (length < 8) return false;
  frame.height = Big16(segment + 3);
  frame.width = Big16(segment + 5);
  frame.components = segment[7];
  if (length < 8 + 3 * frame.components || frame.width == 0 || frame.components == 0) return false;
  std::uint64_t maxH = 1;
  std::uint64_t maxV = 1;
  for (std::uint64_t c = 0; c < frame.components; ++c) {
    maxH = std::max<std::uint64_t>(maxH, segment[9 + 3 * c] >> 4);
    maxV = std::max<std::uint64_t>(maxV, segment[9 + 3 * c] & 15);
  }
  const std::uint64_t mcusAcross = (frame.width + 8 * maxH - 1) / (8 * maxH);
  const std::uint64_t mcusDown = (frame.height + 8 * maxV - 1) / (8 * maxV);
  for (std::uint64_t c = 0; c < frame.components; ++c) {
    const std::uint64_t h = std::max(1, segment[9 + 3 * c] >> 4);
    const std::uint64_t v = std::max(1, segment[9 + 3 * c] & 15);
    frame.coefficientBytes += mcusAcross * h * mcusDown * v * 64 * 2;
  }
  return true;
}

// Walks every segment and scan to the end of the image, so that a file of thousands of scans or
// segments is turned away before a decoder passes over each. A cut-off JPEG may still give a
// partial picture.
bool JpegMayDecode(const std::uint8_t* bytes, std::size_t size, Costing& cost) {
  JpegFrame frame;
  bool framed = false;
  std::uint64_t scans = 0;
  std::uint64_t segments = 0;
  std::size_t at = 2;
  while (at + 4 <= size) {
    if (bytes[at] != 0xFF) break;
    const std::uint8_t marker = bytes[at + 1];
    if (marker == 0xFF) {
      ++at;  // fill byte
      continue;
    }
    if (marker == 0x01 || (marker >= 0xD0 && marker <= 0xD8)) {
      at += 2;
      continue;
    }
    if (marker == 0xD9) break;
    const std::size_t length = Big16(bytes + at + 2);
    const bool isFrame =
        marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
    if (marker == 0xDA) {
      if (!cost.Counted(PictureFault::TOO_MANY_SCANS, ++scans, MAX_JPEG_SCANS)) return false;
    } else if (!cost.Counted(PictureFault::TOO_MANY_SEGMENTS, ++segments, MAX_PICTURE_SEGMENTS)) {
      return false;
    }
    if (isFrame && !framed) {
      if (!ReadJpegFrame(bytes + at + 2, std::min(length, size - at - 2), frame)) {
        // Cut off inside the frame header: nothing to count, the decoder judges the rest.
        if (at + 2 + length > size) break;
        return false;
      }
      if (!cost.Sides(frame.width, frame.height)) return false;
      framed = true;
    }
    at += 2 + length;
    if (marker == 0xDA) {
      // Past the entropy-coded data, to the next marker that is not a restart.
      while (at + 1 < size && !(bytes[at] == 0xFF && bytes[at + 1] != 0 &&
                                (bytes[at + 1] < 0xD0 || bytes[at + 1] > 0xD7)))
        ++at;
    }
  }
  if (framed) {
    if (!cost.Picture(frame.width, frame.height)) return false;
    // The decoded picture in its own components, and the decoder's copy at 4 bytes a pixel.
    cost.Work(frame.width * frame.height * (frame.components + 4));
    if (scans > 1) cost.Work(frame.coefficientBytes);
  }
  return true;
}

PictureCost Cost(const std::uint8_t* bytes, std::size_t size) {
  const ImageFormat format = ImageFormatOf(bytes, size);
  Costing cost(format, size);
  switch (format) {
    case ImageFormat::PNG: return cost.Result(PngMayDecode(bytes, size, cost));
    case ImageFormat::BMP: return cost.Result(BmpMayDecode(bytes, size, cost));
    case ImageFormat::GIF: return cost.Result(GifMayDecode(bytes, size, cost));
    case ImageFormat::JPEG: return cost.Result(JpegMayDecode(bytes, size, cost));
    case ImageFormat::UNKNOWN: break;
  }
  cost.Fail(PictureFault::UNKNOWN_FORMAT);
  return cost.Result(false);
}

}  // namespace

bool PictureSizeAllowed(std::uint64_t width, std::uint64_t height) {
  return width <= MAX_PICTURE_SIDE && height <= MAX_PICTURE_SIDE &&
         width * height * 4 <= SKIN_PICTURES_BUDGET;
}

ImageFormat ImageFormatOf(const std::uint8_t* bytes, std::size_t size) {
  if (bytes == nullptr) return ImageFormat::UNKNOWN;
  if (StartsWith(bytes, size, "\x89PNG\r\n\x1a\n")) return ImageFormat::PNG;
  if (StartsWith(bytes, size, "BM")) return ImageFormat::BMP;
  if (StartsWith(bytes, size, "GIF87a") || StartsWith(bytes, size, "GIF89a"))
    return ImageFormat::GIF;
  if (StartsWith(bytes, size, "\xFF\xD8")) return ImageFormat::JPEG;
  return ImageFormat::UNKNOWN;
}

PictureCost CostOf(const std::uint8_t* bytes, std::size_t size) {
  if (bytes == nullptr) size = 0;
  return Cost(bytes, size);
}

bool ImageBytesMayDecode(const std::uint8_t* bytes, std::size_t size) {
  return CostOf(bytes, size).fault == PictureFault::NONE;
}

const char* ForeignFormatOf(const std::uint8_t* bytes, std::size_t size) {
  if (bytes == nullptr || ImageFormatOf(bytes, size) != ImageFormat::UNKNOWN) return nullptr;
  using namespace std::string_view_literals;
  auto at = [&](std::size_t offset, std::string_view magic) {
    return Has(bytes, size, offset, magic);
  };
  if (at(0, "II*\0"sv) || at(0, "MM\0*"sv) || at(0, "II+\0"sv) || at(0, "MM\0+"sv))
    return "a TIFF image";
  // Icons and cursors share a header: two zero bytes, the kind, and a count of pictures.
  if (size >= 6 && at(0, "\0\0"sv) && Little16(bytes + 4) != 0) {
    if (at(2, "\1\0"sv)) return "an ICO icon";
    if (at(2, "\2\0"sv)) return "a CUR cursor";
  }
  if (at(0, "\1\0\0\0"sv) && at(40, " EMF"sv)) return "an EMF metafile";
  // The placeable header, or a plain one: in memory or on disk, nine words long, version 1 or 3.
  const bool plainWmf =
      (at(0, "\1\0\x09\0"sv) || at(0, "\2\0\x09\0"sv)) && (at(4, "\0\1"sv) || at(4, "\0\3"sv));
  if (at(0, "\xD7\xCD\xC6\x9A"sv) || plainWmf) return "a WMF metafile";
  if (at(0, "RIFF"sv) && at(8, "WEBP"sv)) return "a WebP image";
  if (at(0, "\x8AMNG\r\n\x1A\n"sv)) return "an MNG animation";
  if (at(0, "\x8BJNG\r\n\x1A\n"sv)) return "a JNG image";
  if (at(0, "icns"sv)) return "an ICNS icon";
  if (at(0, "8BPS"sv)) return "a PSD document";
  if (at(0, "\0\0\0\x0CjP  \r\n\x87\n"sv) || at(0, "\xFF\x4F\xFF\x51"sv))
    return "a JPEG 2000 image";
  if (at(4, "ftyp"sv)) {
    for (std::string_view brand : {"avif"sv, "avis"sv})
      if (at(8, brand)) return "an AVIF image";
    for (std::string_view brand : {"heic"sv, "heix"sv, "heim"sv, "heis"sv, "mif1"sv, "msf1"sv})
      if (at(8, brand)) return "a HEIF image";
  }
  if (size >= 3 && bytes[0] == 'P' && bytes[1] >= '1' && bytes[1] <= '7' && IsSpace(bytes[2])) {
    static const char* const NETPBM[] = {"a PBM image", "a PGM image", "a PPM image"};
    return bytes[1] == '7' ? "a PAM image" : NETPBM[(bytes[1] - '1') % 3];
  }
  return TextFormatOf(bytes, size);
}

}  // namespace raster
