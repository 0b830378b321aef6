#include "platform/Image.h"

#include "raster/ImageCheck.h"
#include "platform/qt/Image.h"

#include <QBuffer>
#include <QByteArray>
#include <QImageReader>

#include <new>
#include <optional>

namespace platform {

void ImageDeleter::operator()(Image* image) const noexcept { delete image; }

std::uint32_t ImageWidth(const Image& image) {
  return static_cast<std::uint32_t>(image.picture().isNull() ? 0 : image.picture().width());
}

std::uint32_t ImageHeight(const Image& image) {
  return static_cast<std::uint32_t>(image.picture().isNull() ? 0 : image.picture().height());
}

// Qt never gives two images' pixels one key.
std::int64_t ImageKey(const Image& image) { return image.picture().cacheKey(); }

std::shared_ptr<const raster::PictureOutline> ImageOutline(const Image& image) {
  return image.outline();
}

namespace {

// Qt's reader for each of the four formats; naming it keeps Qt from loading every image plugin
// it has (TIFF, WebP, MNG and more, with their libraries) to ask each whether it knows the file.
const char* ReaderFormat(raster::ImageFormat format) {
  switch (format) {
    case raster::ImageFormat::PNG: return "png";
    case raster::ImageFormat::BMP: return "bmp";
    case raster::ImageFormat::GIF: return "gif";
    case raster::ImageFormat::JPEG: return "jpeg";
    case raster::ImageFormat::UNKNOWN: break;
  }
  return nullptr;
}

// One look at the bytes' structure, then a decode bounded in memory.
QImage Decode(QByteArray& bytes) {
  const auto* start = reinterpret_cast<const std::uint8_t*>(bytes.constData());
  const raster::PictureCost cost = raster::CostOf(start, static_cast<std::size_t>(bytes.size()));
  const char* format = ReaderFormat(cost.format);
  if (format == nullptr || cost.fault != raster::PictureFault::NONE) return {};

  QBuffer buffer(&bytes);
  buffer.open(QIODevice::ReadOnly);
  QImageReader reader(&buffer, format);
  reader.setAutoDetectImageFormat(false);
  reader.setAllocationLimit(static_cast<int>(raster::SKIN_PICTURES_BUDGET / (1024 * 1024)));
  const QSize declared = reader.size();
  if (declared.isValid() && !raster::PictureSizeAllowed(declared.width(), declared.height()))
    return {};
  QImage picture = reader.read();
  if (picture.isNull() || !raster::PictureSizeAllowed(picture.width(), picture.height())) return {};
  picture.convertTo(QImage::Format_ARGB32_Premultiplied);
  return picture;
}

}  // namespace

struct PictureFile::Block {
  QByteArray bytes;
};

void PictureFile::BlockDeleter::operator()(Block* block) const noexcept { delete block; }

const std::uint8_t* PictureFile::Bytes() const {
  return block_ ? reinterpret_cast<const std::uint8_t*>(block_->bytes.constData()) : nullptr;
}

std::size_t PictureFile::Size() const {
  return block_ ? static_cast<std::size_t>(block_->bytes.size()) : 0;
}

PictureFile ReadPictureFile(OpenedFile file) {
  PictureFile read;
  const std::optional<std::uint64_t> size = file.RegularFileSize();
  if (!size || *size == 0 || *size > raster::MAX_IMAGE_FILE_BYTES) return read;
  try {
    QByteArray bytes(static_cast<qsizetype>(*size), Qt::Uninitialized);
    if (file.Read(bytes.data(), static_cast<std::size_t>(*size)) == *size) {
      read.block_.reset(new PictureFile::Block{std::move(bytes)});
    }
  } catch (const std::bad_alloc&) {
    // No memory for the bytes: nothing read.
  }
  return read;
}

ImagePtr DecodePicture(PictureFile file) {
  QImage picture;
  if (file.block_) {
    try {
      picture = Decode(file.block_->bytes);
    } catch (const std::bad_alloc&) {
      picture = QImage();  // no memory for the picture: an image with no picture
    }
  }
  file = PictureFile();
  return ImagePtr(new (std::nothrow) Image(std::move(picture)));
}

// Declared for the tests and benchmarks (tests/support/PlatformSeam.h), which need pictures of
// their own without a file.
ImagePtr MakeImage(int width, int height, const std::uint32_t* pixels) {
  QImage picture(width, height, QImage::Format_ARGB32_Premultiplied);
  for (int y = 0; y < height; ++y) {
    auto* row = reinterpret_cast<std::uint32_t*>(picture.scanLine(y));
    for (int x = 0; x < width; ++x) row[x] = pixels[static_cast<std::size_t>(y) * width + x];
  }
  return ImagePtr(new Image(std::move(picture)));
}

}  // namespace platform
