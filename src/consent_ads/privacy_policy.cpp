/*
 * Gates the start of play on a stored consent. On activation the preference "Accepted" decides: at
 * 1 a timed routine loads the play scene, otherwise the screen waits for its operations to be
 * called. Meanwhile the slider's listener keeps AgeValueCheck current, and accepting turns that
 * number into the "GDPR" preference before leaving the scene.
 */
#include "consent_ads/privacy_policy.h"

#include "host/ads/ad_service.h"
#include "host/data/scene_manager.h"
#include "host/meta/class_registry.h"
#include "host/platform/number_text.h"
#include "host/platform/platform.h"
#include "host/prefs/preferences.h"
#include "host/scene/world_api.h"

#include <climits>
#include <cmath>
#include <string>

HOST_COMPONENT(PrivacyPolicy)

namespace {
constexpr int kPlayScene = 1; // build index of the scene that play continues in
constexpr double kAutomaticContinueDelay = 1;
constexpr int kOldestWithoutFlag = 16; // "GDPR" is 1 only for an age above this

/// The slider value truncated toward zero; values beyond the int range stop at its ends.
int truncatedAge(float value) {
    // NaN fails both range comparisons below and would reach the cast, where its conversion to int
    // is undefined.
    if (std::isnan(value)) return 0;
    const double whole = std::trunc(static_cast<double>(value));
    // Casting a double outside the int range is undefined too, so both ends are caught first; 16.9
    // passes through as 16 and -0.5 as 0.
    if (whole <= static_cast<double>(INT_MIN)) return INT_MIN;
    if (whole >= static_cast<double>(INT_MAX)) return INT_MAX;
    return static_cast<int>(whole);
}

/// The shortest text that reads back as the same float: "17" for a whole number, "16.9" for 16.9.
std::string numberText(float value) {
    return host::shortestText(value);
}
} // namespace

void PrivacyPolicy::describe(host::ClassBuilder& c) {
    using P = PrivacyPolicy;
    c.field<&P::logo>("logo");
    c.field<&P::parentObj>("parentObj");
    c.field<&P::IsButton>("IsButton");
    c.field<&P::_AgeSlider>("_AgeSlider");
    c.field<&P::AgeText>("AgeText");
    c.privateField<&P::AgeValueCheck>("AgeValueCheck");
    c.operation<&P::PrivacyAccepted>("PrivacyAccepted");
    c.operation<&P::SetGDPR_AgePrefsValue>("SetGDPR_AgePrefsValue");
    c.operation<&P::PrivacyRejected>("PrivacyRejected");
    c.operation<&P::GoTOPrivacyLink>("GoTOPrivacyLink");
    c.routine<&P::PlayGameNow>("PlayGameNow");
}

void PrivacyPolicy::onActivate() {
    world().platform().app.setSleepTimeout(host::Application::kNeverSleep);
    if (world().prefs().getInt("Accepted") == 1) {
        parentObj->setActive(true);
        startRoutine("PlayGameNow");
    } else {
        parentObj->setActive(false);
    }
}

void PrivacyPolicy::onStart() {
    // Leaving here means _AgeSlider and AgeText are never dereferenced at start, so a button's
    // instance needs neither.
    if (IsButton) return;
    host::Slider& slider = *_AgeSlider;
    AgeValueCheck = truncatedAge(slider.value);
    AgeText->text = std::to_string(AgeValueCheck);
    world().log().write("AgeValueCheck  : " + std::to_string(AgeValueCheck));
    slider.addValueListener(*this, [this](float value) { ageChanged(value); });
}

void PrivacyPolicy::ageChanged(float value) {
    // The label keeps the fraction that the stored age drops: at 16.9 it reads "16.9" while
    // AgeValueCheck becomes 16.
    AgeText->text = numberText(value);
    AgeValueCheck = truncatedAge(value);
}

void PrivacyPolicy::PrivacyAccepted() {
    // Both preferences are set before the load is requested, so the next scene can read them.
    SetGDPR_AgePrefsValue();
    world().prefs().setInt("Accepted", 1);
    world().scenes().load(kPlayScene);
}

void PrivacyPolicy::SetGDPR_AgePrefsValue() {
    world().log().write("AgeValueCheck  : " + std::to_string(AgeValueCheck));
    // The comparison is strict: 16 stores 0 and 17 stores 1.
    world().prefs().setInt("GDPR", AgeValueCheck > kOldestWithoutFlag ? 1 : 0);
}

void PrivacyPolicy::PrivacyRejected() {
    world().platform().app.quit();
}

void PrivacyPolicy::GoTOPrivacyLink() {
    const std::string address = world().ads().settings().privacyPolicyUrl;
    world().log().write("Opening the privacy policy: " + address);
    world().platform().webPages.open(address);
}

host::Routine PrivacyPolicy::PlayGameNow() {
    co_await host::wait(kAutomaticContinueDelay);
    world().scenes().load(kPlayScene);
}
