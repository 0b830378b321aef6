#include "raster/ImageCheck.h"

#include <algorithm>
#include <cstring>
#include <optional>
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

// The bound on a decoded picture, as one check applies it: notes the first size it turns away.
class Bound {
 public:
  bool Allows(std::uint64_t width, std::uint64_t height) {
    if (PictureSizeAllowed(width, height)) return true;
    if (!refused_) refused_ = PictureSize{width, height};
    return false;
  }
  const std::optional<PictureSize>& Refused() const { return refused_; }

 private:
  std::optional<PictureSize> refused_;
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

// A PNG draws nothing unless IHDR comes first and some IDAT follows; a chunk that claims more bytes
// than the file holds is cut off (libpng would try to allocate what the length claims).
bool PngMayDecode(const std::uint8_t* bytes, std::size_t size, Bound& bound) {
  std::size_t at = 8;
  bool first = true;
  bool pixels = false;
  while (size - at >= 8) {
    const std::uint64_t length = Big32(bytes + at);
    const std::uint8_t* type = bytes + at + 4;
    if (length + 12 > size - at) return false;
    if (first) {
      if (std::memcmp(type, "IHDR", 4) != 0 || length != 13) return false;
      if (!bound.Allows(Big32(bytes + at + 8), Big32(bytes + at + 12))) return false;
      first = false;
    }
    if (std::memcmp(type, "IDAT", 4) == 0) pixels = true;
    if (std::memcmp(type, "IEND", 4) == 0) break;
    at += static_cast<std::size_t>(length) + 12;
  }
  return pixels;
}

// Pixels that start past the end of the file cannot be read (and wine's stream over the block
// faults when its decoder seeks there).
bool BmpMayDecode(const std::uint8_t* bytes, std::size_t size, Bound& bound) {
  if (size < 26) return true;  // too short to say; the decoder refuses it
  if (Little32(bytes + 10) >= size) return false;
  const std::uint32_t header = Little32(bytes + 14);
  if (header == 12) return bound.Allows(Little16(bytes + 18), Little16(bytes + 20));
  const auto width = static_cast<std::int32_t>(Little32(bytes + 18));
  const auto height = static_cast<std::int32_t>(Little32(bytes + 22));
  return bound.Allows(Magnitude(width), Magnitude(height));  // negative height: top-down
}

// Walks the blocks up to the first frame. A frame with no colour table at all has no defined
// colours to draw with (and wine's decoder faults on one).
bool GifMayDecode(const std::uint8_t* bytes, std::size_t size, Bound& bound) {
  if (size < 13) return true;
  if (!bound.Allows(Little16(bytes + 6), Little16(bytes + 8))) return false;
  const bool globalTable = (bytes[10] & 0x80) != 0;
  std::size_t at = 13 + (globalTable ? 3u << ((bytes[10] & 7) + 1) : 0);
  auto skipSubBlocks = [&] {
    while (at < size && bytes[at] != 0) at += std::size_t{bytes[at]} + 1;
    ++at;
  };
  while (at < size) {
    const std::uint8_t kind = bytes[at];
    if (kind == 0x21) {
      at += 2;
      skipSubBlocks();
    } else if (kind == 0x2C) {
      if (size - at < 10) return true;
      if (!bound.Allows(Little16(bytes + at + 5), Little16(bytes + at + 7))) return false;
      const std::uint8_t flags = bytes[at + 9];
      if (!globalTable && (flags & 0x80) == 0) return false;
      at += 10 + ((flags & 0x80) != 0 ? 3u << ((flags & 7) + 1) : 0) + 1;
      skipSubBlocks();
    } else {
      break;  // the trailer, or something the decoder may judge
    }
  }
  return true;
}

// Only the frame size: a cut-off JPEG may still give a partial picture.
bool JpegMayDecode(const std::uint8_t* bytes, std::size_t size, Bound& bound) {
  std::size_t at = 2;
  while (at + 4 <= size) {
    if (bytes[at] != 0xFF) return true;
    const std::uint8_t marker = bytes[at + 1];
    if (marker == 0xFF) {
      ++at;  // fill byte
      continue;
    }
    if (marker == 0x01 || (marker >= 0xD0 && marker <= 0xD8)) {
      at += 2;
      continue;
    }
    if (marker == 0xD9 || marker == 0xDA) return true;
    const std::size_t length = Big16(bytes + at + 2);
    const bool frame =
        marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
    if (frame) {
      if (at + 9 > size) return true;
      return bound.Allows(Big16(bytes + at + 7), Big16(bytes + at + 5));
    }
    at += 2 + length;
  }
  return true;
}

}  // namespace

bool PictureSizeAllowed(std::uint64_t width, std::uint64_t height) {
  return width <= MAX_PICTURE_SIDE && height <= MAX_PICTURE_SIDE &&
         width * height * 4 <= MAX_PICTURE_BYTES;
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

namespace {

bool MayDecode(const std::uint8_t* bytes, std::size_t size, Bound& bound) {
  switch (ImageFormatOf(bytes, size)) {
    case ImageFormat::PNG: return PngMayDecode(bytes, size, bound);
    case ImageFormat::BMP: return BmpMayDecode(bytes, size, bound);
    case ImageFormat::GIF: return GifMayDecode(bytes, size, bound);
    case ImageFormat::JPEG: return JpegMayDecode(bytes, size, bound);
    case ImageFormat::UNKNOWN: break;
  }
  return false;
}

}  // namespace

bool ImageBytesMayDecode(const std::uint8_t* bytes, std::size_t size) {
  Bound bound;
  return MayDecode(bytes, size, bound);
}

std::optional<PictureSize> OversizedPicture(const std::uint8_t* bytes, std::size_t size) {
  Bound bound;
  MayDecode(bytes, size, bound);
  return bound.Refused();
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
