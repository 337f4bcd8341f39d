/*
 * Measures synthesized sound buffers directly, then checks playback through the voices that the
 * null backend records. The recipe tests look at length, loudness, pitch and repeatability of the
 * samples, or at the error for a refused recipe. The source tests use AudioTest: source() makes an
 * object with an AudioSource, runFor() moves time on, and rec() shows which voices are live and
 * with what volume, pitch and position. No sound needs to be heard, since the recorded voice
 * parameters stand for the output.
 */
#include "EngineFixture.h"

#include "platform/audio/Audio.h"
#include "platform/audio/AudioSource.h"
#include "platform/audio/NullAudioBackend.h"
#include "platform/audio/SoundRecipe.h"
#include "platform/scene/Registry.h"
#include "platform/scene/SceneFile.h"
#include "platform/services/Console.h"

#include <gmock/gmock.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>
#include <string>

namespace nr::test {
namespace {

using ::testing::HasSubstr;

float rms(const std::vector<float>& s) {
    double sum = 0;
    for (float v : s) sum += double(v) * v;
    // An empty buffer counts as silence, which also avoids dividing by zero. The sum is kept in
    // double because tens of thousands of small squares would lose precision in a float.
    return s.empty() ? 0.0f : float(std::sqrt(sum / double(s.size())));
}

// --- recipes -------------------------------------------------------------------------------------

struct RecipeCase {
    const char* name;
    float length;
    bool loop;
};

TEST(SoundRecipes, EveryGameSoundSynthesizesANonSilentBufferOfItsLength) {
    Engine engine(EngineOptions{});
    const RecipeCase cases[] = {{"click", 0.05f, false},    {"coin", 0.5f, false}, {"whoosh", 0.9f, false},
                                {"explosion", 1.4f, false}, {"hit", 0.16f, false}, {"servo", 1.2f, false},
                                {"engine", 1.0f, true},     {"siren", 2.0f, true}};
    for (const RecipeCase& c : cases) {
        SCOPED_TRACE(c.name);
        auto clip = engine.audio().clip(c.name);
        ASSERT_NE(clip, nullptr);
        EXPECT_EQ(clip->sampleRate, 44100);
        // The length may be off by one sample at most, since a duration in seconds has to be
        // rounded to whole samples.
        EXPECT_NEAR(clip->length(), c.length, 1.0f / 44100);
        EXPECT_EQ(clip->loop, c.loop);
        EXPECT_GT(rms(clip->samples), 0.02f);
        float peak = 0;
        for (float s : clip->samples) peak = std::max(peak, std::abs(s));
        EXPECT_LE(peak, 1.0f);
        EXPECT_EQ(engine.audio().clip(c.name), clip);  // synthesized once
    }
}

TEST(SoundRecipes, LoopsJoinWithoutAJumpAndOneShotsFadeOut) {
    Engine engine(EngineOptions{});
    for (const char* name : {"engine", "siren"}) {
        SCOPED_TRACE(name);
        auto c = engine.audio().clip(name);
        ASSERT_NE(c, nullptr);
        // The step from the last sample to the first is no bigger than the steps inside the clip.
        float inside = 0;
        for (size_t i = 1; i < c->samples.size(); ++i)
            inside = std::max(inside, std::abs(c->samples[i] - c->samples[i - 1]));
        EXPECT_LE(std::abs(c->samples.front() - c->samples.back()), inside);
    }
    auto click = engine.audio().clip("click");
    // A one-shot that stopped on a larger value would end with an audible jump to silence.
    EXPECT_LT(std::abs(click->samples.back()), 0.01f);
}

TEST(SoundRecipes, LayersSweepAndSirenAlternatesTwoTones) {
    // Zero crossings per second give the pitch: the siren's first second is higher than its second.
    Engine engine(EngineOptions{});
    auto siren = engine.audio().clip("siren");
    // Counts sign changes between neighbouring samples in the range; a sample of exactly 0 counts
    // as positive.
    auto crossings = [&](size_t from, size_t to) {
        int n = 0;
        for (size_t i = from + 1; i < to; ++i) n += (siren->samples[i - 1] < 0) != (siren->samples[i] < 0);
        return n;
    };
    // Each range covers 35280 samples, 0.8 s at 44100 per second, and stays 0.1 s away from the
    // moments where the tone changes.
    int high = crossings(4410, 39690);  // 0.1 .. 0.9 s
    int low = crossings(48510, 83790);  // 1.1 .. 1.9 s
    // A cycle crosses zero twice, so crossings / 0.8 / 2 is the pitch in Hz: 1536 crossings give
    // 960.
    EXPECT_NEAR(high / 0.8 / 2, 960, 40);
    EXPECT_NEAR(low / 0.8 / 2, 770, 40);
}

TEST(SoundRecipes, SameRecipeSameSamples) {
    std::string error;
    auto r = SoundRecipe::fromJson(nlohmann::json::parse(R"({"name": "n", "length": 0.1, "wave": "noise"})"),
                                   error);
    ASSERT_TRUE(r) << error;
    // Noise is the wave where this could fail: its random sequence must start afresh in each
    // synthesis and not run on from the last one.
    EXPECT_EQ(r->synthesize().samples, r->synthesize().samples);
}

struct BadRecipe {
    const char* what;
    const char* json;
    const char* message;
};

// The texts are valid JSON, so parse() succeeds and the refusal has to come from fromJson, which
// reports through the error string.
TEST(SoundRecipes, BadRecipesAreRefusedNamingTheKey) {
    const BadRecipe cases[] = {
        {"unknown wave", R"({"wave": "organ"})", R"(wave: expected one of)"},
        {"unknown key", R"({"wave": "sine", "pitch": 2})", R"(unknown key "pitch")"},
        {"short envelope", R"({"envelope": [0.1, 0.2]})", "[attack, decay, sustain, release]"},
        {"sustain above one", R"({"envelope": [0, 0, 2, 0]})", "sustain level"},
        {"zero frequency", R"({"freq": [440, 0]})", "frequency must be above 0"},
        {"layer key beside layers", R"({"wave": "sine", "layers": [{"wave": "saw"}]})",
         "belongs inside a layer"},
        {"bad layer", R"({"layers": [{"wave": "sine", "volume": "loud"}]})",
         "layers[0].volume: expected a number"},
        {"negative length", R"({"length": -1})", "length must be above 0"},
    };
    for (const BadRecipe& c : cases) {
        SCOPED_TRACE(c.what);
        std::string error;
        EXPECT_FALSE(SoundRecipe::fromJson(nlohmann::json::parse(c.json), error));
        EXPECT_THAT(error, HasSubstr(c.message));
    }
}

// --- sources -------------------------------------------------------------------------------------

class AudioTest : public EngineTest {
  protected:
    Audio& audio() { return engine->audio(); }
    // Dereferences recorder() unchecked, so the engine in use must have a recording backend.
    NullAudioBackend& rec() { return *audio().recorder(); }
    AudioSource* source(const std::string& clip = "") {
        SceneObject* o = scene().createObject("Speaker");
        auto* s = o->addComponent<AudioSource>();
        // The clip is set after the component was added to a live object, so the tests start
        // playback themselves. The object's name matters too: the unknown clip test expects
        // "Speaker" in the message.
        s->clip = clip;
        return s;
    }
};

TEST_F(AudioTest, OneShotEndsAfterItsLengthOverPitch) {
    for (float pitch : {1.0f, 0.5f}) {
        SCOPED_TRACE(pitch);
        AudioSource* s = source();
        s->pitch = pitch;
        s->playOneShot("coin");  // 0.5 s
        EXPECT_TRUE(s->isPlaying());
        EXPECT_TRUE(rec().isPlaying("coin"));
        // The 0.5 s clip lasts 0.5 s at pitch 1 and 1 s at pitch 0.5. The checks fall 0.05 s
        // before and 0.05 s after that end.
        runFor(0.5 / pitch - 0.05);
        EXPECT_TRUE(s->isPlaying());
        runFor(0.1);
        EXPECT_FALSE(s->isPlaying());
        EXPECT_FALSE(rec().isPlaying("coin"));  // the backend heard it end
        EXPECT_EQ(s->voiceCount(), 0);
    }
}

TEST_F(AudioTest, PlaybackRunsOnWhileTheGameIsPaused) {
    AudioSource* s = source("click");
    s->play();
    engine->time().setTimeScale(0);
    // Four times the click's 0.05 s length. With the time scale at 0 the voice would still be
    // playing if it followed game time.
    runFor(0.2);
    EXPECT_FALSE(s->isPlaying());
}

TEST_F(AudioTest, EffectiveVolumeIsVolumeTimesMasterAndVoicesFollowTheMaster) {
    AudioSource* s = source("engine");
    s->volume = 0.5f;
    s->loop = true;
    audio().setMasterVolume(0.4f);
    s->play();
    EXPECT_FLOAT_EQ(s->effectiveVolume(), 0.2f);
    ASSERT_EQ(rec().live().size(), 1u);
    EXPECT_FLOAT_EQ(rec().live()[0].params.volume, 0.2f);
    audio().setMasterVolume(0);  // the sound switch mutes at once
    EXPECT_FLOAT_EQ(rec().live()[0].params.volume, 0);
    // Values above 1 are clamped to 1, so the later effective volume is the source's own 0.8.
    audio().setMasterVolume(3);
    EXPECT_FLOAT_EQ(audio().masterVolume(), 1);
    s->volume = 0.8f;
    s->pitch = 1.5f;  // the engine revs up
    // Changes to a source's fields reach its live voice when a frame runs, whereas the master
    // volume above was applied without one.
    frames(1);
    EXPECT_FLOAT_EQ(rec().live()[0].params.volume, 0.8f);
    EXPECT_FLOAT_EQ(rec().live()[0].params.pitch, 1.5f);
    runFor(2.0);
    EXPECT_TRUE(s->isPlaying());  // a loop does not end
    s->stop();
    EXPECT_FALSE(s->isPlaying());
    EXPECT_TRUE(rec().live().empty());
}

TEST_F(AudioTest, MutedOutputSilencesTheDeviceButNotTheGameVolume) {
    // Destroys the fixture's engine before the new one is made, so the two are not alive together.
    engine.reset();
    EngineOptions o;
    o.mute = true;
    engine = std::make_unique<Engine>(o);
    AudioSource* s = source("hit");
    s->play();
    // The source reports its volume as if unmuted; the voice handed to the backend is what gets 0.
    EXPECT_FLOAT_EQ(s->effectiveVolume(), 1);
    ASSERT_EQ(rec().live().size(), 1u);
    EXPECT_FLOAT_EQ(rec().live()[0].params.volume, 0);
}

TEST_F(AudioTest, PlayOnAwakeStartsWithTheObjectAndDeactivationStops) {
    // The fields do not mention playing on awake, so this also relies on that being the default.
    SceneLoad l = SceneFile::loadString(*engine, R"({"objects": [{"name": "Car", "components": [
        {"type": "AudioSource", "fields": {"clip": "siren", "loop": true, "spatialBlend": 1}}]}]})");
    ASSERT_TRUE(l) << l.error;
    engine->replaceActiveScene(std::move(l.scene));
    SceneObject* car = scene().find("Car");
    auto* s = car->getComponent<AudioSource>();
    EXPECT_TRUE(s->isPlaying());
    ASSERT_EQ(audio().sources().size(), 1u);
    car->setActive(false);
    EXPECT_FALSE(s->isPlaying());
    EXPECT_TRUE(rec().live().empty());
    car->setActive(true);
    EXPECT_TRUE(s->isPlaying());
    // The object is gone after the next frame, so a frame is run before checking that its source
    // and voice have left the lists.
    Component::destroy(car);
    frames(1);
    EXPECT_TRUE(audio().sources().empty());
    EXPECT_TRUE(rec().live().empty());
}

