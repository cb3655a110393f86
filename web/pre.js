// Runs before the game's main(): the saves folder lives in the browser's IndexedDB, read back
// into memory before the game opens its stores (the game syncs it back after each save).
Module.preRun = Module.preRun || [];
Module.preRun.push(function() {
  FS.mkdir("/saves");
  FS.mount(IDBFS, {}, "/saves");
  addRunDependency("curlshot-saves");
  FS.syncfs(true, function(err) {
    if (err) console.error("Saves: the browser's storage could not be read (" + err + "); this visit starts afresh");
    removeRunDependency("curlshot-saves");
  });
});
