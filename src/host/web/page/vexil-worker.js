// The intro's thread on the web page: a worker that runs the intro's module,
// wakes it at the requestAnimationFrame that falls at or after the end of the
// refresh it waits for (the module keeps the 70.086 Hz grid) and draws the
// screen straight onto the page's canvas (an OffscreenCanvas), so the page's
// own thread only passes on key events and shows the text screen.
// The page (vexil-page.js) starts it with the address query and the canvas.
'use strict';

// Refreshes between two reports of progress to the page.
const REPORT_EVERY = 16;
// Bytes of vexil.wasm between two reports of the loading line.
const LOADING_EVERY = 32 * 1024;

let module = null;
let canvas = null;
let context = null;
let picture = null;
let pixels = null;        // () => the intro's RGBA pixels in the module's memory
let graphics = false;
let screenDirty = false;
let origin = null;        // performance.now() when refresh 0 ended
let originDate = 0;       // and Date.now() then
let frameTime = 0;        // time of the latest animation frame
let framePending = false; // one animation frame asked for, not yet come
let pendingRefresh = null;
let pendingKey = null;
let pendingAudio = null;  // the intro waits for the gesture's answer
let audioAnswer = null;   // the answer, when the gesture came first
let pausedAt = null;      // performance.now() when the page was hidden
const keys = [];
let printed = '';

const progress = { refreshes: 0, dropped: 0, draws: 0, frames: 0, waitingForKey: false, firstFrame: null };
let reported = -REPORT_EVERY;

function report(always) {
  if (!always && progress.refreshes - reported < REPORT_EVERY) return;
  reported = progress.refreshes;
  postMessage({ type: 'progress', progress });
}

// Absolute times, so the page can set them against its own clock.
function now() { return performance.timeOrigin + performance.now(); }

// At most one frame is ever asked for: the intro may wait again while
// animationFrame() runs it, and a second request there would start a second
// chain of callbacks, one more every frame.
function askForFrame() {
  if (framePending || pausedAt !== null) return;
  framePending = true;
  if (self.requestAnimationFrame) {
    self.requestAnimationFrame(animationFrame);
  } else {
    // Workers of browsers without requestAnimationFrame of their own wake
    // at the boundary itself.
    const wait = pendingRefresh ? origin + pendingRefresh.time - performance.now() : 0;
    setTimeout(() => animationFrame(performance.now()), Math.max(0, wait));
  }
}

function animationFrame(time) {
  framePending = false;
  if (pausedAt !== null) return;
  progress.frames += 1;
  frameTime = time;
  if (pendingRefresh && time - origin >= pendingRefresh.time) {
    const wake = pendingRefresh.wake;
    pendingRefresh = null;
    wake();  // the intro runs the refreshes due, up to its next wait
  }
  if (screenDirty && graphics) draw();
  if (pendingRefresh) askForFrame();
}

function draw() {
  picture.data.set(pixels());
  context.putImageData(picture, 0, 0);
  screenDirty = false;
  progress.draws += 1;
  if (progress.firstFrame === null) {
    progress.firstFrame = now();
    report(true);
  }
}

// A hidden page holds the intro's time, as the desktop's Pause does: the
// grid moves on by the time it was away, so nothing is dropped or hurried.
function pause() {
  if (pausedAt !== null) return;
  pausedAt = performance.now();
}

function resume() {
  if (pausedAt === null) return;
  const away = performance.now() - pausedAt;
  pausedAt = null;
  if (origin !== null) {
    origin += away;
    frameTime += away;
  }
  if (pendingRefresh) askForFrame();
}

function screens(trace) {
  const list = [];
  let refresh = 0;
  for (const line of trace.split('\n')) {
    let m = /^MachineServices::waitRetraceEnd (\d+)$/.exec(line);
    if (m) refresh = Number(m[1]);
    m = /^MachineServices::present crc=([0-9a-f]{8})$/.exec(line);
    if (m) list.push([refresh, m[1]]);
  }
  return list;
}

// The grid is laid as the page starts: refresh 0 ends now.
function answerAudio() {
  origin = performance.now();
  originDate = Date.now();
  frameTime = origin;
  const resolve = pendingAudio;
  pendingAudio = null;
  resolve(audioAnswer.running);
}

