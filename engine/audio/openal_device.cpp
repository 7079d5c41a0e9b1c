// The system's sound device through OpenAL (Debian's OpenAL on the desktop, Emscripten's in
// the browser): one source fed by a short queue of buffers that each frame's pump tops up
// from the mixer. Built without OpenAL, there is no system device and the null one stays.
#include <memory>
#include <string>

#include "engine/audio/audio_device.hpp"

#if CAFE_HAVE_OPENAL
#include <AL/al.h>
#include <AL/alc.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

#ifndef __EMSCRIPTEN__
#include <fcntl.h>
#include <unistd.h>
#endif

namespace engine {
namespace {

// Five buffers of 512 samples: about 0.12 s queued, enough for frames that come late.
constexpr int kBuffers = 5;
constexpr int kChunk = 512;

class OpenAlDevice final : public AudioDevice {
  public:
    OpenAlDevice(ALCdevice* device, ALCcontext* context) : device_(device), context_(context) {
        alGenSources(1, &source_);
        alGenBuffers(kBuffers, buffers_.data());
        free_.assign(buffers_.begin(), buffers_.end());
        const ALCchar* name = alcGetString(device_, ALC_DEVICE_SPECIFIER);
        name_ = name ? name : "OpenAL";
    }
    ~OpenAlDevice() override {
        alSourceStop(source_);
        alSourcei(source_, AL_BUFFER, 0);
        alDeleteSources(1, &source_);
        alDeleteBuffers(kBuffers, buffers_.data());
        alcMakeContextCurrent(nullptr);
        alcDestroyContext(context_);
        alcCloseDevice(device_);
    }
    OpenAlDevice(const OpenAlDevice&) = delete;
    OpenAlDevice& operator=(const OpenAlDevice&) = delete;

    bool ok() const { return alGetError() == AL_NO_ERROR; }
    std::string name() const override { return name_; }
    bool audible() const override { return true; }

    void Pump(Mixer& mixer, double /*realSeconds*/) override {
        if (paused_) return;
        ALint processed = 0;
        alGetSourcei(source_, AL_BUFFERS_PROCESSED, &processed);
        for (; processed > 0; --processed) {
            ALuint buffer = 0;
            alSourceUnqueueBuffers(source_, 1, &buffer);
            free_.push_back(buffer);
        }
        // The queue is kept full: the device plays ahead of the game by at most its length.
        for (; !free_.empty(); free_.pop_back()) {
            mixer.Render(mix_.data(), kChunk);
            for (int i = 0; i < kChunk; ++i)
                pcm_[static_cast<std::size_t>(i)] = static_cast<std::int16_t>(
                    std::clamp(mix_[static_cast<std::size_t>(i)], -1.0f, 1.0f) * 32767.0f);
            const ALuint buffer = free_.back();
            alBufferData(buffer, AL_FORMAT_MONO16, pcm_.data(),
                         static_cast<ALsizei>(pcm_.size() * sizeof(std::int16_t)), Mixer::kRate);
            alSourceQueueBuffers(source_, 1, &buffer);
        }
        // After a stall the queue ran dry and the source stopped.
        ALint state = 0;
        alGetSourcei(source_, AL_SOURCE_STATE, &state);
        if (state != AL_PLAYING) alSourcePlay(source_);
    }

    void SetPaused(bool paused) override {
        if (paused == paused_) return;
        paused_ = paused;
        if (paused)
            alSourcePause(source_);
        else
            alSourcePlay(source_);
    }

  private:
    ALCdevice* device_;
    ALCcontext* context_;
    ALuint source_ = 0;
    std::array<ALuint, kBuffers> buffers_{};
    std::vector<ALuint> free_;
    std::array<float, kChunk> mix_{};
    std::array<std::int16_t, kChunk> pcm_{};
    std::string name_;
    bool paused_ = false;
};

// The sound libraries under OpenAL (ALSA above all) write a dozen lines to standard error
// while they look for a card that is not there; the game says in one line what became of it.
// Standard error goes to /dev/null while the device is looked for.
#ifndef __EMSCRIPTEN__
class QuietStandardError {
  public:
    QuietStandardError() {
        std::fflush(stderr);
        saved_ = dup(STDERR_FILENO);
        const int null = open("/dev/null", O_WRONLY | O_CLOEXEC);
        if (saved_ >= 0 && null >= 0) dup2(null, STDERR_FILENO);
        if (null >= 0) close(null);
    }
    ~QuietStandardError() {
        if (saved_ < 0) return;
        std::fflush(stderr);
        dup2(saved_, STDERR_FILENO);
        close(saved_);
    }
    QuietStandardError(const QuietStandardError&) = delete;
    QuietStandardError& operator=(const QuietStandardError&) = delete;

  private:
    int saved_ = -1;
};
#else
// The browser's OpenAL writes nothing while it opens.
struct QuietStandardError {
    QuietStandardError() {}  // NOLINT(modernize-use-equals-default): a scope guard, not a value
};
#endif

}  // namespace

std::unique_ptr<AudioDevice> OpenSystemAudioDevice(std::string* error) {
    // OpenAL's own log stays quiet unless someone asked for it.
    setenv("ALSOFT_LOGLEVEL", "0", 0);
    ALCdevice* device = nullptr;
    {
        QuietStandardError quiet;
        device = alcOpenDevice(nullptr);
    }
    if (!device) {
        if (error) *error = "no sound device could be opened";
        return nullptr;
    }
    ALCcontext* context = alcCreateContext(device, nullptr);
    if (!context || !alcMakeContextCurrent(context)) {
        if (context) alcDestroyContext(context);
        alcCloseDevice(device);
        if (error) *error = "the sound device gave no context to play in";
        return nullptr;
    }
    alGetError();  // cleared: what follows is this device's own
    auto made = std::make_unique<OpenAlDevice>(device, context);
    if (!made->ok()) {
        if (error) *error = "the sound device gave no source to play from";
        return nullptr;
    }
    return made;
}

}  // namespace engine

#else

namespace engine {

std::unique_ptr<AudioDevice> OpenSystemAudioDevice(std::string* error) {
    if (error) *error = "this build has no OpenAL";
    return nullptr;
}

}  // namespace engine

#endif
