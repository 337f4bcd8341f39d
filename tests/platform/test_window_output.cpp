// What the window puts out besides the picture: the sound mixer and screenshot files.

#include "TempDir.h"

#include "platform/services/Advert.h"
#include "platform/window/AudioMixer.h"
#include "platform/window/Screenshot.h"
#include "platform/window/UrlOpener.h"
#include "platform/window/WindowedRun.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <thread>
#include <vector>

namespace nr::test {
namespace {

// Every sample has the same value, so an expected mix is just value times volume, whichever sample
// a pitch or a loop happens to land on.
std::shared_ptr<const AudioClip> constantClip(float value, size_t samples, bool loop) {
    auto c = std::make_shared<AudioClip>();
    c->name = "tone";
    c->loop = loop;
    c->samples.assign(samples, value);
    return c;
}

VoiceParams params(float volume, float pitch = 1, bool loop = false) {
    VoiceParams p;
    p.volume = volume;
    p.pitch = pitch;
    p.loop = loop;
    return p;
}

// Left channel of `frames` mixed frames.
std::vector<float> mixLeft(AudioMixer& m, int frames) {
    // The mixer writes two floats per frame, interleaved: frame i has its left sample at 2*i and
    // its right one at 2*i + 1.
    std::vector<float> out(size_t(frames) * 2);
    m.mix(out.data(), frames);
    std::vector<float> left;
    for (int i = 0; i < frames; ++i) {
        // This holds for flat voices only, so the test of placed voices calls mix itself instead
        // of using this helper.
        EXPECT_EQ(out[size_t(2 * i)], out[size_t(2 * i + 1)]) << "flat voices sound the same on both sides";
        left.push_back(out[size_t(2 * i)]);
    }
    return left;
}

TEST(WindowAudio, VoicesPlayAtTheirVolumeLoopOrEndAfterTheirLengthOverPitch) {
    AudioMixer m(44100);
    // Adds 0.5 * 0.5 = 0.25 to each frame. The loop flag is set on both the clip and the voice.
    m.start(1, constantClip(0.5f, 100, true), 0, params(0.5f, 1, true));  // a hum
    // Adds 0.2 * 1. Pitch 2 uses up two samples per frame, so the 100 samples cover frames 0 to 49
    // and frame 50 is the first without it.
    m.start(2, constantClip(0.2f, 100, false), 0, params(1, 2));          // a click at double speed
    std::vector<float> left = mixLeft(m, 300);
    EXPECT_NEAR(left[0], 0.25f + 0.2f, 1e-6);
    EXPECT_NEAR(left[49], 0.25f + 0.2f, 1e-6);
    EXPECT_NEAR(left[50], 0.25f, 1e-6) << "100 samples at pitch 2 last 50 frames";
    EXPECT_NEAR(left[299], 0.25f, 1e-6) << "the loop goes on";
    // Ended voices are counted out only after reap, so it comes before each look at voiceCount.
    m.reap();
    EXPECT_EQ(m.voiceCount(), 1);

    // A new volume and a stop fade in a few milliseconds instead of clicking.
    m.change(1, params(1, 1, true));
    // 2000 frames at 44100 Hz are about 45 ms, longer than the fade. The first frame must lie
    // strictly between the old 0.25 and the new 0.5, and the last must have arrived.
    left = mixLeft(m, 2000);
    EXPECT_GT(left[0], 0.25f);
    EXPECT_LT(left[0], 0.5f);
    EXPECT_NEAR(left[1999], 0.5f, 1e-6);
    m.stop(1);
    // A stopped voice still sounds in its first frame and must reach exactly zero before reap
    // takes it away.
    left = mixLeft(m, 2000);
    EXPECT_GT(left[0], 0);
    EXPECT_EQ(left[1999], 0.0f);
    m.reap();
    EXPECT_EQ(m.voiceCount(), 0);
}

TEST(WindowAudio, AnEngineGoingAwaySilencesOnlyItsOwnVoicesAndLoudSumsAreHeldInRange) {
    AudioMixer m(44100);
    // The upper 32 bits of a voice id hold its group and the lower 32 its number within that
    // group. Both voices use number 1, so only the group tells them apart.
    const uint64_t first = uint64_t(1) << 32, second = uint64_t(2) << 32;
    m.start(first | 1, constantClip(0.9f, 10, true), 0, params(1, 1, true));
    m.start(second | 1, constantClip(0.9f, 10, true), 0, params(1, 1, true));
    // The two voices add up to 1.8, which the mixer holds at 1.0.
    EXPECT_EQ(mixLeft(m, 1)[0], 1.0f);
    m.stopGroup(1);
    // Long enough for the stopped group to fade out, leaving the other voice's 0.9 alone.
    std::vector<float> left = mixLeft(m, 2000);
    EXPECT_NEAR(left[1999], 0.9f, 1e-6);
    m.reap();
    EXPECT_EQ(m.voiceCount(), 1);
}

TEST(WindowAudio, PlacedVoicesComeFromTheirSideOfTheListenerAndFadeWithDistance) {
    AudioMixer m(44100);
    m.setListener({0, 0, 0}, {0, 0, -1});  // turned so that its right is -Z
    VoiceParams p = params(1, 1, true);
    p.spatialBlend = 1;
    // At twice the near distance the gain is 1/2, so the 0.8 clip gives 0.4, all of it on the
    // right because the voice lies exactly along the listener's right.
    p.position = {0, 0, -2 * AudioMixer::kNearDistance};
    m.start(1, constantClip(0.8f, 10, true), 0, p);
    std::vector<float> out(2);
    m.mix(out.data(), 1);
    EXPECT_NEAR(out[0], 0.0f, 1e-6) << "left";
    EXPECT_NEAR(out[1], 0.4f, 1e-6) << "right, at half volume twice as far as near";
    p.spatialBlend = 0;  // the same voice made flat
    m.change(1, p);
    // One frame is enough here: the volume stays 1, and going from placed to flat shows at once,
    // without the fade a volume change gets.
    m.mix(out.data(), 1);
    EXPECT_NEAR(out[0], 0.8f, 1e-6);
    EXPECT_NEAR(out[1], 0.8f, 1e-6);
}

// --- screenshots -------------------------------------------------------------------------------------

class WindowScreenshot : public ::testing::Test {
  protected:
    // Must stay declared before dir, which is initialised from its path.
    TempDir tmp{"nr-shot"};
    std::filesystem::path dir{tmp.path()};
};

TEST_F(WindowScreenshot, AFrameReadBottomUpIsSavedTopRowFirstAndReadsBack) {
    const int w = 3, h = 2;
    // As GL reads it: the bottom row (red) first, then the top row (blue).
    std::vector<uint8_t> frame = {255, 0, 0,   255, 255, 0, 0,   255, 255, 0, 0,   255,
                                  0,   0, 255, 255, 0,   0, 255, 255, 0,   0, 255, 255};
    std::string file = (dir / "f.png").string(), error;
    // The true says that the rows come bottom first, so saving has to turn them over.
    ASSERT_TRUE(Screenshot::savePng(file, frame, w, h, true, error)) << error;
    std::vector<uint8_t> back;
    int bw = 0, bh = 0;
    ASSERT_TRUE(Screenshot::loadPng(file, back, bw, bh, error)) << error;
    ASSERT_EQ(bw, w);
    ASSERT_EQ(bh, h);
    // Index 2 is the blue byte of the first pixel. It would be 0 if the red row had been written
    // first.
    EXPECT_EQ(back[2], 255) << "top left is blue";
    EXPECT_EQ(back[size_t(w * 4)], 255) << "bottom left is red";
    EXPECT_FALSE(Screenshot::oneColour(back));

    EXPECT_FALSE(Screenshot::savePng((dir / "no" / "such" / "dir.png").string(), frame, w, h, true, error));
    EXPECT_NE(error.find("cannot write"), std::string::npos) << error;
    // 4x4 pixels need 64 bytes and the frame has 24, so the size has to be checked before the
    // pixels are read.
    EXPECT_FALSE(Screenshot::savePng(file, frame, 4, 4, true, error)) << "fewer pixels than the size says";
    EXPECT_FALSE(Screenshot::loadPng((dir / "missing.png").string(), back, bw, bh, error));
}

TEST_F(WindowScreenshot, AFrameOfOneColourIsFoundWhateverItsAlpha) {
    std::vector<uint8_t> frame(64 * 4, 20);
    // Steps over two pixels at a time from the first alpha byte, so alpha alternates between 255
    // and 20 while the colour stays the same.
    for (size_t i = 3; i < frame.size(); i += 8) frame[i] = 255;
    EXPECT_TRUE(Screenshot::oneColour(frame));
    // Index 254 of 256: the last pixel starts at 252. The comparison has to reach the very end to
    // see it.
    frame[frame.size() - 2] = 21;  // one pixel of the last one's blue differs
    EXPECT_FALSE(Screenshot::oneColour(frame));
}

// --- store pages -------------------------------------------------------------------------------------

TEST(WindowUrl, TheStorePageGoesToTheDesktopsHandlerAsOneArgumentWithNoShell) {
    // A stand-in for the desktop's handler, first on the PATH, writes down what it was given.
    TempDir tmp{"nr-url"};
    const std::string got = tmp.file("got.txt");
    // Writes the argument count, a bar and the first argument, so a URL split into several
    // arguments shows up in the count.
    const std::string handler =
        tmp.write("xdg-open", "#!/bin/sh\nprintf '%s|%s' \"$#\" \"$1\" > " + got + "\n");
    std::filesystem::permissions(handler, std::filesystem::perms::owner_all);
    const char* oldPath = std::getenv("PATH");
    // Copied, because setenv may invalidate the pointer getenv returned.
    const std::string saved = oldPath ? oldPath : "";
    setenv("PATH", (tmp.path() + ":" + saved).c_str(), 1);

    Advert advert;
    advert.setOpener(openUrlOnDesktop);
    // Text a shell would act on: a command separator, a variable, a background mark.
    const std::string url = "https://store.example/rate;touch$HOME&x=1";
    EXPECT_TRUE(advert.openUrl(url));
    std::string text;
    // The handler is a separate process and may write after openUrl returns, so its file is polled
    // for up to 100 * 50 ms = 5 s.
    for (int i = 0; i < 100 && text.empty(); ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        std::ifstream in(got);
        std::stringstream s;
        s << in.rdbuf();
        text = s.str();
    }
    // Put back before the checks, so that later tests in this process find the usual PATH.
    setenv("PATH", saved.c_str(), 1);
    EXPECT_EQ(text, "1|" + url);
    EXPECT_EQ(advert.lastOpened(), url);
}

TEST(WindowSize, OnlyTwoSensibleSizesAreAWindowSize) {
    // Covers an upper-case X, a missing side, a third number, a negative side, and sides that are
    // too small (12) or too large (99999).
    const struct {
        const char* text;
        bool ok;
        int w, h;
    } cases[] = {{"1280x720", true, 1280, 720}, {"540X960", true, 540, 960}, {"1280", false, 0, 0},
                 {"1280x", false, 0, 0},        {"x720", false, 0, 0},       {"12x720", false, 0, 0},
                 {"1280x720x3", false, 0, 0},   {"-1280x720", false, 0, 0},  {"99999x720", false, 0, 0}};
    for (const auto& c : cases) {
        int w = 0, h = 0;
        EXPECT_EQ(parseWindowSize(c.text, w, h), c.ok) << c.text;
        // The numbers are compared only for accepted text; what a refused one leaves in w and h is
        // not checked.
        if (c.ok) {
            EXPECT_EQ(std::make_pair(w, h), std::make_pair(c.w, c.h)) << c.text;
        }
    }
}

}  // namespace
}  // namespace nr::test
