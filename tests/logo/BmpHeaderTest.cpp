/*
 * Builds small BMP files in memory, hands them to ParseBmpHeader and compares the BmpFormat it
 * fills with values worked out by hand. Picture gives a layout whose pixel data fits its size, a
 * test changes single fields or adds a palette or masks, MakeBmp turns the layout into bytes, and
 * Parse runs the parser on them. A result of 1 means accepted and 0 refused, so the refusal tests
 * start from a layout that would otherwise pass and check only the result.
 */
#include "logo/BmpHeader.h"

#include <gtest/gtest.h>

#include "tests/support/BmpFixtures.h"

namespace brassfinch {
namespace {

// A picture of `width` x `height` with zeroed pixel data of the right size.
BmpLayout Picture(uint32_t header_size,
                  int32_t width,
                  int32_t height,
                  uint32_t bits,
                  uint32_t compression = 0) {
  BmpLayout layout;
  layout.header_size = header_size;
  layout.width = width;
  layout.height = height;
  layout.bits = bits;
  layout.compression = compression;
  // The height is widened before its sign is turned, so that even the lowest int32_t has a
  // positive counterpart. A height of -3 gives 3 rows.
  const int64_t rows = height < 0 ? -int64_t{height} : height;
  // Rows are padded to whole 32-bit words. With 5 pixels of 24 bits, 120 + 31 = 151 bits, 151 / 32
  // = 4 words, so 16 bytes a row and 48 for 3 rows.
  layout.pixels.assign(
      static_cast<size_t>((int64_t{width} * bits + 31) / 32 * 4 * rows), 0);
  return layout;
}

int Parse(const Bytes& file, BmpFormat* format) {
  // The parser sees at most the first kBmpHeadBytes bytes but is told the size of the whole file,
  // which it needs to judge whether the pixel data fits.
  return ParseBmpHeader(file.data(), std::min(file.size(), kBmpHeadBytes),
                        file.size(), format);
}

TEST(BmpHeaderTest, ReadsEveryHeaderVariant) {
  struct Case {
    const char* name;
    BmpLayout layout;
    BmpEncoding encoding;
    // Red, green and blue only. Cases without masks leave these zero, and the parser must then
    // report zeros too.
    uint32_t masks[3];
    int palette_count;
  };
  // No colour count is given here. The expected count of 2 comes from the room before the pixel
  // data, not from the 256 colours that 8 bits allow.
  BmpLayout core = Picture(12, 5, 3, 8);
  core.palette = PaletteBytes({0x112233, 0x445566}, 3);
  BmpLayout short_os2 = Picture(16, 5, 3, 4);  // the rest of the fields zero
  short_os2.palette =
      PaletteBytes({1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16});
  // Compression 1 is RLE8. The zeroed pixels are no real run-length data, which does not matter
  // because only the header is parsed.
  BmpLayout os2 = Picture(64, 5, 3, 8, 1);
  os2.colours_used = 3;
  os2.palette = PaletteBytes({1, 2, 3});
  // A negative height marks rows stored top first. The parser must give the height as 3 and report
  // the direction in top_down.
  BmpLayout info = Picture(40, 5, -3, 1);
  info.palette = PaletteBytes({0, 0xFFFFFF});
  BmpLayout after = Picture(40, 5, 3, 16, 3);
  after.masks = {0xF800, 0x07E0, 0x001F};
  // Compression 6 is bit fields with alpha, so a fourth mask follows the header. It is not among
  // the three expected masks, but the data offset has to count its 4 bytes.
  BmpLayout alpha_after = Picture(40, 5, 3, 32, 6);
  alpha_after.masks = {0xFF, 0xFF00, 0xFF0000, 0xFF000000};
  // Ten bits a channel: red in bits 20 to 29, green in 10 to 19, blue in 0 to 9. Masks wider than
  // a byte must come through whole.
  BmpLayout in52 = Picture(52, 5, 3, 32, 3);
  in52.masks = {0x3FF00000, 0xFFC00, 0x3FF};
  BmpLayout in56 = Picture(56, 5, 3, 16, 3);
  in56.masks = {0x0F00, 0x00F0, 0x000F, 0xF000};
  // Plain 16-bit pixels are 5-5-5, so the case expects 0x7C00 for red although the header holds
  // 0xF800.
  BmpLayout v4_plain = Picture(108, 5, 3, 16);
  v4_plain.masks = {0xF800, 0x07E0, 0x001F};  // ignored without bit fields
  BmpLayout v5 = Picture(124, 5, 3, 24);
  BmpLayout v5_rle4 = Picture(124, 5, 3, 4, 2);
  v5_rle4.colours_used = 2;
  v5_rle4.palette = PaletteBytes({1, 2});

  const Case kCases[] = {
      {"core, 3-byte entries", core, BmpEncoding::kIndexed, {}, 2},
      {"16-byte core family", short_os2, BmpEncoding::kIndexed, {}, 16},
      {"64-byte core family, RLE8", os2, BmpEncoding::kRle8, {}, 3},
      {"40, top-down", info, BmpEncoding::kIndexed, {}, 2},
      {"40, masks after",
       after,
       BmpEncoding::kMasked,
       {0xF800, 0x07E0, 0x001F},
       0},
      {"40, four masks after",
       alpha_after,
       BmpEncoding::kMasked,
       {0xFF, 0xFF00, 0xFF0000},
       0},
      {"52, masks inside",
       in52,
       BmpEncoding::kMasked,
       {0x3FF00000, 0xFFC00, 0x3FF},
       0},
      {"56, masks inside",
       in56,
       BmpEncoding::kMasked,
       {0x0F00, 0x00F0, 0x000F},
       0},
      {"108, no bit fields",
       v4_plain,
       BmpEncoding::kMasked,
       {0x7C00, 0x03E0, 0x001F},
       0},
      {"124, 24 bits", v5, BmpEncoding::kRgb24, {}, 0},
      {"124, RLE4", v5_rle4, BmpEncoding::kRle4, {}, 2},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    const Bytes file = MakeBmp(c.layout);
    BmpFormat format;
    // A value no case expects, so that the 5 below can only have been written by the parser.
    format.width = -1;
    // Stops at a refused file, as the fields compared below mean nothing then.
    ASSERT_EQ(1, Parse(file, &format));
    EXPECT_EQ(5, format.width);
    EXPECT_EQ(3, format.height);
    EXPECT_EQ(c.layout.height < 0, format.top_down);
    EXPECT_EQ(static_cast<int>(c.layout.bits), format.bits_per_pixel);
    EXPECT_EQ(c.encoding, format.encoding);
    for (int i = 0; i < 3; ++i)
      EXPECT_EQ(c.masks[i], format.masks[i]) << i;
    EXPECT_EQ(c.palette_count, format.palette_count);
    // The pixel data comes last in the file, so its start is the file size less the pixel bytes,
    // whatever header, masks and palette stand before it.
    EXPECT_EQ(file.size() - c.layout.pixels.size(), format.data_offset);
  }
}

TEST(BmpHeaderTest, PaletteEntriesAndLimits) {
  // 3-byte entries after the core header, 4-byte ones elsewhere.
  BmpLayout core = Picture(12, 1, 1, 8);
  // The last argument is the size of an entry in bytes. Each colour is written as 0xRRGGBB and
  // stored from its low byte up.
  core.palette = PaletteBytes({0x102030, 0x405060}, 3);
  BmpFormat format;
  ASSERT_EQ(1, Parse(MakeBmp(core), &format));
  ASSERT_EQ(2, format.palette_count);
  EXPECT_EQ(0x30, format.palette[0][0]);  // blue first
  EXPECT_EQ(0x20, format.palette[0][1]);
  EXPECT_EQ(0x10, format.palette[0][2]);
  EXPECT_EQ(0x60, format.palette[1][0]);
  // Entries beyond the palette are black.
  EXPECT_EQ(0,
            format.palette[2][0] | format.palette[2][1] | format.palette[2][2]);

  struct Case {
    const char* name;
    uint32_t bits;
    uint32_t colours_used;
    size_t stored;  // entries in the file
    int expected;
  };
  // The expected count is the smallest of three limits: the count field if it is not zero, the
  // colours the depth allows, and the entries that fit before the pixel data. For 4 bits, a field
  // of 16 and 3 stored entries that is min(16, 16, 3) = 3.
  const Case kCases[] = {
      {"count from the field", 8, 5, 5, 5},
      {"no count: all the depth allows", 4, 0, 16, 16},
      {"no count, room for fewer", 8, 0, 7, 7},
      {"count beyond the depth", 8, 300, 300, 256},
      {"absurd count", 8, 305402420, 256, 256},
      {"count beyond the room", 4, 16, 3, 3},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    BmpLayout layout = Picture(40, 2, 2, c.bits);
    layout.colours_used = c.colours_used;
    // Entries take 4 bytes after a 40-byte header. Their value is arbitrary, since only the count
    // is checked.
    layout.palette.assign(4 * c.stored, 0x7F);
    BmpFormat parsed;
    ASSERT_EQ(1, Parse(MakeBmp(layout), &parsed));
    EXPECT_EQ(c.expected, parsed.palette_count);
  }
}

TEST(BmpHeaderTest, RefusesWhatItCannotDecode) {
  struct Case {
    const char* name;
    Bytes file;
  };
  // The layout is taken by value, so every case starts from an unchanged base. The pixel data is
  // not resized after the change: it stays at the 48 bytes of a 4 x 4 picture with 24 bits.
  auto with = [](BmpLayout layout, auto change) {
    change(layout);
    return MakeBmp(layout);
  };
  const BmpLayout base = Picture(40, 4, 4, 24);
  Bytes not_bm = MakeBmp(base);
  not_bm[1] = 'A';  // a bitmap array
  Bytes cut_header = MakeBmp(base);
  // The 14-byte file header is whole, but only 30 of the 40 bytes of the next header are left.
  cut_header.resize(14 + 30);
  // The offset field alone changed.
  Bytes offset_in_header = MakeBmp(base);
  // The offset is a little-endian field at byte 10. The headers end at 14 + 40 = 54, so 40 points
  // back into them.
  offset_in_header[10] = 40;
  Bytes offset_past_end = MakeBmp(base);
  // The second byte of the offset counts in steps of 256, so 0x10 adds 4096 to it, far beyond a
  // file of about a hundred bytes.
  offset_past_end[11] = 0x10;
  Bytes short_data = MakeBmp(base);
  // Rows of 4 pixels at 24 bits are 12 bytes and have no padding, so the lost bytes are pixel
  // data. LastRowMayLackItsPadding has the case where the loss is allowed.
  short_data.resize(short_data.size() - 4);  // a whole pixel of the last row

  const Case kCases[] = {
      {"empty", {}},
      {"PNG file", HexBytes("89 50 4E 47 0D 0A 1A 0A 00 00 00 0D 49 48 44 52")},
      {"JPEG file", HexBytes("FF D8 FF E0 00 10 4A 46 49 46 00 01")},
      {"bitmap array", not_bm},
      {"header cut short", cut_header},
      {"header size 66", with(base, [](BmpLayout& s) { s.header_size = 66; })},
      {"header size 200",
       with(base, [](BmpLayout& s) { s.header_size = 200; })},
      {"planes 2", with(base, [](BmpLayout& s) { s.planes = 2; })},
      {"width 0", with(base, [](BmpLayout& s) { s.width = 0; })},
      {"negative width", with(base, [](BmpLayout& s) { s.width = -4; })},
      {"width 65536", with(base, [](BmpLayout& s) { s.width = 65536; })},
      {"height 0", with(base, [](BmpLayout& s) { s.height = 0; })},
      {"height -65536", with(base, [](BmpLayout& s) { s.height = -65536; })},
      {"depth 0", with(base, [](BmpLayout& s) { s.bits = 0; })},
      {"depth 3", with(base, [](BmpLayout& s) { s.bits = 3; })},
      {"depth 64", with(base, [](BmpLayout& s) { s.bits = 64; })},
      {"embedded JPEG", with(base,
                             [](BmpLayout& s) {
                               s.bits = 0;
                               s.compression = 4;
                             })},
      {"embedded PNG", with(base,
                            [](BmpLayout& s) {
                              s.bits = 0;
                              s.compression = 5;
                            })},
      {"CMYK", with(base, [](BmpLayout& s) { s.compression = 11; })},
      {"bit fields at 24 bits", with(base,
                                     [](BmpLayout& s) {
                                       s.compression = 3;
                                       // These masks would do at 32 bits, which leaves the depth
                                       // as the reason to refuse.
                                       s.masks = {0xFF0000, 0xFF00, 0xFF};
                                     })},
      {"bit fields in the 64-byte family (fax coding)", with(base,
                                                             [](BmpLayout& s) {
                                                               s.header_size =
                                                                   64;
                                                               s.bits = 1;
                                                               s.compression =
                                                                   3;
                                                             })},
      {"24-bit run lengths", with(base,
                                  [](BmpLayout& s) {
                                    s.header_size = 64;
                                    // Compression 4 means 24-bit run lengths in this header family
                                    // and an embedded JPEG after a 40-byte header, so its meaning
                                    // depends on the header size.
                                    s.compression = 4;
                                  })},
      {"RLE8 at 4 bits", with(base,
                              [](BmpLayout& s) {
                                s.bits = 4;
                                s.compression = 1;
                              })},
      {"RLE4 at 8 bits", with(base,
                              [](BmpLayout& s) {
                                s.bits = 8;
                                s.compression = 2;
                              })},
      {"RLE stored top-down", with(base,
                                   [](BmpLayout& s) {
                                     s.bits = 8;
                                     s.compression = 1;
                                     // Depth and compression agree here, so the sign of the height
                                     // is the only thing wrong. Run-length data is defined for
                                     // bottom-up pictures only.
                                     s.height = -4;
                                   })},
      {"mask with a hole", with(base,
                                [](BmpLayout& s) {
                                  s.bits = 16;
                                  s.compression = 3;
                                  // The first mask has bits 0 to 3 and 12 to 15 set with a gap
                                  // between. The masks do not overlap, so the gap alone is at
                                  // fault.
                                  s.masks = {0xF00F, 0x00F0, 0x0F00};
                                })},
      {"pixel data inside the header", offset_in_header},
      {"pixel data past the end", offset_past_end},
      {"pixel data short", short_data},
      // The largest accepted sides at the largest depth: the data size is
      // worked out exactly and found far beyond the file.
      {"65535 x 65535 at 32 bits in a short file", with(base,
                                                        [](BmpLayout& s) {
                                                          // A row is 65535 x 4 = 262140 bytes and the whole
                                                          // 17,179,344,900, which does not fit in 32 bits. A
                                                          // size that wrapped round could be taken for a
                                                          // smaller one.
                                                          s.width = kMaxBmpSide;
                                                          s.height =
                                                              kMaxBmpSide;
                                                          s.bits = 32;
                                                        })},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    BmpFormat format;
    EXPECT_EQ(0, Parse(c.file, &format));
  }
}

TEST(BmpHeaderTest, LastRowMayLackItsPadding) {
  // 5 pixels of 24 bits: 15 bytes a row, padded to 16.
  BmpLayout layout = Picture(40, 5, 2, 24);
  Bytes file = MakeBmp(layout);
  // Takes the single padding byte of the last row. All 15 of its pixel bytes are still there.
  file.pop_back();
  BmpFormat format;
  EXPECT_EQ(1, Parse(file, &format));
  // The row size still includes the padding, because the rows before the last one are stored with
  // it.
  EXPECT_EQ(16u, format.row_bytes);
  file.pop_back();  // now a pixel byte is missing
  EXPECT_EQ(0, Parse(file, &format));
}

}  // namespace
}  // namespace brassfinch
