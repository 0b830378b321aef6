#pragma once
// The clock window on Linux: frameless, kept on top, left out of taskbars and pagers, with
// per-pixel alpha, one face pixel to one device pixel at any scale factor. From one face to the
// next it paints again only where a changed draw reaches and hands the window system only the
// pixels that changed. Where one image stands for the window from face to face (its own on X,
// sent straight to the window; the backing store's on the offscreen platform), that image is the
// only face held: a tick composes its changed area apart, compares it with the image and copies
// what differs. Elsewhere the window keeps a face of its own. The next face may be composed ahead
// (ComposeOnly) and then costs, when it is shown, only the copy and the send.

#include "platform/ClockWindow.h"
#include "platform/qt/CompositorWatch.h"
#include "platform/qt/FaceChange.h"
#include "platform/qt/SurfaceQt.h"
#include "platform/qt/WindowPut.h"
#include "platform/qt/WindowShape.h"

#include <QBackingStore>
#include <QImage>
#include <QRegion>
#include <QWindow>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace platform {

// What a ClockWindow names on Linux: a FaceWindow.
struct NativeWindow {};

class FaceWindow : public QWindow, public NativeWindow {
 public:
  FaceWindow();

  // Sizes the window to `faceSize` device pixels (rounded up to whole pixels of the scale).
  void ResizeToFace(QSize faceSize);
  // The window's place and the size last asked for, in the window's own pixels: the window
  // system makes no window smaller than 1 x 1, where a dial with no picture asks for 0 x 0.
  QRect PlacedGeometry() const { return {framePosition(), asked_}; }

  // Shows the face that these draws make on a transparent face of `faceSize` pixels, each draw
  // over the ones before it. While a ComposeOnly lives, composes it ahead instead.
  void ShowFace(QSize faceSize, const std::vector<FaceDraw>& draws);

  // The face last shown, premultiplied, one pixel per face pixel: the window's own where it keeps
  // one, else the copy kept after KeepFaceCopy().
  const QImage& face() const { return face_.isNull() ? copy_ : face_; }
  // How many faces have been shown.
  std::uint64_t facesShown() const { return facesShown_; }
  // The shape the window is cut to without a compositor, in face pixels; empty with one.
  const QRegion& shape() const { return shape_; }

 protected:
  void exposeEvent(QExposeEvent* event) override;

 private:
  friend class ComposeOnly;
  // The next face, composed ahead against the window system's image as the face shown left it:
  // its draws (their pictures gone) and where patch_ differs from that image.
  struct AheadFace {
    bool ready = false;
    std::vector<FaceDraw> draws;
    std::vector<HeldPiece> pieces;
    bool shapeChanged = false;
    // Whether these draws make this face.
    bool Makes(const std::vector<FaceDraw>& others) const;
  };

  QSize LogicalSize(QSize faceSize) const;
  // Whether the window is as the face shown left it for a face of this size: the same X window,
  // scale and compositor.
  bool AsLeft(QSize faceSize) const;
  QImage* HeldFace();
  void ComposeAhead(QSize faceSize, const std::vector<FaceDraw>& draws);
  void ShowAhead(const AheadFace& ahead, const std::vector<FaceDraw>& draws);
  void ShowNewFace(const std::vector<FaceDraw>& draws);
  void ShowChange(const QRegion& changed, const std::vector<FaceDraw>& draws);
  // What the parts of a change put in the window system's image.
  struct ChangeShown {
    QRegion written;
    bool shapeChanged = false;
  };
  // False when the window system's image went, and with it the face.
  bool ShowPart(const std::vector<QRect>& part, const std::vector<FaceDraw>& draws,
                ChangeShown* all);
  void ComposePatch(const std::vector<QRect>& rects, const std::vector<FaceDraw>& draws);
  void CopyPatch();
  // `shape`: the pieces are still the face's own pixels, to be shaped on the way.
  bool WritePieces(const std::vector<HeldPiece>& pieces, bool shapeChanged, bool shape,
                   ChangeShown* all);
  void Send(const ChangeShown& shown);
  void ShowKeptChange(const QRegion& changed, const std::vector<FaceDraw>& draws);
  void Deliver(const QRegion& shown);
  void UpdateShape(const QImage& shows, const QRegion& shown);
  void KeepCopy(const QImage& from, const QRegion& area);

  QBackingStore store_;
  // On X the face is sent straight to the window from an image of the window's own, which then
  // stands where the backing store's would.
  WindowPut put_;
  bool putTried_ = false;
  QImage image_;
  QSize size_;
  // The window's own face, where the window system's image cannot be the one held.
  QImage face_;
  // True while the window system's image is the one face held.
  bool inStore_ = false;
  FacePatch patch_;
  // The changed area is composed a part at a time, so what is held beside the window system's
  // image stays small however large the face (a megabyte).
  int partPixels_ = 1 << 18;
  // A change composed ahead is composed whole and held until its second: up to 4 MB, several
  // times what a tick changes on a 1920 px face, while a change as large as a big face (a new
  // needle's whole sweep) waits for its second and is composed then a part at a time.
  int aheadPixels_ = 1 << 20;
  bool composeOnly_ = false;
  AheadFace ahead_;
  bool keepCopy_ = false;
  QImage copy_;
  QSize asked_;
  // The draws of the face shown, their pictures already gone: only keys and places are compared.
  std::vector<FaceDraw> drawn_;
  qreal ratio_ = 0;
  // Without a compositor the window is cut to the face's shape and shows straight colour.
  bool shaped_ = false;
  QRegion shape_;
  std::uint64_t facesShown_ = 0;
  // Of those, how many had been composed ahead: tests tell the two ways apart.
  std::uint64_t shownAhead_ = 0;

  // Tests keep a copy of each face, set the part size and read what the window holds.
  friend struct FaceWindowSeam;
};

// While one lives, the window composes each face it is given for the face it shows next, sending
// and showing none of it. The next face shown that these draws make costs then only the copy into
// the window system's image and the send; any other face shown drops it.
class ComposeOnly {
 public:
  explicit ComposeOnly(const ClockWindow& window);
  ~ComposeOnly();
  ComposeOnly(const ComposeOnly&) = delete;
  ComposeOnly& operator=(const ComposeOnly&) = delete;

 private:
  FaceWindow* window_;
};

// The clock window that names this window, and the window a clock window names (null for none).
inline ClockWindow WindowOf(FaceWindow& window) { return ClockWindow(&window); }
inline FaceWindow* FaceWindowOf(const ClockWindow& window) {
  return static_cast<FaceWindow*>(window.Native());
}

}  // namespace platform
