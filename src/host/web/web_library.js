// SPDX-FileCopyrightText: 2026-2027 Vornakle developers
// SPDX-License-Identifier: MIT
// The page side of the browser host (linked with --js-library). Each function hands over to
// the object the page gives the module as Module.vk (see web/reader.js).
mergeInto(LibraryManager.library, {
  vk_wait__deps: ['$Asyncify'],
  vk_wait: function (ms) {
    return Asyncify.handleSleep(function (wakeUp) {
      Module.vk.wait(ms, wakeUp);
    });
  },
  vk_next_key: function (buffer, size) {
    var next = Module.vk.nextKey();
    if (!next) return -1;
    stringToUTF8(next.text, buffer, size);
    return next.modifiers;
  },
  vk_present: function (rgba, frame) {
    Module.vk.present(HEAPU8.subarray(rgba, rgba + 720 * 400 * 4), frame);
  },
  vk_text: function (text, cells) {
    var attributes = new Uint8Array(2000);
    for (var i = 0; i < 2000; i++) attributes[i] = HEAPU8[cells + 2 * i + 1];
    Module.vk.text(UTF8ToString(text), attributes);
  },
  vk_reduced_motion: function () {
    return Module.vk.reducedMotion() ? 1 : 0;
  },
  vk_audio_played: function () {
    return Module.vk.audioPlayed();
  },
  vk_audio_push: function (samples, count) {
    Module.vk.audioPush(HEAP16.subarray(samples >> 1, (samples >> 1) + count));
  },
  vk_stdout: function (text, size) {
    Module.vk.stdout(HEAPU8.slice(text, text + size));
  },
  vk_end: function (exitCode) {
    Module.vk.end(exitCode);
  },
});
