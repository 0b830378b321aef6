// The bytes as an image file: decode it, ask its size and draw it, scaled and turned as a needle
// is, onto a small surface. Bytes in a format other than the four reach no decoder at all.

#include "FuzzFiles.h"
#include "PlatformSeam.h"
#include "platform/Image.h"
#include "raster/ImageCheck.h"
#include "platform/FaceFrame.h"
#include "platform/Surface.h"

#include <cstdlib>
#include <filesystem>

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  StartOffscreenApplication();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const std::string path =
      ScratchFolder(std::filesystem::temp_directory_path().string()) + "image";
  if (!WriteBytes(path, data, size)) std::abort();

  const platform::ImagePtr image = platform::LoadImageFile(platform::OpenedFile(Wide(path)));
  if (!image) return 0;
  const std::uint32_t width = platform::ImageWidth(*image);
  const std::uint32_t height = platform::ImageHeight(*image);
  // No picture is half there, none is beyond the bound, and none comes from bytes that the check
  // before the decoder turns away: those must never have reached it.
  if ((width == 0) != (height == 0) || !raster::PictureSizeAllowed(width, height)) std::abort();
  if (width != 0 && !raster::ImageBytesMayDecode(data, size)) std::abort();

  platform::Surface surface(16, 16);
  platform::FaceFrame frame;
  frame.Draw(*image, 0, 0, 16, 16);
  frame.Draw(*image, -2, -3, static_cast<int>(width), static_cast<int>(height),
             {37.0f, 8.0f, 8.0f});
  surface.Paint(frame);
  platform::PixelAt(surface, 8, 8);
  return 0;
}
