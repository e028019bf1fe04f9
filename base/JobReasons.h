#ifndef BRASSFINCH_BASE_JOB_REASONS_H_
#define BRASSFINCH_BASE_JOB_REASONS_H_

// The words a result shows for why a source gave nothing, why its output
// was left alone, or what of it was left out. Every loader, every back end
// (the POSIX, Windows and browser decoders alike) and every front end takes
// them from here, so that one fault reads the same whatever the format and
// the system; code never spells them out. Sizes are written with the
// multiplication sign (U+00D7, as its UTF-8 bytes).

#include <cstddef>
#include <cstdint>

#include "base/FileFault.h"

namespace brassfinch {

// Why a source gave nothing.
inline constexpr char kReasonNotOpened[] = "could not be opened";
inline constexpr char kReasonEmpty[] = "empty file";
inline constexpr char kReasonCutShort[] = "cut short";
inline constexpr char kReasonTooLarge[] = "larger than 160 \xC3\x97 80";
inline constexpr char kReasonNotNative[] = "not a native logo file";
inline constexpr char kReasonNotPixelText[] = "not a pixel-text logo file";
inline constexpr char kReasonNoStartupPicture[] =
    "no picture in the startup logo";
inline constexpr char kReasonNoTune[] = "no tune in the text";
inline constexpr char kReasonNoSong[] = "no song in the stream";
inline constexpr char kReasonNotOtb[] = "not an OTA bitmap";
inline constexpr char kReasonNoNotes[] = "no notes in the tune";

// Why a source gave nothing for being larger than what is ever read of it:
// "too large to read (more than 1,028 bytes)", made by TooLargeToRead below
// from the limit itself and what it counts.
inline constexpr char kReasonTooLargeToRead[] = "too large to read";
inline constexpr char kUnitBytes[] = "bytes";
inline constexpr char kUnitPixelsASide[] = "pixels a side";
inline constexpr char kUnitPixelsToTurn[] = "pixels to turn on its side";
inline constexpr char kUnitBrowserPixels[] = "pixels in a browser";

namespace reason_words {

// Words put together when the program is built: a string of static
// lifetime, as every reason is.
template <size_t kSize>
struct Words {
  char text[kSize] = {};
};

constexpr size_t Length(const char* text) {
  size_t length = 0;
  while (text[length])
    ++length;
  return length;
}

// The characters of `number` with its thousands grouped: 6 for "65,535".
constexpr size_t GroupedLength(uint64_t number) {
  size_t digits = 1;
  for (; number >= 10; number /= 10)
    ++digits;
  return digits + (digits - 1) / 3;
}

template <uint64_t kLimit, const char* kUnit>
constexpr auto TooLargeWords() {
  constexpr char kMoreThan[] = " (more than ";
  Words<Length(kReasonTooLargeToRead) + Length(kMoreThan) +
        GroupedLength(kLimit) + 1 + Length(kUnit) + 2>
      words;
  size_t at = 0;
  auto put = [&](const char* text) {
    while (*text)
      words.text[at++] = *text++;
  };
  put(kReasonTooLargeToRead);
  put(kMoreThan);
  at += GroupedLength(kLimit);
  uint64_t number = kLimit;
  for (size_t i = at, digits = 0; number > 0 || digits == 0; ++digits) {
    if (digits > 0 && digits % 3 == 0)
      words.text[--i] = ',';
    words.text[--i] = static_cast<char>('0' + number % 10);
    number /= 10;
  }
  put(" ");
  put(kUnit);
  put(")");
  return words;
}

template <uint64_t kLimit, const char* kUnit>
inline constexpr auto kTooLargeWords = TooLargeWords<kLimit, kUnit>();

}  // namespace reason_words

// "too large to read (more than `kLimit` `kUnit`)", the limit with its
// thousands grouped: one string for each limit and unit, so that a reason
// is known by its address as every other is.
template <uint64_t kLimit, const char* kUnit = kUnitBytes>
constexpr const char* TooLargeToRead() {
  return reason_words::kTooLargeWords<kLimit, kUnit>.text;
}

// Why a source was refused for what its bytes plainly are, whatever its
// name says.
inline constexpr char kReasonHoldsPng[] = "holds a PNG picture";
inline constexpr char kReasonHoldsGif[] = "holds a GIF picture";
inline constexpr char kReasonHoldsJpeg[] = "holds a JPEG picture";
inline constexpr char kReasonHoldsBitmap[] = "holds a bitmap picture";
inline constexpr char kReasonHoldsZip[] = "holds a ZIP archive";
inline constexpr char kReasonHoldsPdf[] = "holds a PDF document";
inline constexpr char kReasonHoldsText[] = "holds text, not logo data";
// Why a picture gave nothing: its file, its headers, its data.
inline constexpr char kReasonNotBmp[] = "not a BMP picture";
inline constexpr char kReasonUnknownBmpHeader[] = "an unknown BMP header";
inline constexpr char kReasonBmpPlanes[] = "more than one plane";
inline constexpr char kReasonBmpDepth[] =
    "a colour depth that BMP pictures do not have";
inline constexpr char kReasonRunCodingDepth[] =
    "a run-length coding of the wrong depth";
inline constexpr char kReasonRunCodingTopDown[] =
    "run-length coding of a top-down picture";
inline constexpr char kReasonNoBmpDecoder[] =
    "a BMP coding without a decoder here";
inline constexpr char kReasonBmpMasks[] =
    "colour masks that are not one run of bits";
inline constexpr char kReasonPixelsOutside[] = "pixel data outside the file";
inline constexpr char kReasonNotPng[] = "not a PNG picture";
inline constexpr char kReasonDamagedPng[] = "damaged PNG data";
inline constexpr char kReasonDamagedPngChunk[] = "a damaged PNG chunk";
inline constexpr char kReasonNotGif[] = "not a GIF picture";
inline constexpr char kReasonDamagedGif[] = "damaged GIF data";
inline constexpr char kReasonGifLzw[] = "bad LZW code in the GIF picture";
inline constexpr char kReasonGifNoPicture[] = "a GIF file without a picture";
inline constexpr char kReasonGifNoColours[] = "a GIF picture without colours";
inline constexpr char kReasonNotJpeg[] = "not a JPEG picture";
inline constexpr char kReasonDamagedJpeg[] = "damaged JPEG data";
inline constexpr char kReasonJpegKind[] = "a kind of JPEG not read here";
inline constexpr char kReasonDamagedPicture[] = "damaged picture data";
inline constexpr char kReasonEmptyPicture[] = "an empty picture";
inline constexpr char kReasonNoMemory[] = "too large for the memory at hand";
inline constexpr char kReasonNoSystemDecoders[] =
    "the system's picture decoders are not available";
inline constexpr char kReasonNoPictureDecoder[] =
    "no decoder for this kind of picture here";
inline constexpr char kReasonBrowserCouldNotDecode[] =
    "the browser could not decode the picture";
inline constexpr char kReasonStopped[] = "stopped before the end";

// Why a source was passed over before it was read.
inline constexpr char kReasonNoSuchFile[] = "no such file";
inline constexpr char kReasonFolder[] = "a folder, not searched";
inline constexpr char kReasonNoExtension[] = "the name has no extension";
inline constexpr char kReasonOutputNameTooLong[] =
    "the output name would be too long";

// Why the output was left alone.
inline constexpr char kReasonStoppedBeforeOutput[] =
    "stopped before the output was written";
inline constexpr char kReasonNothingRead[] =
    "nothing could be read from the file";
inline constexpr char kReasonPartialKept[] = "the song breaks off partway";
inline constexpr char kReasonOutputProtected[] =
    "the output is read-only or a folder";
inline constexpr char kReasonOutputNotWritten[] =
    "the output could not be written";

// Why a file could not be read or written, as the system says: the same
// words for the same cause on every platform and in every front end.
inline constexpr char kReasonNoReadPermission[] = "no permission to read";
inline constexpr char kReasonNameTooLong[] = "name too long";
inline constexpr char kReasonDiskFull[] = "disk full";
inline constexpr char kReasonReadOnlyForYou[] = "read-only for you";
inline constexpr char kReasonOutputIsFolder[] = "the output is a folder";
inline constexpr char kReasonOutputReadOnly[] = "the output is read-only";
inline constexpr char kReasonDeviceName[] = "a name Windows keeps for a device";
// A name whose extension no loader takes; a line adds the extension.
inline constexpr char kReasonUnknownType[] = "unknown type";

// The words for a source that could not be opened for `fault`.
constexpr const char* ReadFaultReason(FileFault fault) {
  switch (fault) {
    case FileFault::kNotFound:
      return kReasonNoSuchFile;
    case FileFault::kFolder:
      return kReasonFolder;
    case FileFault::kNoPermission:
    case FileFault::kReadOnly:
      return kReasonNoReadPermission;
    case FileFault::kNameTooLong:
      return kReasonNameTooLong;
    case FileFault::kDeviceName:
      return kReasonDeviceName;
    case FileFault::kNone:
    case FileFault::kDiskFull:
    case FileFault::kOther:
      break;
  }
  return kReasonNotOpened;
}

// The words for an output that could not be written for `fault`.
constexpr const char* WriteFaultReason(FileFault fault) {
  switch (fault) {
    case FileFault::kDiskFull:
      return kReasonDiskFull;
    case FileFault::kNoPermission:
    case FileFault::kReadOnly:
      return kReasonReadOnlyForYou;
    case FileFault::kFolder:
      return kReasonOutputIsFolder;
    case FileFault::kNameTooLong:
      return kReasonNameTooLong;
    case FileFault::kNotFound:
      return kReasonNoSuchFile;
    case FileFault::kDeviceName:
      return kReasonDeviceName;
    case FileFault::kNone:
    case FileFault::kOther:
      break;
  }
  return kReasonOutputNotWritten;
}

// What of a source that loaded was left out.
inline constexpr char kNoteTextCut[] =
    "text longer than 1,024 bytes, only the start read";
inline constexpr char kNoteStreamCut[] =
    "stream longer than 1,024 bytes, only the start read";
inline constexpr char kNoteSongBroken[] =
    "the song breaks off, the notes before the fault kept";
inline constexpr char kNoteOtbRowsCut[] =
    "taller than 48 rows, only the top 48 read";

// Why a logo or a tune could not be written in the format asked for; the
// output is then left alone.
inline constexpr char kReasonOtbTooTall[] =
    "taller than 48 rows, more than an OTA bitmap holds";
inline constexpr char kReasonPixelTextKind[] =
    "only network and group logos are pixel-text files";
inline constexpr char kReasonPixelTextTooLarge[] =
    "more pixels than a pixel-text file holds";
inline constexpr char kReasonStartupOnly[] =
    "only an 84 \xC3\x97 48 startup graphic is a startup logo file";
inline constexpr char kReasonOutputIsSource[] =
    "the output would be the source itself";
inline constexpr char kReasonOtherKind[] =
    "a logo is not written as a tune, nor a tune as a logo";
inline constexpr char kReasonNotSaved[] = "could not be saved";
inline constexpr char kReasonNoPixels[] = "a logo without pixels";
inline constexpr char kReasonNoPngEncoder[] = "no PNG encoder here";
inline constexpr char kReasonPngNotEncoded[] = "the PNG encoder failed";
inline constexpr char kReasonNoMidiNotes[] = "no notes in the MIDI file";
inline constexpr char kReasonNotMidi[] = "not a MIDI file";

// What of a tune written as ringtone text or read from MIDI was changed.
inline constexpr char kNoteTextInexact[] =
    "ringtone text cannot say all of this tune; the text plays differently";
inline constexpr char kNoteTextReordered[] =
    "ringtone text cannot say this tune's stream exactly; it plays the same";
inline constexpr char kNoteTextNameCut[] =
    "name longer than the 10 characters ringtone text keeps";
inline constexpr char kNoteTextLong[] =
    "text longer than the 1,024 bytes a ringtone text is read to";
inline constexpr char kNoteMidiCut[] =
    "longer than a ringtone holds, only the start kept";

}  // namespace brassfinch

#endif  // BRASSFINCH_BASE_JOB_REASONS_H_
