// The intro's music in the audio rendering thread: libadplug's HSC replay and
// the OPL emulator (music.wasm, handed over by the page as bytes) render the
// song ahead into a ring buffer, so a block of output never waits for the
// emulator and the page's own thread does no audio work at all.
'use strict';

const CHUNK = 512;   // frames per render of the emulator
const AHEAD = 2048;  // frames kept rendered ahead of what plays (about 43 ms)
const RING = 4096;

class VexilMusic extends AudioWorkletProcessor {
  constructor(options) {
    super();
    try {
      const module = new WebAssembly.Module(options.processorOptions.wasm);
      // A standalone module imports only what its C library might call on
      // an error path; nothing of it is used while the song plays.
      const imports = {};
      for (const i of WebAssembly.Module.imports(module)) {
        imports[i.module] = imports[i.module] || {};
        imports[i.module][i.name] = i.name === 'proc_exit'
          ? (code) => { throw new Error(`music module exited with ${code}`); }
          : () => 0;
      }
      this.music = new WebAssembly.Instance(module, imports).exports;
      if (this.music._initialize) this.music._initialize();
      this.music.music_create(sampleRate, CHUNK);
    } catch (e) {
      this.port.postMessage({ error: `${e.message}` });
      this.music = null;
      return;
    }
    this.left = new Float32Array(RING);
    this.right = new Float32Array(RING);
    this.read = 0;
    this.filled = 0;
    this.port.onmessage = (event) => this.request(event.data);
    this.port.postMessage({ ready: true });
  }

  request(message) {
    const m = this.music;
    if (message.call === 'start') {
      new Uint8Array(m.memory.buffer, m.music_module_buffer(), message.module.length).set(message.module);
      m.music_start();
    } else if (message.call === 'fade') {
      m.music_fade();
    } else if (message.call === 'stop') {
      m.music_stop();
    }
  }

  fill() {
    const m = this.music;
    while (this.filled < AHEAD) {
      m.music_render(CHUNK);
      const pcm = new Int16Array(m.memory.buffer, m.music_buffer(), 2 * CHUNK);
      let write = (this.read + this.filled) % RING;
      for (let i = 0; i < CHUNK; i++) {
        this.left[write] = pcm[2 * i] / 32768;
        this.right[write] = pcm[2 * i + 1] / 32768;
        write = (write + 1) % RING;
      }
      this.filled += CHUNK;
    }
  }

  process(inputs, outputs) {
    if (!this.music) return false;
    const out = outputs[0];
    const frames = out[0].length;
    if (this.filled < frames + AHEAD / 2) this.fill();
    for (let i = 0; i < frames; i++) {
      out[0][i] = this.left[this.read];
      if (out[1]) out[1][i] = this.right[this.read];
      this.read = (this.read + 1) % RING;
    }
    this.filled -= frames;
    return true;
  }
}

registerProcessor('vexil-music', VexilMusic);
