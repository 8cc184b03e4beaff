/*
 * Carries the player's changes from the widgets to the running game and into the stored
 * preferences. Each setter goes through change(), which applies the edit at once and leaves it in
 * pending_; store() writes that and empties it. While pending_ is set it is newer than the
 * preferences, so readers must prefer it.
 */
#include "host/ui/settings_panel.h"

#include "host/input/input.h"
#include "host/meta/class_registry.h"
#include "host/prefs/player_settings.h"
#include "host/scene/world_api.h"
#include "host/ui/widgets.h"

#include <algorithm>
#include <cmath>

namespace host {

HOST_COMPONENT(SettingsPanel)

namespace {
// Rounds before clamping: 49.5 gives 50, 120 gives 100 and -3 gives 0. Infinities and NaN are
// caught first, because lround has no meaningful result for them.
int percent(float value) {
    return std::isfinite(value) ? std::clamp(int(std::lround(value)), 0, 100) : 100;
}

} // namespace

template <typename Change> void SettingsPanel::change(Change&& edit) {
    // Starting from pending_ lets several edits made during one hold add up; reading the
    // preferences instead would drop the earlier ones.
    PlayerSettings settings = pending_ ? *pending_ : PlayerSettings::read(world().prefs());
    edit(settings);
    settings.apply(world());
    // A slider being dragged changes every frame: what it sets is heard at once and stored once, when the
    // pointer lets go (each store replaces the file and syncs it).
    pending_ = settings;
    if (!world().input().pointerHeld()) store();
}

// Does nothing without a pending change, so the frame check, deactivation and destruction can each
// call it, and only the first one writes.
void SettingsPanel::store() {
    if (!pending_) return;
    pending_->write(world().prefs());
    pending_.reset();
}

void SettingsPanel::onFrame() {
    if (pending_ && !world().input().pointerHeld()) store();
}

// The panel may close while the pointer is still down, and onFrame could then miss the release;
// storing here keeps the last value.
void SettingsPanel::onDeactivate() {
    store();
}

void SettingsPanel::onDestroy() {
    store();
}

void SettingsPanel::describe(ClassBuilder& c) {
    c.field<&SettingsPanel::volumeSlider>("volumeSlider");
    c.field<&SettingsPanel::shakeSlider>("shakeSlider");
    c.field<&SettingsPanel::reducedMotionText>("reducedMotionText");
    c.operation<&SettingsPanel::SetVolume>("SetVolume");
    c.operation<&SettingsPanel::SetShakeStrength>("SetShakeStrength");
    c.operation<&SettingsPanel::ToggleReducedMotion>("ToggleReducedMotion");
}

// Applies the stored settings even if the player never touches a widget, without writing them
// back.
void SettingsPanel::onStart() {
    const PlayerSettings settings = PlayerSettings::read(world().prefs());
    settings.apply(world());
    show();
}

void SettingsPanel::show() {
    const PlayerSettings settings = pending_ ? *pending_ : PlayerSettings::read(world().prefs());
    if (Slider* s = volumeSlider.get()) s->setValue(float(settings.volumePercent));
    if (Slider* s = shakeSlider.get()) s->setValue(float(settings.shakePercent));
    if (Text* t = reducedMotionText.get())
        t->text = settings.reducedMotion ? "Reduced motion: on" : "Reduced motion: off";
}

void SettingsPanel::SetVolume(float value) {
    change([value](PlayerSettings& s) { s.volumePercent = percent(value); });
}

void SettingsPanel::SetShakeStrength(float value) {
    change([value](PlayerSettings& s) { s.shakePercent = percent(value); });
}

// Unlike the sliders, which already show what the player dragged, the label has to be refreshed
// after the change.
void SettingsPanel::ToggleReducedMotion() {
    change([](PlayerSettings& s) { s.reducedMotion = !s.reducedMotion; });
    show();
}

} // namespace host
