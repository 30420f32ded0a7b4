/*
 * Opens the default sound device and, where there is none, checks that the null back end takes
 * over with a single warning and still keeps time for clips. On a machine with a sound card the
 * test shuts the device down and is skipped.
 */
#include <gtest/gtest.h>

#include "engine/audio/Audio.h"
#include "engine/audio/AudioVoices.h"
#include "engine/audio/Signals.h"
#include "engine/core/Log.h"

using namespace engine;

namespace {

TEST(AudioDeviceTest, WithoutASoundCardTheGameRunsSilentlyAfterOneWarning) {
    auto log = Log::Capture();
    bool opened = Audio::OpenDefaultDevice();
    if (opened) {
        Audio::Shutdown();
        Log::ResetToDefault();
        GTEST_SKIP() << "this machine has a sound card";
    }
    EXPECT_EQ(Audio::Backend().Name(), "null");
    EXPECT_EQ(log->Count(LogLevel::Warning), 1u);
    EXPECT_TRUE(log->Contains("without sound"));

    // Channels keep working on the silent back end: a clip plays for its length, then ends.
    AudioVoices voices;
    voices.SetClip(MakeToneClip("tone", 440, 0.5));
    voices.Play();
    Audio::Update(0.25);
    EXPECT_TRUE(voices.IsPlaying());
    // Now 0.75 s have passed for a 0.5 s clip. The log must still hold just the one warning, so
    // playing silently adds no lines.
    Audio::Update(0.5);
    EXPECT_FALSE(voices.IsPlaying());
    EXPECT_EQ(log->Lines().size(), 1u);
    Audio::Shutdown();
    Log::ResetToDefault();
}

}  // namespace
