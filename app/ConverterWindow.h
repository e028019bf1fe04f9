#ifndef BRASSFINCH_APP_CONVERTER_WINDOW_H_
#define BRASSFINCH_APP_CONVERTER_WINDOW_H_

#include "app/ControlIds.h"
#include "base/Platform.h"

namespace brassfinch {

// Control ids of the converter window, as the dialog resource has them.
enum ControlId : int {
  kIdClose = BRASSFINCH_ID_CLOSE,
  kIdCancel = BRASSFINCH_ID_CANCEL,
  kIdGroupGraphic = BRASSFINCH_ID_GROUP_GRAPHIC,
  kIdLogo3210 = BRASSFINCH_ID_LOGO_3210,
  kIdStartupGraphic = BRASSFINCH_ID_STARTUP_GRAPHIC,
  kIdStretchToFit = BRASSFINCH_ID_STRETCH_TO_FIT,
  kIdAuto = BRASSFINCH_ID_AUTO,
  kIdRenderThreshold = BRASSFINCH_ID_RENDER_THRESHOLD,
  kIdRenderFloyd = BRASSFINCH_ID_RENDER_FLOYD,
  kIdRenderAtkinson = BRASSFINCH_ID_RENDER_ATKINSON,
  kIdRenderOrdered = BRASSFINCH_ID_RENDER_ORDERED,
  kIdPlaceStretch = BRASSFINCH_ID_PLACE_STRETCH,
  kIdPlaceFit = BRASSFINCH_ID_PLACE_FIT,
  kIdPlaceFill = BRASSFINCH_ID_PLACE_FILL,
  kIdInvert = BRASSFINCH_ID_INVERT,
  kIdConvertAgain = BRASSFINCH_ID_CONVERT_AGAIN,
};

// What a window binding gives the jobs: the check states of its controls at
// the moment a file is taken, and the platform that the jobs work on.
class ConverterWindow {
 public:
  virtual ~ConverterWindow() = default;
  // 1 when the radio button or check box with this id is checked.
  virtual int IsDlgButtonChecked(int control_id) const = 0;
  virtual Platform& platform() = 0;
};

}  // namespace brassfinch

#endif  // BRASSFINCH_APP_CONVERTER_WINDOW_H_
