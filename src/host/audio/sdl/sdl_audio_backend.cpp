#include "host/audio/sdl/sdl_audio_backend.h"

#include "host/audio/builtin_sounds.h"
#include "host/audio/synth.h"
#include "host/platform/file_reader.h"
#include "host/platform/log.h"

#include <SDL.h>

#include <cstring>
#if !defined(__EMSCRIPTEN__)
#include <dlfcn.h>
#endif
#include <string>

namespace host {

namespace {
// A minute of 48 kHz stereo 16-bit sound is 11 MB; a sound file beyond this is not read.
constexpr std::size_t kMaxWavBytes = std::size_t(64) << 20;

#if defined(__EMSCRIPTEN__)
// The browser's sound has no ALSA under it, and a page loads no libraries.
void quietAlsa() {}
#else
void ignoreAlsaError(const char*, int, const char*, int, const char*, ...) {}

/// ALSA writes its own lines to stderr while SDL looks for a device on a machine without one; the
/// backend's single log line says what matters. SDL opens the same library later, handler and all.
void quietAlsa() {
    static void* const alsa = dlopen("libasound.so.2", RTLD_NOW | RTLD_LOCAL);
    if (!alsa) return;
    using Handler = void (*)(const char*, int, const char*, int, const char*, ...);
    using SetHandler = int (*)(Handler);
    if (auto set = reinterpret_cast<SetHandler>(dlsym(alsa, "snd_lib_error_set_handler")))
        set(&ignoreAlsaError);
}
#endif
} // namespace

// With no device there is no audio thread to keep out, so locking is skipped. The id is copied, so
// the unlock goes to the device that was locked.
class SdlAudioBackend::Locked {
  public:
    explicit Locked(const SdlAudioBackend& b) : device_(b.device_) {
        if (device_) SDL_LockAudioDevice(device_);
    }
    Locked(const Locked&) = delete;
    Locked& operator=(const Locked&) = delete;
    ~Locked() {
        if (device_) SDL_UnlockAudioDevice(device_);
    }

