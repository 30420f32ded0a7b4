#pragma once
// A fresh engine for each test: no scenes, a capturing log, scripted-free random, and helpers to step frames
// with an exact binary time step.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"

namespace testsupport {

constexpr double kStep = 1.0 / 64.0;

class EngineTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;
    // Runs `frames` frames of kStep seconds each.
    void Frames(int frames = 1);
    // Runs frames until `seconds` of game time have passed (rounded up to whole steps).
    void RunFor(double seconds);

    std::shared_ptr<engine::MemoryLogSink> log;
    std::string tempDir;  // a fresh folder, also set as XDG_CONFIG_HOME / XDG_STATE_HOME / XDG_CACHE_HOME parents
};

// A fresh temporary folder (removed at exit of the test process is not guaranteed).
std::string MakeTempDir(const std::string& tag);

}  // namespace testsupport
