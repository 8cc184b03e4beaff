#pragma once

// What a session script may ask for: the runner refuses a line beyond these, and the desktop's recorder
// writes nothing beyond them.

namespace app {

/// A script runs at most this many frames in all, so that the frame counter and the clocks stay in range
/// and no line asks for a run that would never end (10^8 frames: about 19 days at 1/60 s).
inline constexpr long long kMaxScriptFrames = 100'000'000;
/// The longest unscaled frame time, for `dt`, `maxdt` and `--dt`.
inline constexpr double kMaxFrameSeconds = 60;
/// The fastest time scale a script may set: a frame's scaled time, and its physics steps, stay bounded.
inline constexpr double kMaxTimeScale = 100;

} // namespace app
