/*
 * Settles what surrounds a conversion: the type written, whether the output would land on its
 * source, the name it gets and the result handed back. The logo job asks in that order, and
 * records the outcome after writing, before it builds the result. Files of one drop share their
 * claims through the request.
 */
#include "app/JobRequest.h"

#include <utility>

#include "base/PathNames.h"

namespace brassfinch {

OutputType OutputTypeFor(const JobRequest& request, bool logo) {
  // A tune type chosen for a logo source fails the comparison and falls through to the default for
  // logos.
  if (request.output_type && OutputTypeInfo(*request.output_type).logo == logo)
    return *request.output_type;
  return DefaultOutputType(logo);
}

int WouldReplaceSource(const PathStyle& style,
                       const JobRequest& request,
                       OutputType type,
                       const std::string& output) {
  if (type == OutputType::kVkt)
    return 0;
  // Windows names are the same file whatever their letters' case.
  return style.backslash_separates
             ? EqualsIgnoringCase(request.path.c_str(), output.c_str())
             : request.path == output;
}

std::string ChooseOutput(Platform& platform,
                         const JobRequest& request,
                         const char* extension,
                         std::string* output) {
  // Without claims the caller's path stays as it is, and the empty return means that no name was
  // taken.
  if (!request.claims)
    return std::string();
  return request.claims->Resolve(platform, extension, output);
}

void RecordOutput(Platform& platform,
                  const JobRequest& request,
                  const std::string& output,
                  JobOutcome outcome) {
  if (request.claims)
    request.claims->Record(platform, output, outcome);
}

JobResult MakeJobResult(const JobRequest& request,
                        JobOutcome outcome,
                        std::string output,
                        const JobControl& control,
                        const JobDetails& details) {
  JobResult result;
  result.details = details;
  // Set after the copy above, which would otherwise overwrite it with the note in `details`.
  result.details.note = control.note();
  result.source = request.path;
  result.output = std::move(output);
  result.outcome = outcome;
  if (!HoldsConversion(outcome))
    result.reason = control.reason();
  return result;
}

}  // namespace brassfinch