TEST_F(AudioTest, PlayAgainRestartsTheClipAndOneShotsLayerOverIt) {
    AudioSource* s = source("servo");
    s->play();
    runFor(0.5);
    EXPECT_NEAR(s->time(), 0.5f, 0.02f);
    s->playOneShot("click");
    s->playOneShot("click", 0.5f);
    EXPECT_EQ(s->voiceCount(), 3);
    s->play();
    EXPECT_NEAR(s->time(), 0, 1e-6f);
    EXPECT_EQ(s->voiceCount(), 3);  // the clip started over; the one-shots play on
    // Four starts: servo, two clicks, and servo again. The voice count stays at 3 because the
    // restart replaced the first servo voice.
    EXPECT_EQ(rec().startCount(), 4u);
}

TEST_F(AudioTest, UnknownClipLogsOnceAndPlaysNothing) {
    AudioSource* s = source("trumpet");
    size_t from = console().lines().size();
    s->play();
    s->play();
    EXPECT_FALSE(s->isPlaying());
    int n = 0;
    for (size_t i = from; i < console().lines().size(); ++i)
        n += console().lines()[i].text == "AudioSource on 'Speaker': Play: no clip 'trumpet'";
    EXPECT_EQ(n, 1);
    EXPECT_EQ(rec().startCount(), 0u);
}

