// The save on the browser's storage: /save is an IndexedDB file system, read in before main
// and copied back a moment after the game wrote to it (the writes of one moment together),
// at once when the page is hidden or left. The save file is whole at every copy: the game's
// store commits each write with a rollback journal that is gone once the write is done.
Module['preRun'] = Module['preRun'] || [];
Module['preRun'].push(function () {
  FS.mkdir('/save');
  FS.mount(IDBFS, {}, '/save');
  addRunDependency('cafe-save');
  FS.syncfs(true, function (err) {
    if (err) console.error('save: the saved game could not be read: ' + err);
    removeRunDependency('cafe-save');
  });
});

(function () {
  var timer = null, syncing = false, again = false;
  Module.cafeSaves = 0;  // copies finished, for the page's test
  function copyNow() {
    if (timer) { clearTimeout(timer); timer = null; }
    if (syncing) { again = true; return; }
    syncing = true;
    FS.syncfs(false, function (err) {
      syncing = false;
      if (err) console.error('save: the game could not be saved: ' + err);
      else Module.cafeSaves++;
      if (again) { again = false; copyNow(); }
    });
  }
  Module.cafeSaveNow = copyNow;
  Module.cafeSaveChanged = function () {
    if (document.hidden) { copyNow(); return; }
    if (!timer) timer = setTimeout(copyNow, 300);
  };
  document.addEventListener('visibilitychange', function () { if (document.hidden) copyNow(); });
  window.addEventListener('pagehide', copyNow);
})();
