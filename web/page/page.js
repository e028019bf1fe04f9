// The page: the dialog's controls, a drop zone over the whole page, and the
// results as the window shows them. The converting is done by worker.js.
'use strict';

// The room the preview has, in CSS pixels: the largest whole zoom at which
// the logo fits (3 for 72 x 14, 2 for 84 x 48).
const kPreviewRoom = {width: 252, height: 112};
const kLcdGreen = [0x66, 0xcc, 0x66];

const page = {
  worker: null,
  ready: false,
  drops: 0,
  pending: 0,        // files given to the worker and not yet answered
  results: [],       // {line, outcome, outputName, bytes, url, logo, tone, plays}
  chosen: -1,
  dropStarted: 0,
  audio: null,       // {context, source, analyser, buffer}
  memory: 0,         // the converter's memory, in bytes, when last asked
  arrived: [],       // results not shown yet: shown together once a frame
  lastDrop: null,    // the files of the last drop, for "Convert again"
};
window.brassfinchPage = page;

const $ = (id) => document.getElementById(id);

// The settings shown, read once when a drop arrives.
function settings() {
  return {
    choice: Number(document.querySelector('input[name=choice]:checked').value),
    stretch: $('stretch').checked,
    render: Number($('render').value),
    invert: $('invert').checked,
    placement: Number($('placement').value),
  };
}

function startWorker() {
  page.worker = new Worker('worker.js');
  page.worker.onmessage = (event) => onWorkerMessage(event.data);
  page.worker.onerror = () => setStatus('The converter could not start in this browser.');
}

function setStatus(text) {
  $('status').textContent = text;
}

function onWorkerMessage(message) {
  switch (message.type) {
    case 'ready':
      page.ready = true;
      setStatus('Ready. Nothing you convert is uploaded.');
      document.body.dataset.ready = 'true';
      break;
    case 'failed':
      setStatus('The converter could not start: ' + message.message);
      break;
    case 'progress':
      if (Date.now() - page.dropStarted >= 500) $('progress').textContent = message.text;
      break;
    case 'result':
      page.arrived.push(message.result);
      if (page.arrived.length === 1) requestAnimationFrame(showArrived);
      break;
    case 'dropDone':
      if (page.pending === 0) endBusy();
      break;
    case 'wav':
      playWav(message);
      break;
    case 'memory':
      page.memory = message.bytes;
      break;
  }
}

// Sends one drop's files, with the settings shown as it arrives.
function convertFiles(files) {
  if (!files.length) return;
  page.lastDrop = files;
  $('again').disabled = false;
  if (page.pending === 0) {
    page.dropStarted = Date.now();
    page.dropStartedAt = performance.now();
  }
  page.pending += files.length;
  $('stop').disabled = false;
  page.worker.postMessage({type: 'drop', id: ++page.drops, files,
                           settings: settings()});
}

function endBusy() {
  $('progress').textContent = '';
  $('stop').disabled = true;
}

// Every result that arrived since the last frame, added to the list at once.
function showArrived() {
  const results = page.arrived;
  page.arrived = [];
  const items = document.createDocumentFragment();
  let shown = -1;
  for (const result of results) {
    const index = addResult(result, items);
    if (result.preview || result.plays) shown = index;
  }
  const list = $('results');
  list.appendChild(items);
  list.scrollTop = list.scrollHeight;
  $('download-all').disabled = !page.results.some((r) => r.url);
  if (shown >= 0) choose(shown);
  if (page.pending === 0) {
    // How long the drop took, from its arrival to its last line shown.
    page.lastDropMilliseconds = performance.now() - page.dropStartedAt;
    endBusy();
  }
}

function addResult(result, items) {
  page.pending = Math.max(0, page.pending - 1);
  // A line that converted nothing is shown as a failure.
  const converted =
      result.outcome === 'written' || result.outcome === 'up to date';
  const failed = !converted;
  if (result.bytes && result.bytes.length && converted) {
    result.url = URL.createObjectURL(
        new Blob([result.bytes], {type: 'application/octet-stream'}));
  }
  const index = page.results.push(result) - 1;
  const item = document.createElement('li');
  item.className = failed ? 'failed' : '';
  const line = document.createElement('span');
  line.className = 'line';
  line.textContent = result.line;
  line.tabIndex = 0;
  line.addEventListener('click', () => choose(index));
  line.addEventListener('keydown', (event) => {
    if (event.key === 'Enter' || event.key === ' ') {
      event.preventDefault();
      choose(index);
    }
  });
  item.appendChild(line);
  if (result.url) {
    const link = document.createElement('a');
    link.href = result.url;
    link.download = result.outputName;
    link.textContent = 'Download ' + result.outputName;
    item.appendChild(link);
  }
  items.appendChild(item);
  return index;
}

