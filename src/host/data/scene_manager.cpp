/*
 * Holds at most one requested scene name and turns it into a load when the frame ends. A request
 * overwrites the one before it; performPendingLoad passes the name to loadNow, which runs the
 * loader, records the active scene and then tells the listeners. The old scene is cleared only
 * from the loader's callback, so a refused file leaves world and active name as they were. Scene
 * paths start from the folder given to setDataFolder.
 */
#include "host/data/scene_manager.h"

#include "host/audio/audio_system.h"
#include "host/data/json_syntax.h"
#include "host/data/scene_loader.h"
#include "host/platform/file_reader.h"
#include "host/platform/log.h"
#include "host/scene/world.h"

#include <simdjson.h>

namespace host {

namespace {
// Keeps a name to one file directly in the scenes folder: "a/b" and ".." are both refused. Without
// the cast, bytes of a non-ASCII name would be negative where char is signed, and be refused as
// control characters.
bool validSceneName(std::string_view name) {
    if (name.empty() || name.front() == '.') return false;
    for (char c : name)
        if (c == '/' || c == '\\' || static_cast<unsigned char>(c) < 0x20) return false;
    return true;
}
} // namespace

bool SceneManager::setDataFolder(const std::filesystem::path& folder, std::string& error) {
    folder_ = folder;
    world_.audio().setSoundFolder(folder / "sounds");
    const std::filesystem::path file = folder / "scenes" / "build.json";
    std::string raw;
    int readError = 0;
    if (const FileRead read = readRegularFile(file, raw, readError); read != FileRead::Ok) {
        error = file.string() + ": $: " + describe(read, readError);
        return false;
    }
    // simdjson may read past the end of its input, so the text goes into a buffer with padding.
    const simdjson::padded_string text(raw);
    simdjson::dom::parser parser;
    simdjson::dom::element root;
    if (auto code = parser.parse(text).get(root); code != simdjson::SUCCESS) {
        error =
            file.string() + ": " +
            describeMalformedJson(std::string_view(text.data(), text.size()), simdjson::error_message(code));
        return false;
    }
    // {"scenes": [NAME, ...]}, or the list itself.
    simdjson::dom::array scenes;
    const bool bare = root.get_array().get(scenes) == simdjson::SUCCESS;
    const std::string listPath = bare ? "$" : "$.scenes";
    if (!bare && root["scenes"].get_array().get(scenes) != simdjson::SUCCESS) {
        error = file.string() + ": $.scenes: expected an array of scene names";
        return false;
    }
    buildList_.clear();
    std::size_t i = 0;
    for (simdjson::dom::element e : scenes) {
        std::string_view name;
        if (e.get_string().get(name) != simdjson::SUCCESS || !validSceneName(name)) {
            error = file.string() + ": " + listPath + "[" + std::to_string(i) + "]: expected a scene name";
            return false;
        }
        // Copied, because the view points into memory of the parser, which ends with this
        // function.
        buildList_.emplace_back(name);
        ++i;
    }
    return true;
}

int SceneManager::buildIndexOf(std::string_view name) const {
    for (std::size_t i = 0; i < buildList_.size(); ++i)
        if (buildList_[i] == name) return int(i);
    return -1;
}

std::filesystem::path SceneManager::fileOf(std::string_view name) const {
    return folder_ / "scenes" / (std::string(name) + ".scene.json");
}

void SceneManager::load(std::string_view name) {
    pending_ = std::string(name);
}

void SceneManager::load(int buildIndex) {
    // With three scenes, 0 to 2 pass; a refused index leaves an earlier request pending.
    if (buildIndex < 0 || buildIndex >= int(buildList_.size())) {
        world_.log().write("no scene with build index " + std::to_string(buildIndex) +
                           " (the build list has " + std::to_string(buildList_.size()) + ")");
        return;
    }
    pending_ = buildList_[std::size_t(buildIndex)];
}

bool SceneManager::loadNow(std::string_view name, std::string& error) {
    if (!validSceneName(name)) {
        error = "not a scene name: \"" + std::string(name) + "\"";
        return false;
    }
    // Replacing the scene under a running handler would free it mid-call; inside a frame the load waits
    // for the frame's end.
    if (world_.inFrame() && !performingPending_) {
        load(name);
        return true;
    }
    const std::filesystem::path file = fileOf(name);
    std::error_code ec;
    if (!std::filesystem::exists(file, ec)) {
        error = "no scene \"" + std::string(name) + "\" (" + file.string() + ")";
        return false;
    }
    SceneLoader loader(world_);
    if (!loader.load(file, error, [this] { world_.clearScene(); })) return false;
    active_ = std::string(name);
    const int index = buildIndexOf(name);
    // Listeners get index -1 for a scene outside the build list.
    for (const Listener& l : listeners_)
        l(active_, index);
    return true;
}

void SceneManager::performPendingLoad() {
    if (!pending_) return;
    // Moved out and reset before the load, so that a request made by a listener during it stays
    // pending for the next call.
    std::string name = std::move(*pending_);
    pending_.reset();
    std::string error;
    // If the world still counts as inside a frame here, loadNow would without this flag only queue
    // the name again and never load it.
    performingPending_ = true;
    if (!loadNow(name, error)) world_.log().write("scene load failed: " + error);
    performingPending_ = false;
}

} // namespace host
