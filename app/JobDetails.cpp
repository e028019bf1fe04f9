/*
 * Copies what a preview or result line needs out of a canvas or tone, then puts those copies into
 * words. Each Fill function sets the kind and its own half of JobDetails, leaving the other half
 * untouched, so a reader must look at the kind first. The Describe functions work from the copied
 * values alone.
 */
#include "app/JobDetails.h"

#include <algorithm>
#include <cstring>

#include "ringtone/Tone.h"

namespace brassfinch {

int LogoDetails::Pixel(int32_t x, int32_t y) const {
  if (x < 0 || y < 0 || x >= LogoCanvas::kSurfaceWidth ||
      y >= LogoCanvas::kSurfaceHeight)
    return 0;
  const unsigned char byte =
      surface[static_cast<size_t>(y) * LogoCanvas::kRowStride +
              static_cast<size_t>(x / 8)];
  // The leftmost pixel is the top bit: x = 10 lies in the row's second byte, and the shift 7 - 2 =
  // 5 brings its bit down to bit 0.
  return byte >> (7 - x % 8) & 1;
}

void FillLogoDetails(const LogoCanvas& canvas, JobDetails* details) {
  details->kind = JobDetails::Kind::kLogo;
  LogoDetails& logo = details->logo;
  logo.kind = canvas.kind();
  // A negative size becomes 0, for which PreviewZoom gives 0 and nothing is drawn.
  logo.width = std::clamp(canvas.logical_width(), 0, LogoCanvas::kSurfaceWidth);
  logo.height =
      std::clamp(canvas.logical_height(), 0, LogoCanvas::kSurfaceHeight);
  std::memcpy(logo.surface.data(), canvas.Surface(), logo.surface.size());
}

void FillToneDetails(const Tone& tone,
                     const unsigned char* stream,
                     size_t encoded_bytes,
                     JobDetails* details) {
  details->kind = JobDetails::Kind::kTone;
  ToneDetails& out = details->tone;
  out.name = tone.name();
  out.instructions = tone.instruction_count();
  out.notes = static_cast<int32_t>(std::count_if(
      tone.instructions(), tone.instructions() + tone.instruction_count(),
      [](const ToneInstruction& in) { return in.kind == InstrNote; }));
  // The encoder puts up to kPatternInstructions instructions in each
  // pattern; an empty tone is no stream at all.
  out.patterns = (out.instructions + Tone::kPatternInstructions - 1) /
                 Tone::kPatternInstructions;
  out.bytes = std::min(encoded_bytes, out.stream.size());
  // Cleared before the copy, so that a reused JobDetails keeps no tail of a longer, earlier
  // stream.
  out.stream = {};
  if (stream)
    std::memcpy(out.stream.data(), stream, out.bytes);
}

const char* LogoKindWords(LogoKind kind) {
  switch (kind) {
    // Leaves the switch for the return below, which also answers a value outside the enumeration.
    case LogoKind::Network:
      break;
    case LogoKind::Group:
      return "group graphic";
    case LogoKind::Startup:
      return "startup graphic";
    case LogoKind::Logo3210:
      return "3210 logo";
  }
  return "network logo";
}

std::string DescribeLogo(const LogoDetails& logo) {
  return std::string(LogoKindWords(logo.kind)) + " " +
         std::to_string(logo.width) + " \xC3\x97 " +
         std::to_string(logo.height);
}

std::string DescribeTone(const ToneDetails& tone) {
  auto counted = [](int64_t count, const char* one, const char* many) {
    return std::to_string(count) + " " + (count == 1 ? one : many);
  };
  return tone.name + ": " + counted(tone.notes, "note", "notes") + ", " +
         counted(static_cast<int64_t>(tone.bytes), "byte", "bytes");
}

}  // namespace brassfinch
