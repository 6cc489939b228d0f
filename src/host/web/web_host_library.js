// The imports of the intro's module: each hands the call to the page's host
// object (vexil-page.js), given to the module as Module.host. The three that
// wait suspend the intro through Asyncify until the host wakes it.
mergeInto(LibraryManager.library, {
  vexil_web_frame_time: function () {
    return Module.host.frameTime();
  },
  vexil_web_sleep_until: function (time, refresh, dropped) {
    return Asyncify.handleSleep(function (wakeUp) {
      Module.host.sleepUntil(time, refresh >>> 0, dropped >>> 0, wakeUp);
    });
  },
  vexil_web_take_key: function () {
    return Module.host.takeKey();
  },
  vexil_web_wait_key: function () {
    return Asyncify.handleSleep(function (wakeUp) {
      Module.host.waitKey(wakeUp);
    });
  },
  vexil_web_open_audio: function () {
    return Asyncify.handleSleep(function (wakeUp) {
      Module.host.openAudio().then(function (running) { wakeUp(running ? 1 : 0); });
    });
  },
  vexil_web_show_graphics: function (rgba) {
    // HEAPU8 is replaced when the memory grows: the host asks for the view
    // each time it draws.
    Module.host.showGraphics(function () { return HEAPU8.subarray(rgba, rgba + 320 * 200 * 4); });
  },
  vexil_web_screen_changed: function () {
    Module.host.screenChanged();
  },
  vexil_web_show_text: function (cells, row, column) {
    Module.host.showText(HEAPU8.slice(cells, cells + 80 * 25), row, column);
  },
  vexil_web_music: function (call, module, bytes) {
    Module.host.music(call, call === 0 ? HEAPU8.slice(module, module + bytes) : null);
  },
  vexil_web_time_of_day_at_origin: function () {
    return Module.host.timeOfDayAtOrigin();
  },
  vexil_web_page_typed: function (words) {
    Module.host.pageTyped(UTF8ToString(words));
  },
  vexil_web_finished: function (code, message) {
    Module.host.finished(code, UTF8ToString(message));
  },
});
