#pragma once
// The process-wide audio service: the back end in use, the mixer, and the audio clock.
// It starts on the null back end; the application opens the sound card with OpenDefaultDevice, and tests install
// a loopback device with Use. Changing the back end drops every voice and buffer of the old one: channels and
// clips notice the change and make new ones on their next use (a channel is then stopped).
#include <memory>

#include "engine/audio/AudioBackend.h"

namespace engine {

class AudioMixer;

class Audio {
public:
    // Sets what the sound driver reads from the environment when it starts (its log level, unless the user set
    // one). Call before the program starts a thread: changing the environment while another thread reads it can
    // crash that thread. OpenDefaultDevice calls it too, which changes nothing once it has run.
    static void PrepareEnvironment();
    // Opens the default sound card. Without one the game runs on the null back end, silent, after one warning.
    // Returns whether a sound card is in use.
    static bool OpenDefaultDevice();
    // Puts `backend` in use (none: the null back end) and returns it.
    static AudioBackend& Use(std::unique_ptr<AudioBackend> backend);
    // Closes the device: back to the null back end, mixer back to its normal state.
    static void Shutdown();

    static AudioBackend& Backend();
    // Changes each time another back end is put in use.
    static uint64_t Generation();
    static AudioMixer& Mixer();

    // Moves mixer transitions on, then audio time. The service runs it in every frame's drawing phase with the
    // frame's duration; tests of the audio layer alone call it themselves.
    static void Update(double seconds);
};

}  // namespace engine
