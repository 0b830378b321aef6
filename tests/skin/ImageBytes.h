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
std::string PngHeader(std::uint32_t width, std::uint32_t height);  // signature and IHDR
std::string Png(std::uint32_t width, std::uint32_t height);        // signature, IHDR, IDAT, IEND

// A 24-bit BMP; pixelOffset 0 puts the pixels right after the headers.
std::string Bmp(std::int32_t width, std::int32_t height, std::uint32_t pixelOffset = 0);
std::string Gif(std::uint32_t screenWidth, std::uint32_t screenHeight, std::uint32_t frameWidth,
                std::uint32_t frameHeight, bool colourTable);
std::string Jpeg(std::uint32_t width, std::uint32_t height);
// An 8-bit grey TIFF: a format the structural check leaves to the decoder and its bound.
std::string Tiff(std::uint32_t width, std::uint32_t height);

}  // namespace image_bytes
