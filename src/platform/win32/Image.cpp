#include "platform/Image.h"

#include "raster/ImageCheck.h"
#include "platform/win32/Image.h"
#include "platform/win32/LiveObjects.h"

#include <objidl.h>

#include <atomic>
#include <new>
#include <optional>

namespace platform {

namespace {
std::atomic<std::int64_t> imagesMade{0};
}  // namespace

Image::Image(std::unique_ptr<Gdiplus::Image> picture, GlobalBlock block,
             std::shared_ptr<const raster::PictureOutline> outline)
    : block_(std::move(block)),
      picture_(std::move(picture)),
      key_(++imagesMade),
      outline_(std::move(outline)) {
  ++live::images;
}

Image::~Image() { --live::images; }

void ImageDeleter::operator()(Image* image) const noexcept { delete image; }

std::uint32_t ImageWidth(const Image& image) { return image.picture().GetWidth(); }
std::uint32_t ImageHeight(const Image& image) { return image.picture().GetHeight(); }
std::int64_t ImageKey(const Image& image) { return image.key(); }
std::shared_ptr<const raster::PictureOutline> ImageOutline(const Image& image) {
  return image.outline();
}

namespace {

// GDI+ allocates its objects with GdipAlloc, which returns null rather than throwing. An image
// made from no stream at all is the same "no picture" state a failed decode leaves.
ImagePtr ImageWithoutPicture() {
  std::unique_ptr<Gdiplus::Image> picture(new Gdiplus::Image(static_cast<IStream*>(nullptr)));
  if (!picture) return nullptr;
  return ImagePtr(new (std::nothrow) Image(std::move(picture), GlobalBlock()));
}

// The file's bytes decoded once into premultiplied pixels of the picture's own, the format faces
// are composed in, so that no draw converts them again; the bytes and the decoder's copy go at
// once. Two decoded copies exist only for that moment.
ImagePtr DecodeImage(GlobalBlock bytes) {
  std::unique_ptr<Gdiplus::Bitmap> decoded;
  {
    // The bitmap takes its own reference to the stream; ours goes at the end of this scope.
    ComPtr<IStream> stream;
    if (FAILED(CreateStreamOnHGlobal(bytes.Get(), FALSE, stream.Out()))) {
      return ImageWithoutPicture();
    }
    decoded.reset(new Gdiplus::Bitmap(stream.Get()));
  }
  if (!decoded) return nullptr;
  if (decoded->GetLastStatus() != Gdiplus::Ok) return ImageWithoutPicture();
  const UINT width = decoded->GetWidth();
  const UINT height = decoded->GetHeight();
  // Nothing may draw or size a window from a picture beyond the bound.
  if (!raster::PictureSizeAllowed(width, height)) return ImageWithoutPicture();
  GlobalBlock pixels(GlobalAlloc(GMEM_FIXED, static_cast<SIZE_T>(width) * height * 4));
  if (!pixels) return ImageWithoutPicture();
  void* scan0 = nullptr;
  {
    const GlobalLockScope lock(pixels.Get());
    Gdiplus::BitmapData data{};
    data.Width = width;
    data.Height = height;
    data.Stride = static_cast<INT>(width * 4);
    data.PixelFormat = PixelFormat32bppPARGB;
    data.Scan0 = lock.Bytes();
    Gdiplus::Rect all(0, 0, static_cast<INT>(width), static_cast<INT>(height));
    if (data.Scan0 == nullptr ||
        decoded->LockBits(&all, Gdiplus::ImageLockModeRead | Gdiplus::ImageLockModeUserInputBuf,
                          PixelFormat32bppPARGB, &data) != Gdiplus::Ok) {
      return ImageWithoutPicture();
    }
    decoded->UnlockBits(&data);
    // Fixed memory stays where it is once unlocked.
    scan0 = data.Scan0;
  }
  decoded.reset();
  bytes = GlobalBlock();
  std::unique_ptr<Gdiplus::Bitmap> picture(new Gdiplus::Bitmap(
      static_cast<INT>(width), static_cast<INT>(height), static_cast<INT>(width * 4),
      PixelFormat32bppPARGB, static_cast<BYTE*>(scan0)));
  if (!picture) return nullptr;
  std::shared_ptr<const raster::PictureOutline> outline =
      raster::OutlineOf({static_cast<const std::uint32_t*>(scan0), static_cast<int>(width),
                         static_cast<int>(height), static_cast<int>(width)});
  return ImagePtr(new (std::nothrow)
                      Image(std::move(picture), std::move(pixels), std::move(outline)));
}

}  // namespace

struct PictureFile::Block {
  // Fixed memory, so that its handle is its address.
  GlobalBlock memory;
  std::size_t size;
};

void PictureFile::BlockDeleter::operator()(Block* block) const noexcept { delete block; }

const std::uint8_t* PictureFile::Bytes() const {
  return block_ ? static_cast<const std::uint8_t*>(block_->memory.Get()) : nullptr;
}

std::size_t PictureFile::Size() const { return block_ ? block_->size : 0; }

PictureFile ReadPictureFile(OpenedFile file) {
  PictureFile read;
  const std::optional<std::uint64_t> size = file.RegularFileSize();
  if (!size || *size == 0 || *size > raster::MAX_IMAGE_FILE_BYTES) return read;
  GlobalBlock block(GlobalAlloc(GMEM_FIXED, static_cast<SIZE_T>(*size)));
  if (!block) return read;
  const GlobalLockScope lock(block.Get());
  if (file.Read(lock.Bytes(), static_cast<std::size_t>(*size)) != *size) return read;
  read.block_.reset(new (std::nothrow)
                        PictureFile::Block{std::move(block), static_cast<std::size_t>(*size)});
  return read;
}

// Bytes that are none of the four formats are dropped before GDI+ sees them (it would play
// metafiles and read TIFF and icons), and so are those the decoder could not decode within bounds
// (wine's faults or balloons on some).
ImagePtr DecodePicture(PictureFile file) {
  if (!file.block_ || !raster::ImageBytesMayDecode(file.Bytes(), file.Size())) {
    return ImageWithoutPicture();
  }
  GlobalBlock bytes = std::move(file.block_->memory);
  file = PictureFile();
  return DecodeImage(std::move(bytes));
}

// Declared for the tests and benchmarks (tests/support/PlatformSeam.h), which need pictures of
// their own without a file.
ImagePtr MakeImage(int width, int height, const std::uint32_t* pixels) {
  auto bitmap = std::make_unique<Gdiplus::Bitmap>(width, height, PixelFormat32bppPARGB);
  Gdiplus::BitmapData data{};
  Gdiplus::Rect all(0, 0, width, height);
  std::shared_ptr<const raster::PictureOutline> outline;
  if (bitmap->LockBits(&all, Gdiplus::ImageLockModeWrite, PixelFormat32bppPARGB, &data) ==
      Gdiplus::Ok) {
    outline = raster::OutlineOf({pixels, width, height, width});
    for (int y = 0; y < height; ++y) {
      auto* row = reinterpret_cast<std::uint32_t*>(static_cast<std::uint8_t*>(data.Scan0) +
                                                   static_cast<std::ptrdiff_t>(y) * data.Stride);
      for (int x = 0; x < width; ++x) row[x] = pixels[static_cast<std::size_t>(y) * width + x];
    }
    bitmap->UnlockBits(&data);
  }
  return ImagePtr(new Image(std::move(bitmap), GlobalBlock(), std::move(outline)));
}

}  // namespace platform
