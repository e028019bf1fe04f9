#ifndef BRASSFINCH_FUZZ_FUZZ_CHECKS_H_
#define BRASSFINCH_FUZZ_FUZZ_CHECKS_H_

// What every fuzz target does with one input, and what must hold afterwards.
// The fuzzers run these on generated inputs; the unit tests replay the seed
// corpora and every input that ever found a fault through them.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

#include "logo/LogoCanvas.h"
#include "ringtone/MidiReader.h"
#include "ringtone/Tone.h"
#include "ringtone/ToneJob.h"
#include "ringtone/ToneTextWriter.h"
#include "testing/MemoryPlatform.h"

namespace brassfinch {

// Any bytes as a logo source with the given extension, through the loader a
// drop would use. The last byte picks the window's options: bit 0 "Stretch
// to fit", bits 1 to 3 the output choice (above 3, no choice at all). The
// native file made of whatever loaded must read back to the same bytes.
inline int CheckLogoSource(const char* extension,
                           const uint8_t* data,
                           size_t size) {
  if (size == 0)
    return 1;
  const unsigned options = data[size - 1];
  const std::string path = std::string("input") + extension;
  MemoryPlatform platform;
  platform.files[path].assign(data, data + size - 1);

  LogoCanvas canvas;
  // The top bits choose how pictures are rendered and placed.
  RenderSettings render;
  render.mode = static_cast<RenderMode>(options >> 4 & 3);
  render.placement = static_cast<Placement>((options >> 6) % 3);
  render.invert = (options >> 6) == 3;
  canvas.set_render_settings(render);
  canvas.LoadLogoFile(platform, path.c_str(), options & 1,
                      static_cast<OutputChoice>(options >> 1 & 7));
  unsigned char out[LogoCanvas::kMaxVktBytes];
  const size_t out_size = canvas.BuildVktBytes(kSave3210, out);
  LogoCanvas reread;
  if (!reread.ReadVktBytes(out, out_size))
    return 0;
  unsigned char again[LogoCanvas::kMaxVktBytes];
  return reread.BuildVktBytes(kSave3210, again) == out_size &&
         std::memcmp(out, again, out_size) == 0;
}

// A tone that encodes to nothing, or to a stream that decodes and encodes to
// the very same bytes.
inline int CheckEncodesStably(const Tone& tone) {
  unsigned char stream[Tone::kMaxStreamBytes];
  const int32_t length = tone.EncodeTone(stream, sizeof(stream));
  if (length == 0)
    return 1;
  Tone reread;
  if (!reread.DecodeRawTone(stream, static_cast<size_t>(length)))
    return 0;
  unsigned char again[Tone::kMaxStreamBytes];
  return reread.EncodeTone(again, sizeof(again)) == length &&
         std::memcmp(stream, again, static_cast<size_t>(length)) == 0;
}

// Ringtone text written from a tone says what it says for good: read back
// and written again, it is the same text.
inline int CheckTextWritesStably(const Tone& tone) {
  const std::string text = WriteToneText(tone, nullptr);
  Tone reread;
  reread.ParseToneText(text);
  return WriteToneText(reread, nullptr) == text;
}

// Any text through the ringtone text parser.
inline int CheckToneText(const uint8_t* data, size_t size) {
  Tone tone;
  tone.ParseToneText(std::string_view(reinterpret_cast<const char*>(data),
                                      std::min(size, Tone::kMaxSourceBytes)));
  return CheckEncodesStably(tone);
}

// Any bytes through the raw stream decoder, and what it read through the
// encoder and back.
inline int CheckToneRoundTrip(const uint8_t* data, size_t size) {
  Tone tone;
  tone.DecodeRawTone(data, size);
  return CheckEncodesStably(tone) && CheckTextWritesStably(tone);
}

// Any bytes as a MIDI file; the last byte names the channel (0 to choose,
// 1 to 16). What was read is a tone of up to 512 instructions that encodes
// stably and writes stable text; nothing read leaves the tone empty.
inline int CheckMidiFile(const uint8_t* data, size_t size) {
  if (size == 0)
    return 1;
  MidiReadSettings settings;
  settings.channel = data[size - 1] % 17;
  Tone tone;
  if (!ReadMidiTone(data, size - 1, settings, "input", &tone, nullptr))
    return 1;
  return tone.instruction_count() > 0 &&
         tone.instruction_count() <= Tone::kMaxInstructions &&
         CheckEncodesStably(tone) && CheckTextWritesStably(tone);
}

// Any bytes as a dropped ringtone source, a raw stream or text, through the
// whole job: no output at all, or exactly one complete stream.
inline int CheckRawToneJob(const uint8_t* data, size_t size) {
  MemoryPlatform platform;
  platform.files["song.rtx"].assign(data, data + size);
  ConvertToneFile(platform, "song.rtx");
  auto it = platform.files.find("song.dat");
  if (it == platform.files.end())
    return platform.files.size() == 1;
  if (platform.files.size() != 2)
    return 0;
  const MemoryPlatform::Bytes& out = it->second;
  return out.size() >= 5 && out[0] == 0x02 && out[1] == 0x4A &&
         out[out.size() - 2] == 0x00 && out.back() == 0x01;
}

struct FuzzTarget {
  const char* name;
  int (*check)(const uint8_t* data, size_t size);
};

// clang-format off
inline constexpr FuzzTarget kFuzzTargets[] = {
    {"fuzz_native", [](const uint8_t* d, size_t n) { return CheckLogoSource(".vkt", d, n); }},
    {"fuzz_pixel_text", [](const uint8_t* d, size_t n) { return CheckLogoSource(".nol", d, n); }},
    {"fuzz_startup", [](const uint8_t* d, size_t n) { return CheckLogoSource(".nsl", d, n); }},
    {"fuzz_otb", [](const uint8_t* d, size_t n) { return CheckLogoSource(".otb", d, n); }},
    {"fuzz_bitmap", [](const uint8_t* d, size_t n) { return CheckLogoSource(".bmp", d, n); }},
    {"fuzz_png", [](const uint8_t* d, size_t n) { return CheckLogoSource(".png", d, n); }},
    {"fuzz_gif", [](const uint8_t* d, size_t n) { return CheckLogoSource(".gif", d, n); }},
    {"fuzz_jpeg", [](const uint8_t* d, size_t n) { return CheckLogoSource(".jpg", d, n); }},
    {"fuzz_tone_text", CheckToneText},
    {"fuzz_raw_tone", CheckRawToneJob},
    {"fuzz_tone_round_trip", CheckToneRoundTrip},
    {"fuzz_midi", CheckMidiFile},
};
// clang-format on

}  // namespace brassfinch

#endif  // BRASSFINCH_FUZZ_FUZZ_CHECKS_H_
