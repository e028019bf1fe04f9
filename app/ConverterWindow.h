#ifndef BRASSFINCH_APP_CONVERTER_WINDOW_H_
#define BRASSFINCH_APP_CONVERTER_WINDOW_H_

#include "base/Platform.h"

namespace brassfinch {

// Control ids of the converter window.
enum ControlId : int {
  kIdClose = 1,   // "Close", and Enter
  kIdCancel = 2,  // Escape and the window's close box
  kIdGroupGraphic = 1001,
  kIdLogo3210 = 1002,
  kIdStartupGraphic = 1003,
  kIdStretchToFit = 1004,
  kIdAuto = 1005,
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
