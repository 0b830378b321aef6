#include "platform/Image.h"

#include "platform/ImageCheck.h"
#include "platform/win32/ImageWin32.h"
#include "platform/win32/LiveObjects.h"

#include <objidl.h>

#include <new>
#include <vector>

namespace platform {

Image::Image(std::unique_ptr<Gdiplus::Image> picture, HGLOBAL block)
    : picture_(std::move(picture)), block_(block) {
  ++live::images;
}

Image::~Image() {
  --live::images;
  picture_.reset();
  if (block_ != nullptr) GlobalFree(block_);
}

void ImageDeleter::operator()(Image* image) const noexcept { delete image; }

std::uint32_t ImageWidth(const Image& image) { return image.picture().GetWidth(); }
std::uint32_t ImageHeight(const Image& image) { return image.picture().GetHeight(); }

namespace {

// GDI+ allocates its objects with GdipAlloc, which returns null rather than throwing. An image
// made from no stream at all is the same "no picture" state a failed decode leaves.
ImagePtr ImageWithoutPicture() {
  auto* picture = new Gdiplus::Image(static_cast<IStream*>(nullptr));
  if (picture == nullptr) return nullptr;
  auto* image = new (std::nothrow) Image(std::unique_ptr<Gdiplus::Image>(picture), nullptr);
  if (image == nullptr) delete picture;
  return ImagePtr(image);
}

}  // namespace

ImagePtr LoadImageFile(const std::wstring& path) {
  HANDLE file = CreateFileW(path.c_str(), GENERIC_READ,
                            FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                            OPEN_EXISTING, 0, nullptr);
  if (file == INVALID_HANDLE_VALUE) return ImageWithoutPicture();

  // Only the low 32 bits would be read of a larger file, which is a different file's worth.
  DWORD high = 0;
  const DWORD size = GetFileSize(file, &high);
  if (high != 0 || size == INVALID_FILE_SIZE || size > MAX_IMAGE_FILE_BYTES) {
    CloseHandle(file);
    return ImageWithoutPicture();
  }
  HGLOBAL block = GlobalAlloc(GMEM_FIXED, size);
  if (block == nullptr) {
    CloseHandle(file);
    return ImageWithoutPicture();
  }
  void* bytes = GlobalLock(block);
  DWORD read = 0;
  const BOOL ok = ReadFile(file, bytes, size, &read, nullptr);
  CloseHandle(file);
  // Never hand the decoder a block the read did not fill, nor bytes it cannot decode within
  // bounds (wine's decoder faults or balloons on some of those).
  if (!ok || read != size || !ImageBytesMayDecode(static_cast<const std::uint8_t*>(bytes), size)) {
    GlobalUnlock(block);
    GlobalFree(block);
    return ImageWithoutPicture();
  }

  IStream* stream = nullptr;
  CreateStreamOnHGlobal(block, FALSE, &stream);
  auto* picture = new Gdiplus::Image(stream);
  GlobalUnlock(block);
  if (stream != nullptr) stream->Release();
  if (picture == nullptr) {
    GlobalFree(block);
    return nullptr;
  }
  // Nothing may draw or size a window from a picture beyond the bound.
  if (!PictureSizeAllowed(picture->GetWidth(), picture->GetHeight())) {
    delete picture;
    GlobalFree(block);
    return ImageWithoutPicture();
  }
  auto* image = new (std::nothrow) Image(std::unique_ptr<Gdiplus::Image>(picture), block);
  if (image == nullptr) {
    delete picture;
    GlobalFree(block);
  }
  return ImagePtr(image);
}

ImagePtr MakeImage(int width, int height, const std::uint32_t* pixels) {
  auto bitmap = std::make_unique<Gdiplus::Bitmap>(width, height, PixelFormat32bppPARGB);
  Gdiplus::BitmapData data{};
  Gdiplus::Rect all(0, 0, width, height);
  if (bitmap->LockBits(&all, Gdiplus::ImageLockModeWrite, PixelFormat32bppPARGB, &data) ==
      Gdiplus::Ok) {
    for (int y = 0; y < height; ++y) {
      auto* row = reinterpret_cast<std::uint32_t*>(static_cast<std::uint8_t*>(data.Scan0) +
                                                   static_cast<std::ptrdiff_t>(y) * data.Stride);
      for (int x = 0; x < width; ++x) row[x] = pixels[static_cast<std::size_t>(y) * width + x];
    }
    bitmap->UnlockBits(&data);
  }
  return ImagePtr(new Image(std::move(bitmap), nullptr));
}

}  // namespace platform