TEST_F(AudioTest, ClipAtPointPlaysFromATemporaryObjectThatGoesAway) {
    audio().playClipAtPoint("hit", {1, 2, 3}, 0.5f);
    ASSERT_EQ(rec().live().size(), 1u);
    EXPECT_EQ(rec().live()[0].params.position, (Vec3{1, 2, 3}));
    EXPECT_FLOAT_EQ(rec().live()[0].params.spatialBlend, 1);
    EXPECT_FLOAT_EQ(rec().live()[0].params.volume, 0.5f);
    // Longer than the 0.16 s of the clip, so both the voice and the object made to carry it must
    // be gone.
    runFor(0.3);
    EXPECT_TRUE(rec().live().empty());
    EXPECT_EQ(scene().find("One shot audio", true), nullptr);
}

TEST_F(AudioTest, RecipesAddedInCodeAreSynthesizedOnFirstUse) {
    std::string error;
    auto r = SoundRecipe::fromJson(
        nlohmann::json::parse(R"({"name": "beep", "length": 0.2, "wave": "square"})"), error);
    ASSERT_TRUE(r) << error;
    audio().addRecipe(*r);
    EXPECT_TRUE(audio().hasClip("beep"));
    EXPECT_THAT(audio().clipNames(), ::testing::IsSupersetOf({"beep", "click", "siren"}));
    AudioSource* s = source("beep");
    s->play();
    EXPECT_TRUE(s->isPlaying());
}

}  // namespace
}  // namespace nr::test
