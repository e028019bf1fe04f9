// What the converter asks of the page (see BrowserFiles.h). The worker
// keeps the files and decoded pictures in `self.brassfinchFiles`:
// an array, by file number, of {file, picture} (picture: an ImageData, or
// null when the browser could not decode the file, or undefined when the
// file is not a picture it knows).
mergeInto(LibraryManager.library, {
  bf_js_file_size: function (file) {
    const entry = self.brassfinchFiles[file];
    return entry ? entry.file.size : -1;
  },
  bf_js_file_read: function (file, offset, buffer, size) {
    const entry = self.brassfinchFiles[file];
    if (!entry) return 0;
    try {
      const bytes = new FileReaderSync().readAsArrayBuffer(
          entry.file.slice(offset, offset + size));
      HEAPU8.set(new Uint8Array(bytes), buffer);
      return bytes.byteLength;
    } catch (e) {
      return 0;
    }
  },
  bf_js_picture_size: function (file, width, height) {
    const entry = self.brassfinchFiles[file];
    if (!entry || !entry.picture) return 0;
    HEAP32[width >> 2] = entry.picture.width;
    HEAP32[height >> 2] = entry.picture.height;
    return 1;
  },
  bf_js_picture_row: function (file, y, buffer) {
    const entry = self.brassfinchFiles[file];
    if (!entry || !entry.picture || y < 0 || y >= entry.picture.height)
      return 0;
    const row = entry.picture.width * 4;
    HEAPU8.set(entry.picture.data.subarray(y * row, (y + 1) * row), buffer);
    return 1;
  },
  bf_js_progress: function (text, first) {
    if (self.brassfinchProgress)
      self.brassfinchProgress(UTF8ToString(text), first);
  },
});