// What the intro's module calls (web_host_library.js).
const host = {
  frameTime() { return origin === null ? 0 : frameTime - origin; },
  sleepUntil(time, refresh, dropped, wake) {
    progress.refreshes = refresh - 1;
    progress.dropped = dropped;
    report(false);
    pendingRefresh = { time, wake };
    askForFrame();
  },
  takeKey() { return keys.length ? keys.shift() : -1; },
  waitKey(wake) {
    if (graphics && screenDirty) draw();
    pendingKey = wake;
    progress.waitingForKey = true;
    report(true);
  },
  openAudio() {
    return new Promise((resolve) => {
      pendingAudio = resolve;
      if (audioAnswer) answerAudio();
      else postMessage({ type: 'prompt' });
    });
  },
  showGraphics(view) {
    pixels = view;
    graphics = true;
    postMessage({ type: 'graphics' });
  },
  screenChanged() { screenDirty = true; },
  showText(cells, row, column) {
    graphics = false;
    const rows = [];
    for (let r = 0; r < 25; r++) rows.push(String.fromCharCode(...cells.subarray(r * 80, r * 80 + 80)));
    postMessage({ type: 'text', rows, row, column });
  },
  music(call, bytes) {
    postMessage({ type: 'music', call: ['start', 'fade', 'stop'][call], module: bytes });
  },
  pageTyped(words) { postMessage({ type: 'page', words }); },
  timeOfDayAtOrigin() {
    const d = new Date(originDate);
    return originDate - new Date(d.getFullYear(), d.getMonth(), d.getDate()).getTime();
  },
  finished(code, message) {
    const done = { type: 'finished', code, message, console: printed, trace: null, screens: null };
    if (!message && module && module.FS.analyzePath('/run.trace').exists) {
      done.trace = module.FS.readFile('/run.trace', { encoding: 'utf8' });
      done.screens = screens(done.trace);
    }
    report(true);
    postMessage(done);
  },
};

// "vexil.wasm: 404 File not found": what the server said of a file that did
// not come.
function statusOf(name) {
  return fetch(name, { method: 'HEAD', cache: 'no-store' }).then(
    (r) => `${name}: ${r.status} ${r.statusText}`.trim(),
    (e) => `${name}: ${e.message}`);
}

// vexil.wasm compiles while it streams in; the page shows how much has come.
function instantiateWasm(imports, receive) {
  fetch('vexil.wasm').then((response) => {
    if (!response.ok) throw new Error(`vexil.wasm: ${response.status} ${response.statusText}`.trim());
    // A compressed file's length is not the length of what is read.
    const total = response.headers.get('Content-Encoding') ? 0 : Number(response.headers.get('Content-Length')) || 0;
    // A browser without streams or streaming compiles takes it whole.
    if (!self.TransformStream || !WebAssembly.instantiateStreaming || !response.body) {
      return response.arrayBuffer().then((bytes) => WebAssembly.instantiate(bytes, imports)).catch((e) => {
        throw new Error(`vexil.wasm: ${e.message}`);
      });
    }
    let received = 0;
    let shown = -LOADING_EVERY;
    const counted = new TransformStream({
      transform(chunk, controller) {
        received += chunk.byteLength;
        if (received - shown >= LOADING_EVERY) {
          shown = received;
          postMessage({ type: 'loading', received, total });
        }
        controller.enqueue(chunk);
      },
    });
    const streamed = new Response(response.body.pipeThrough(counted), { headers: { 'Content-Type': 'application/wasm' } });
    return WebAssembly.instantiateStreaming(streamed, imports).catch((e) => {
      throw new Error(`vexil.wasm: ${e.message}`);
    });
  }).then((result) => {
    postMessage({ type: 'loading', received: 0, total: 0, done: true });
    receive(result.instance, result.module);
  }, (e) => host.finished(2, e.message));
  return {};
}

function start(m) {
  if (typeof WebAssembly !== 'object') {
    host.finished(2, 'this browser cannot run the intro: it has no WebAssembly');
    return;
  }
  try {
    importScripts('vexil.js');
  } catch (e) {
    statusOf('vexil.js').then((line) => host.finished(2, line));
    return;
  }
  canvas = m.canvas;
  context = canvas.getContext('2d', { alpha: false });
  picture = context.createImageData(canvas.width, canvas.height);
  createVexil({
    host,
    instantiateWasm,
    print: (line) => { printed += `${line}\n`; },
    printErr: (line) => console.error(line),
  }).then((instance) => {
    module = instance;
    instance.callMain([m.query]);
  }, (e) => host.finished(2, `the page could not start: ${e.message || e}`));
}

onmessage = (event) => {
  const m = event.data;
  if (m.type === 'start') {
    start(m);
  } else if (m.type === 'key') {
    // The page's events reach the intro's 15-key buffer the next time it
    // looks, and what does not fit is dropped there.
    keys.push(m.key);
    if (pendingKey) {
      const wake = pendingKey;
      pendingKey = null;
      progress.waitingForKey = false;
      wake();
    }
  } else if (m.type === 'audio') {
    // The gesture may come while the module still loads.
    audioAnswer = { running: m.running };
    if (pendingAudio) answerAudio();
  } else if (m.type === 'pause') {
    pause();
  } else if (m.type === 'resume') {
    resume();
  } else if (m.type === 'picture' && graphics) {
    createImageBitmap(canvas).then((bitmap) => postMessage({ type: 'picture', bitmap }, [bitmap]));
  }
};
