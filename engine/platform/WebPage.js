// The page's half of engine/platform/WebPage.cpp (an emscripten JavaScript library).
mergeInto(LibraryManager.library, {
  // A tab can be closed any moment: each committed write starts a copy to IndexedDB at once.
  // One copy runs at a time; writes during it are caught by one more copy after it.
  ringbrawl_save_to_browser_storage__deps: ['$FS'],
  ringbrawl_save_to_browser_storage: function () {
    var page = Module.ringbrawl = Module.ringbrawl || { syncs: 0, failures: 0 };
    if (page.syncing) {
      page.again = true;
      return;
    }
    var run = function () {
      page.syncing = true;
      FS.syncfs(false, function (err) {
        page.syncing = false;
        if (err) {
          page.failures++;
          console.log('ringbrawl: saving to browser storage failed: ' + err);
        } else {
          page.syncs++;
        }
        if (page.again) {
          page.again = false;
          run();
        }
      });
    };
    run();
  },

  // Only links the game has checked reach here (http and https). With noopener the browser
  // returns no window even when it opened the tab, so there is nothing more to learn.
  ringbrawl_open_in_new_tab: function (url) {
    window.open(UTF8ToString(url), '_blank', 'noopener');
  },

  // Browsers let sound start on a touch's end (not its start), a click or a key; SDL's own
  // resume listens to touchstart only, so touch-only players would hear nothing.
  ringbrawl_resume_sound_on_touch: function () {
    var resume = function () {
      var ctx = Module.SDL2 && Module.SDL2.audioContext;
      if (ctx && ctx.state === 'suspended') ctx.resume();
    };
    ['touchend', 'mouseup', 'keydown'].forEach(function (type) {
      document.addEventListener(type, resume, { capture: true, passive: true });
    });
  },
});
