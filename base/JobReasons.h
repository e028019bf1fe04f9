#ifndef BRASSFINCH_BASE_JOB_REASONS_H_
#define BRASSFINCH_BASE_JOB_REASONS_H_

// The words a result shows for why a source gave nothing, or what of it was
// left out. Every loader takes them from here, so that one fault reads the
// same whatever the format. Sizes are written with the multiplication sign
// (U+00D7, as its UTF-8 bytes).

namespace brassfinch {

// Why a source gave nothing.
inline constexpr char kReasonNotOpened[] = "could not be opened";
inline constexpr char kReasonJpeg[] = "JPEG pictures are not read";
inline constexpr char kReasonEmpty[] = "empty file";
inline constexpr char kReasonCutShort[] = "cut short";
inline constexpr char kReasonTooLarge[] = "larger than 160 \xC3\x97 80";
inline constexpr char kReasonNotNative[] = "not a native logo file";
inline constexpr char kReasonNotPixelText[] = "not a pixel-text logo file";
inline constexpr char kReasonNotStartup[] = "not a startup logo file";
inline constexpr char kReasonNoStartupPicture[] =
    "no picture in the startup logo";
inline constexpr char kReasonNoTune[] = "no tune in the text";
inline constexpr char kReasonNoSong[] = "no song in the stream";
// Why a source was passed over before it was read.
inline constexpr char kReasonNoExtension[] = "the name has no extension";
inline constexpr char kReasonOutputNameTooLong[] =
    "the output name would be too long";

// What of a source that loaded was left out.
inline constexpr char kNoteTextCut[] =
    "text longer than 1,024 bytes, only the start read";
inline constexpr char kNoteStreamCut[] =
    "stream longer than 1,024 bytes, only the start read";
inline constexpr char kNoteSongBroken[] =
    "the song breaks off, the notes before the fault kept";
inline constexpr char kNoteOtbRowsCut[] =
    "taller than 48 rows, only the top 48 read";

}  // namespace brassfinch

#endif  // BRASSFINCH_BASE_JOB_REASONS_H_
