// Pictures stored on their side are gathered whole before their rows are
// handed out, and so are held to a limit that other pictures never meet.

#include "logo/OrientedRows.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>

#include "base/JobControl.h"

namespace brassfinch {
namespace {

// Grey rows of a stored picture of any size, made as they are asked for.
class GreyRows : public StoredColourRows {
 public:
  GreyRows(int32_t width, int32_t height) : width_(width), height_(height) {}
  int32_t width() const override { return width_; }
  int32_t height() const override { return height_; }
  int32_t Shrink(int32_t) override { return 1; }
  int Begin() override { return 1; }
  int ReadRows(unsigned char* out,
               size_t stride,
               int32_t most,
               int32_t* count) override {
    for (int32_t row = 0; row < most; ++row)
      std::memset(out + stride * row, 0x80, 3 * static_cast<size_t>(width_));
    *count = most;
    return 1;
  }
  int Finish() override { return 1; }
  const char* reason() const override { return nullptr; }

 private:
  int32_t width_;
  int32_t height_;
};

TEST(OrientedRowsTest, PicturesOnTheirSideAreTooLargeToReadPastTheLimit) {
  const struct {
    int32_t width;
    int32_t height;
    int orientation;
    const char* reason;  // null: started
  } kCases[] = {
      {2048, 2048, 6, nullptr},  // 4,194,304 pixels: the limit itself
      {2048, 2049, 6,
       "too large to read (more than 4,194,304 pixels to turn on its side)"},
      {2049, 2048, 8,
       "too large to read (more than 4,194,304 pixels to turn on its side)"},
      {2048, 2049, 1, nullptr},  // upright: handed out row by row
      {2048, 2049, 3, nullptr},  // upside down: likewise
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(testing::Message() << c.width << " x " << c.height
                                    << ", orientation " << c.orientation);
    JobControl control;
    OrientedRows rows(std::make_unique<GreyRows>(c.width, c.height),
                      c.orientation, &control);
    EXPECT_EQ(c.reason ? 0 : 1,
              rows.Start(RowForm::kColours, rows.layout().width,
                         rows.layout().height));
    if (c.reason)
      EXPECT_STREQ(c.reason, control.reason());
    else
      EXPECT_EQ(nullptr, control.reason());
  }
}

}  // namespace
}  // namespace brassfinch
