#include "engine/storage/FolderSync.h"

#include <emscripten.h>

namespace engine {

namespace {

// IDBFS copies the whole mounted folder on each sync; two at once would race, so one waits
// for the other. A failure (storage full, private browsing) is said on the console each time.
EM_JS(void, SyncIdbfs, (), {
    var state = Module.curlshotSync || (Module.curlshotSync = {running: false, again: false, done: 0});
    if (state.running) {
        state.again = true;
        return;
    }
    state.running = true;
    FS.syncfs(false, function(err) {
        state.running = false;
        state.done++;
        if (err) console.error("Saves: the browser's storage refused the data folder (" + err + ")");
        if (state.again) {
            state.again = false;
            _curlshot_sync_again();
        }
    });
});

}  // namespace

void FolderSync::Request() { SyncIdbfs(); }

}  // namespace engine

extern "C" EMSCRIPTEN_KEEPALIVE void curlshot_sync_again() { engine::FolderSync::Request(); }
