#include "platform/Image.h"

#include "platform/qt/ImageQt.h"

#include <QBuffer>
#include <QByteArray>
#include <QFile>
#include <QImageReader>
#include <QString>

#include <new>

namespace platform {

void ImageDeleter::operator()(Image* image) const noexcept { delete image; }

std::uint32_t ImageWidth(const Image& image) {
  return static_cast<std::uint32_t>(image.picture().isNull() ? 0 : image.picture().width());
}

std::uint32_t ImageHeight(const Image& image) {
  return static_cast<std::uint32_t>(image.picture().isNull() ? 0 : image.picture().height());
}

ImagePtr LoadImageFile(const std::wstring& path) {
  QImage picture;
  QFile file(QString::fromStdWString(path));
  if (file.open(QIODevice::ReadOnly)) {
    const qint64 size = file.size();
    QByteArray bytes = file.read(size);
    file.close();
    // A short read decodes nothing rather than whatever part arrived.
    if (bytes.size() == size && size > 0) {
      QBuffer buffer(&bytes);
      buffer.open(QIODevice::ReadOnly);
      QImageReader reader(&buffer);
      reader.setDecideFormatFromContent(true);
      picture = reader.read();
      if (!picture.isNull()) picture.convertTo(QImage::Format_ARGB32_Premultiplied);
    }
  }
  return ImagePtr(new (std::nothrow) Image(std::move(picture)));
}

ImagePtr MakeImage(int width, int height, const std::uint32_t* pixels) {
  QImage picture(width, height, QImage::Format_ARGB32_Premultiplied);
  for (int y = 0; y < height; ++y) {
    auto* row = reinterpret_cast<std::uint32_t*>(picture.scanLine(y));
    for (int x = 0; x < width; ++x) row[x] = pixels[static_cast<std::size_t>(y) * width + x];
  }
  return ImagePtr(new Image(std::move(picture)));
}

}  // namespace platform
