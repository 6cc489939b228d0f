#pragma once
// The page's side of the web host, implemented in JavaScript
// (web_host_library.js hands each call to the page script). The calls that
// wait (a refresh, a key, the first gesture) suspend the intro through
// Asyncify and give the page back to the browser until the event comes.
#include <cstdint>

extern "C" {
// Milliseconds from the end of refresh 0 (when the grid was laid) to the
// page's latest animation frame.
double vexil_web_frame_time();
// Suspends until an animation frame falls at or after `time` (milliseconds,
// as above), the end of `refresh`; `dropped` counts the refreshes skipped
// after stalls so far.
void vexil_web_sleep_until(double time, std::uint32_t refresh, std::uint32_t dropped);
// Keystrokes typed since the last call, oldest first: -1 when none is left.
std::int32_t vexil_web_take_key();
// Suspends until a keystroke has been typed.
void vexil_web_wait_key();
// Before the first output: one line asks for a click or a key, then audio is
// started; returns 1 when it runs, 0 when the page plays without sound.
std::int32_t vexil_web_open_audio();
// Mode 13h: the screen shows `rgba` (320 x 200 pixels, 4 bytes each) from
// now on; screenChanged() tells it that the pixels changed.
void vexil_web_show_graphics(const std::uint8_t* rgba);
void vexil_web_screen_changed();
// Mode 03h: `cells` is 25 rows of 80 characters; the cursor stands at
// row, column.
void vexil_web_show_text(const char* cells, std::int32_t row, std::int32_t column);
// The music kit's calls, passed to the worklet: 0 start (module, bytes),
// 1 fade, 2 stop.
void vexil_web_music(std::int32_t call, const std::uint8_t* module, std::int32_t bytes);
// Milliseconds since local midnight when the grid was laid.
double vexil_web_time_of_day_at_origin();
// A page of the advertising text has been typed: its words, for the page's
// live region.
void vexil_web_page_typed(const char* words);
// The run is over: exit code and, for a failure, its one line.
void vexil_web_finished(std::int32_t code, const char* message);
}
