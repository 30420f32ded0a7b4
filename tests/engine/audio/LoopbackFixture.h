#pragma once
// Puts an OpenAL loopback device in use for one test and renders frames of fake time through it.
#include <gtest/gtest.h>

#include "engine/audio/Audio.h"
#include "engine/audio/OpenALBackend.h"
#include "engine/audio/Signals.h"
#include "engine/core/Log.h"

namespace audiotest {

constexpr int Rate = 48000;
constexpr double Frame = 1.0 / 64;

class LoopbackTest : public ::testing::Test {
protected:
    void SetUp() override {
        log = engine::Log::Capture();
        std::string error;
        auto device = engine::OpenALBackend::OpenLoopback(Rate, &error);
        ASSERT_NE(device, nullptr) << error;
        loopback = device.get();
        engine::Audio::Use(std::move(device));
    }
    // Every OpenAL error is logged; none may be left by what a test did.
    void TearDown() override {
        engine::Audio::Shutdown();
        EXPECT_EQ(log->Count(engine::LogLevel::Error), 0u) << (log->Lines().empty() ? "" : log->Lines().back().text);
        engine::Log::ResetToDefault();
    }

    // Renders `seconds` in frames of 1/64 s and returns the index of the first frame rendered.
    size_t Render(double seconds) {
        size_t at = RenderedFrames();
        for (int i = 0, n = static_cast<int>(seconds / Frame + 0.5); i < n; ++i) engine::Audio::Update(Frame);
        return at;
    }
    size_t RenderedFrames() const { return loopback->Rendered().size() / 2; }
    // Left channel of the frames rendered in [from, from + seconds).
    engine::SignalSpan Heard(size_t from, double seconds, int channel = 0) const {
        return engine::Span(loopback->Rendered(), 2, channel, from, from + static_cast<size_t>(seconds * Rate));
    }
    // Renders `seconds` and returns the left channel of what was heard.
    engine::SignalSpan RenderHeard(double seconds) { return Heard(Render(seconds), seconds); }

    engine::OpenALBackend* loopback = nullptr;
    std::shared_ptr<engine::MemoryLogSink> log;
};

}  // namespace audiotest
