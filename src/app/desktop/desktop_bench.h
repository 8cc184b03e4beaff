#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>

namespace host {
class GlRenderer;
class WorldApi;
enum class QualityMode;
} // namespace host

namespace app {

struct DesktopOptions;

/// The desktop's benchmark: the load it adds to the scene (a field of boxes, particle systems, debris in
/// batches) and the timing of the frames once warmed up, reported as one RESULT line at the end.
class DesktopBench {
  public:
    explicit DesktopBench(const DesktopOptions& options);

    /// Adds the boxes and particle systems, once the scene has loaded.
    void addLoad(host::WorldApi& world);
    /// Before each frame: the next batch of debris when its time has come, and the great break-up as the
    /// warm-up ends.
    void beforeFrame(host::WorldApi& world);
    /// Whether the frames are being measured (the warm-up is over).
    [[nodiscard]] bool measuring() const { return start_ != 0; }
    /// Times of a drawn frame's parts, in performance-counter ticks, and what it drew.
    void addDrawnFrame(std::uint64_t world, std::uint64_t draw, std::uint64_t paint,
                       const host::GlRenderer& renderer);
    /// After each frame, with the frames run so far: starts measuring at the end of the warm-up.
    void frameEnded(int frames);
    /// The RESULT line, when asked for and measured.
    void report(const host::WorldApi& world, const host::GlRenderer& renderer, host::QualityMode quality,
                int width, int height, int frames) const;

  private:
    const DesktopOptions& options_;
    int debrisAdded_ = 0;
    int piecesBroken_ = -1; // -1 until the break-up
    int warmup_;
    std::uint64_t start_ = 0;
    // Time spent, once measuring, in the world's frame, in the renderer's draw call (the scene's traversal
    // and GL submission, before the driver rasterises) and in painting the widgets.
    std::uint64_t world_ = 0, draw_ = 0, paint_ = 0;
    std::uint64_t worstCpu_ = 0;                             // the most world + draw + paint of one frame
    std::array<std::uint64_t, 60> lastCpu_{};                // world + draw + paint of the last 60 frames
    std::array<std::uint64_t, 60> lastWorld_{}, lastDraw_{}; // and the world's and the draw's parts
    // The main thread's processor time from the start of a frame to the end of its painting, in ns, for
    // the last 60 frames: the wall time above also counts waits for the software rasteriser's threads.
    std::array<std::uint64_t, 60> lastThreadCpu_{};
    std::uint64_t frameThreadCpu_ = 0; // at the start of the frame
    std::size_t drawnFrames_ = 0;
    double prepare_ = 0;            // seconds of the renderer's own mesh work, once measuring
    double scale_ = 0;              // sum of the render scales of the measured frames
    int shadowMaps_ = 0;            // measured frames that drew the shadow map (the others reused it)
    std::size_t shadowCasters_ = 0; // instances drawn into the shadow map over the measured frames
    struct Closer {
        void operator()(std::FILE* f) const { std::fclose(f); }
    };
    std::unique_ptr<std::FILE, Closer> perFrame_; // --bench-per-frame's file, once measuring
};

/// "auto", "low" or "high".
[[nodiscard]] const char* qualityName(host::QualityMode mode);

} // namespace app
