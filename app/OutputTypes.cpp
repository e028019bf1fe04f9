// The output-type rows, and what a job wrote built again as any of them.

#include "app/OutputTypes.h"

#include <memory>
#include <new>

#include "app/JobRequest.h"
#include "base/FileIo.h"
#include "base/JobReasons.h"
#include "base/PathNames.h"

namespace brassfinch {
namespace {

// clang-format off
constexpr OutputTypeRow kOutputTypes[] = {
    {OutputType::kVkt, "vkt", ".vkt", true,  "Native logo"},
    {OutputType::kOtb, "otb", ".otb", true,  "OTA bitmap"},
    {OutputType::kNol, "nol", ".nol", true,  "Network logo file"},
    {OutputType::kNgg, "ngg", ".ngg", true,  "Group graphic file"},
    {OutputType::kNsl, "nsl", ".nsl", true,  "Startup logo file"},
    {OutputType::kPng, "png", ".png", true,  "PNG picture"},
    {OutputType::kBmp, "bmp", ".bmp", true,  "Bitmap picture"},
    {OutputType::kDat, "dat", ".dat", false, "Ringtone stream"},
    {OutputType::kTxt, "txt", ".txt", false, "Ringtone text"},
    {OutputType::kMid, "mid", ".mid", false, "MIDI file"},
    {OutputType::kWav, "wav", ".wav", false, "WAV sound"},
};
// clang-format on

LogoFormat LogoFormatOf(OutputType type) {
  // Tune types also land in the default, so BuildOutput checks the kind of content before it calls
  // this.
  switch (type) {
    case OutputType::kOtb:
      return LogoFormat::kOtb;
    case OutputType::kNol:
      return LogoFormat::kNol;
    case OutputType::kNgg:
      return LogoFormat::kNgg;
    case OutputType::kNsl:
      return LogoFormat::kNsl;
    case OutputType::kPng:
      return LogoFormat::kPng;
    case OutputType::kBmp:
      return LogoFormat::kBmp;
    default:
      return LogoFormat::kVkt;
  }
}

}  // namespace

ToneFormat ToneFormatOf(OutputType type) {
  switch (type) {
    case OutputType::kTxt:
      return ToneFormat::kTxt;
    case OutputType::kMid:
      return ToneFormat::kMid;
    case OutputType::kWav:
      return ToneFormat::kWav;
    default:
      return ToneFormat::kDat;
  }
}

std::span<const OutputTypeRow> OutputTypeTable() {
  return kOutputTypes;
}

// Falls back to the first row, so the reference is valid even for a value outside the table.
const OutputTypeRow& OutputTypeInfo(OutputType type) {
  for (const OutputTypeRow& row : kOutputTypes) {
    if (row.type == type)
      return row;
  }
  return kOutputTypes[0];
}

// ".PNG" loses its dot, matches "png" in length and then letter by letter. Only the caller's
// letters are lowered, so names in the table must stay in lower case. The pointer leads into the
// constant table and never expires.
const OutputTypeRow* FindOutputType(std::string_view name) {
  if (!name.empty() && name[0] == '.')
    name.remove_prefix(1);
  for (const OutputTypeRow& row : kOutputTypes) {
    const std::string_view own = row.name;
    // The equal length lets the loop below index both names by one counter; it also turns away an
    // empty name.
    if (own.size() != name.size())
      continue;
    size_t i = 0;
    while (i < own.size() && LowerAscii(name[i]) == own[i])
      ++i;
    if (i == own.size())
      return &row;
  }
  return nullptr;
}

OutputType DefaultOutputType(bool logo) {
  return logo ? OutputType::kVkt : OutputType::kDat;
}

// Checks the kind first, then takes the tune or the logo path. A result of kind kNone matches
// neither kind and fails here too.
int BuildOutput(const JobDetails& details,
                OutputType type,
                const OutputSettings& settings,
                std::vector<unsigned char>* out,
                JobControl* control) {
  const bool logo = OutputTypeInfo(type).logo;
  if (details.kind !=
      (logo ? JobDetails::Kind::kLogo : JobDetails::Kind::kTone))
    return FailWith(control, kReasonOtherKind);
  // FailWith runs only when the tune could not be built, as `||` stops at the first success.
  if (!logo)
    return BuildToneFile(details.tone, ToneFormatOf(type), out, control) ||
           FailWith(control, kReasonNoMemory);
  // The nothrow form turns a failed allocation into a null pointer, which can be reported as a
  // reason like the other failures.
  std::unique_ptr<LogoCanvas> canvas(new (std::nothrow) LogoCanvas);
  if (!canvas)
    return FailWith(control, kReasonNoMemory);
  RestoreCanvas(details.logo, canvas.get());
  // Only the network code and the colour choice are passed on; other logo settings keep their
  // defaults.
  LogoWriteSettings logo_settings;
  logo_settings.network = settings.network;
  logo_settings.lcd = settings.lcd;
  return BuildLogoFile(*canvas, LogoFormatOf(type), logo_settings, out,
                       control);
}

int SaveOutputAs(Platform& platform,
                 const JobDetails& details,
                 OutputType type,
                 const OutputSettings& settings,
                 const std::string& path,
                 JobControl* control) {
  // The whole file is built in memory before the path is touched, so a type that cannot hold the
  // content leaves the old file alone.
  std::vector<unsigned char> bytes;
  if (!BuildOutput(details, type, settings, &bytes, control))
    return 0;
  if (!WriteFileSafely(platform, path.c_str(), bytes.data(), bytes.size()))
    return FailWith(control, kReasonNotSaved);
  return 1;
}

// Keeps the order of the table, so for a tune ".dat" comes first, and for a logo ".vkt" does if it
// can hold it.
std::vector<OutputType> SaveTypesFor(const JobDetails& details) {
  std::vector<OutputType> types;
  if (details.kind == JobDetails::Kind::kNone)
    return types;
  const bool logo = details.kind == JobDetails::Kind::kLogo;
  for (const OutputTypeRow& row : kOutputTypes) {
    if (row.logo != logo)
      continue;
    // A logo is offered only in the formats that hold it; building it is
    // the one sure test, and costs little.
    std::vector<unsigned char> bytes;
    // Tunes pass without a trial build. Logos are tried with default settings, so a format that
    // works only with a network code given by the user is not listed.
    if (!logo ||
        BuildOutput(details, row.type, OutputSettings(), &bytes, nullptr))
      types.push_back(row.type);
  }
  return types;
}

}  // namespace brassfinch
