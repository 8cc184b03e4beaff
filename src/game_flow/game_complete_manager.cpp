/*
 * Turns the stored outcome of a level into a result screen, once, when the object starts. The
 * status picks the failed or the completed branch, and the completed one also writes progress and
 * coins back to the preferences. "levelStatus", "RemainingAgents" and "levelCoins" must therefore
 * be stored before this object is switched on.
 */
#include "game_flow/game_complete_manager.h"

#include "game_flow/saturating.h"
#include "host/data/scene_manager.h"
#include "host/meta/class_registry.h"
#include "host/prefs/preferences.h"
#include "host/scene/world_api.h"

HOST_COMPONENT(GameCompleteManager)

void GameCompleteManager::describe(host::ClassBuilder& c) {
    using G = GameCompleteManager;
    c.field<&G::levelFailed>("levelFailed");
    c.field<&G::levelComplete>("levelComplete");
    c.field<&G::levelFailedSound>("levelFailedSound");
    c.field<&G::levelCompleteSound>("levelCompleteSound");
    c.field<&G::coinsEarned>("coinsEarned");
    c.field<&G::coinsEarned2>("coinsEarned2");
    c.field<&G::star2>("star2");
    c.field<&G::star3>("star3");
    c.field<&G::loading>("loading");
    c.operation<&G::NextLevel>("NextLevel");
    c.operation<&G::RestartLevel>("RestartLevel");
}

void GameCompleteManager::onStart() {
    host::Preferences& prefs = world().prefs();
    const int status = prefs.getInt("levelStatus");
    // A status other than 0 or 1 shows neither panel and books nothing.
    if (status == 0) {
        coinsEarned->text = "0";
        coinsEarned2->text = "0";
        levelFailed->setActive(true);
        levelFailedSound->setActive(true);
    } else if (status == 1) {
        const int score = prefs.getInt("RemainingAgents");
        // 16 or more lights both stars, 10 to 15 only `star2`, less neither: a score of 13 turns
        // `star2` on and `star3` off.
        if (score >= 16) {
            star2->setActive(true);
            star3->setActive(true);
        } else if (score >= 10) {
            star2->setActive(true);
            star3->setActive(false);
        } else {
            star2->setActive(false);
            star3->setActive(false);
        }
        prefs.setInt("level", game_flow::saturatingAdd(prefs.getInt("level"), 1));
        const int levelCoins = prefs.getInt("levelCoins");
        prefs.setInt("Coins", game_flow::saturatingAdd(prefs.getInt("Coins"), levelCoins));
        coinsEarned->text = std::to_string(levelCoins);
        coinsEarned2->text = std::to_string(levelCoins);
        // Must follow the increment: finishing level 20 stores 21, which wraps to 1 here.
        if (prefs.getInt("level") == 21) prefs.setInt("level", 1);
        levelCompleteSound->setActive(true);
        levelComplete->setActive(true);
    }
}

void GameCompleteManager::NextLevel() {
    loading->setActive(true);
    world().scenes().load("Gameplay");
}

void GameCompleteManager::RestartLevel() {
    loading->setActive(true);
    world().scenes().load("Gameplay");
}
