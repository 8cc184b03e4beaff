// The synthesiser, the mixer and the SDL device backend (through SDL's disk driver, which writes the mixed
// output to a file).

#include "host/audio/audio_system.h"
#include "host/audio/builtin_sounds.h"
#include "host/audio/sdl/mixer.h"
#include "host/audio/sdl/sdl_audio_backend.h"
#include "host/audio/synth.h"
#include "host/platform/log.h"

#include "scoped_env.h"
#include "scratch_folder.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <thread>

namespace {

using host::Mixer;
using host::SampleData;

// The largest distance from zero on either side, and 0 for no samples. A NaN would slip through,
// because std::max keeps its first argument when the comparison is false, so finiteness needs a
// check of its own.
float peak(const std::vector<float>& s) {
    float m = 0;
    for (float v : s)
        m = std::max(m, std::fabs(v));
    return m;
}

// The sum is kept in double so that long clips do not lose their small squares to rounding. An
// empty clip gives 0 instead of a division by zero.
double rms(const std::vector<float>& s) {
    double sum = 0;
    for (float v : s)
        sum += double(v) * v;
    return s.empty() ? 0 : std::sqrt(sum / double(s.size()));
}

// Goes through the whole table of built-in clips and holds each to the same limits, then checks
// that an unknown name is refused by canSynthesize and gives an empty clip.
TEST(Synth, EveryBuiltinClipSoundsWithinRangeAndIsItsOwn) {
    std::vector<std::vector<float>> sounds;
    for (const host::BuiltinSound& sound : host::builtinSounds()) {
        const std::string_view name = sound.name;
        SCOPED_TRACE(std::string(name));
        ASSERT_TRUE(host::canSynthesize(name));
        std::vector<float> s = host::synthesize(name, 48000);
        // At 48000 samples a second these bounds are 480 samples, or 10 ms, and 288000 samples, or
        // 6 s.
        ASSERT_GT(s.size(), 48000u / 100);
        EXPECT_LE(s.size(), 48000u * 6);
        EXPECT_NEAR(peak(s), sound.peak, 1e-5) << "normalised to its peak";
        EXPECT_GT(rms(s), 0.02);
        for (float v : s)
            ASSERT_TRUE(std::isfinite(v));
        EXPECT_EQ(s, host::synthesize(name, 48000)) << "the same on every call";
        // Clips are added to the list in table order, one at the end of each turn, so index k here
        // is also the table index of the clip compared with, and its name can be printed.
        for (std::size_t k = 0; k < sounds.size(); ++k)
            EXPECT_NE(s, sounds[k]) << "same as " << host::builtinSounds()[k].name;
        sounds.push_back(std::move(s));
    }
    EXPECT_FALSE(host::canSynthesize("no such sound"));
    EXPECT_TRUE(host::synthesize("no such sound", 48000).empty());
}

TEST(Synth, LengthFollowsTheSampleRate) {
    // The two lengths should stand as 48000 to 22050, about 2.177. The tolerance leaves room for
    // each length being rounded to a whole number of samples.
    const auto at48 = host::synthesize("pistol", 48000).size(),
               at22 = host::synthesize("pistol", 22050).size();
    EXPECT_NEAR(double(at48) / double(at22), 48000.0 / 22050.0, 0.01);
}

TEST(Synth, LoopsRunIntoTheirStart) {
    for (const char* name : {"laser", "alarm", "ufo", "planeSimple", "planeA10", "magnet"}) {
        SCOPED_TRACE(name);
        ASSERT_TRUE(host::findBuiltinSound(name)->loop);
        const std::vector<float> s = host::synthesize(name, 48000);
        // The step across the loop point is no bigger than the largest step inside the sound.
        float largest = 0;
        // The largest step between neighbours measures how fast this sound normally moves. A jump
        // from the last sample back to the first that is bigger than that would be heard as a
        // click on every turn of the loop.
        for (std::size_t i = 1; i < s.size(); ++i)
            largest = std::max(largest, std::fabs(s[i] - s[i - 1]));
        EXPECT_LE(std::fabs(s.front() - s.back()), largest * 1.01f);
    }
}

// A clip holds one sample per frame, while the mixer's output holds two, so a clip of 4 frames
// fills 8 output values. A constant level makes the expected sums easy to work out.
SampleData constant(float value, std::size_t frames) {
    return std::make_shared<const std::vector<float>>(frames, value);
}

std::vector<float> mixFrames(Mixer& m, std::size_t frames) {
    // The buffer starts out full of 99 so that a mix which added to its contents, or left a part
    // unwritten, would show up at once. Silence therefore has to be written too.
    std::vector<float> out(frames * 2, 99.0f);
    m.mix(out);
    return out;
}

TEST(Mixer, OneShotsOverlapAndEnd) {
    Mixer m;
    m.start(Mixer::kOneShot, constant(0.1f, 4), 1, false);
    m.start(Mixer::kOneShot, constant(0.2f, 2), 1, false);
    const std::vector<float> out = mixFrames(m, 6);
    // Left and right follow each other: frames 0 and 1 hold 0.1 + 0.2 = 0.3, frames 2 and 3 only
    // the longer clip's 0.1, and frames 4 and 5 are silent because both have ended.
    const std::vector<float> expected = {0.3f, 0.3f, 0.3f, 0.3f, 0.1f, 0.1f, 0.1f, 0.1f, 0, 0, 0, 0};
    for (std::size_t i = 0; i < out.size(); ++i)
        EXPECT_NEAR(out[i], expected[i], 1e-6) << i;
    EXPECT_EQ(m.activeVoices(), 0u);
}

TEST(Mixer, VoicesLoopReplaceAndStopWithAFade) {
    Mixer m;
    // A clip of 3 frames has to wrap three times to fill 10 frames. Its level is 0.5 at a volume
    // of 0.5, so each output value is 0.25, with no gap at the wraps.
    m.start(7, constant(0.5f, 3), 0.5f, true);
    std::vector<float> out = mixFrames(m, 10);
    for (float v : out)
        EXPECT_NEAR(v, 0.25f, 1e-6);
    m.start(7, constant(0.1f, 1000), 1, false); // the voice now plays something else, once
    // Starting a voice id that is already in use replaces what it played, so the count stays at
    // one; only kOneShot starts pile up.
    EXPECT_EQ(m.activeVoices(), 1u);
    EXPECT_NEAR(mixFrames(m, 1)[0], 0.1f, 1e-6);

    m.start(8, constant(0.5f, 10), 1, true);
    // A stop does not cut the voice off: it fades over kFadeFrames. The voice loops, so its 10
    // frames cannot run out first and pass for a fade.
    m.stop(8);
    out = mixFrames(m, Mixer::kFadeFrames + 4);
    // The index is the left value of the fade's last frame. Voice 7 gives 0.1 of it, so less than
    // 0.02 of voice 8's original 0.5 may be left there.
    EXPECT_LT(out[2 * (Mixer::kFadeFrames - 1)], 0.12f) << "faded out";
    EXPECT_NEAR(out[2 * (Mixer::kFadeFrames + 2)], 0.1f, 1e-6) << "only voice 7 is left";
    EXPECT_FALSE(m.isPlaying(8));
    m.stop(12345); // unknown: nothing happens
    EXPECT_TRUE(m.isPlaying(7));
}

TEST(Mixer, PauseHoldsThePlaceAndVolumeScales) {
    Mixer m;
    // Every sample differs, so the output tells where playback stands. The first sample at half
    // volume is 0.05; had the two paused frames moved the clip on, the third sample would come out
    // as 0.15.
    auto ramp = std::make_shared<const std::vector<float>>(std::vector<float>{0.1f, 0.2f, 0.3f});
    m.start(Mixer::kOneShot, ramp, 1, false);
    m.setPaused(true);
    EXPECT_EQ(mixFrames(m, 2), std::vector<float>(4, 0.0f));
    m.setPaused(false);
    m.setVolume(0.5f);
    const std::vector<float> out = mixFrames(m, 1);
    EXPECT_NEAR(out[0], 0.05f, 1e-6);
}

TEST(Mixer, LoudSumsAreLimitedAndFullVoiceListsDropTheOldestOneShot) {
    // This mixer has room for three voices, which the loop fills. Their plain sum is 2.7, so the
    // output has to be squeezed below 1 while staying louder than a single voice at 0.9.
    Mixer m(3);
    for (int i = 0; i < 3; ++i)
        m.start(Mixer::kOneShot, constant(0.9f, 100), 1, false);
    const std::vector<float> out = mixFrames(m, 1);
    EXPECT_LT(out[0], 1.0f);
    EXPECT_GT(out[0], 0.9f);
    // Levels as low as a half pass the limiter unchanged on both sides of zero, so quiet mixes are
    // not coloured by it.
    EXPECT_FLOAT_EQ(host::softLimit(0.5f), 0.5f);
    EXPECT_FLOAT_EQ(host::softLimit(-0.5f), -0.5f);

    m.start(5, constant(0.1f, 100), 1, true); // a fourth voice: the oldest one-shot gives way
    EXPECT_EQ(m.activeVoices(), 3u);
    EXPECT_TRUE(m.isPlaying(5));
}

using test_support::ScopedEnv;

// Gives each test a scratch folder with a sounds folder in it, and a way to run a real SDL backend
// whose output can be read back as samples.
class DiskAudio : public ::testing::Test {
  protected:
    void SetUp() override { std::filesystem::create_directories(dir_ / "sounds"); }

