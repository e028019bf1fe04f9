// The PNG and GIF structure checks that run before a system decoder: the
// same files refused with the same words on every system.

#include "logo/PictureStructure.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "base/JobReasons.h"
#include "testing/MemoryPlatform.h"
#include "tests/support/GifFixtures.h"
#include "tests/support/PngFixtures.h"

namespace brassfinch {
namespace {

using Bytes = std::vector<unsigned char>;

// A grey 2 x 2 PNG picture, stored without compression.
Bytes GreyPng() {
  return MakePng(2, 2, 8, 0, false, {0, 10, 20, 0, 30, 40});
}

// A 2 x 1 GIF picture with a global colour table.
GifLayout TwoPixelGif() {
  GifLayout layout;
  layout.width = 2;
  layout.height = 1;
  layout.colours = {0x000000, 0xFFFFFF};
  GifFrame frame;
  frame.width = 2;
  frame.height = 1;
  frame.indices = {0, 1};
  layout.frames.push_back(frame);
  return layout;
}

// The file of `bytes`, opened as a system decoder would be given it.
std::unique_ptr<InputFile> Open(MemoryPlatform& platform, const Bytes& bytes) {
  platform.files["picture"] = bytes;
  return platform.OpenForReading("picture");
}

// Both PNG checks in turn, as the Windows decoder runs them: the reason,
// or null when the file passes.
const char* CheckPng(const Bytes& bytes, PngHead* head) {
  MemoryPlatform platform;
  std::unique_ptr<InputFile> file = Open(platform, bytes);
  const char* reason = nullptr;
  if (!ReadPngHead(*file, head, &reason))
    return reason;
  if (!file->Seek(8) || !CheckPngChunks(*file, &reason))
    return reason ? reason : "seek failed";
  return nullptr;
}

const char* CheckGif(const Bytes& bytes, GifHead* head) {
  MemoryPlatform platform;
  std::unique_ptr<InputFile> file = Open(platform, bytes);
  const char* reason = nullptr;
  if (!ReadGifHead(*file, head, &reason) ||
      !CheckGifFirstFrame(*file, *head, &reason))
    return reason;
  return nullptr;
}

TEST(PictureStructureTest, PngFilesThatPassAndTheReasonsOfThoseThatDoNot) {
  const Bytes good = GreyPng();
  // Offsets in `good`: the signature (8), the header chunk (25), then the
  // data chunk: its length, its type at 37, its first data byte at 41.
  Bytes flipped = good;
  flipped[41] ^= 0x01;
  Bytes data_first = good;
  data_first[12] = 'I';
  data_first[13] = 'D';
  data_first[14] = 'A';
  data_first[15] = 'T';
  Bytes huge = good;
  huge[33] = 0x80;  // the data chunk's length: 2^31 and more
  static const Bytes kGif = {'G', 'I', 'F', '8', '9', 'a', 0, 0};
  const struct {
    const char* label;
    Bytes bytes;
    const char* reason;  // null: passes
  } kCases[] = {
      {"a whole picture", good, nullptr},
      {"cut within the data: left to the decoder",
       Bytes(good.begin(), good.begin() + 45), nullptr},
      {"the header alone", Bytes(good.begin(), good.begin() + 29), nullptr},
      {"a GIF file", kGif, kReasonNotPng},
      {"four bytes", Bytes(good.begin(), good.begin() + 4), kReasonNotPng},
      {"cut within the header", Bytes(good.begin(), good.begin() + 28),
       kReasonCutShort},
      {"data before the header", data_first, kReasonDamagedPng},
      {"a data byte changed", flipped, kReasonDamagedPngChunk},
      {"a chunk of 2 GiB", huge, kReasonDamagedPng},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.label);
    PngHead head;
    head.width = 99;
    const char* reason = CheckPng(c.bytes, &head);
    if (c.reason) {
      EXPECT_STREQ(c.reason, reason);
    } else {
      EXPECT_EQ(nullptr, reason) << reason;
      EXPECT_EQ(2u, head.width);
      EXPECT_EQ(2u, head.height);
    }
  }
}

TEST(PictureStructureTest, GifFilesThatPassAndTheReasonsOfThoseThatDoNot) {
  const Bytes good = MakeGif(TwoPixelGif());
  GifLayout no_colours = TwoPixelGif();
  no_colours.colours.clear();
  GifLayout transparent = TwoPixelGif();
  transparent.frames[0].transparent = 1;
  GifLayout no_frame = TwoPixelGif();
  no_frame.frames.clear();
  Bytes old = good;
  old[4] = '7';
  Bytes bad_sign = good;
  bad_sign[4] = '8';
  // The screen (13 bytes), the colour table (6), then the frame's
  // introducer.
  Bytes stray = good;
  stray[19] = 0x00;
  const struct {
    const char* label;
    Bytes bytes;
    const char* reason;  // null: passes
  } kCases[] = {
      {"a whole picture", good, nullptr},
      {"the older signature", old, nullptr},
      {"an extension before the frame", MakeGif(transparent), nullptr},
      {"not a GIF signature", bad_sign, kReasonNotGif},
      {"five bytes", Bytes(good.begin(), good.begin() + 5), kReasonNotGif},
      {"cut within the screen", Bytes(good.begin(), good.begin() + 12),
       kReasonCutShort},
      {"cut within the colour table", Bytes(good.begin(), good.begin() + 16),
       kReasonCutShort},
      {"cut within the frame's data", Bytes(good.begin(), good.end() - 3),
       kReasonCutShort},
      {"the trailer before any frame", MakeGif(no_frame), kReasonGifNoPicture},
      {"no colour table at all", MakeGif(no_colours), kReasonGifNoColours},
      {"a stray byte where a block starts", stray, kReasonDamagedGif},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.label);
    GifHead head;
    const char* reason = CheckGif(c.bytes, &head);
    if (c.reason) {
      EXPECT_STREQ(c.reason, reason);
    } else {
      EXPECT_EQ(nullptr, reason) << reason;
      EXPECT_EQ(2u, head.screen_width);
      EXPECT_EQ(1u, head.screen_height);
    }
  }
}

}  // namespace
}  // namespace brassfinch
