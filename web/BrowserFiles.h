#ifndef BRASSFINCH_WEB_BROWSER_FILES_H_
#define BRASSFINCH_WEB_BROWSER_FILES_H_

#include <cstddef>
#include <cstdint>

// The largest picture the page has the browser decode, in pixels: its
// colours take four times as many bytes of the page's memory. The worker
// (kMaxDecodedPixels in worker.js) holds to it for pictures whose size only
// the browser knows.
constexpr uint64_t kMaxBrowserPixels = 64 * 1024 * 1024;

// What the page's script gives the core: the bytes of the files a person
// chose or dropped, read a slice at a time, and the pixels of the pictures
// the browser decoded. Each file is known by the number the script gave it.
// Defined in web/library.js.
extern "C" {
// The file's size in bytes; negative when the number names no file.
double bf_js_file_size(int file);
// Copies up to `size` bytes from `offset` into `buffer`; the count copied,
// short only at the end of the file, 0 on a read error.
int bf_js_file_read(int file, double offset, void* buffer, int size);
// 1 when the browser decoded the file as a picture, with its size; 0 when
// it could not; -1 when the picture has more than kMaxBrowserPixels.
int bf_js_picture_size(int file, int* width, int* height);
// Copies row `y` of the decoded picture as red, green, blue and alpha
// bytes, four a pixel, into `buffer`. 1 on success.
int bf_js_picture_row(int file, int y, void* buffer);
// How far the drop has come, in the words of the progress line ("file 3
// of 12, rows 500 of 4000"); `first` is 1 for a file's first report.
void bf_js_progress(const char* text, int first);
}

#endif  // BRASSFINCH_WEB_BROWSER_FILES_H_
