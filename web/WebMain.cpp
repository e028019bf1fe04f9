// The converter's entry points for the web page's script: the page gives
// each drop's files, converts them one at a time through the same jobs as
// every other front end, and takes back each result as one JSON object and
// each output's bytes. All of it runs on the page's worker thread.

#include <emscripten/emscripten.h>

#include <map>
#include <memory>
#include <string>
#include <utility>

#include "app/ConvertJob.h"
#include "app/JobRequest.h"
#include "app/OutputClaims.h"
#include "app/ResultText.h"
#include "app/TonePlayer.h"
#include "base/JobControl.h"
#include "base/JobReasons.h"
#include "base/PathNames.h"
#include "logo/PictureRendering.h"
#include "platform/cli/ResultJson.h"
#include "web/BrowserFiles.h"
#include "web/WebPlatform.h"

namespace brassfinch {
namespace {

// Tells the page how far the drop has come: which file, and for a large
// picture how many of its rows.
class PageControl : public JobControl {
 public:
  PageControl(int file, int files) : file_(file), files_(files) {
    bf_js_progress(DescribeProgress(file_, files_, 0, 0).c_str(), 1);
  }
  void ReportProgress(uint64_t done, uint64_t total) override {
    bf_js_progress(DescribeProgress(file_, files_, done, total).c_str(), 0);
  }

 private:
  int file_;
  int files_;
};

// The result of one job as the page shows it: the object the command
// line prints for scripts, with the line the windows show and, for a logo,
// every row of its surface in hexadecimal for the preview.
std::string ResultJson(const PathStyle& style, const JobResult& result) {
  static const char kHex[] = "0123456789abcdef";
  std::string json = DescribeResultJson(result, {});
  json.pop_back();  // its closing brace
  json += ", \"line\": " + JsonString(DescribeResult(style, result));
  json += ", \"outputName\": " + JsonString(FileNameOf(style, result.output));
  json += ", \"preview\": " + std::string(ShowsLogo(result) ? "true" : "false");
  json += ", \"plays\": " + std::string(PlaysTone(result) ? "true" : "false");
  if (result.details.kind == JobDetails::Kind::kLogo) {
    const LogoDetails& logo = result.details.logo;
    json += ", \"logo\": {\"width\": " + std::to_string(logo.width) +
            ", \"height\": " + std::to_string(logo.height) +
            ", \"stride\": " + std::to_string(LogoCanvas::kRowStride) +
            ", \"caption\": " + JsonString(DescribeLogo(logo)) +
            ", \"surface\": \"";
    for (unsigned char byte : logo.surface) {
      json += kHex[byte >> 4];
      json += kHex[byte & 15];
    }
    json += "\"}";
  }
  return json + "}";
}

struct Page {
  WebPlatform platform;
  int drops = 0;
  // The outputs of the drop under way: drops are converted one after the
  // other, and no file of one takes an earlier file's output.
  std::shared_ptr<OutputClaims> claims;
  // The tunes written, by output path, for Play.
  std::map<std::string, ToneDetails> tones;
  std::string json;
  WebPlatform::Bytes output;
  WavFile wav;
};

Page& ThePage() {
  static Page* page = new Page();
  return *page;
}

}  // namespace
}  // namespace brassfinch

using brassfinch::ThePage;

extern "C" {

// Starts a drop: its files go into a folder of their own, so that the
// outputs of one drop never meet those of another, and within it a later
// file's output is numbered ("NAME (2).vkt") rather than take an earlier
// one's. The drop's number.
EMSCRIPTEN_KEEPALIVE int bf_begin_drop() {
  brassfinch::Page& page = ThePage();
  page.claims = std::make_shared<brassfinch::OutputClaims>();
  return ++page.drops;
}

// Makes the script's file `file` a source named `name` in drop `drop`; the
// path it is converted under (valid until the next call).
EMSCRIPTEN_KEEPALIVE const char* bf_add_source(int drop,
                                               const char* name,
                                               int file) {
  brassfinch::Page& page = ThePage();
  page.json = "/drop/" + std::to_string(drop) + "/" + name;
  page.platform.AddSource(page.json, file);
  return page.json.c_str();
}

// Converts the source at `path`, file `file` of the `files` of its drop,
// with the dialog's settings: the output choice (0 Auto, 1 Group graphic,
// 2 3210 logo, 3 Startup graphic) and "Stretch to fit"; and the picture's:
// the rendering (0 threshold, 1 Floyd-Steinberg, 2 Atkinson, 3 ordered),
// inverted or not, and the placement when stretched (0 stretch, 1 fit,
// 2 fill). The result as JSON, valid until the next call.
EMSCRIPTEN_KEEPALIVE const char* bf_convert(const char* path,
                                            int choice,
                                            int stretch,
                                            int file,
                                            int files,
                                            int render,
                                            int invert,
                                            int placement) {
  brassfinch::Page& page = ThePage();
  brassfinch::JobRequest request;
  request.path = path;
  request.claims = page.claims;
  request.choice = static_cast<brassfinch::OutputChoice>(choice & 3);
  request.stretch = stretch ? 1 : 0;
  if (render >= 0 && render <= 3)
    request.render.mode = static_cast<brassfinch::RenderMode>(render);
  request.render.invert = invert != 0;
  if (placement >= 0 && placement <= 2)
    request.render.placement = static_cast<brassfinch::Placement>(placement);
  brassfinch::PageControl control(file, files);
  brassfinch::JobResult result =
      brassfinch::ConvertFile(page.platform, request, &control);
  if (brassfinch::PlaysTone(result))
    page.tones[result.output] = result.details.tone;
  page.json = brassfinch::ResultJson(page.platform.Paths(), result);
  return page.json.c_str();
}

// The result for a folder that was dropped: folders are not searched.
EMSCRIPTEN_KEEPALIVE const char* bf_describe_folder(const char* name) {
  brassfinch::Page& page = ThePage();
  brassfinch::JobResult result;
  result.source = name;
  result.outcome = brassfinch::JobOutcome::kSkipped;
  result.reason = brassfinch::kReasonFolder;
  page.json = brassfinch::ResultJson(page.platform.Paths(), result);
  return page.json.c_str();
}

// Takes the bytes written at `path` out of the converter's memory: their
// count; bf_output_data() then points at them until the next call.
EMSCRIPTEN_KEEPALIVE int bf_take_output(const char* path) {
  brassfinch::Page& page = ThePage();
  page.output = page.platform.TakeOutput(path);
  return static_cast<int>(page.output.size());
}

EMSCRIPTEN_KEEPALIVE const unsigned char* bf_output_data() {
  return ThePage().output.data();
}

// Renders the tune written at `path` as a WAV file, from the stream as it
// was written: its size in bytes, bf_wav_data() pointing at it; 0 when no
// tune was written there, -1 when the rendering does not fit in memory.
EMSCRIPTEN_KEEPALIVE int bf_render_wav(const char* path) {
  brassfinch::Page& page = ThePage();
  page.wav = brassfinch::WavFile();
  auto it = page.tones.find(path);
  if (it == page.tones.end())
    return 0;
  if (!brassfinch::BuildToneWav(it->second, &page.wav))
    return -1;
  return static_cast<int>(page.wav.size);
}

EMSCRIPTEN_KEEPALIVE const unsigned char* bf_wav_data() {
  return ThePage().wav.bytes.get();
}

// Lets the last rendering go.
EMSCRIPTEN_KEEPALIVE void bf_release_wav() {
  ThePage().wav = brassfinch::WavFile();
}

}  // extern "C"