  private:
    SDL_AudioDeviceID device_;
};

SdlAudioBackend::~SdlAudioBackend() {
    // Closing the device ends the callback, which uses the mixer, before the members are
    // destroyed.
    if (device_) SDL_CloseAudioDevice(device_);
    if (audioInitialized_) SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

bool SdlAudioBackend::open(Log& log, ClipFiles clipFiles) {
    log_ = &log;
    clipFiles_ = std::move(clipFiles);
    if (device_) return true;
    if (!audioInitialized_) {
        quietAlsa();
        if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
            log.write(std::string("audio: no sound (") + SDL_GetError() + ")");
            return false;
        }
        audioInitialized_ = true;
    }
    SDL_AudioSpec want{}, have{};
    want.freq = 48000;
    want.format = AUDIO_F32SYS;
    want.channels = 2;
    want.samples = 1024;
    want.callback = &SdlAudioBackend::fill;
    want.userdata = this;
    // Format and channels are ours to choose (SDL converts); only the rate may follow the device.
    device_ = SDL_OpenAudioDevice(nullptr, 0, &want, &have, SDL_AUDIO_ALLOW_FREQUENCY_CHANGE);
    if (device_ == 0) {
        log.write(std::string("audio: no sound device, playing silent (") + SDL_GetError() + ")");
        return false;
    }
    sampleRate_ = have.freq;
    cache_.clear(); // anything cached was for another rate
    prepareBuiltinClips();
    SDL_PauseAudioDevice(device_, mixer_.paused() ? 1 : 0);
    return true;
}

void SdlAudioBackend::prepareBuiltinClips() {
    for (const BuiltinSound& sound : builtinSounds())
        (void)samples(AudioClip{std::string(sound.name)});
}

void SdlAudioBackend::clipFilesChanged() {
    // Voices already playing hold their own samples; what starts from now on is made again from the new
    // files at its first use (the game names its data folder once, before the device opens).
    cache_.clear();
}

void SdlAudioBackend::fill(void* self, unsigned char* stream, int bytes) {
    auto* backend = static_cast<SdlAudioBackend*>(self);
    float* out = reinterpret_cast<float*>(stream);
    // The byte count covers both channels: 8192 bytes are 2048 floats, or 1024 stereo frames.
    backend->mixer_.mix(std::span<float>(out, std::size_t(bytes) / sizeof(float)));
}

std::size_t SdlAudioBackend::activeVoices() {
    Locked lock(*this);
    return mixer_.activeVoices();
}

SampleData SdlAudioBackend::loadWav(const std::filesystem::path& file) {
    std::string content;
    int error = 0;
    if (const FileRead read = readRegularFile(file, content, error, {.maxBytes = kMaxWavBytes});
        read != FileRead::Ok) {
        log_->write("audio: " + file.string() + " " + describe(read, error));
        return nullptr;
    }
    SDL_AudioSpec format{};
    Uint8* raw = nullptr;
    Uint32 length = 0;
    if (!SDL_LoadWAV_RW(SDL_RWFromConstMem(content.data(), int(content.size())), 1, &format, &raw, &length)) {
        log_->write("audio: " + file.string() + " cannot be read (" + SDL_GetError() + ")");
        return nullptr;
    }
    SDL_AudioCVT cvt;
    std::vector<Uint8> work;
    bool ok = SDL_BuildAudioCVT(&cvt, format.format, format.channels, format.freq, AUDIO_F32SYS, 1,
                                sampleRate_) >= 0;
    if (ok) {
        work.resize(std::size_t(length) * std::size_t(cvt.len_mult) + 16);
        std::memcpy(work.data(), raw, length);
        cvt.buf = work.data();
        cvt.len = int(length);
        ok = cvt.needed == 0 || SDL_ConvertAudio(&cvt) == 0;
    }
    SDL_FreeWAV(raw);
    if (!ok) {
        log_->write("audio: " + file.string() + " cannot be converted (" + SDL_GetError() + ")");
        return nullptr;
    }
    const std::size_t bytes = cvt.needed ? std::size_t(cvt.len_cvt) : std::size_t(length);
    std::vector<float> samples(bytes / sizeof(float));
    std::memcpy(samples.data(), work.data(), samples.size() * sizeof(float));
    return std::make_shared<const std::vector<float>>(std::move(samples));
}

// The cache is not covered by the device lock, so this must stay off the audio thread.
SampleData SdlAudioBackend::samples(const AudioClip& clip) {
    if (!device_ || clip.empty()) return nullptr;
    if (auto it = cache_.find(clip.name); it != cache_.end()) return it->second;
    SampleData data;
    const std::filesystem::path file = clipFiles_ ? clipFiles_(clip.name) : std::filesystem::path();
    if (!file.empty()) {
        if (file.extension() == ".wav")
            data = loadWav(file);
        else
            log_->write("audio: " + file.string() + " is not a WAV file; only WAV sound files are played");
    }
    // A file goes before a built-in sound of the same name, but one that can't be played falls
    // back to it.
    if (!data && canSynthesize(clip.name))
        data = std::make_shared<const std::vector<float>>(synthesize(clip.name, sampleRate_));
    if (!data && file.empty()) log_->write("audio: no sound for clip '" + clip.name + "'");
    cache_.emplace(clip.name, data); // a clip that cannot sound is tried once only
    return data;
}

void SdlAudioBackend::oneShot(const std::string&, const AudioClip& clip, float volume) {
    SampleData data = samples(clip);
    if (!data) return;
    Locked lock(*this);
    mixer_.start(Mixer::kOneShot, std::move(data), volume, false);
}

void SdlAudioBackend::play(std::uint64_t voice, const std::string&, const AudioClip& clip, float volume) {
    SampleData data = samples(clip);
    Locked lock(*this);
    // Without samples the voice's previous sound is faded out, so it doesn't play on in place of
    // the new clip.
    if (data)
        mixer_.start(voice, std::move(data), volume, false);
    else
        mixer_.stop(voice);
}

void SdlAudioBackend::loopStart(std::uint64_t voice, const std::string&, const AudioClip& clip,
                                float volume) {
    SampleData data = samples(clip);
    Locked lock(*this);
    if (data)
        mixer_.start(voice, std::move(data), volume, true);
    else
        mixer_.stop(voice);
}

void SdlAudioBackend::loopStop(std::uint64_t voice, const std::string&, const AudioClip&) {
    stop(voice);
}

void SdlAudioBackend::stop(std::uint64_t voice) {
    Locked lock(*this);
    mixer_.stop(voice);
}

void SdlAudioBackend::setVolume(float volume) {
    Locked lock(*this);
    mixer_.setVolume(volume);
}

void SdlAudioBackend::setPaused(bool paused) {
    {
        // The mixer keeps the flag even with no device, and open reads it later.
        Locked lock(*this);
        mixer_.setPaused(paused);
    }
    if (device_) SDL_PauseAudioDevice(device_, paused ? 1 : 0);
}

} // namespace host
