#pragma once

#include "host/loop/routine.h"
#include "host/scene/component.h"
#include "host/scene/ref.h"
#include "host/scene/scene_object.h"
#include "host/ui/widgets.h"

/// The consent screen of the first scene: an age on a slider, a link to the privacy-policy page, accept
/// and reject. Acceptance is stored, so later runs pass the screen by themselves after one second.
class PrivacyPolicy : public host::Component {
  public:
    host::Ref<host::SceneObject> logo;
    /// Shown while a stored consent lets play continue by itself, hidden otherwise.
    host::Ref<host::SceneObject> parentObj;
    /// An instance on a button leaves the age slider alone.
    bool IsButton = false;
    host::Ref<host::Slider> _AgeSlider;
    host::Ref<host::Text> AgeText;

    /// The consent gate.
    void onActivate() override;
    /// Reads the age from the slider and follows its changes (not on a button's instance).
    void onStart() override;

    /// Stores the age flag and the consent, then continues to the scene with build index 1.
    void PrivacyAccepted();
    /// Writes "GDPR": 1 for an age over 16, else 0.
    void SetGDPR_AgePrefsValue();
    /// Quits at once; nothing is stored.
    void PrivacyRejected();
    /// Opens the privacy-policy page, whose address is an advertising setting, in the web browser.
    void GoTOPrivacyLink();
    /// Waits 1 s of game time, then continues to the scene with build index 1.
    host::Routine PlayGameNow();

    static void describe(host::ClassBuilder& c);

  private:
    void ageChanged(float value);

    int AgeValueCheck = 0;
};
