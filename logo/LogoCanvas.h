#ifndef BRASSFINCH_LOGO_LOGO_CANVAS_H_
#define BRASSFINCH_LOGO_LOGO_CANVAS_H_

#include <cstddef>
#include <cstdint>
#include <vector>

#include "base/Platform.h"
#include "logo/PictureRendering.h"

namespace brassfinch {

// The sort of handset logo a canvas holds; one byte in the native file.
enum class LogoKind : int32_t {
  Network = 0,   // 72 x 14
  Group = 1,     // 72 x 14
  Startup = 2,   // 84 x 48
  Logo3210 = 3,  // 72 x 28
};

// The window's output-format choice, for sources that carry no kind.
// Values outside 0 to 3 can arrive and are left alone.
enum class OutputChoice : uint32_t {
  Auto = 0,
  GroupGraphic = 1,
  Logo3210 = 2,
  StartupGraphic = 3,
};

// The code by which the logo job tells the native writer which header to
// write. Every other value is written like kSaveNetwork.
enum SaveCode : int32_t {
  kSaveNetwork = 40012,
  kSaveGroup = 40013,
  kSaveStartup = 40014,
  kSave3210 = 40015,
};

// The operator a network logo belongs to: mobile country code and mobile
// network code, as a ".nol" file carries them.
struct NetworkCode {
  uint16_t country = 0;
  uint16_t network = 0;
  bool operator==(const NetworkCode&) const = default;
};

class PictureFile;
class ByteReader;
class JobControl;
enum class PictureFormat;

// The one-bit picture of one logo conversion: a fixed 160 x 80 surface of
// which the top-left logical width x logical height pixels are the logo.
// Rows are 20 bytes, top row first; the leftmost pixel of each byte is its
// top bit; a set bit is on (black), a clear bit the green background.
class LogoCanvas {
 public:
  static constexpr int32_t kSurfaceWidth = 160;
  static constexpr int32_t kSurfaceHeight = 80;
  static constexpr int32_t kRowStride = 20;
  static constexpr size_t kSurfaceBytes = kRowStride * kSurfaceHeight;
  // The background as a platform colour value: red 0x66, green 0xCC,
  // blue 0x66.
  static constexpr uint32_t kBackgroundColour = 0x66CC66;
  // The largest native file: its header and 80 rows of 20 bytes.
  static constexpr size_t kMaxVktBytes = 10 + kSurfaceBytes;
  // Only this much of the head of a native, OTA bitmap or pixel-text file
  // is ever read.
  static constexpr size_t kHeadBytes = 1028;

  LogoCanvas();
  virtual ~LogoCanvas() = default;

  // The surface and the drawing operations.
  int Clear();
  int SetPixel(int32_t x, int32_t y, int on);
  int GetPixel(int32_t x, int32_t y) const;
  int SetLogicalSize(int32_t width, int32_t height);
  int ApplyOutputChoice(OutputChoice choice,
                        int32_t source_width,
                        int32_t source_height);
  unsigned char* SurfaceRow(int32_t y) { return surface_ + kRowStride * y; }
  const unsigned char* SurfaceRow(int32_t y) const {
    return surface_ + kRowStride * y;
  }
  const unsigned char* Surface() const { return surface_; }
  static int32_t RowBytes(int32_t width) { return (width - 1) / 8 + 1; }
  // The bits of a packed row's last byte that hold pixels of a row `width`
  // wide: all eight for a multiple of 8; none for 0, whose one byte holds
  // no pixel.
  static unsigned char LastByteMask(int32_t width) {
    if (width <= 0)
      return 0;
    const int32_t pixels = (width - 1) % 8 + 1;
    return static_cast<unsigned char>(0xFF00u >> pixels);
  }

  LogoKind kind() const { return kind_; }
  void set_kind(LogoKind kind) { kind_ = kind; }
  // The network code of the ".nol" file the logo was read from; 0-0 for
  // every other source.
  const NetworkCode& network() const { return network_; }
  void set_network(const NetworkCode& network) { network_ = network; }
  int32_t logical_width() const { return logical_width_; }
  int32_t logical_height() const { return logical_height_; }

  // How pictures (bitmaps, PNG, GIF, JPEG) drawn into the canvas become its
  // two colours and, stretched, where they go; the sources with pixels of
  // their own keep them. The defaults draw by the canvas's two-colour rule.
  const RenderSettings& render_settings() const { return render_; }
  void set_render_settings(const RenderSettings& settings) {
    render_ = settings;
  }
  // Whether a picture was drawn by those settings, and stretched (so that
  // its placement applied); false for sources with pixels of their own.
  bool picture_rendered() const { return picture_rendered_; }
  bool picture_stretched() const { return picture_stretched_; }

