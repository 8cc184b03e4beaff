#pragma once

#include "host/meta/field_type_fwd.h"
#include "host/scene/component.h"

#include <array>
#include <utility>

namespace host {

class WorldApi;

/// How the desktop renderer trades detail for frame rate.
enum class QualityMode {
    Auto, // the 3D scene's resolution and the shadows' detail follow the frame rate, to hold 60 a second
    Low,  // the least detail the automatic mode goes down to
    High, // full resolution and full shadow detail, whatever the frame rate
};
template <> struct EnumNames<QualityMode> {
    static constexpr std::pair<const char*, QualityMode> values[] = {
        {"auto", QualityMode::Auto}, {"low", QualityMode::Low}, {"high", QualityMode::High}};
};

/// The scene's drawing quality, set in its scene data on any live object (the game's scenes put it on
/// the main camera). A scene without one is drawn in the automatic mode; the desktop's --quality option
/// overrides either.
class RenderQuality : public Component {
  public:
    QualityMode mode = QualityMode::Auto;
    static void describe(ClassBuilder& c);
    /// The first active one in the scene, or null.
    [[nodiscard]] static const RenderQuality* find(const WorldApi& world);
};

/// One step of drawing detail: the fraction of the window's resolution at which the 3D scene is drawn, the
/// size of the sun's shadow map, and the most point lights that light the scene (those that matter most to
/// the view: bright, wide and near).
struct QualityLevel {
    float renderScale;
    int shadowMapSize;
    int pointLights;
};

/// Chooses the quality level from the frame times that the window reports. High and low fix the first and
/// last level. The automatic mode starts at full detail and looks at windows of frames: a window slower than
/// the budget of 1/60 s (by more than a frame's jitter) steps down one level at once, and after a run of
/// windows within the budget it tries one level up. A try that turns out too slow steps back down and waits
/// twice as long before the next, so that the level settles where the frame rate holds instead of swinging.
class QualityGovernor {
  public:
    static constexpr std::array<QualityLevel, 6> kLevels{{
        {1.0f, 1024, 8},
        {0.9f, 1024, 8},
        {0.85f, 768, 8},
        {0.8f, 768, 4},
        {0.75f, 512, 4},
        {0.7f, 512, 2},
    }};
    static constexpr int kWindow = 15;      // frames a decision looks at
    static constexpr int kFirstWait = 4;    // windows within the budget before the first try up
    static constexpr int kLongestWait = 64; // ... and at most, after failed tries
    static constexpr double kSlower = 1.03; // a window's mean frame time beyond budget × this is too slow
    static constexpr double kWithin = 1.02; // ... and up to budget × this is within it
    static constexpr double kHitch = 0.25;  // a frame this long (a load, a moved window) is not counted

    explicit QualityGovernor(double framesPerSecond = 60) : budget_(1 / framesPerSecond) {}

    /// Changing the mode starts over: at the fixed level, or at full detail for the automatic mode.
    void setMode(QualityMode mode);
    [[nodiscard]] QualityMode mode() const { return mode_; }
    /// Reports the time between the starts of the last two frames drawn; true when the level changed.
    bool addFrame(double seconds);
    [[nodiscard]] const QualityLevel& level() const { return kLevels[index_]; }
    [[nodiscard]] std::size_t levelIndex() const { return index_; }
    /// Frames are being passed over after a change of level.
    [[nodiscard]] bool settling() const { return settle_ > 0; }

  private:
    void moveTo(std::size_t index);

    double budget_;
    QualityMode mode_ = QualityMode::Auto;
    std::size_t index_ = 0;
    int settle_ = 0; // frames still to pass over after a change
    int frames_ = 0;
    double sum_ = 0;
    int windowsWithin_ = 0;
    int wait_ = kFirstWait;
    bool trying_ = false; // the last change was a try up, not yet confirmed
};

} // namespace host
