#ifndef BRASSFINCH_LOGO_LOGO_FORMATS_H_
#define BRASSFINCH_LOGO_LOGO_FORMATS_H_

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "logo/LogoCanvas.h"

namespace brassfinch {

class JobControl;

// Every format a logo can be written as.
enum class LogoFormat { kVkt, kOtb, kNol, kNgg, kNsl, kPng, kBmp };

// One format and the extension of its files (".otb").
struct LogoFormatRow {
  LogoFormat format;
  const char* extension;
};

// Every format, the native file first.
std::span<const LogoFormatRow> LogoFormatTable();

// What a logo is written with beyond its picture.
struct LogoWriteSettings {
  // The network code of a ".nol" file; without one, the code the logo was
  // read with (0-0 unless it came from a ".nol" file).
  std::optional<NetworkCode> network;
  // Pictures (".png", ".bmp") in the handset's green and black instead of
  // black on white.
  bool lcd = false;
};

// "MCC-MNC" as people write it ("244-05"): two decimal numbers of at most
// three digits each. 0, leaving `code` alone, for anything else.
int ParseNetworkCode(std::string_view text, NetworkCode* code);

// The code the native writer takes for a logo of `kind`.
int32_t SaveCodeFor(LogoKind kind);

// Builds the file of `format` for the canvas into `out`. Each writer is the
// inverse of its reader: what it writes, the reader loads to the same
// pixels and size, and to the same kind where the format carries one. A
// logo the format cannot hold gives 0, with the reason told to `control`.
int BuildLogoFile(const LogoCanvas& canvas,
                  LogoFormat format,
                  const LogoWriteSettings& settings,
                  std::vector<unsigned char>* out,
                  JobControl* control);

}  // namespace brassfinch

#endif  // BRASSFINCH_LOGO_LOGO_FORMATS_H_