  // Native logo file (".vkt").
  // `control`, when given, hears in plain words why a loader gave nothing
  // (JobControl::SetReason) or what of a source it left out (SetNote).
  int ReadVktFile(Platform& platform,
                  const char* path,
                  JobControl* control = nullptr);
  int ReadVktBytes(const unsigned char* data,
                   size_t size,
                   JobControl* control = nullptr);
  int WriteVktFile(Platform& platform,
                   int32_t save_code,
                   const char* path) const;
  // Builds the file's bytes in `out`, which holds kMaxVktBytes; returns
  // their count.
  size_t BuildVktBytes(int32_t save_code, unsigned char* out) const;

  // Pixel-text logo files (".nol", ".ngg").
  int LoadPixelTextLogo(Platform& platform,
                        const char* path,
                        JobControl* control = nullptr);
  int ReadPixelTextBytes(const unsigned char* data,
                         size_t size,
                         JobControl* control = nullptr);
  // Writes the logo as a pixel-text file of `kind`: Network gives ".nol"
  // with `network`, Group ".ngg". Only network and group logos whose pixels
  // fit the reader's head are held; any other gives 0 and tells `control`
  // why.
  int BuildPixelTextBytes(LogoKind kind,
                          const NetworkCode& network,
                          std::vector<unsigned char>* out,
                          JobControl* control = nullptr) const;

  // Startup logo files (".nsl"). LoadStartupLogo counts a file that opens
  // as read, picture or not; LoadStartupPicture returns 1 only when a
  // picture was drawn, which is what a job needs to know.
  int LoadStartupLogo(Platform& platform,
                      const char* path,
                      JobControl* control = nullptr);
  int LoadStartupPicture(Platform& platform,
                         const char* path,
                         JobControl* control = nullptr);
  int DrawLcdBands(int32_t width, int32_t height, const unsigned char* bytes);
  // Writes an 84 x 48 startup logo as a startup logo file; 0 for any other
  // logo, with the reason told to `control`.
  int BuildStartupBytes(std::vector<unsigned char>* out,
                        JobControl* control = nullptr) const;

  // OTA bitmap files (".otb").
  int LoadOtbFile(Platform& platform,
                  const char* path,
                  int stretch,
                  OutputChoice choice,
                  JobControl* control = nullptr);
  int ReadOtbBitmap(const unsigned char* bytes,
                    size_t count,
                    JobControl* control = nullptr);
  // Writes the logo as an OTA bitmap; 0 for one taller than an OTA bitmap
  // is read, with the reason told to `control`.
  int BuildOtbBytes(std::vector<unsigned char>* out,
                    JobControl* control = nullptr) const;

  // Bitmap files (".bmp", ".i61").
  // `control`, when given, hears how many rows are done and can stop the
  // work between blocks of rows; a stopped load is a failed one.
  int LoadBitmapFile(Platform& platform,
                     const char* path,
                     int stretch,
                     OutputChoice choice,
                     JobControl* control = nullptr);
  // Any picture file read as a bitmap is (".png", ".gif", ".jpg"),
  // decoded as `format`.
  int LoadPictureFile(Platform& platform,
                      const char* path,
                      PictureFormat format,
                      int stretch,
                      OutputChoice choice,
                      JobControl* control = nullptr);
  int DrawBitmap(PictureFile& picture,
                 int stretch,
                 OutputChoice choice,
                 JobControl* control = nullptr);

  // Loads any logo source by the last four characters of its path. Returns
  // 1 when the source gave a picture: 0 when no loader matches, when the
  // loader refused the source, and for a startup logo file without a
  // picture.
  int LoadLogoFile(Platform& platform,
                   const char* path,
                   int stretch,
                   OutputChoice choice,
                   JobControl* control = nullptr);

 private:
  // Reads the head of the native, OTA bitmap or pixel-text file at `path`
  // with `read`. Rows that run past the head of a longer file make it one
  // too large to read, not one cut short.
  int ReadHeadWith(Platform& platform,
                   const char* path,
                   JobControl* control,
                   int (LogoCanvas::*read)(const unsigned char*,
                                           size_t,
                                           JobControl*));
  // Takes `height` rows of `width` pixels from `reader`, packed as the
  // surface packs them, as the logo. A picture larger than the surface, or
  // rows cut short, are refused and the canvas left exactly as it was: no
  // row reaches past a surface row or past the bytes read. Rows are copied
  // as they stand, the canvas not cleared first: the rest of each surface
  // row and every row below the picture keep what they held. `control`,
  // when given, hears why rows were refused.
  int TakePackedRows(ByteReader* reader,
                     int32_t width,
                     int32_t height,
                     JobControl* control);

  unsigned char surface_[kSurfaceBytes];
  int32_t logical_width_ = 84;
  int32_t logical_height_ = 48;
  // A canvas that no loader filled is written like a network logo.
  LogoKind kind_ = LogoKind::Network;
  RenderSettings render_;
  bool picture_rendered_ = false;
  bool picture_stretched_ = false;
  NetworkCode network_;
};

}  // namespace brassfinch

#endif  // BRASSFINCH_LOGO_LOGO_CANVAS_H_
