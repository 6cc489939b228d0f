#!/usr/bin/python3
"""The song's mix in figures, through song_to_wav:

    tools/song/measure_song.py build/tools/song_to_wav [FOLDER]

For every emulator, one loop's RMS (after the 20 Hz one-pole high-pass the
mix test uses) over the loop and over each pattern's positions, and FFmpeg's
ebur128 integrated loudness and true peak; then, through the default
emulator, each channel alone: its RMS per pattern, its snare-style backbeat
level, and its share of the 150-600 Hz energy in pattern 2 (SoX's sinc
band-pass). The WAVs are left in FOLDER; without one they go to a temporary
folder that is removed at the end (a loop's renders take about 300 MB).
"""
import array
import math
import os
import subprocess
import sys
import tempfile
import wave

RATE = 48000
FRAMES_PER_TICK = RATE * 65536 / 1193182
ORDER = [0, 0, 1, 1, 2, 2, 1, 1, 2, 2, 3]
EMULATORS = ['nuked', 'dosbox', 'mame', 'ken']
CHANNELS = ['bass', 'arpeggio', 'pad', 'echo', 'lead', 'voice 2', 'kick', 'snare', 'hi-hat']
BACKBEAT_ROWS = (4, 12, 20, 28, 36, 44, 52)


def left_side(path):
    with wave.open(path) as w:
        return array.array('h', w.readframes(w.getnframes()))[0::2]


def high_passed(samples):
    r = 1 - 2 * math.pi * 20 / RATE
    out = array.array('d', bytes(8 * len(samples)))
    last_in = last_out = 0.0
    for i, s in enumerate(samples):
        last_out = s - last_in + r * last_out
        last_in = s
        out[i] = last_out
    return out


def frames(position, first_row=0, rows=64):
    # the song's first row plays on the first tick after the start
    start = 1 + position * 128 + 2 * first_row
    return int(start * FRAMES_PER_TICK), int((start + 2 * rows) * FRAMES_PER_TICK)


def dbfs(energy, count):
    return 10 * math.log10(max(energy, 1e-3) / count / 32767 ** 2)


def energy(samples, spans):
    return sum(sum(v * v for v in samples[a:b]) for a, b in spans), sum(b - a for a, b in spans)


def pattern_spans(pattern, rows=None):
    spans = []
    for position, p in enumerate(ORDER):
        if p == pattern:
            spans += [frames(position, r, 1) for r in rows] if rows else [frames(position)]
    return spans


def ebur128(path):
    err = subprocess.run(['ffmpeg', '-nostats', '-hide_banner', '-i', path, '-af', 'ebur128=peak=true',
                          '-f', 'null', '-'], capture_output=True, text=True, check=True).stderr
    summary = err[err.rfind('Summary'):].splitlines()
    value = lambda key: float(next(l for l in summary if l.strip().startswith(key)).split()[1])
    return value('I:'), value('Peak:')


def main():
    if len(sys.argv) not in (2, 3):
        print(__doc__.strip(), file=sys.stderr)
        return 2
    if len(sys.argv) == 3:
        os.makedirs(sys.argv[2], exist_ok=True)
        return measure(sys.argv[1], sys.argv[2])
    with tempfile.TemporaryDirectory(prefix='song-') as folder:
        return measure(sys.argv[1], folder)


def measure(song_to_wav, folder):
    render = lambda path, *options: subprocess.run([song_to_wav, path, *options], check=True, capture_output=True)
    for name in EMULATORS:
        path = os.path.join(folder, name + '.wav')
        render(path, '--opl', name)
        heard = high_passed(left_side(path))
        per_pattern = ' '.join('p%d %.1f' % (p, dbfs(*energy(heard, pattern_spans(p)))) for p in range(4))
        loudness, true_peak = ebur128(path)
        print('%-6s RMS %.1f dBFS (%s) | %.1f LUFS, true peak %.1f dBTP' %
              (name, dbfs(sum(v * v for v in heard), len(heard)), per_pattern, loudness, true_peak))
    band = []
    for c, name in enumerate(CHANNELS):
        path = os.path.join(folder, 'solo%d.wav' % c)
        band_path = os.path.join(folder, 'band%d.wav' % c)
        render(path, '--solo', str(c))
        subprocess.run(['sox', path, band_path, 'sinc', '150-600'], check=True)
        heard = high_passed(left_side(path))
        per_pattern = ' '.join('p%d %.1f' % (p, dbfs(*energy(heard, pattern_spans(p)))) for p in range(4))
        backbeats = ' '.join('p%d %.1f' % (p, dbfs(*energy(heard, pattern_spans(p, BACKBEAT_ROWS)))) for p in (1, 2))
        print('%-8s RMS %s | on rows 4, 12, .., 52: %s' % (name, per_pattern, backbeats))
        band.append(energy(left_side(band_path), pattern_spans(2))[0])
    print('150-600 Hz in pattern 2: ' + ', '.join('%s %.0f%%' % (n, 100 * e / sum(band)) for n, e in zip(CHANNELS, band)))
    return 0


if __name__ == '__main__':
    sys.exit(main())
