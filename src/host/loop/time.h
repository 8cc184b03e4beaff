#pragma once

namespace host {

/// Frame time and game time. Game time is scaled time since the run started: it stands still at time
/// scale 0, and so does every wait and deferred call that counts it.
class Time {
  public:
    static constexpr double kFixedStep = 0.02;
    /// The most scaled time one frame runs: 3,000 fixed steps, what a 60 s frame runs at time scale 1.
    /// Beyond it (a long frame at a fast time scale) the rest of the frame's time is dropped, as a stall
    /// beyond the frame-time cap is, so that no frame runs longer than a bounded time.
    static constexpr double kMaxScaledFrame = 3000 * kFixedStep;

    /// Scaled seconds of this frame; the fixed step while physics steps run.
    [[nodiscard]] float deltaTime() const { return deltaTime_; }
    [[nodiscard]] float unscaledDeltaTime() const { return static_cast<float>(unscaledDelta_); }
    [[nodiscard]] float fixedDeltaTime() const { return static_cast<float>(kFixedStep); }
    [[nodiscard]] float timeScale() const { return timeScale_; }
    /// Negative scales are 0. While slow motion is not allowed (the player's reduced-motion setting), a
    /// scale between 0 and 1 runs at 1; pause (0) and faster scales are kept.
    void setTimeScale(float scale) {
        requestedScale_ = scale < 0 ? 0 : scale;
        timeScale_ = !slowMotionAllowed_ && requestedScale_ > 0 && requestedScale_ < 1 ? 1 : requestedScale_;
    }
    void setSlowMotionAllowed(bool allowed) {
        slowMotionAllowed_ = allowed;
        setTimeScale(requestedScale_);
    }
    /// Scaled game time since the run started.
    [[nodiscard]] double time() const { return time_; }
    /// Unscaled seconds since the run started.
    [[nodiscard]] double unscaledTime() const { return unscaledTime_; }
    [[nodiscard]] int frameCount() const { return frame_; }
    /// Frame times are capped here before scaling, so one long stall does not fling the simulation.
    [[nodiscard]] double maximumDeltaTime() const { return maxDelta_; }
    void setMaximumDeltaTime(double seconds) { maxDelta_ = seconds; }
    [[nodiscard]] bool inPhysicsStep() const { return inPhysicsStep_; }

    // The frame loop's side.
    void beginFrame(double unscaledSeconds) {
        double capped = unscaledSeconds < maxDelta_ ? unscaledSeconds : maxDelta_;
        if (capped < 0) capped = 0;
        unscaledDelta_ = capped;
        unscaledTime_ += unscaledSeconds;
        delta_ = capped * timeScale_;
        if (delta_ > kMaxScaledFrame) delta_ = kMaxScaledFrame;
        deltaTime_ = static_cast<float>(inPhysicsStep_ ? kFixedStep : delta_);
        time_ += delta_;
        accumulator_ += delta_;
    }
    /// True while another fixed step is due; consumes it.
    [[nodiscard]] bool takeFixedStep() {
        // A small tolerance keeps steps whole when frame times are sums of fractions (1/60 s).
        if (accumulator_ + 1e-9 < kFixedStep) return false;
        accumulator_ -= kFixedStep;
        return true;
    }
    void setInPhysicsStep(bool on) {
        inPhysicsStep_ = on;
        deltaTime_ = static_cast<float>(on ? kFixedStep : delta_);
    }
    void endFrame() { ++frame_; }

  private:
    double delta_ = 0, unscaledDelta_ = 0, time_ = 0, unscaledTime_ = 0, accumulator_ = 0;
    double maxDelta_ = 1.0 / 3.0;
    float timeScale_ = 1, requestedScale_ = 1;
    bool slowMotionAllowed_ = true;
    int frame_ = 0;
    bool inPhysicsStep_ = false;
    float deltaTime_ = 0; // what deltaTime() returns, kept ready: handlers ask for it all the time
};

} // namespace host
