// What the converter asks of the page (see BrowserFiles.h). The worker
// keeps the files and decoded pictures in `self.brassfinchFiles`: an
// array, by file number, of {file, bytes, picture}: `bytes` the whole file
// when it is small, `picture` an ImageData, or null when the browser could
// not decode the file, or undefined when the file is not a picture it
// knows. A large file is read in chunks, the last one kept in `chunk`.
mergeInto(LibraryManager.library, {
  bf_js_file_size: function (file) {
    const entry = self.brassfinchFiles[file];
    return entry ? entry.file.size : -1;
  },
  bf_js_file_read: function (file, offset, buffer, size) {
    const entry = self.brassfinchFiles[file];
    if (!entry) return 0;
    if (!entry.bytes && !(entry.chunk && offset >= entry.chunk.offset &&
                          offset + size <= entry.chunk.offset + entry.chunk.bytes.length)) {
      // Each read of the file costs a round trip to the browser: read a
      // few megabytes at once.
      const end = Math.min(entry.file.size, offset + Math.max(size, 4 << 20));
      try {
        entry.chunk = {offset, bytes: new Uint8Array(new FileReaderSync()
            .readAsArrayBuffer(entry.file.slice(offset, end)))};
      } catch (e) {
        return 0;
      }
    }
    const from = entry.bytes ? {offset: 0, bytes: entry.bytes} : entry.chunk;
    const start = offset - from.offset;
    const part = from.bytes.subarray(start, Math.min(from.bytes.length, start + size));
    HEAPU8.set(part, buffer);
    return part.length;
  },
  bf_js_picture_size: function (file, width, height) {
    const entry = self.brassfinchFiles[file];
    if (entry && entry.tooLarge) return -1;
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
