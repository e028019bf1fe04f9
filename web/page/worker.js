// The converter's thread: takes each drop's files in turn, lets the browser
// decode the pictures among them, and runs every file through the core.
// Nothing here leaves the machine; files are read a slice at a time.
'use strict';
importScripts('brassfinch.js');

// Pictures the browser decodes for the core, at most this many pixels (a
// quarter of a gigabyte of colours), as kMaxBrowserPixels of BrowserFiles.h.
const kMaxDecodedPixels = 64 * 1024 * 1024;

self.brassfinchFiles = [];
let core = null;
const drops = [];
let running = false;
let progress = {drop: 0, last: 0};

// The progress line, at most ten times a second.
self.brassfinchProgress = (text, first) => {
  const now = Date.now();
  if (!first && now - progress.last < 100) return;
  progress.last = now;
  postMessage({type: 'progress', drop: progress.drop, text});
};

createBrassfinch().then((module) => {
  core = module;
  postMessage({type: 'ready'});
  run();
}, (error) => postMessage({type: 'failed', message: String(error)}));

onmessage = (event) => {
  const message = event.data;
  if (message.type === 'drop') {
    drops.push(message);
    run();
  } else if (message.type === 'wav') {
    postMessage(renderWav(message.path));
  } else if (message.type === 'memory') {
    postMessage({type: 'memory', bytes: core ? core.HEAPU8.length : 0});
  }
};

// A string for the core, on its heap; freed by the caller.
function cString(text) {
  const size = core.lengthBytesUTF8(text) + 1;
  const pointer = core._malloc(size);
  core.stringToUTF8(text, pointer, size);
  return pointer;
}

function withString(text, use) {
  const pointer = cString(text);
  try {
    return use(pointer);
  } finally {
    core._free(pointer);
  }
}

// Files up to this size are read whole, at once, before they are
// converted; larger ones in chunks as the converter asks for them.
const kReadWhole = 4 << 20;
// Small files are read ahead of the one being converted, many at once
// (every read is a round trip to the browser's file service, and they
// overlap): up to this many files or bytes at a time.
const kReadAheadFiles = 64;
const kReadAheadBytes = 16 << 20;
const kReadAheadGroups = 3;

// The bytes of a small file, or null for a large or unreadable one.
function readWhole(file) {
  if (!file.file || file.file.size > kReadWhole) return Promise.resolve(null);
  return file.file.arrayBuffer().then((bytes) => new Uint8Array(bytes),
                                      () => null);
}

// Reads the files of `files` at once: a promise of an array of their bytes
// (null for large or unreadable ones).
function readGroup(files) {
  return Promise.all(files.map(readWhole));
}

// The reads of a drop's files: prepare(index) starts reading every group up
// to file index's; take(index) is a promise of that file's bytes.
function dropReader(files) {
  const groups = [];
  let next = 0;
  const prepare = (index) => {
    while (next <= index && next < files.length) {
      const first = next;
      let bytes = 0;
      while (next < files.length && next - first < kReadAheadFiles &&
             bytes < kReadAheadBytes) {
        if (files[next].file && files[next].file.size <= kReadWhole)
          bytes += files[next].file.size;
        ++next;
      }
      const group = readGroup(files.slice(first, next));
      for (let i = first; i < next; ++i)
        groups[i] = group.then((all) => all[i - first]);
    }
  };
  const take = (index) => {
    prepare(index);
    const bytes = groups[index];
    groups[index] = null;
    return bytes;
  };
  return {prepare, take};
}

// PNG, GIF and JPEG files, known by their first bytes whatever their name:
// the pictures the browser decodes for the core.
function isPicture(head) {
  const png = head[0] === 0x89 && head[1] === 0x50 && head[2] === 0x4e &&
      head[3] === 0x47;
  const gif = head[0] === 0x47 && head[1] === 0x49 && head[2] === 0x46;
  const jpeg = head[0] === 0xff && head[1] === 0xd8 && head[2] === 0xff;
  return png || gif || jpeg;
}

// The colours of a picture as they are stored, not premultiplied, with no
// colour management, into `entry.picture`; null there when the browser
// cannot decode it, and `entry.tooLarge` set when it is too large to.
async function decodePicture(file, entry) {
  let bitmap = null;
  try {
    bitmap = await createImageBitmap(
        file, {premultiplyAlpha: 'none', colorSpaceConversion: 'none'});
    if (bitmap.width * bitmap.height > kMaxDecodedPixels) {
      entry.tooLarge = true;
      return null;
    }
    const canvas = new OffscreenCanvas(bitmap.width, bitmap.height);
    const context = canvas.getContext('2d', {willReadFrequently: true});
    context.drawImage(bitmap, 0, 0);
    return context.getImageData(0, 0, bitmap.width, bitmap.height);
  } catch (error) {
    return null;
  } finally {
    if (bitmap) bitmap.close();
  }
}

function convert(drop, folder, file, index, bytes) {
  const number = self.brassfinchFiles.length;
  const entry = {file: file.file, bytes: null, chunk: null, picture: undefined};
  self.brassfinchFiles.push(entry);
  return (async () => {
    if (file.folder) {
      return withString(file.name, (name) => JSON.parse(
          core.UTF8ToString(core._bf_describe_folder(name))));
    }
    entry.bytes = await bytes;
    let head = new Uint8Array(0);
    try {
      head = entry.bytes ? entry.bytes.subarray(0, 4) : new Uint8Array(
          new FileReaderSync().readAsArrayBuffer(file.file.slice(0, 4)));
    } catch (error) {
      // An unreadable file: the converter finds it so and says why.
    }
    if (isPicture(head)) entry.picture = await decodePicture(file.file, entry);
    const path = withString(file.name, (name) =>
        core.UTF8ToString(core._bf_add_source(folder, name, number)));
    const result = withString(path, (source) => JSON.parse(
        core.UTF8ToString(core._bf_convert(
            source, drop.settings.choice, drop.settings.stretch ? 1 : 0,
            index + 1, drop.files.length, drop.settings.render,
            drop.settings.invert ? 1 : 0, drop.settings.placement))));
    result.bytes = null;
    if (result.output) {
      const size = withString(result.output, (output) =>
          core._bf_take_output(output));
      if (size > 0) {
        const data = core._bf_output_data();
        result.bytes = core.HEAPU8.slice(data, data + size);
      }
    }
    return result;
  })().finally(() => {
    self.brassfinchFiles[number] = null;
  });
}

async function run() {
  if (running || !core) return;
  running = true;
  while (drops.length) {
    const drop = drops.shift();
    const folder = core._bf_begin_drop();
    const reader = dropReader(drop.files);
    for (let index = 0; index < drop.files.length; ++index) {
      // The next groups are read while this one is converted.
      reader.prepare(index + kReadAheadGroups * kReadAheadFiles);
      progress = {drop: drop.id, last: 0};
      const start = performance.now();
      const result = await convert(drop, folder, drop.files[index], index,
                                   reader.take(index));
      // How long the file took here, for the page's benchmarks.
      result.milliseconds = performance.now() - start;
      postMessage({type: 'result', drop: drop.id, index, result},
                  result.bytes ? [result.bytes.buffer] : []);
    }
    postMessage({type: 'dropDone', drop: drop.id});
  }
  running = false;
}

function renderWav(path) {
  const size = withString(path, (output) => core._bf_render_wav(output));
  if (size <= 0) return {type: 'wav', path, bytes: null, tooLong: size < 0};
  const data = core._bf_wav_data();
  const bytes = core.HEAPU8.slice(data, data + size);
  core._bf_release_wav();
  return {type: 'wav', path, bytes, tooLong: false};
}
