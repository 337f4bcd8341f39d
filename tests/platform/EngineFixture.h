#pragma once
// A headless engine stepped at a fixed frame time, with an empty scene built in code.

#include "platform/Engine.h"
#include "platform/scene/Scene.h"
#include "platform/services/Console.h"

#include <gtest/gtest.h>

#include <memory>

namespace nr::test {

class EngineTest : public ::testing::Test {
  protected:
    void SetUp() override { engine = std::make_unique<Engine>(EngineOptions{}); }
    void TearDown() override { engine.reset(); }

    Scene& scene() { return engine->scene(); }
    /// Runs n frames of dt seconds.
    void frames(int n, double dt = 1.0 / 60.0) {
        for (int i = 0; i < n; ++i) engine->frame(dt);
    }
    /// Runs frames until `seconds` of unscaled time have passed.
    void runFor(double seconds, double dt = 1.0 / 60.0) { frames(int(seconds / dt + 0.5), dt); }

    std::unique_ptr<Engine> engine;
};

/// The same, with the console kept off the terminal and its record starting empty, for tests that
/// expect error lines and read them back.
class QuietEngineTest : public EngineTest {
  protected:
    void SetUp() override {
        EngineTest::SetUp();
        console().setEcho(false);
        console().clearRecord();
    }
    void TearDown() override {
        EngineTest::TearDown();
        console().setEcho(true);
    }
};

}  // namespace nr::test
