#pragma once
// Hand-made image files for the image tests: a few bytes each, shaped to one fault.

#include <cstdint>
#include <string>

namespace image_bytes {

std::string Big32(std::uint32_t value);
std::string Little16(std::uint32_t value);
std::string Little32(std::uint32_t value);

// A chunk with the given declared length (data may be shorter) and no real CRC: the structural
// check reads lengths, not checksums.
std::string PngChunk(const char* type, const std::string& data, std::uint32_t declaredLength);
std::string PngChunk(const char* type, const std::string& data);
// Signature and IHDR, RGBA of `depth` bits a channel.
std::string PngHeader(std::uint32_t width, std::uint32_t height, int depth = 8);
std::string Png(std::uint32_t width, std::uint32_t height);  // signature, IHDR, IDAT, IEND

// A 24-bit BMP; pixelOffset 0 puts the pixels right after the headers.
std::string Bmp(std::int32_t width, std::int32_t height, std::uint32_t pixelOffset = 0);
std::string Gif(std::uint32_t screenWidth, std::uint32_t screenHeight, std::uint32_t frameWidth,
                std::uint32_t frameHeight, bool colourTable);
std::string Jpeg(std::uint32_t width, std::uint32_t height);
// A JPEG of `components` components sampled alike, baseline or progressive, with `scans` scans
// of one byte of data each.
std::string JpegScans(std::uint32_t width, std::uint32_t height, int components, bool progressive,
                      int scans);

// Files in formats that some decoder on one platform or the other reads, though a skin's pictures
// may not be in them: each is a whole, valid file, so only the format check keeps it out.
std::string Tiff(std::uint32_t width, std::uint32_t height);  // 8-bit grey
std::string Ico(const std::string& png, int kind);            // kind 1: icon, 2: cursor
std::string Icns(const std::string& png);
std::string Mng(const std::string& png);
std::string Emf();                                            // a 64 x 64 frame, nothing drawn
std::string Wmf();                                            // placeable, 64 x 64
std::string WebP(std::uint32_t width, std::uint32_t height);  // lossless, opaque red
std::string Wbmp(std::uint32_t width, std::uint32_t height);

}  // namespace image_bytes
