// One turned needle drawn bilinearly over a dial, three ways: Qt's transformed-image path, pixman's
// affine bilinear composite and the clock's own resampler. The bench skin's second needle (the
// longest) at every dial size, its angle stepping 6 degrees a draw; the whole needle is drawn.

#include "BenchSkins.h"
#include "raster/Resample.h"
#include "platform/qt/Image.h"

#include <benchmark/benchmark.h>

#include <QGuiApplication>
#include <QPainter>
#include <QTransform>

#include <pixman.h>

#include <cstdint>
#include <map>
#include <vector>

namespace {

constexpr int SIZES[] = {120, 240, 480, 960, 1920};

// What the three ways draw from, made once per size. The blocks describe this needle's pixels, so
// they must be computed again if the needle changes.
struct Scene {
  QImage dial;
  QImage needle;
  int pivotX = 0;
  int pivotY = 0;
  std::vector<std::int32_t> blocks;
};

const Scene& SceneOfSize(int size) {
  static std::map<int, Scene> scenes;
  auto found = scenes.find(size);
  if (found != scenes.end()) return found->second;
  const SkinRecord skin = MakeBenchSkin(size);
  Scene scene{skin.dialImage->picture().copy(),
              skin.secondImage->picture().copy(),
              skin.secondCenterX,
              skin.secondCenterY,
              {}};
  scene.blocks = raster::OccupiedBlocks(
      {reinterpret_cast<const std::uint32_t*>(scene.needle.constBits()), scene.needle.width(),
       scene.needle.height(), static_cast<int>(scene.needle.bytesPerLine() / 4)});
  return scenes.emplace(size, std::move(scene)).first->second;
}

// Needle pixels to face pixels: the pivot on the dial's centre, turned clockwise.
QTransform Placing(const Scene& scene, int size, double degrees) {
  // Qt applies the leftmost factor first: pivot to origin, turn, then move to the centre. At size
  // 240 with pivot (11, 106), the point (11, 0) turned by 90 degrees goes to (0, -106), (106, 0)
  // and (226, 120).
  return QTransform::fromTranslate(-scene.pivotX, -scene.pivotY) * QTransform().rotate(degrees) *
         QTransform::fromTranslate(size / 2.0, size / 2.0);
}

// Runs one way of drawing on a private copy of the dial. The dial is not restored between draws,
// so needles pile up on the face and no copying is timed. Angles run 3, 9, 15 and on, all odd, so
// none is a multiple of 90, where the needle would lie square to the pixel grid.
template <typename Draw>
void RunNeedle(benchmark::State& state, Draw draw) {
  const int size = static_cast<int>(state.range(0));
  const Scene& scene = SceneOfSize(size);
  QImage face = scene.dial.copy();
  double degrees = 3;
  for (auto _ : state) {
    draw(scene, size, Placing(scene, size, degrees), face);
    degrees += 6;
    benchmark::DoNotOptimize(face.constBits());
  }
  state.counters["needle_px"] = static_cast<double>(scene.needle.width()) * scene.needle.height();
}

void NeedleQt(benchmark::State& state) {
  RunNeedle(state, [](const Scene& scene, int, const QTransform& place, QImage& face) {
    QPainter painter(&face);
    painter.setRenderHint(QPainter::SmoothPixmapTransform, true);
    painter.setWorldTransform(place);
    painter.drawImage(QPointF(0, 0), scene.needle);
  });
}

void NeedlePixman(benchmark::State& state) {
  RunNeedle(state, [](const Scene& scene, int size, const QTransform& place, QImage& face) {
    // pixman looks up a source position for each target pixel, so it needs the inverse of the
    // placing. Qt multiplies row vectors and pixman column vectors, hence m21 in the first row and
    // m12 in the second.
    const QTransform back = place.inverted();
    pixman_f_transform_t f;
    pixman_f_transform_init_identity(&f);
    f.m[0][0] = back.m11();
    f.m[0][1] = back.m21();
    f.m[0][2] = back.dx();
    f.m[1][0] = back.m12();
    f.m[1][1] = back.m22();
    f.m[1][2] = back.dy();
    pixman_transform_t transform;
    pixman_transform_from_pixman_f_transform(&transform, &f);
    QImage& needle = const_cast<QImage&>(scene.needle);
    pixman_image_t* source = pixman_image_create_bits(
        PIXMAN_a8r8g8b8, needle.width(), needle.height(),
        reinterpret_cast<std::uint32_t*>(needle.bits()), static_cast<int>(needle.bytesPerLine()));
    pixman_image_t* target = pixman_image_create_bits(PIXMAN_a8r8g8b8, face.width(), face.height(),
                                                      reinterpret_cast<std::uint32_t*>(face.bits()),
                                                      static_cast<int>(face.bytesPerLine()));
    pixman_image_set_transform(source, &transform);
    pixman_image_set_filter(source, PIXMAN_FILTER_BILINEAR, nullptr, 0);
    // The turned needle's bounds, one pixel wider for the blended edge and cut to the face.
    const QRect reach =
        place.mapRect(QRectF(scene.needle.rect())).toAlignedRect().adjusted(-1, -1, 1, 1) &
        QRect(0, 0, size, size);
    // Source coordinates are given in face space, before the transform, so they equal the
    // target's.
    pixman_image_composite32(PIXMAN_OP_OVER, source, nullptr, target, reach.x(), reach.y(), 0, 0,
                             reach.x(), reach.y(), reach.width(), reach.height());
    pixman_image_unref(source);
    pixman_image_unref(target);
  });
}

void NeedleOwn(benchmark::State& state) {
  RunNeedle(state, [](const Scene& scene, int size, const QTransform& place, QImage& face) {
    const QTransform back = place.inverted();
    const raster::FaceToPictureMap map{back.m11(), back.m12(), back.m21(),
                                       back.m22(), back.dx(),  back.dy()};
    const QRect reach =
        place.mapRect(QRectF(scene.needle.rect())).toAlignedRect().adjusted(-1, -1, 1, 1) &
        QRect(0, 0, size, size);
    const raster::PixelRect area{reach.left(), reach.top(), reach.right() + 1, reach.bottom() + 1};
    raster::DrawResampled({reinterpret_cast<std::uint32_t*>(face.bits()), face.width(),
                           face.height(), static_cast<int>(face.bytesPerLine() / 4)},
                          {reinterpret_cast<const std::uint32_t*>(scene.needle.constBits()),
                           scene.needle.width(), scene.needle.height(),
                           static_cast<int>(scene.needle.bytesPerLine() / 4), scene.blocks.data()},
                          map, &area, 1, false);
  });
}

}  // namespace

int main(int argc, char** argv) {
  // Initialize takes out the flags it knows, so leftover arguments, Qt's included, end the run
  // before Qt starts.
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  QGuiApplication application(argc, argv);
  for (const auto& [name, function] :
       {std::pair{"NeedleQt", &NeedleQt}, std::pair{"NeedlePixman", &NeedlePixman},
        std::pair{"NeedleOwn", &NeedleOwn}}) {
    auto* b = benchmark::RegisterBenchmark(name, function);
    for (int size : SIZES) b->Arg(size);
    b->Unit(benchmark::kMicrosecond)->UseRealTime();
  }
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
