// The web page of the VEXIL intro: the 4:3 box centred on black, the text
// screen of mode 03h, the keyboard, full screen, and the music in an
// AudioWorklet. The intro itself runs in a worker (vexil-worker.js) that
// draws onto the canvas; this thread only passes messages on.
//
// What the page tells whoever watches it (tests, benchmarks) is in
// window.vexil: see `status` below.
'use strict';

(function () {
  const status = {
    state: 'loading',     // loading, prompt, running, done
    exitCode: null,
    error: null,          // the one line of a failure
    console: '',          // the virtual machine's console text
    trace: null,          // and its trace
    screens: null,        // [refresh, crc] of each presented screen
    mode: null,           // 'graphics' or 'text'
    text: null,           // the 80 x 25 text screen, rows joined by newlines
    refreshes: 0,         // grid refreshes the intro has waited for (reported every 16)
    dropped: 0,           // refreshes skipped after a stall
    draws: 0,             // pictures drawn on the canvas
    waitingForKey: false, // the intro waits in a key read
    audio: 'none',        // none, running, failed
    timing: {},           // performance.now() of the prompt, gesture, first frame
    audioLevel: null,     // function: RMS of the output's last 2048 samples
  };
  window.vexil = status;

  const box = document.getElementById('box');
  const canvas = document.getElementById('screen');
  const textScreen = document.getElementById('text');
  let pendingGesture = false;

  // --- the screen --------------------------------------------------------
  // The largest 4:3 box in the window, centred. The canvas's 320 x 200
  // pixels fill it with `image-rendering: pixelated`: every screen pixel
  // becomes whole device pixels, sharp, scaled by the compositor.
  function layout() {
    const w = window.innerWidth;
    const h = window.innerHeight;
    const width = Math.min(w, (h * 4) / 3);
    const height = (width * 3) / 4;
    box.style.left = `${(w - width) / 2}px`;
    box.style.top = `${(h - height) / 2}px`;
    box.style.width = `${width}px`;
    box.style.height = `${height}px`;
    fitText();
  }

  function show(mode) {
    status.mode = mode;
    canvas.style.display = mode === 'graphics' ? 'block' : 'none';
    textScreen.style.display = mode === 'text' ? 'block' : 'none';
    fitText();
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
    status.text = rows.join('\n');
    show('text');
  }

  function fitText() {
    if (status.mode !== 'text') return;
    textScreen.style.transform = 'none';
    const w = textScreen.scrollWidth || 1;
    const h = textScreen.scrollHeight || 1;
    textScreen.style.transform =
      `scale(${parseFloat(box.style.width) / w}, ${parseFloat(box.style.height) / h})`;
  }

  function screenOf(lines, cursorRow, cursorColumn) {
    const rows = lines.slice(0, 25).map((r) => r.padEnd(80).slice(0, 80));
    while (rows.length < 25) rows.push(' '.repeat(80));
    showText(rows, cursorRow, cursorColumn);
  }

  // F12: the screen as it stands, 1600 x 1200 (each pixel 5 x 6).
  function saveScreenPicture(bitmap) {
    const out = document.createElement('canvas');
    out.width = 1600;
    out.height = 1200;
    const c = out.getContext('2d');
    c.imageSmoothingEnabled = false;
    c.drawImage(bitmap, 0, 0, 1600, 1200);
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
  const CONTROL_CHARACTERS = { Enter: 0x0d, Escape: 0x1b, Backspace: 0x08, Tab: 0x09 };
  const MODIFIERS = new Set(['Shift', 'Control', 'Alt', 'AltGraph', 'Meta', 'OS', 'CapsLock', 'NumLock',
    'ScrollLock', 'Fn', 'Hyper', 'Super']);

  // Scan code in the high byte, character (or 0) in the low byte, as the
  // BIOS forms them; the intro never looks at the value.
  function keystrokeOf(event) {
    const scan = SCAN[event.code] || 0;
    let character = CONTROL_CHARACTERS[event.key] || 0;
    if (event.key.length === 1 && event.key.charCodeAt(0) < 0x80) character = event.key.charCodeAt(0);
    return (scan << 8) | character;
  }

  window.addEventListener('keydown', (event) => {
    // The host's own keys, as on the desktop: they make no keystroke, and
    // held down they do nothing more.
    if (event.code === 'F11' || (event.key === 'Enter' && event.altKey)) {
      event.preventDefault();
      if (!event.repeat) toggleFullscreen();
      return;
    }
    if (event.code === 'F12') {
      event.preventDefault();
      if (!event.repeat && status.mode === 'graphics') worker.postMessage({ type: 'picture' });
      return;
    }
    if (MODIFIERS.has(event.key) || event.ctrlKey || event.metaKey) return;
    event.preventDefault();
    if (pendingGesture) {
      gesture();
      return;
    }
    worker.postMessage({ type: 'key', key: keystrokeOf(event) });
  });
  window.addEventListener('pointerdown', () => { if (pendingGesture) gesture(); });
  window.addEventListener('dblclick', toggleFullscreen);
  window.addEventListener('resize', layout);

  // --- the music ---------------------------------------------------------
  let musicNode = null;
  const musicCalls = [];
  const musicBytes = fetch('music.wasm').then((r) => {
    if (!r.ok) throw new Error(`music.wasm: ${r.status}`);
    return r.arrayBuffer();
  });
  musicBytes.catch(() => {});

  // Runs inside the gesture's event: browsers start audio only then. The
  // sound card is there when the audio runs; audio that has not started
  // within AUDIO_START_MS (no output device, say) counts as none.
  const AUDIO_START_MS = 3000;
  function startAudio() {
    const late = new Promise((resolve) => setTimeout(() => resolve(false), AUDIO_START_MS));
    return Promise.race([openAudio(), late]);
  }

  function openAudio() {
    let context;
    try {
      context = new AudioContext();
    } catch (e) {
      return Promise.resolve(false);
    }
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
        const analyser = context.createAnalyser();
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
    pendingGesture = false;
    status.timing.gesture = performance.now();
    startAudio().then((running) => {
      status.audio = running ? 'running' : 'failed';
      status.state = 'running';
      textScreen.textContent = '';
      worker.postMessage({ type: 'audio', running });
    });
  }

  function finished(m) {
    status.exitCode = m.code;
    if (m.message) {
      status.error = m.message;
      screenOf([`vexil: ${m.message}`], 1, 0);
    } else if (m.trace !== null) {
      // The virtual machine's console: the text its run left.
      status.console = m.console;
      status.trace = m.trace;
      status.screens = m.screens;
      const lines = m.console.split('\n');
      screenOf(lines, Math.min(24, lines.length - 1), 0);
    }
    status.state = 'done';
  }

  // --- the worker --------------------------------------------------------
  layout();
  let worker;
  try {
    worker = new Worker('vexil-worker.js');
  } catch (e) {
    console.error(`vexil: ${e.message}`);
    finished({ code: 2, message: 'open the page through a web server (python3 -m http.server)' });
    return;
  }
  worker.onmessage = (event) => {
    const m = event.data;
    switch (m.type) {
      case 'progress':
        status.refreshes = m.progress.refreshes;
        status.dropped = m.progress.dropped;
        status.draws = m.progress.draws;
        status.waitingForKey = m.progress.waitingForKey;
        if (m.progress.firstFrame !== null) status.timing.firstFrame = m.progress.firstFrame - performance.timeOrigin;
        break;
      case 'prompt':
        pendingGesture = true;
        status.state = 'prompt';
        status.timing.prompt = performance.now();
        screenOf(['click or press a key to start'], 1, 0);
        break;
      case 'graphics':
        show('graphics');
        break;
      case 'text':
        showText(m.rows, m.row, m.column);
        break;
      case 'music': {
        const message = { call: m.call, module: m.module };
        if (musicNode) musicNode.port.postMessage(message);
        else musicCalls.push(message);
        break;
      }
      case 'picture':
        saveScreenPicture(m.bitmap);
        break;
      case 'finished':
        finished(m);
        break;
      default:
        break;
    }
  };
  worker.onerror = (e) => finished({ code: 2, message: `the page could not start: ${e.message}` });

  const offscreen = canvas.transferControlToOffscreen();
  worker.postMessage({ type: 'start', query: location.search.slice(1), canvas: offscreen }, [offscreen]);
})();