// Shows a result's logo in the preview and makes its tune the one Play
// plays.
function choose(index) {
  const result = page.results[index];
  if (!result) return;
  page.chosen = index;
  const items = $('results').children;
  for (let i = 0; i < items.length; ++i) items[i].classList.toggle('chosen', i === index);
  if (result.preview && result.logo) drawLogo(result, result.logo);
  $('play').disabled = !lastTune();
}

function drawLogo(result, logo) {
  const canvas = $('preview');
  const zoom = Math.max(1, Math.min(Math.floor(kPreviewRoom.width / logo.width),
                                    Math.floor(kPreviewRoom.height / logo.height)));
  canvas.width = logo.width * zoom;
  canvas.height = logo.height * zoom;
  canvas.dataset.zoom = zoom;
  const context = canvas.getContext('2d');
  const image = context.createImageData(canvas.width, canvas.height);
  for (let y = 0; y < canvas.height; ++y) {
    const row = Math.floor(y / zoom) * logo.stride;
    for (let x = 0; x < canvas.width; ++x) {
      const column = Math.floor(x / zoom);
      const byte = parseInt(logo.surface.substr(2 * (row + (column >> 3)), 2), 16);
      const on = (byte >> (7 - (column & 7))) & 1;
      const at = 4 * (y * canvas.width + x);
      image.data[at] = on ? 0 : kLcdGreen[0];
      image.data[at + 1] = on ? 0 : kLcdGreen[1];
      image.data[at + 2] = on ? 0 : kLcdGreen[2];
      image.data[at + 3] = 255;
    }
  }
  context.putImageData(image, 0, 0);
  const caption = result.outputName + ': ' + logo.caption;
  canvas.setAttribute('aria-label', 'Preview of ' + caption);
  $('caption').textContent = caption;
}

// The tune Play plays: the chosen line's, else the last one converted.
function lastTune() {
  const chosen = page.results[page.chosen];
  if (chosen && chosen.plays) return chosen;
  for (let i = page.results.length - 1; i >= 0; --i)
    if (page.results[i].plays) return page.results[i];
  return null;
}

function stopSound() {
  if (page.audio && page.audio.source) {
    page.audio.source.onended = null;
    page.audio.source.stop();
    page.audio.source = null;
  }
  $('play').textContent = 'Play';
  $('player').textContent = '';
}

function onPlay() {
  if (page.audio && page.audio.source) {
    stopSound();
    return;
  }
  const tune = lastTune();
  if (!tune) return;
  if (!page.audio) {
    const AudioContext = window.AudioContext || window.webkitAudioContext;
    if (!AudioContext) {
      $('player').textContent = 'no sound output';
      return;
    }
    const context = new AudioContext();
    const analyser = context.createAnalyser();
    analyser.fftSize = 2048;
    analyser.connect(context.destination);
    page.audio = {context, analyser, source: null, buffer: null};
  }
  $('player').textContent = 'starting';
  page.worker.postMessage({type: 'wav', path: tune.output});
}

async function playWav(message) {
  if (!message.bytes) {
    $('player').textContent = message.tooLong ? 'too long to play' : '';
    return;
  }
  const audio = page.audio;
  try {
    await audio.context.resume();
    audio.buffer = await audio.context.decodeAudioData(message.bytes.buffer);
  } catch (error) {
    $('player').textContent = 'no sound output';
    return;
  }
  stopSound();
  const source = audio.context.createBufferSource();
  source.buffer = audio.buffer;
  source.connect(audio.analyser);
  source.onended = () => stopSound();
  source.start();
  audio.source = source;
  $('play').textContent = 'Stop';
  $('player').textContent = 'playing';
}

// Ends the drop under way and every queued one: the files not yet
// converted are not converted.
function onStop() {
  if (page.pending === 0) return;
  const left = page.pending;
  page.worker.terminate();
  page.pending = 0;
  endBusy();
  setStatus('Stopped: ' + left + (left === 1 ? ' file' : ' files') + ' not converted.');
  startWorker();
}

