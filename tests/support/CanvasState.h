#ifndef BRASSFINCH_TESTS_SUPPORT_CANVAS_STATE_H_
#define BRASSFINCH_TESTS_SUPPORT_CANVAS_STATE_H_

#include "logo/LogoCanvas.h"
#include "tests/support/TestSupport.h"

namespace brassfinch {

// Everything a canvas holds, for checking that a refused load left it alone.
struct CanvasState {
  Bytes surface;
  int32_t width, height;
  LogoKind kind;
  bool operator==(const CanvasState&) const = default;
};

inline CanvasState StateOf(const LogoCanvas& canvas) {
  return {Bytes(canvas.Surface(), canvas.Surface() + LogoCanvas::kSurfaceBytes),
          canvas.logical_width(), canvas.logical_height(), canvas.kind()};
}

// A canvas that already holds something, so that a load that touches it
// shows.
inline void Scribble(LogoCanvas* canvas) {
  for (int y = 0; y < LogoCanvas::kSurfaceHeight; ++y)
    for (int x = 0; x < LogoCanvas::kSurfaceWidth; ++x)
      canvas->SetPixel(x, y, (x + y) % 3 == 0);
  canvas->SetLogicalSize(33, 22);
  canvas->set_kind(LogoKind::Logo3210);
}

}  // namespace brassfinch

#endif  // BRASSFINCH_TESTS_SUPPORT_CANVAS_STATE_H_
