#ifndef BRASSFINCH_PLATFORM_CLI_RESULT_JSON_H_
#define BRASSFINCH_PLATFORM_CLI_RESULT_JSON_H_

#include <string>
#include <vector>

#include "app/ConvertJob.h"
#include "app/ToneRenderings.h"

namespace brassfinch {

// One result as one line of JSON, for scripts:
//   {"source": "in/shop.bmp", "output": "in/shop.vkt", "outcome": "written",
//    "reason": null, "kind": "startup graphic",
//    "size": {"width": 84, "height": 48}, "remark": null}
// A ringtone's object has "kind": "ringtone", "name", "notes" and
// "size": {"bytes": 58}, and "renderings": [{"output": ..., "written":
// true}] when any were asked for. "outcome" is one of "written",
// "up to date", "nothing written", "kept", "protected", "not written",
// "skipped", "stopped"; "output", "reason", "kind" and "remark" are null when
// there is none. Paths are as given; bytes that are no UTF-8 become U+FFFD,
// which JSON text must be.
std::string DescribeResultJson(const JobResult& result,
                               const std::vector<RenderedFile>& renderings);

// `text` as a JSON string, quotes included; bytes that are no UTF-8 become
// U+FFFD.
std::string JsonString(const std::string& text);

}  // namespace brassfinch

#endif  // BRASSFINCH_PLATFORM_CLI_RESULT_JSON_H_