// A stored zip of every output, for "Download all".
function zipOutputs() {
  const table = new Uint32Array(256);
  for (let n = 0; n < 256; ++n) {
    let c = n;
    for (let k = 0; k < 8; ++k) c = c & 1 ? 0xedb88320 ^ (c >>> 1) : c >>> 1;
    table[n] = c >>> 0;
  }
  const crc32 = (bytes) => {
    let c = 0xffffffff;
    for (const b of bytes) c = table[(c ^ b) & 0xff] ^ (c >>> 8);
    return (c ^ 0xffffffff) >>> 0;
  };
  const encoder = new TextEncoder();
  const parts = [];
  const central = [];
  const used = new Map();
  let offset = 0;
  for (const result of page.results) {
    if (!result.url) continue;
    let name = result.outputName;
    const count = (used.get(name) || 0) + 1;
    used.set(name, count);
    if (count > 1) name = name.replace(/(\.[^.]*)?$/, (ext) => ' (' + count + ')' + ext);
    const nameBytes = encoder.encode(name);
    const crc = crc32(result.bytes);
    const header = new DataView(new ArrayBuffer(30));
    header.setUint32(0, 0x04034b50, true);
    header.setUint16(4, 20, true);
    header.setUint16(6, 0x0800, true);  // names in UTF-8
    header.setUint32(14, crc, true);
    header.setUint32(18, result.bytes.length, true);
    header.setUint32(22, result.bytes.length, true);
    header.setUint16(26, nameBytes.length, true);
    parts.push(header.buffer, nameBytes, result.bytes);
    const entry = new DataView(new ArrayBuffer(46));
    entry.setUint32(0, 0x02014b50, true);
    entry.setUint16(4, 20, true);
    entry.setUint16(6, 20, true);
    entry.setUint16(8, 0x0800, true);
    entry.setUint32(16, crc, true);
    entry.setUint32(20, result.bytes.length, true);
    entry.setUint32(24, result.bytes.length, true);
    entry.setUint16(28, nameBytes.length, true);
    entry.setUint32(42, offset, true);
    central.push(entry.buffer, nameBytes);
    offset += 30 + nameBytes.length + result.bytes.length;
  }
  const size = central.reduce((sum, part) => sum + part.byteLength, 0);
  const end = new DataView(new ArrayBuffer(22));
  end.setUint32(0, 0x06054b50, true);
  end.setUint16(8, central.length / 2, true);
  end.setUint16(10, central.length / 2, true);
  end.setUint32(12, size, true);
  end.setUint32(16, offset, true);
  return new Blob([...parts, ...central, end.buffer], {type: 'application/zip'});
}

function onDownloadAll() {
  const link = document.createElement('a');
  link.href = URL.createObjectURL(zipOutputs());
  link.download = 'brassfinch-outputs.zip';
  document.body.appendChild(link);
  link.click();
  link.remove();
  setTimeout(() => URL.revokeObjectURL(link.href), 60000);
}

// The files of a drop: folders are named and not searched.
function droppedFiles(dataTransfer) {
  const files = [];
  const items = dataTransfer.items ? Array.from(dataTransfer.items) : [];
  if (items.length) {
    for (const item of items) {
      if (item.kind !== 'file') continue;
      const entry = item.webkitGetAsEntry ? item.webkitGetAsEntry() : null;
      const file = item.getAsFile();
      if (entry && entry.isDirectory) files.push({name: entry.name, folder: true});
      else if (file) files.push({name: file.name, file});
    }
  } else {
    for (const file of Array.from(dataTransfer.files))
      files.push({name: file.name, file});
  }
  return files;
}

function setUp() {
  startWorker();
  $('choose').addEventListener('change', (event) => {
    convertFiles(Array.from(event.target.files).map((file) => ({name: file.name, file})));
    event.target.value = '';
  });
  $('play').addEventListener('click', onPlay);
  $('stop').addEventListener('click', onStop);
  $('download-all').addEventListener('click', onDownloadAll);
  // The last drop again, with the settings shown now: a way to compare
  // renderings in the preview.
  $('again').addEventListener('click', () => {
    if (page.lastDrop) convertFiles(page.lastDrop);
  });
  let depth = 0;
  const cover = $('drop-cover');
  document.addEventListener('dragenter', (event) => {
    event.preventDefault();
    ++depth;
    cover.hidden = false;
  });
  document.addEventListener('dragover', (event) => {
    event.preventDefault();
    if (event.dataTransfer) event.dataTransfer.dropEffect = 'copy';
  });
  document.addEventListener('dragleave', () => {
    if (--depth <= 0) {
      depth = 0;
      cover.hidden = true;
    }
  });
  document.addEventListener('drop', (event) => {
    event.preventDefault();
    depth = 0;
    cover.hidden = true;
    if (event.dataTransfer) convertFiles(droppedFiles(event.dataTransfer));
  });
  if ('serviceWorker' in navigator && location.protocol !== 'file:')
    navigator.serviceWorker.register('service-worker.js').catch(() => {});
}

setUp();
