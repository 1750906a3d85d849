// sound.cpp: synchronous playback of a WAVE image held in memory, through SDL audio.
#include "platform/detail.h"

#include <QCoreApplication>
#include <QTimer>

#include <SDL.h>

#include <cmath>
#include <cstdio>

namespace forms {
namespace {

std::function<bool(std::span<const std::byte>)> g_soundRoutine;

// The device stays open between sounds so that a quick series of clicks does not
// pay for opening it each time, and is closed after a few idle seconds so that an
// idle game keeps no audio stream (and no audio thread) running.
class AudioOut {
public:
    bool play(std::span<const std::byte> image)
    {
        if (m_failed || !start())
            return false;
        SDL_AudioSpec wave{};
        Uint8* samples = nullptr;
        Uint32 length = 0;
        SDL_RWops* stream = SDL_RWFromConstMem(image.data(), static_cast<int>(image.size()));
        // An image that does not decode is the caller's fault, not the device's:
        // refuse it and keep the device usable.
        if (!stream || !SDL_LoadWAV_RW(stream, 1, &wave, &samples, &length))
            return false;
        if (!open(wave)) {
            SDL_FreeWAV(samples);
            return false;
        }
        m_idle.stop();
        SDL_QueueAudio(m_device, samples, length);
        SDL_FreeWAV(samples);
        SDL_PauseAudioDevice(m_device, 0);
        // Wait until the device has taken the last sample, then for one buffer
        // more, the time that sample takes to leave the device.
        while (SDL_GetQueuedAudioSize(m_device) > 0)
            SDL_Delay(1);
        SDL_Delay(static_cast<Uint32>(std::ceil(1000.0 * m_spec.samples / m_spec.freq)));
        SDL_PauseAudioDevice(m_device, 1);
        if (QCoreApplication::instance())
            m_idle.start();
        return true;
    }

    void close()
    {
        if (m_device)
            SDL_CloseAudioDevice(m_device);
        m_device = 0;
    }

    ~AudioOut()
    {
        close();
        if (m_started)
            SDL_QuitSubSystem(SDL_INIT_AUDIO);
    }

private:
    bool start()
    {
        if (m_started)
            return true;
        // SDL would otherwise take over SIGINT and SIGTERM, and a logout or kill
        // would no longer end the program.
        SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
        // A short last ADPCM block holds the sound's final samples; SDL would
        // otherwise drop it and play the sound short.
        SDL_SetHint(SDL_HINT_WAVE_TRUNCATION, "dropframe");
        if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
            report(SDL_GetError());
            return false;
        }
        m_started = true;
        m_idle.setSingleShot(true);
        m_idle.setInterval(3000);
        QObject::connect(&m_idle, &QTimer::timeout, [this] { close(); });
        return true;
    }

    bool open(const SDL_AudioSpec& wave)
    {
        if (m_device && m_wave.freq == wave.freq && m_wave.format == wave.format && m_wave.channels == wave.channels)
            return true;
        close();
        SDL_AudioSpec want = wave;
        // A short buffer keeps the time between a sound's end and the call's return small.
        want.samples = 512;
        want.callback = nullptr;
        m_device = SDL_OpenAudioDevice(nullptr, 0, &want, &m_spec, 0);
        if (!m_device) {
            report(SDL_GetError());
            return false;
        }
        m_wave = wave;
        return true;
    }

    // One line on the first failure, then silence: the game goes on without sound,
    // and does not try the missing device again at every click.
    void report(const char* what)
    {
        if (!m_failed)
            std::fprintf(stderr, "Tarnwheel: no audio device (%s); playing on without sound.\n",
                         what && *what ? what : "unknown error");
        m_failed = true;
    }

    bool m_started = false;
    bool m_failed = false;
    SDL_AudioDeviceID m_device = 0;
    SDL_AudioSpec m_wave{};
    SDL_AudioSpec m_spec{};
    QTimer m_idle;
};

AudioOut& audio()
{
    static AudioOut out;
    return out;
}

} // namespace

bool sndPlaySoundA(std::span<const std::byte> sound, std::uint32_t flags)
{
    if (!(flags & SND_MEMORY) || sound.size() < 12)
        return false;
    if (g_soundRoutine)
        return g_soundRoutine(sound);
    return audio().play(sound);
}

namespace testing {
void setSoundRoutine(std::function<bool(std::span<const std::byte>)> play) { g_soundRoutine = std::move(play); }
} // namespace testing

} // namespace forms
