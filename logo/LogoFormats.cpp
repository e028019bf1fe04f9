// The formats a logo is written as, and the one call that writes any of
// them.

#include "logo/LogoFormats.h"

#include "logo/PictureWriter.h"

namespace brassfinch {
namespace {

// clang-format off
constexpr LogoFormatRow kLogoFormats[] = {
    {LogoFormat::kVkt, ".vkt"},
    {LogoFormat::kOtb, ".otb"},
    {LogoFormat::kNol, ".nol"},
    {LogoFormat::kNgg, ".ngg"},
    {LogoFormat::kNsl, ".nsl"},
    {LogoFormat::kPng, ".png"},
    {LogoFormat::kBmp, ".bmp"},
};
// clang-format on

// A decimal number of one to three digits at the start of `text`, which
// then begins after it.
int TakeNumber(std::string_view* text, uint16_t* number) {
  size_t digits = 0;
  unsigned value = 0;
  while (digits < text->size() && (*text)[digits] >= '0' &&
         (*text)[digits] <= '9') {
    // A fourth digit refuses the number rather than ending it, so the value stays at 999 or less
    // and fits the uint16_t.
    if (digits == 3)
      return 0;
    value = value * 10 + static_cast<unsigned>((*text)[digits] - '0');
    ++digits;
  }
  if (digits == 0)
    return 0;
  *number = static_cast<uint16_t>(value);
  text->remove_prefix(digits);
  return 1;
}

}  // namespace

std::span<const LogoFormatRow> LogoFormatTable() {
  return kLogoFormats;
}

int ParseNetworkCode(std::string_view text, NetworkCode* code) {
  NetworkCode parsed;
  // Parsing goes into a local, so a bad second number leaves `code` alone. "244-05" gives 244,
  // leaves "-05", then gives 5 with nothing over; leading zeros are not kept, so "244-5" is the
  // same code.
  if (!TakeNumber(&text, &parsed.country) || text.empty() || text[0] != '-')
    return 0;
  text.remove_prefix(1);
  if (!TakeNumber(&text, &parsed.network) || !text.empty())
    return 0;
  *code = parsed;
  return 1;
}

int32_t SaveCodeFor(LogoKind kind) {
  switch (kind) {
    // Leaves the switch for the shared return below, which also serves a value outside the enum.
    case LogoKind::Network:
      break;
    case LogoKind::Group:
      return kSaveGroup;
    case LogoKind::Startup:
      return kSaveStartup;
    case LogoKind::Logo3210:
      return kSave3210;
  }
  return kSaveNetwork;
}

int BuildLogoFile(const LogoCanvas& canvas,
                  LogoFormat format,
                  const LogoWriteSettings& settings,
                  std::vector<unsigned char>* out,
                  JobControl* control) {
  switch (format) {
    case LogoFormat::kVkt:
      // BuildVktBytes copies whole surface rows even for a narrow logo, so it needs the full
      // kMaxVktBytes to write into; the second resize cuts the buffer to the size it returns.
      out->resize(LogoCanvas::kMaxVktBytes);
      out->resize(
          canvas.BuildVktBytes(SaveCodeFor(canvas.kind()), out->data()));
      return 1;
    case LogoFormat::kOtb:
      return canvas.BuildOtbBytes(out, control);
    case LogoFormat::kNol:
      // The format fixes the kind here, whatever canvas.kind() says; a code in the settings wins
      // over the one the canvas holds.
      return canvas.BuildPixelTextBytes(
          LogoKind::Network, settings.network.value_or(canvas.network()), out,
          control);
    case LogoFormat::kNgg:
      return canvas.BuildPixelTextBytes(LogoKind::Group, NetworkCode(), out,
                                        control);
    case LogoFormat::kNsl:
      return canvas.BuildStartupBytes(out, control);
    case LogoFormat::kPng:
      return EncodeSystemPng(MakeLogoPicture(canvas, settings.lcd), out,
                             control);
    case LogoFormat::kBmp:
      return BuildBmpBytes(MakeLogoPicture(canvas, settings.lcd), out, control);
  }
  return 0;
}

}  // namespace brassfinch
