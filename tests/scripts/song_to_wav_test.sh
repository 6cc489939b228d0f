#!/bin/sh
# song_to_wav leaves a file that stands in its way alone unless --force, as
# vexil's outputs do, and says so in one line with exit 2.
#   song_to_wav_test.sh SONG_TO_WAV
set -u
tool=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
status=0
fail() { echo "FAIL: $*"; status=1; }

echo "mine" > "$work/song.wav"
"$tool" "$work/song.wav" --loops 1 > "$work/out" 2> "$work/err"
code=$?
[ "$code" -eq 2 ] || fail "an existing file: exit $code, not 2"
[ "$(cat "$work/song.wav")" = "mine" ] || fail "the existing file was changed"
[ "$(wc -l < "$work/err")" -eq 1 ] || fail "not one line on stderr: $(cat "$work/err")"
grep -q -- '--force' "$work/err" || fail "the line does not name --force: $(cat "$work/err")"

"$tool" "$work/song.wav" --force --loops 1 > "$work/out" 2> "$work/err" || fail "--force: exit $?: $(cat "$work/err")"
[ "$(head -c 4 "$work/song.wav")" = "RIFF" ] || fail "--force did not write the WAV"
[ "$status" -eq 0 ] && echo "song_to_wav refuses an existing file without --force"
exit $status
