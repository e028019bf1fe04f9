#ifndef BRASSFINCH_APP_OUTPUT_TYPES_H_
#define BRASSFINCH_APP_OUTPUT_TYPES_H_

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "base/JobControl.h"
#include "base/Platform.h"
#include "logo/LogoFormats.h"
#include "ringtone/ToneFormats.h"

namespace brassfinch {

struct JobDetails;

// Every type of file a job can write.
enum class OutputType {
  kVkt,
  kOtb,
  kNol,
  kNgg,
  kNsl,
  kPng,
  kBmp,  // logos
  kDat,
  kTxt,
  kMid,
  kWav,  // tunes
};

// One output type: the name a user gives it ("otb"), the extension of its
// files (".otb"), whether logos or tunes are written as it, and what it is
// in words, as a save dialog offers it.
struct OutputTypeRow {
  OutputType type;
  const char* name;
  const char* extension;
  bool logo;
  const char* words;
};

// Every output type, logos first, each kind's own type first: ".vkt" for
// logos and ".dat" for tunes, as a drop has always written them.
std::span<const OutputTypeRow> OutputTypeTable();
const OutputTypeRow& OutputTypeInfo(OutputType type);
// The type of a name, with or without its ".", in any case; null for a
// name that is no output type.
const OutputTypeRow* FindOutputType(std::string_view name);
// The type each kind of source is written as unless asked otherwise.
OutputType DefaultOutputType(bool logo);

// The tune format of a tune type; the stream for any other type.
ToneFormat ToneFormatOf(OutputType type);

// What an output is written with beyond the logo or the tune.
struct OutputSettings {
  // For ".nol": the network code; without one, the one the logo was read
  // with.
  std::optional<NetworkCode> network;
  // For ".png" and ".bmp": the handset's colours instead of black on white.
  bool lcd = false;
};

// Builds the file of `type` from what a job wrote: a logo as any logo type,
// a tune as any tune type, from the details alone. 0, with the reason told
// to `control`, when the type is for the other kind of content or cannot
// hold this logo.
int BuildOutput(const JobDetails& details,
                OutputType type,
                const OutputSettings& settings,
                std::vector<unsigned char>* out,
                JobControl* control);

// "Save as...": writes what a job wrote as `type` at `path`, replacing any
// file there whole. 1 when the file holds it; 0, with the reason told to
// `control`, when it could not be built or written.
int SaveOutputAs(Platform& platform,
                 const JobDetails& details,
                 OutputType type,
                 const OutputSettings& settings,
                 const std::string& path,
                 JobControl* control);

// The types a result can be saved as: every tune type for a tune, the logo
// types that can hold it for a logo, none for a result that holds neither.
std::vector<OutputType> SaveTypesFor(const JobDetails& details);

}  // namespace brassfinch

#endif  // BRASSFINCH_APP_OUTPUT_TYPES_H_
