#ifndef BRASSFINCH_TESTS_SUPPORT_TEST_SUPPORT_H_
#define BRASSFINCH_TESTS_SUPPORT_TEST_SUPPORT_H_

#include <map>

#include "app/ConverterWindow.h"
#include "base/Platform.h"
#include "testing/TestFiles.h"
#include "testing/TestPlatform.h"

namespace brassfinch {

// A window whose controls are set by the test.
class FakeWindow : public ConverterWindow {
 public:
  explicit FakeWindow(Platform& platform) : platform_(platform) {
    checked[kIdAuto] = 1;
  }
  int IsDlgButtonChecked(int control_id) const override {
    auto it = checked.find(control_id);
    return it == checked.end() ? 0 : it->second;
  }
  Platform& platform() override { return platform_; }
  // Checks one radio button and unchecks the other three.
  void Choose(int control_id);

  std::map<int, int> checked;

 private:
  Platform& platform_;
};

}  // namespace brassfinch

#endif  // BRASSFINCH_TESTS_SUPPORT_TEST_SUPPORT_H_
