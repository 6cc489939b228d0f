#pragma once
// The rules of harmony the song keeps, checked on the score at build time:
// no two sounding notes a minor second or minor ninth apart (the upper a
// semitone above the lower's pitch class, at any distance), no major
// seventh in close position (exactly 11 semitones) on a strong row or
// struck against a held note, no echo that starts while the channel it
// answers still sounds a note (held or ringing out) nor that channel
// starting a note while its echo still sounds, nor a voice struck on a beat at the
// very pitch of the lead (or the lead struck onto it). Every channel counts, the drums'
// pitched bodies too; only voices made of feedback noise have no pitch. A
// note a slide is bending sounds at every note between its pitch on the row
// before and its pitch after this row's step.
//
// The score is played through its order list twice, so that what rings
// across the loop's seam is heard as well. A note sounds at a row while it
// is still within 20 dB of its level a tick into the row: a held one after its key-off at its release rate, a
// percussive one through its decay and release, as the OPL2's envelope
// rates give them (20 dB in 5.8 s / 2^(rate - 1)).
#include <string>
#include <vector>

#include "song_score.h"

namespace vexil::song {

// Rows 0, 4, 8 and 12 of every sixteen: the beats.
inline constexpr int kRowsPerBeat = 4;

// Each fault as "file:line: pattern P row R: what", line being the row's
// line in the score; none for a score that keeps every rule.
std::vector<std::string> scoreFaults(const Score& score);

}  // namespace vexil::song
