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
    notice: null,         // the line that says why there is no sound, or another tab plays
    spoken: [],           // the pages the live region has said, in order
    paused: false,        // the page is hidden and the show held
    muted: false,         // Ctrl+M
    loading: null,        // {received, total} bytes of vexil.wasm while it streams
    offline: false,       // the service worker keeps the page's files
    timing: {},           // performance.now() of the prompt, gesture, first frame
    audioLevel: null,     // function: RMS of the output's last 2048 samples
    audioState: () => (audioContext ? audioContext.state : null),
  };
  window.vexil = status;

  const box = document.getElementById('box');
  const canvas = document.getElementById('screen');
  const textScreen = document.getElementById('text');
  const notice = document.getElementById('notice');
  const spoken = document.getElementById('spoken');
  textScreen.classList.remove('static');

  // A phone has neither a mouse to click nor, as a rule, a key to press.
  const TOUCH_ONLY = window.matchMedia('(hover: none) and (pointer: coarse)').matches;
  const PROMPT = TOUCH_ONLY ? 'tap the screen to start' : 'click or press a key to start';
  const TITLE_LINE = 'VEXIL - an intro for Quenmordale BBS';
  const TAP = (0x1c << 8) | 0x0d;  // a tap is an Enter
  let worker = null;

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

  // A line longer than the screen is wide goes on in the next rows, broken
  // between words where it can be.
  function wrapped(line) {
    const rows = [];
    let rest = line;
    while (rest.length > 80) {
      let cut = rest.lastIndexOf(' ', 80);
      if (cut <= 0) cut = 80;
      rows.push(rest.slice(0, cut));
      rest = rest.slice(cut).replace(/^ /, '');
    }
    rows.push(rest);
    return rows;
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

  // The screen before the show: the prompt, a quiet line while the intro's
  // module streams in, and what the page is.
  function promptScreen() {
    const rows = [PROMPT, '', loadingLine()];
    while (rows.length < 24) rows.push('');
    rows.push(TITLE_LINE);
    screenOf(rows, 1, 0);
  }

  function loadingLine() {
    const l = status.loading;
    if (!l) return '';
    const kb = (n) => Math.round(n / 1024);
    return l.total ? `loading the intro: ${kb(l.received)} of ${kb(l.total)} KB` : `loading the intro: ${kb(l.received)} KB`;
  }

  // One line at the foot of the box (why there is no sound, say): it stays
  // long enough to be read and then fades; the status role reads it out.
  let noticeTimer = null;
  function say(line, seconds = 10) {
    status.notice = line;
    notice.textContent = line;
    notice.classList.remove('gone');
    clearTimeout(noticeTimer);
    noticeTimer = setTimeout(() => notice.classList.add('gone'), seconds * 1000);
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
    // Ctrl+M mutes and unmutes, as on the desktop.
    if (event.ctrlKey && event.code === 'KeyM') {
      event.preventDefault();
      if (!event.repeat) toggleMute();
      return;
    }
    if (MODIFIERS.has(event.key) || event.ctrlKey || event.metaKey) return;
    // Tab moves the focus while the show has not started.
    if (event.key === 'Tab' && status.state !== 'running') return;
    event.preventDefault();
    if (status.state !== 'running') {
      // Escape does not count as a gesture for the browser's audio.
      if (event.key !== 'Escape') gesture();
      return;
    }
    worker.postMessage({ type: 'key', key: keystrokeOf(event) });
  });
  // The events that browsers take as a gesture for audio: a mouse button
  // going down, a touch or pen lifting. Once the show runs a tap is a
  // keystroke, so a phone can end it.
  window.addEventListener('pointerdown', (event) => {
    if (event.pointerType === 'mouse' && status.state !== 'running') gesture();
  });
  window.addEventListener('pointerup', (event) => {
    if (event.pointerType === 'mouse') return;
    if (status.state === 'running') worker.postMessage({ type: 'key', key: TAP });
    else gesture();
  });
  window.addEventListener('touchend', (event) => {
    if (status.state !== 'running') gesture();
    event.preventDefault();  // no mouse events and no click after a tap
  }, { passive: false });
  window.addEventListener('dblclick', toggleFullscreen);
  window.addEventListener('resize', layout);

  // --- the music ---------------------------------------------------------
  let musicNode = null;
  const musicCalls = [];
  const musicBytes = fetch('music.wasm').then((r) => {
    if (!r.ok) throw new Error(`music.wasm: ${r.status} ${r.statusText}`.trim());
    return r.arrayBuffer();
  });
  musicBytes.catch(() => {});

  // "vexil.wasm: 404 File not found": what the server said of a file that
  // did not come.
  function statusOf(name) {
    return fetch(name, { method: 'HEAD', cache: 'no-store' }).then(
      (r) => `${name}: ${r.status} ${r.statusText}`.trim(),
      (e) => `${name}: ${e.message}`);
  }

  // Runs inside the gesture's event: browsers start audio only then. Audio
  // that has not started within AUDIO_START_MS (no output device, a refusal
  // that never says so) counts as none, and the show plays silently.
  const AUDIO_START_MS = 3000;
  let audioContext = null;
  let gain = null;

  function startAudio(context) {
    let timer;
    const late = new Promise((resolve) => {
      timer = setTimeout(() => {
        context.close();  // so that it cannot start after all, unannounced
        resolve({ running: false, why: 'the browser did not let the sound start' });
      }, AUDIO_START_MS);
    });
    const opened = openAudio(context).then((result) => {
      clearTimeout(timer);
      return result;
    });
    return Promise.race([opened, late]);
  }

  function newAudioContext() {
    if (!window.isSecureContext) return { why: 'the page is not a secure context (open it over https or from localhost)' };
    const Context = window.AudioContext || window.webkitAudioContext;
    if (!Context) return { why: 'this browser has no Web Audio' };
    let context;
    try {
      context = new Context();
    } catch (e) {
      return { why: `the browser gave no audio output (${e.message})` };
    }
    if (!context.audioWorklet || !window.AudioWorkletNode) {
      context.close();
      return { why: 'this browser has no AudioWorklet' };
    }
    return { context };
  }

  function openAudio(context) {
    const resumed = context.resume();
    const worklet = context.audioWorklet.addModule('music-worklet.js').catch(() =>
      statusOf('music-worklet.js').then((line) => { throw new Error(line); }));
    return Promise.all([musicBytes, worklet, resumed])
      .then(([bytes]) => new Promise((resolve, reject) => {
        musicNode = new AudioWorkletNode(context, 'vexil-music', {
          numberOfInputs: 0, numberOfOutputs: 1, outputChannelCount: [2], processorOptions: { wasm: bytes },
        });
        musicNode.port.onmessage = (e) => {
          if (e.data.ready) resolve();
          if (e.data.error) reject(new Error(`the music could not start: ${e.data.error}`));
        };
        musicNode.onprocessorerror = () => reject(new Error('the music worklet failed'));
      }))
      .then(() => {
        gain = context.createGain();
        gain.gain.value = status.muted ? 0 : 1;
        const analyser = context.createAnalyser();
        analyser.fftSize = 2048;
        musicNode.connect(gain);
        gain.connect(context.destination);
        gain.connect(analyser);
        const samples = new Float32Array(analyser.fftSize);
        status.audioLevel = () => {
          analyser.getFloatTimeDomainData(samples);
          let sum = 0;
          for (const s of samples) sum += s * s;
          return Math.sqrt(sum / samples.length);
        };
        for (const m of musicCalls.splice(0)) musicNode.port.postMessage(m);
        return context.state === 'running'
          ? { running: true }
          : { running: false, why: 'the browser did not let the sound start' };
      })
      .catch((e) => ({ running: false, why: e.message }));
  }

  function toggleMute() {
    status.muted = !status.muted;
    if (gain) gain.gain.value = status.muted ? 0 : 1;
    say(status.muted ? 'sound off (Ctrl+M for sound)' : 'sound on', 3);
  }

  // --- one show at a time ------------------------------------------------
  // Two tabs of the page would play two songs over each other: the tab that
  // starts first holds a lock until it closes. Where there are no Web Locks
  // (plain http from another machine), the tabs ask each other.
  const SHOW = `vexil ${location.pathname}`;
  let channel = null;
  let playing = false;
  let releaseTheShow = () => {};
  if (!navigator.locks && window.BroadcastChannel) {
    channel = new BroadcastChannel(SHOW);
    channel.onmessage = (e) => { if (e.data === 'who plays?' && playing) channel.postMessage('I play'); };
  }

  function claimTheShow() {
    if (navigator.locks) {
      return new Promise((resolve) => {
        navigator.locks.request(SHOW, { ifAvailable: true }, (lock) => {
          resolve(lock !== null);
          // held until the show ends or the tab closes
          return lock ? new Promise((release) => { releaseTheShow = release; }) : undefined;
        }).catch(() => resolve(true));
      });
    }
    if (!channel) return Promise.resolve(true);
    return new Promise((resolve) => {
      const listen = (e) => { if (e.data === 'I play') done(false); };
      const timer = setTimeout(() => done(true), 250);
      function done(mine) {
        clearTimeout(timer);
        channel.removeEventListener('message', listen);
        playing = mine;
        resolve(mine);
      }
      channel.addEventListener('message', listen);
      channel.postMessage('who plays?');
    });
  }

  // --- the start ---------------------------------------------------------
  // The gesture may come while the intro's module still loads; the intro
  // gets the answer when it asks.
  let starting = false;
  let asked = false;
  let answer = null;

  function gesture() {
    if (starting || answer || status.state === 'done') return;
    starting = true;
    status.timing.gesture = performance.now();
    const opened = newAudioContext();
    claimTheShow().then((mine) => {
      if (!mine) {
        if (opened.context) opened.context.close();
        starting = false;
        say('VEXIL plays in another tab of this browser: close it to play here', 30);
        return;
      }
      audioContext = opened.context || null;
      const sound = opened.context ? startAudio(opened.context) : Promise.resolve({ running: false, why: opened.why });
      sound.then((result) => {
        answer = result;
        status.audio = result.running ? 'running' : 'failed';
        if (!result.running) say(`no sound: ${result.why}`);
        answerTheIntro();
      });
    });
  }

  function answerTheIntro() {
    if (!asked || !answer || status.state === 'done') return;
    status.state = 'running';
    textScreen.textContent = '';
    worker.postMessage({ type: 'audio', running: answer.running });
  }

  // A hidden page holds the show and its music, as the desktop's Pause.
  document.addEventListener('visibilitychange', () => {
    if (status.state !== 'running') return;
    status.paused = document.hidden;
    worker.postMessage({ type: document.hidden ? 'pause' : 'resume' });
    if (audioContext) {
      if (document.hidden) audioContext.suspend();
      else audioContext.resume();
    }
  });

  function finished(m) {
    releaseTheShow();
    playing = false;
    status.exitCode = m.code;
    if (m.message) {
      status.error = m.message;
      const rows = wrapped(`vexil: ${m.message}`);
      screenOf(rows, rows.length, 0);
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

  // Once the intro's module is in, a service worker keeps the page's files
  // for the next visit without a network (it needs a secure context).
  function keepForOffline() {
    if (!('serviceWorker' in navigator) || !window.isSecureContext) return;
    navigator.serviceWorker.register('sw.js').then(() => navigator.serviceWorker.ready).then(
      () => { status.offline = true; },
      (e) => console.error(`vexil: the page is not kept for offline visits: ${e.message}`));
  }

  // --- the worker --------------------------------------------------------
  layout();
  promptScreen();
  const lacks = [];
  if (typeof WebAssembly !== 'object') lacks.push('WebAssembly');
  if (!window.Worker) lacks.push('Web Workers');
  if (!canvas.transferControlToOffscreen || !window.OffscreenCanvas) lacks.push('OffscreenCanvas');
  if (lacks.length) {
    finished({ code: 2, message: `this browser cannot run the intro: it has no ${lacks.join(' and no ')}` });
    return;
  }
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
      case 'loading':
        status.loading = m.done ? null : { received: m.received, total: m.total };
        if (m.done) keepForOffline();
        if (status.state === 'loading' || status.state === 'prompt') promptScreen();
        break;
      case 'progress':
        status.refreshes = m.progress.refreshes;
        status.dropped = m.progress.dropped;
        status.draws = m.progress.draws;
        status.frames = m.progress.frames;
        status.waitingForKey = m.progress.waitingForKey;
        if (m.progress.firstFrame !== null) status.timing.firstFrame = m.progress.firstFrame - performance.timeOrigin;
        break;
      case 'prompt':
        asked = true;
        status.timing.prompt = performance.now();
        if (!answer) {
          status.state = 'prompt';
          promptScreen();
        }
        answerTheIntro();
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
      case 'page':
        status.spoken.push(m.words);
        spoken.textContent = m.words;
        break;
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
  // A worker script that does not come says nothing of why: the server does.
  worker.onerror = (e) => {
    e.preventDefault();
    if (status.state === 'done') return;
    if (e.message) finished({ code: 2, message: `the page could not start: ${e.message}` });
    else statusOf('vexil-worker.js').then((line) => finished({ code: 2, message: line }));
  };

  const offscreen = canvas.transferControlToOffscreen();
  worker.postMessage({ type: 'start', query: location.search.slice(1), canvas: offscreen }, [offscreen]);
})();
