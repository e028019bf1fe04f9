#ifndef BRASSFINCH_APP_RESULT_TEXT_H_
#define BRASSFINCH_APP_RESULT_TEXT_H_

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "app/JobRequest.h"
#include "base/Platform.h"

namespace brassfinch {

// The one line of text by which every front end reports a result: the
// source's file name, then what was written or why nothing was and what
// became of the output that was there. For example
//   "shop.bmp: shop.vkt written, startup graphic 84 × 48"
//   "tune.rtx: tune.dat written, Tune: 41 notes, 58 bytes"
//   "logo.vkt: not converted, cut short; old logo.vkt kept"
// Sizes use the multiplication sign, in UTF-8.
std::string DescribeResult(const PathStyle& style, const JobResult& result);

// How a line names its files: by file name alone (the windows, whose list
// shows where a drop came from), or by the paths as they were given and
// formed (a command line, whose caller knows where it sent them).
enum class NameForm { kFileName, kPathAsGiven };
std::string DescribeResult(const PathStyle& style,
                           const JobResult& result,
                           NameForm form);

// The same, the source named by its path from character `left_out` on: a
// window's line leaves out the folder a drop's files share
// (SharedFolderLength), and so names a file by its name alone when they
// are all in one folder. Outputs are named by their file names.
std::string DescribeResult(const PathStyle& style,
                           const JobResult& result,
                           size_t left_out);

// How many leading characters of each of `paths` name the folder they all
// share, its last separator included: "/in/a/x.bmp" and "/in/b/y.bmp" share
// "/in/" (4), files in one folder share that folder. 0 when they share no
// folder or only the root ("/", "C:\\"): their lines then show whole paths.
size_t SharedFolderLength(const PathStyle& style,
                          const std::vector<std::string>& paths);

// A name as a line shows it, so that every line stays one line and a
// reader can always tell where a name ends: as it is, unless it holds a
// control character, bytes that are no UTF-8, ": " or a leading quote;
// then in double quotes with C's escapes ("\n", "\t", "\"", "\\", "\303"
// for a byte that is no character), as `ls --quoting-style=c` shows it.
std::string ShownName(const std::string& name);

// "startup graphic", "group graphic", "3210 logo" or "network logo".
const char* LogoKindWords(LogoKind kind);
// A logo's kind and size in words: "startup graphic 84 × 48".
std::string DescribeLogo(const LogoDetails& logo);
// A ringtone in words: "Tune: 41 notes, 58 bytes", its name (one Latin-1
// byte a character, as the stream holds it) in UTF-8.
std::string DescribeTone(const ToneDetails& tone);
// Latin-1 text, a byte a character, in UTF-8.
std::string Latin1ToUtf8(const std::string& latin1);

// 1 when the result's line has a logo to preview: one that was written,
// or the one already there that holds the same logo.
int ShowsLogo(const JobResult& result);

// 1 when the result's line has a ringtone to play: a stream that was
// written.
int PlaysTone(const JobResult& result);

// 1 when the result counts as converted: its output holds what the source
// gave.
int IsConverted(const JobResult& result);

// A count as people read it, thousands grouped: "2,000".
std::string GroupedNumber(uint64_t number);

// The line that ends a drop: "2,000 files: 1,997 converted, 3 not
// converted", "1 file: 1 converted".
std::string DescribeDropSummary(uint64_t files, uint64_t converted);

// How far a drop has come: "file 3 of 12", and for a file that reports its
// rows ", rows 5,000 of 65,535" (nothing of rows when `total_rows` is 0).
std::string DescribeProgress(int file,
                             int files,
                             uint64_t rows_done,
                             uint64_t total_rows);

}  // namespace brassfinch

#endif  // BRASSFINCH_APP_RESULT_TEXT_H_
