// The web host of the VEXIL intro: the page's half of its machine. It keeps
// the 70.086 Hz refresh grid against requestAnimationFrame time, draws the
// screen on the canvas (a whole-pixel upscale, then a smooth 4:3 fit), shows
// the text screen of mode 03h, turns key events into keystrokes, and runs the
// music in an AudioWorklet.
//
// What the page tells whoever watches it (tests, benchmarks) is in
// window.vexil: see `status` below.
'use strict';

(function () {
  // Mode 13h's refresh: 25,175,000 / (800 x 449) Hz.
  const REFRESH_NUMERATOR = 800 * 449;
  const REFRESH_DENOMINATOR = 25175000;
  // The PC timer: 1,193,182 / 65,536 ticks a second.
  const PIT_HZ = 1193182;
  const PIT_DIVISOR = 65536;
  const KEY_BUFFER = 15;
  const WIDTH = 320;
  const HEIGHT = 200;

  const status = {
    state: 'loading',     // loading, prompt, running, done
    exitCode: null,
    error: null,          // the one line of a failure
    console: '',          // the virtual machine's console text
    trace: null,          // and its trace
    screens: null,        // [refresh, crc] of each presented screen
    mode: null,           // 'graphics' or 'text' while it runs
    text: null,           // the 80 x 25 text screen, rows joined by newlines
    refreshes: 0,         // grid refreshes the intro has waited for
    dropped: 0,           // refreshes skipped after a stall
    draws: 0,             // pictures drawn on the canvas
    audio: 'none',        // none, running, failed
    timing: {},           // performance.now() of the prompt, gesture, first frame
    audioLevel: null,     // function: RMS of the output's last 2048 samples
  };
  window.vexil = status;

  const box = document.getElementById('box');
  const canvas = document.getElementById('screen');
  const textScreen = document.getElementById('text');
  const context = canvas.getContext('2d', { alpha: false });
  // The intro's pixels, then the whole-pixel upscale of them.
  const source = document.createElement('canvas');
  source.width = WIDTH;
  source.height = HEIGHT;
  const sourceContext = source.getContext('2d', { alpha: false });
  const picture = sourceContext.createImageData(WIDTH, HEIGHT);
  const upscaled = document.createElement('canvas');
  const upscaledContext = upscaled.getContext('2d', { alpha: false });

  let module = null;
  let origin = null;        // performance.now() of refresh 0
  let frameTime = 0;        // time of the latest animation frame
  let pendingRefresh = null;
  let pendingKey = null;
  let pendingGesture = null;
  let pixels = null;        // () => the intro's RGBA pixels
  let screenDirty = false;
  let textCursor = null;
  const keys = [];

  // --- the refresh grid --------------------------------------------------
  function refreshesAt(time) {
    if (origin === null) return 0;
    return Math.floor(((time - origin) * REFRESH_DENOMINATOR) / (REFRESH_NUMERATOR * 1000));
  }

  function animationFrame(time) {
    frameTime = time;
    if (pendingRefresh && refreshesAt(time) >= pendingRefresh.refresh) {
      const wake = pendingRefresh.wake;
      pendingRefresh = null;
      wake();  // the intro runs the refreshes due, up to its next wait
    }
    if (screenDirty && status.mode === 'graphics') draw();
    if (pendingRefresh) requestAnimationFrame(animationFrame);
  }

  // --- the screen --------------------------------------------------------
  let boxWidth = 0;
  let boxHeight = 0;

  // The largest 4:3 box in the window, centred; the canvas has a pixel for
  // every device pixel of it.
  function layout() {
    const ratio = window.devicePixelRatio || 1;
    const w = window.innerWidth;
    const h = window.innerHeight;
    const cssWidth = Math.min(w, (h * 4) / 3);
    const cssHeight = (cssWidth * 3) / 4;
    box.style.left = `${(w - cssWidth) / 2}px`;
    box.style.top = `${(h - cssHeight) / 2}px`;
    box.style.width = `${cssWidth}px`;
    box.style.height = `${cssHeight}px`;
    boxWidth = Math.max(1, Math.round(cssWidth * ratio));
    boxHeight = Math.max(1, Math.round(cssHeight * ratio));
    canvas.width = boxWidth;
    canvas.height = boxHeight;
    // Whole factors in each direction; only what is left is smoothed.
    upscaled.width = WIDTH * Math.max(1, Math.floor(boxWidth / WIDTH));
    upscaled.height = HEIGHT * Math.max(1, Math.floor(boxHeight / HEIGHT));
    fitText(cssWidth, cssHeight);
    if (status.mode === 'graphics') draw();
  }

  function draw() {
    if (!pixels) return;
    picture.data.set(pixels());
    sourceContext.putImageData(picture, 0, 0);
    upscaledContext.imageSmoothingEnabled = false;
    upscaledContext.drawImage(source, 0, 0, upscaled.width, upscaled.height);
    context.imageSmoothingEnabled = true;
    context.imageSmoothingQuality = 'high';
    context.drawImage(upscaled, 0, 0, boxWidth, boxHeight);
    screenDirty = false;
    status.draws += 1;
    if (status.timing.firstFrame === undefined) status.timing.firstFrame = performance.now();
  }

  function show(mode) {
    status.mode = mode;
    canvas.style.display = mode === 'graphics' ? 'block' : 'none';
    textScreen.style.display = mode === 'text' ? 'block' : 'none';
  }

  // The 80 x 25 text screen: light grey on black, the cursor blinking.
  function showText(rows, cursorRow, cursorColumn) {
    textScreen.textContent = '';
    const before = rows.slice(0, cursorRow).map((r) => r + '\n').join('') + rows[cursorRow].slice(0, cursorColumn);
    const cursor = document.createElement('span');
    cursor.className = 'cursor';
    cursor.textContent = rows[cursorRow][cursorColumn] || ' ';
    const after = rows[cursorRow].slice(cursorColumn + 1) + rows.slice(cursorRow + 1).map((r) => '\n' + r).join('');
    textScreen.append(before, cursor, after);
    textCursor = [cursorRow, cursorColumn];
    status.text = rows.join('\n');
    show('text');
    fitText(parseFloat(box.style.width), parseFloat(box.style.height));
  }

  function fitText(cssWidth, cssHeight) {
    if (status.mode !== 'text') return;
    textScreen.style.transform = 'none';
    const w = textScreen.scrollWidth || 1;
    textScreen.style.transform = `scale(${cssWidth / w}, ${cssHeight / (25 * 16)})`;
  }

  function oneLine(text) {
    const rows = [text.slice(0, 80)];
    while (rows.length < 25) rows.push(' '.repeat(80));
    showText(rows.map((r) => r.padEnd(80)), 1, 0);
  }

  // F12: the screen as it stands, 1600 x 1200 (each pixel 5 x 6).
  function saveScreenPicture() {
    if (status.mode !== 'graphics') return;
    const out = document.createElement('canvas');
    out.width = 1600;
    out.height = 1200;
    const c = out.getContext('2d');
    c.imageSmoothingEnabled = false;
    c.drawImage(source, 0, 0, 1600, 1200);
    const d = new Date();
    const two = (n) => String(n).padStart(2, '0');
    const name = `vexil-${d.getFullYear()}${two(d.getMonth() + 1)}${two(d.getDate())}-` +
      `${two(d.getHours())}${two(d.getMinutes())}${two(d.getSeconds())}.png`;
    out.toBlob((blob) => {
      const a = document.createElement('a');
      a.href = URL.createObjectURL(blob);
      a.download = name;
      a.click();
      setTimeout(() => URL.revokeObjectURL(a.href), 1000);
    }, 'image/png');
  }

  function toggleFullscreen() {
    if (document.fullscreenElement) document.exitFullscreen().catch(() => {});
    else document.documentElement.requestFullscreen().catch(() => {});
  }

  // --- the keyboard ------------------------------------------------------
  // PC scan codes by KeyboardEvent.code; a key not here gives scan code 0.
  const SCAN = {
    Escape: 0x01, Digit1: 0x02, Digit2: 0x03, Digit3: 0x04, Digit4: 0x05, Digit5: 0x06, Digit6: 0x07,
    Digit7: 0x08, Digit8: 0x09, Digit9: 0x0a, Digit0: 0x0b, Minus: 0x0c, Equal: 0x0d, Backspace: 0x0e,
    Tab: 0x0f, KeyQ: 0x10, KeyW: 0x11, KeyE: 0x12, KeyR: 0x13, KeyT: 0x14, KeyY: 0x15, KeyU: 0x16,
    KeyI: 0x17, KeyO: 0x18, KeyP: 0x19, BracketLeft: 0x1a, BracketRight: 0x1b, Enter: 0x1c, KeyA: 0x1e,
    KeyS: 0x1f, KeyD: 0x20, KeyF: 0x21, KeyG: 0x22, KeyH: 0x23, KeyJ: 0x24, KeyK: 0x25, KeyL: 0x26,
    Semicolon: 0x27, Quote: 0x28, Backquote: 0x29, Backslash: 0x2b, KeyZ: 0x2c, KeyX: 0x2d, KeyC: 0x2e,
    KeyV: 0x2f, KeyB: 0x30, KeyN: 0x31, KeyM: 0x32, Comma: 0x33, Period: 0x34, Slash: 0x35, Space: 0x39,
    F1: 0x3b, F2: 0x3c, F3: 0x3d, F4: 0x3e, F5: 0x3f, F6: 0x40, F7: 0x41, F8: 0x42, F9: 0x43, F10: 0x44,
    Home: 0x47, ArrowUp: 0x48, PageUp: 0x49, ArrowLeft: 0x4b, ArrowRight: 0x4d, End: 0x4f, ArrowDown: 0x50,
    PageDown: 0x51, Insert: 0x52, Delete: 0x53, NumpadEnter: 0x1c,
  };
  const MODIFIERS = new Set(['Shift', 'Control', 'Alt', 'AltGraph', 'Meta', 'OS', 'CapsLock', 'NumLock',
    'ScrollLock', 'Fn', 'Hyper', 'Super']);

  function keystrokeOf(event) {
    const scan = SCAN[event.code] || 0;
    let character = 0;
    if (event.key.length === 1 && event.key.charCodeAt(0) < 0x80) character = event.key.charCodeAt(0);
    else if (event.key === 'Enter') character = 0x0d;
    else if (event.key === 'Escape') character = 0x1b;
    else if (event.key === 'Backspace') character = 0x08;
    else if (event.key === 'Tab') character = 0x09;
    return (scan << 8) | character;
  }

  window.addEventListener('keydown', (event) => {
    // The host's own keys, as on the desktop: they make no keystroke.
    if (event.code === 'F11' || (event.key === 'Enter' && event.altKey)) {
      event.preventDefault();
      if (!event.repeat) toggleFullscreen();
      return;
    }
    if (event.code === 'F12') {
      event.preventDefault();
      if (!event.repeat) saveScreenPicture();
      return;
    }
    if (MODIFIERS.has(event.key) || event.ctrlKey || event.metaKey) return;
    event.preventDefault();
    if (pendingGesture) {
      gesture();
      return;
    }
    if (keys.length < KEY_BUFFER) keys.push(keystrokeOf(event));
    if (pendingKey) {
      const wake = pendingKey;
      pendingKey = null;
      wake();
    }
  });
  window.addEventListener('pointerdown', () => { if (pendingGesture) gesture(); });
  window.addEventListener('dblclick', toggleFullscreen);
  window.addEventListener('resize', layout);

  // --- the music ---------------------------------------------------------
  let audio = null;
  let musicNode = null;
  let analyser = null;
  const musicCalls = [];
  const musicBytes = fetch('music.wasm').then((r) => {
    if (!r.ok) throw new Error(`music.wasm: ${r.status}`);
    return r.arrayBuffer();
  });

  // Must run inside the gesture's event: browsers start audio only then.
  function startAudio() {
    let context;
    try {
      context = new AudioContext();
    } catch (e) {
      return Promise.resolve(false);
    }
    audio = context;
    const resumed = context.resume();
    return Promise.all([musicBytes, context.audioWorklet.addModule('music-worklet.js'), resumed])
      .then(([bytes]) => new Promise((resolve, reject) => {
        musicNode = new AudioWorkletNode(context, 'vexil-music', {
          numberOfInputs: 0, numberOfOutputs: 1, outputChannelCount: [2], processorOptions: { wasm: bytes },
        });
        musicNode.port.onmessage = (e) => {
          if (e.data.ready) resolve();
          if (e.data.error) reject(new Error(e.data.error));
        };
        musicNode.onprocessorerror = () => reject(new Error('the music worklet failed'));
      }))
      .then(() => {
        analyser = context.createAnalyser();
        analyser.fftSize = 2048;
        musicNode.connect(context.destination);
        musicNode.connect(analyser);
        const samples = new Float32Array(analyser.fftSize);
        status.audioLevel = () => {
          analyser.getFloatTimeDomainData(samples);
          let sum = 0;
          for (const s of samples) sum += s * s;
          return Math.sqrt(sum / samples.length);
        };
        for (const m of musicCalls.splice(0)) musicNode.port.postMessage(m);
        return context.state === 'running';
      })
      .catch((e) => {
        console.error(`vexil: no audio: ${e.message}`);
        return false;
      });
  }

  function gesture() {
    const resolve = pendingGesture;
    pendingGesture = null;
    status.timing.gesture = performance.now();
    startAudio().then((running) => {
      status.audio = running ? 'running' : 'failed';
      textScreen.textContent = '';
      origin = performance.now();
      frameTime = origin;
      resolve(running);
    });
  }

  // --- what the intro's module calls -------------------------------------
  const host = {
    refreshesDue() { return refreshesAt(frameTime); },
    sleepUntil(refresh, dropped, wake) {
      status.refreshes = refresh - 1;
      status.dropped = dropped;
      pendingRefresh = { refresh, wake };
      requestAnimationFrame(animationFrame);
    },
    takeKey() { return keys.length ? keys.shift() : -1; },
    waitKey(wake) {
      if (status.mode === 'graphics' && screenDirty) draw();
      pendingKey = wake;
    },
    openAudio() {
      return new Promise((resolve) => {
        pendingGesture = resolve;
        status.state = 'prompt';
        status.timing.prompt = performance.now();
        oneLine('click or press a key to start');
      }).then((running) => {
        status.state = 'running';
        return running;
      });
    },
    showGraphics(view) {
      pixels = view;
      show('graphics');
      layout();
    },
    screenChanged() { screenDirty = true; },
    showText(cells, row, column) {
      const rows = [];
      for (let r = 0; r < 25; r++) rows.push(String.fromCharCode(...cells.subarray(r * 80, r * 80 + 80)));
      showText(rows, row, column);
    },
    music(call, bytes) {
      const message = call === 0 ? { call: 'start', module: bytes } : { call: call === 1 ? 'fade' : 'stop' };
      if (musicNode) musicNode.port.postMessage(message);
      else musicCalls.push(message);
    },
    ticksAtOrigin() {
      const now = new Date();
      const midnight = new Date(now.getFullYear(), now.getMonth(), now.getDate()).getTime();
      return Math.floor(((now.getTime() - midnight) * PIT_HZ) / (PIT_DIVISOR * 1000));
    },
    finished(code, message) {
      status.exitCode = code;
      if (message) {
        status.error = message;
        oneLine(`vexil: ${message}`);
      } else if (module && module.FS.analyzePath('/run.trace').exists) {
        status.trace = module.FS.readFile('/run.trace', { encoding: 'utf8' });
        status.screens = [];
        let refresh = 0;
        for (const line of status.trace.split('\n')) {
          let m = /^MachineServices::waitRetraceEnd (\d+)$/.exec(line);
          if (m) refresh = Number(m[1]);
          m = /^MachineServices::present crc=([0-9a-f]{8})$/.exec(line);
          if (m) status.screens.push([refresh, m[1]]);
        }
        const rows = status.console.split('\n').slice(0, 25).map((r) => r.padEnd(80).slice(0, 80));
        while (rows.length < 25) rows.push(' '.repeat(80));
        showText(rows, Math.min(24, status.console.split('\n').length - 1), 0);
      }
      status.state = 'done';
    },
  };

  layout();
  const script = document.createElement('script');
  script.src = 'vexil.js';
  script.onload = () => {
    createVexil({
      host,
      print: (line) => { status.console += `${line}\n`; },
      printErr: (line) => console.error(line),
    }).then((m) => {
      module = m;
      m.callMain([location.search.slice(1)]);
    }, (e) => host.finished(2, `the page could not start: ${e.message || e}`));
  };
  script.onerror = () => host.finished(2, 'the page could not load vexil.js');
  document.body.append(script);
})();
