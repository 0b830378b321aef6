#pragma once
// A look at an image file's own bytes before any decoder sees them, and the bounds on what a
// decoded picture may cost. Both platforms apply the same rules, so a skin decodes or fails the
// same.

#include <cstddef>
#include <cstdint>

namespace raster {

// No decoded picture may be wider or taller than this. The largest screens made are 7680 pixels
// wide: a dial beyond 8192 could never be seen whole.
constexpr std::uint64_t MAX_PICTURE_SIDE = 8192;
// What a skin's four pictures may take together: their files, their pixels at 4 bytes each, and
// what the hungriest of their decoders needs beside them. A 4096-pixel dial with its needles
// takes about 200 MB of it; the clock and its window come on top.
constexpr std::uint64_t SKIN_PICTURES_BUDGET = 256ull * 1024 * 1024;
// A larger file is not read at all: it could never decode within the budget.
constexpr std::uint64_t MAX_IMAGE_FILE_BYTES = SKIN_PICTURES_BUDGET;
// A progressive JPEG's decoder passes over the whole picture once a scan, whatever the scan holds;
// encoders write about ten.
constexpr std::uint64_t MAX_JPEG_SCANS = 100;
// The chunks of a PNG, the segments of a JPEG and the blocks of a GIF beside its pixels (a
// picture's text, profile and tables; a GIF's frames): the Windows decoders take time for each,
// under wine about a millisecond a PNG chunk. Files as editors save them have a few dozen.
constexpr std::uint64_t MAX_PICTURE_SEGMENTS = 256;

// The four formats skins come in, told from the file's first bytes; UNKNOWN for anything else.
enum class ImageFormat { UNKNOWN, PNG, BMP, GIF, JPEG };
ImageFormat ImageFormatOf(const std::uint8_t* bytes, std::size_t size);

// True when a decoded width x height picture stays within the bounds: its sides, and its pixels
// alone within the budget.
bool PictureSizeAllowed(std::uint64_t width, std::uint64_t height);

// Why a file's bytes never reach a decoder.
enum class PictureFault {
  NONE,
  UNKNOWN_FORMAT,     // none of the four formats
  CANNOT_DECODE,      // its structure leaves nothing a decoder could draw
  TOO_LARGE,          // a side beyond MAX_PICTURE_SIDE; `width` and `height` are the first such
  TOO_MANY_SCANS,     // `count` scans beyond MAX_JPEG_SCANS
  TOO_MANY_SEGMENTS,  // `count` chunks, segments or blocks beyond MAX_PICTURE_SEGMENTS
  OVER_BUDGET,        // alone it would take more than SKIN_PICTURES_BUDGET
};

// What a picture file costs the clock, told from its bytes before any decoder sees them. Both
// platforms' decoders are counted at their hungriest, so that a skin decodes or is refused the
// same on both.
struct PictureCost {
  PictureFault fault = PictureFault::NONE;
  ImageFormat format = ImageFormat::UNKNOWN;
  // The picture's size as it will be decoded (a GIF's screen); 0 where the bytes do not say.
  std::uint64_t width = 0;
  std::uint64_t height = 0;
  // For TOO_MANY_SCANS and TOO_MANY_SEGMENTS: how many the file has.
  std::uint64_t count = 0;
  // What stays once decoded: the file's bytes until then, the picture's pixels after.
  std::uint64_t heldBytes = 0;
  // What the decoder needs beside them while it decodes, at most.
  std::uint64_t workBytes = 0;

  // All of it at once, the moment the picture is decoded.
  std::uint64_t Total() const { return heldBytes + workBytes; }
};

// The look at a file's bytes that decides whether they go to a decoder at all. Anything but a
// PNG, BMP, GIF or JPEG whose structure leaves it able to decode within the bounds is turned
// away: each decoder a skin could reach is one a stranger's file could attack, and these four are
// the ones tested and fuzzed here.
PictureCost CostOf(const std::uint8_t* bytes, std::size_t size);

// True when CostOf finds no fault.
bool ImageBytesMayDecode(const std::uint8_t* bytes, std::size_t size);

// What a file in none of the four formats is, as its author would say it ("a TIFF image", "plain
// text"), told from its first FOREIGN_FORMAT_BYTES at most; null for the four and for bytes it
// does not know.
constexpr std::size_t FOREIGN_FORMAT_BYTES = 4096;
const char* ForeignFormatOf(const std::uint8_t* bytes, std::size_t size);

}  // namespace raster
