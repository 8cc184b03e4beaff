/*
 * Carries calls from the game to the page's JavaScript and brings the late answers of its storage
 * back. JavaScript answers through the two exported C functions, which find the waiting C++
 * callback in a global of this file. There is one slot for the mount and one for syncs, so a newer
 * request replaces the callback of an older one.
 */
#include "app/web/browser.h"

#include <emscripten.h>

#include <utility>

namespace app::browser {

namespace {
std::function<void(bool)> storageReady;
std::function<void(bool, const std::string&)> syncDone;
} // namespace

extern "C" {
EMSCRIPTEN_KEEPALIVE void sandbox_storage_mounted(int ok) {
    // The slot is emptied before the call, so a mount is answered once and the callback may itself
    // ask for another.
    if (auto ready = std::exchange(storageReady, nullptr)) ready(ok != 0);
}
EMSCRIPTEN_KEEPALIVE void sandbox_storage_synced(int ok, const char* error) {
    if (syncDone) syncDone(ok != 0, error ? error : "");
}
}

void mountStorage(const std::string& folder, std::function<void(bool ok)> ready) {
    storageReady = std::move(ready);
    // clang-format off
    EM_ASM({
        var folder = UTF8ToString($0);
        try {
            FS.mkdir(folder);
            FS.mount(IDBFS, {}, folder);
        } catch (e) {
            console.warn("storage: " + e);
            // A failed mkdir or mount is answered at once, so `ready` can run before mountStorage
            // returns.
            _sandbox_storage_mounted(0);
            return;
        }
        FS.syncfs(true, function(error) { _sandbox_storage_mounted(error ? 0 : 1); });
    }, folder.c_str());
    // clang-format on
}

// Unlike the mount's, this callback stays in its slot, because one request may lead to a second
// run that reports too.
void syncStorage(std::function<void(bool ok, const std::string& error)> done) {
    syncDone = std::move(done);
    // clang-format off
    EM_ASM({
        var sync = Module.sandboxSync || (Module.sandboxSync = {running: false, again: false});
        if (sync.running) { sync.again = true; return; }
        var run = function() {
            sync.running = true;
            // false writes memory out to the browser; the mount's true reads the other way.
            FS.syncfs(false, function(error) {
                sync.running = false;
                var text = error ? String(error.message || error.code || error) : "";
                Module.ccall("sandbox_storage_synced", null, ["number", "string"], [error ? 0 : 1, text]);
                // `again` is a flag, not a count: three requests during one run lead to a single
                // further run, which writes the folder as it is by then.
                if (sync.again) { sync.again = false; run(); }
            });
        };
        run();
    });
    // clang-format on
}

// Clearing `opener` leaves the new page without a handle on the game's page.
bool openTab(const std::string& url) {
    // clang-format off
    // A page may open a tab for a few seconds after a touch; the frame that handles the touch is within them.
    return EM_ASM_INT({
        var tab = window.open(UTF8ToString($0), "_blank");
        if (!tab) return 0;
        tab.opener = null;
        return 1;
    }, url.c_str()) != 0;
    // clang-format on
}

void showClosingPage() {
    EM_ASM({
        if (Module.sandboxClose) Module.sandboxClose();
    });
}

void markInteractive() {
    EM_ASM({
        if (Module.sandboxInteractive) Module.sandboxInteractive();
    });
}

} // namespace app::browser