    /// Plays through SDL's disk driver for a while and returns the stereo samples it wrote from the moment
    /// `play` ran.
    std::vector<float> record(const std::function<void(host::SdlAudioBackend&)>& play, double seconds = 0.4,
                              host::SdlAudioBackend::ClipFiles files = {}) {
        const std::filesystem::path out = dir_ / "out.raw";
        // The size in bytes of one stereo frame of floats, 8 where a float has 4 bytes.
        constexpr std::uintmax_t kFrame = 2 * sizeof(float);
        std::uintmax_t start = 0;
        {
            // Both variables must be set before the backend opens its device. Locals go in reverse
            // order, so at the end of this block the backend is destroyed first and the variables
            // are restored after it; the file is read only once the backend is gone.
            ScopedEnv driver("SDL_AUDIODRIVER", "disk");
            ScopedEnv file("SDL_DISKAUDIOFILE", out.c_str());
            host::SdlAudioBackend backend;
            const std::filesystem::path sounds = dir_ / "sounds";
            // A test that gives no lookup of its own gets this one: the clip's name with .wav in
            // the scratch sounds folder, or an empty path if there is no such file, which leaves
            // the built-in clip in use.
            if (!files)
                files = [sounds](std::string_view name) {
                    const auto f = sounds / (std::string(name) + ".wav");
                    return std::filesystem::exists(f) ? f : std::filesystem::path();
                };
            EXPECT_TRUE(backend.open(log_, files));
            // The driver writes silence from the moment the device opens, in real time, so a slow start
            // (the synthesiser in a debug build on a busy machine) leaves a long silent lead. Only what
            // comes after `play` counts: wait for that much output beyond what was there before it, within
            // reason.
            std::error_code ec;
            // Rounded down to a whole frame, so that cutting here cannot split a float or swap
            // left and right: with 8-byte frames, 1003 bytes become 1000.
            start =
                std::filesystem::exists(out, ec) ? std::filesystem::file_size(out, ec) / kFrame * kFrame : 0;
            play(backend);
            // The wait is counted in output bytes and not in time: 0.4 s at a rate of 48000, for
            // example, is 19200 frames or 153600 bytes past the start.
            const auto enough = start + std::uintmax_t(seconds * backend.sampleRate()) * kFrame;
            const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
            while ((!std::filesystem::exists(out, ec) || std::filesystem::file_size(out, ec) < enough) &&
                   std::chrono::steady_clock::now() < deadline)
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        std::ifstream in(out, std::ios::binary);
        std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        // The cut is capped at the file's size, so a file shorter than expected gives no samples
        // instead of an iterator past the end.
        bytes.erase(bytes.begin(),
                    bytes.begin() + std::ptrdiff_t(std::min<std::uintmax_t>(start, bytes.size())));
        // The division drops an incomplete float at the end of the file, and the copy below then
        // takes whole samples only.
        std::vector<float> samples(bytes.size() / sizeof(float));
        std::memcpy(samples.data(), bytes.data(), samples.size() * sizeof(float));
        return samples;
    }

    test_support::ScratchFolder scratch_{"sandbox-audio"};
    // Bound to the path that scratch_ hands out, so it has to be declared after scratch_: members
    // are initialised in the order of their declaration.
    const std::filesystem::path& dir_ = scratch_.path();
    host::Log log_;
};

TEST_F(DiskAudio, ABuiltinClipReachesTheDevice) {
    const std::vector<float> samples =
        record([](host::SdlAudioBackend& b) { b.oneShot("/Sounds", {"shotGun"}, 1); });
    // Checked on its own because peak gives 0 for an empty recording, which would look like a
    // silent device instead of one that wrote nothing.
    ASSERT_FALSE(samples.empty());
    EXPECT_GT(peak(samples), 0.2f);
}

/// One second of a constant level of 0.25, 16-bit mono at 22050 Hz.
void writeLevelWav(const std::filesystem::path& file) {
    const int rate = 22050;
    // Full scale is 32768 for 16-bit samples, and 8192 / 32768 = 0.25.
    const std::int16_t level = 8192; // 0.25
    std::ofstream wav(file, std::ios::binary);
    // These write a value's bytes as they lie in memory, which is the order WAV asks for on a
    // little-endian machine.
    auto u32 = [&wav](std::uint32_t v) { wav.write(reinterpret_cast<const char*>(&v), 4); };
    auto u16 = [&wav](std::uint16_t v) { wav.write(reinterpret_cast<const char*>(&v), 2); };
    wav.write("RIFF", 4);
    // The RIFF size counts what follows this field: 4 bytes for WAVE, 24 for the format chunk and
    // 8 for the data chunk's header make 36, and 22050 samples of 2 bytes add 44100.
    u32(36 + rate * 2);
    wav.write("WAVEfmt ", 8);
    u32(16);
    // Format 1 is plain PCM, and the next 1 is the number of channels. After the rate come 44100
    // bytes a second, 2 bytes a frame and 16 bits a sample, which have to agree with each other.
    u16(1);
    u16(1);
    u32(rate);
    u32(rate * 2);
    u16(2);
    u16(16);
    wav.write("data", 4);
    u32(rate * 2);
    for (int i = 0; i < rate; ++i)
        wav.write(reinterpret_cast<const char*>(&level), 2);
    wav.close();
}

/// How many samples hold that level.
std::size_t atLevel(const std::vector<float>& samples) {
    std::size_t n = 0;
    // The comparison counts as 1 or 0. The margin of 0.01 allows for small changes to the level on
    // its way through the conversion and the mixer.
    for (float v : samples)
        n += std::fabs(v - 0.25f) < 0.01f;
    return n;
}

TEST_F(DiskAudio, AWavFileInSoundsIsPlayedInsteadOfTheSynthesiser) {
    // The output must hold the file's level.
    writeLevelWav(dir_ / "sounds" / "click.wav");
    // A loop keeps the level up for the whole recording, however long it turns out. A quarter of
    // the samples is enough to pass, which leaves room for silence before the sound reaches the
    // output.
    const std::vector<float> samples =
        record([](host::SdlAudioBackend& b) { b.loopStart(3, "/S", {"click"}, 1); });
    EXPECT_GT(atLevel(samples), samples.size() / 4);
}

TEST_F(DiskAudio, ASoundsFolderNamedAfterTheDeviceOpenedStillReplacesABuiltinClip) {
    // The device makes every built-in clip when it opens; the game's data folder, and so its sounds, may
    // be given only after that.
    ASSERT_TRUE(host::findBuiltinSound("click"));
    writeLevelWav(dir_ / "sounds" / "click.wav");
    std::unique_ptr<host::AudioSystem> system;
    const std::vector<float> samples = record(
        [&](host::SdlAudioBackend& b) {
            // This runs only after the backend has opened. Until then the lookup below finds no
            // system and returns an empty path, so the file can be found only if the backend asks
            // again when the clip is started.
            system = std::make_unique<host::AudioSystem>(b);
            system->setSoundFolder(dir_ / "sounds");
            b.loopStart(3, "/S", {"click"}, 1);
        },
        0.4,
        [&system](std::string_view name) {
            return system ? system->clipFile(name) : std::filesystem::path();
        });
    EXPECT_GT(atLevel(samples), samples.size() / 4);
}

TEST_F(DiskAudio, PausedDeviceWritesNothingAudible) {
    const std::vector<float> samples = record([](host::SdlAudioBackend& b) {
        // The pause comes before the shot, so no part of the sound can reach the file ahead of it.
        // The device still writes silence, which is what lets record reach its length.
        b.setPaused(true);
        b.oneShot("/Sounds", {"nuke"}, 1);
    });
    EXPECT_LT(peak(samples), 1e-6f);
}

TEST(SilentAudio, WithoutADeviceTheGameRunsSilentAfterOneLogLine) {
    // SDL finds no driver of this name, so opening fails the same way on a machine that has
    // working sound.
    ScopedEnv driver("SDL_AUDIODRIVER", "no-such-driver");
    host::Log log;
    host::SdlAudioBackend backend;
    EXPECT_FALSE(backend.open(log, {}));
    EXPECT_FALSE(backend.isOpen());
    // Each call has to be harmless on a backend that never opened, and must not log: the one line
    // expected below is the one from open.
    backend.oneShot("/Sounds", {"nuke"}, 1);
    backend.loopStart(1, "/Sounds", {"laser"}, 1);
    backend.loopStop(1, "/Sounds", {"laser"});
    backend.setVolume(0.5f);
    EXPECT_EQ(log.lines().size(), 1u);
    EXPECT_EQ(backend.activeVoices(), 0u);
}

} // namespace
