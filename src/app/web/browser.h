#pragma once

#include <functional>
#include <string>

namespace app::browser {

/// The page's services that the game reaches through the host's interfaces: persistent storage, new tabs,
/// the closing page. Only the web build has them.

/// Mounts the browser's storage (IndexedDB) at `folder` and reads what it holds; `ready` runs once it has,
/// with false when the storage could not be read (the game then starts with what is in memory).
void mountStorage(const std::string& folder, std::function<void(bool ok)> ready);
/// Writes the storage folder back to the browser; `done` runs when that has finished or failed. A sync
/// asked for while one runs follows it.
void syncStorage(std::function<void(bool ok, const std::string& error)> done);

/// Opens an address in a new tab (the address has been checked); false when the browser refused.
bool openTab(const std::string& url);
/// Replaces the game with a short closing page: the tab cannot close itself.
void showClosingPage();
/// Tells the page that the first interactive frame has been drawn (the loading bar goes).
void markInteractive();

} // namespace app::browser
