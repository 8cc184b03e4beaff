/*
 * Watches the structures below its object, keeps the play time, and on the frame that finds them
 * all broken turns both into a score and coins. The structures are gathered at start, each frame
 * recounts the broken ones, and complete() runs once. It hands over through the preferences, so it
 * must store them before it shows the result screen.
 */
#include "game_flow/level_complete_watch.h"

#include "game_flow/saturating.h"
#include "host/meta/class_registry.h"
#include "host/prefs/preferences.h"
#include "host/scene/world_api.h"
#include "reactions/on_trigger_enable_pieces.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <limits>
#include <string>

HOST_COMPONENT(LevelCompleteWatch)

namespace {
/// "12 structures broken in 2:05".
std::string summary(int structures, float seconds) {
    // The cap keeps the rounded value within a 32-bit long; 125.4 seconds become 125 and print as
    // 2:05.
    const long whole = std::lround(std::min(seconds, 1e7f));
    char text[80];
    std::snprintf(text, sizeof text, "%d structures broken in %ld:%02ld", structures, whole / 60, whole % 60);
    return text;
}

void collectStructures(const host::SceneObject& object, std::vector<host::Ref<OnTriggerEnablePieces>>& out) {
    for (const auto& component : object.components())
        if (auto* structure = dynamic_cast<OnTriggerEnablePieces*>(component.get()))
            out.emplace_back(structure);
    // Goes down the whole tree, so a structure nested under another counts separately.
    for (const host::SceneObject* child : object.transform().children())
        collectStructures(*child, out);
}
} // namespace

void LevelCompleteWatch::describe(host::ClassBuilder& c) {
    using W = LevelCompleteWatch;
    c.field<&W::resultScreen>("resultScreen");
    c.field<&W::playing>("playing");
    c.field<&W::hideOnComplete>("hideOnComplete");
    c.field<&W::timeText>("timeText");
    c.field<&W::bestScore>("bestScore");
    c.field<&W::secondsPerPoint>("secondsPerPoint");
    c.field<&W::coinsPerStructure>("coinsPerStructure");
    c.field<&W::coinsPerPoint>("coinsPerPoint");
    c.privateField<&W::structures>("structures");
    c.privateField<&W::brokenCount>("brokenCount");
    c.privateField<&W::elapsed>("elapsed");
    c.privateField<&W::done>("done");
}

void LevelCompleteWatch::onStart() {
    structures.clear();
    // Taken once: structures added later are not part of the goal.
    collectStructures(object(), structures);
}

void LevelCompleteWatch::onFrame() {
    if (done) return;
    const host::Time& time = world().time();
    // An empty `playing` counts as shown, so the clock then stops only for a pause.
    const host::SceneObject* interface = playing.get();
    // Play time, not game time: slow motion does not earn stars, and a pause does not cost them.
    if ((interface == nullptr || interface->activeInHierarchy()) && time.timeScale() > 0)
        elapsed += time.unscaledDeltaTime();
    // A structure that is gone altogether counts as broken.
    brokenCount = static_cast<int>(std::count_if(structures.begin(), structures.end(), [](const auto& s) {
        const OnTriggerEnablePieces* structure = s.get();
        return structure == nullptr || structure->broken();
    }));
    // Without the empty check, 0 of 0 would complete the level on the first frame.
    if (!structures.empty() && brokenCount == static_cast<int>(structures.size())) complete();
}

void LevelCompleteWatch::complete() {
    done = true;
    // With 30 seconds per point, 95 seconds cost 3 points and 20 becomes 17. The cap keeps the
    // cast within int; a `secondsPerPoint` of 0 or less makes time free.
    const int pointsLost =
        secondsPerPoint > 0 ? static_cast<int>(std::min(elapsed / secondsPerPoint, 1e6f)) : 0;
    const int score = std::max(0, game_flow::saturatingSub(bestScore, pointsLost));
    host::Preferences& prefs = world().prefs();
    prefs.setInt("levelStatus", 1);
    prefs.setInt("RemainingAgents", score);
    // Computed in 64 bits and clamped afterwards: 12 structures and score 17 give 60 + 85 = 145.
    const std::int64_t coins =
        std::int64_t(coinsPerStructure) * brokenCount + std::int64_t(coinsPerPoint) * score;
    prefs.setInt("levelCoins",
                 static_cast<int>(std::clamp<std::int64_t>(coins, 0, std::numeric_limits<int>::max())));
    if (host::Text* text = timeText.get()) text->text = summary(brokenCount, elapsed);
    for (const auto& object : hideOnComplete)
        object->setActive(false);
    // Last, because GameCompleteManager reads the stored values when it starts.
    resultScreen->setActive(true);
}
