#include "platform/window/SdlAudioOutput.h"

#include "platform/audio/AudioClip.h"
#include "platform/window/AudioMixer.h"

#include <SDL.h>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace nr {

namespace {
// Whether a sound server or card is there to open. Asking ALSA on a machine with none fills the terminal
// with the library's own complaints, so without one the game plays silent without asking.
bool soundDeviceAround() {
    namespace fs = std::filesystem;
    std::error_code ec;
    if (std::getenv("SDL_AUDIODRIVER") || std::getenv("PULSE_SERVER")) return true;
    if (const char* rt = std::getenv("XDG_RUNTIME_DIR"); rt && *rt) {
        for (const char* socket : {"pulse/native", "pipewire-0"})
            if (fs::exists(fs::path(rt) / socket, ec)) return true;
    }
    for (fs::directory_iterator it("/dev/snd", ec), end; !ec && it != end; it.increment(ec))
        if (it->path().filename().string().rfind("pcm", 0) == 0) return true;
    return false;
}
}  // namespace

std::unique_ptr<SdlAudioOutput> SdlAudioOutput::open(AudioMixer& mixer, std::string& error) {
    if (!SDL_WasInit(SDL_INIT_AUDIO) && !soundDeviceAround()) {
        error = "no sound card or sound server found";
        return nullptr;
    }
    if (!SDL_WasInit(SDL_INIT_AUDIO) && SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        error = SDL_GetError();
        return nullptr;
    }
    std::unique_ptr<SdlAudioOutput> out(new SdlAudioOutput(mixer));
    SDL_AudioSpec want{};
    want.freq = mixer.outputRate();
    want.format = AUDIO_F32SYS;
    want.channels = 2;
    want.samples = 1024;  // about 23 ms: short enough for a button click to feel immediate
    want.callback = &SdlAudioOutput::callback;
    want.userdata = out.get();
    SDL_AudioSpec have{};
    // No changes allowed: SDL converts to whatever the device wants, so the mixer's rate holds.
    out->device_ = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
    if (out->device_ == 0) {
        error = SDL_GetError();
        return nullptr;
    }
    out->name_ = SDL_GetCurrentAudioDriver() ? SDL_GetCurrentAudioDriver() : "?";
    SDL_PauseAudioDevice(out->device_, 0);
    return out;
}

SdlAudioOutput::~SdlAudioOutput() {
    if (device_) SDL_CloseAudioDevice(device_);
}

void SdlAudioOutput::setPaused(bool paused) {
    if (device_) SDL_PauseAudioDevice(device_, paused ? 1 : 0);
}

void SdlAudioOutput::callback(void* self, uint8_t* stream, int bytes) {
    auto* out = static_cast<SdlAudioOutput*>(self);
    out->mixer_.mix(reinterpret_cast<float*>(stream), bytes / int(2 * sizeof(float)));
}

}  // namespace nr
