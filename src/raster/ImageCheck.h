#pragma once
// A look at an image file's own bytes before any decoder sees them, and the one bound on the size
// of a decoded picture. Both platforms apply the same rules, so a skin decodes or fails the same.

#include <cstddef>
#include <cstdint>
#include <optional>

namespace raster {

// No decoded picture may be wider or taller than this, nor take more bytes at 4 bytes a pixel.
// The largest screens made are 7680 pixels wide: a dial beyond 8192 could never be seen whole, and
// would cost the clock and the window system a quarter of a gigabyte a copy.
constexpr std::uint64_t MAX_PICTURE_SIDE = 8192;
constexpr std::uint64_t MAX_PICTURE_BYTES = 256ull * 1024 * 1024;
// A larger file is not read at all: whatever it holds could not decode within the bound above.
constexpr std::uint64_t MAX_IMAGE_FILE_BYTES = MAX_PICTURE_BYTES;

// The four formats skins come in, told from the file's first bytes; UNKNOWN for anything else.
enum class ImageFormat { UNKNOWN, PNG, BMP, GIF, JPEG };
ImageFormat ImageFormatOf(const std::uint8_t* bytes, std::size_t size);

// True when a width x height picture stays within the bound.
bool PictureSizeAllowed(std::uint64_t width, std::uint64_t height);

struct PictureSize {
  std::uint64_t width = 0;
  std::uint64_t height = 0;
};

// True when the bytes are a PNG, BMP, GIF or JPEG whose structure leaves them able to decode into
// a picture within the bound. Anything else never reaches a decoder: each one a skin could reach
// is one a stranger's file could attack, and these four are the ones tested and fuzzed here.
bool ImageBytesMayDecode(const std::uint8_t* bytes, std::size_t size);

// The picture or frame size beyond the bound that makes ImageBytesMayDecode turn the bytes away;
// none when that is not why.
std::optional<PictureSize> OversizedPicture(const std::uint8_t* bytes, std::size_t size);

// What a file in none of the four formats is, as its author would say it ("a TIFF image", "plain
// text"), told from its first FOREIGN_FORMAT_BYTES at most; null for the four and for bytes it
// does not know.
constexpr std::size_t FOREIGN_FORMAT_BYTES = 4096;
const char* ForeignFormatOf(const std::uint8_t* bytes, std::size_t size);

}  // namespace raster
