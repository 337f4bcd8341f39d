/*
 * Handlers that play an effect animation, load the menu scene, close the pause panel and switch
 * the lighting between day and night. The effect number stored here is the one Mavo_EffectEvent1
 * reads to pick the effects it shows.
 */
#include "fx/effect_controller.h"

#include "core/GameKeys.h"
#include "core/SceneRefs.h"
#include "platform/Engine.h"
#include "platform/anim/Animator.h"
#include "platform/look/RenderSettings.h"
#include "platform/scene/ClassBuilder.h"
#include "platform/scene/Scene.h"
#include "platform/scene/SceneManager.h"
#include "platform/services/Console.h"

namespace nr {

// An index outside `Anim_Name` is logged and leaves the stored number unchanged. A valid one is
// stored even when there is no `MainPlayer` to animate.
void effect_controller::Effect_Play(int index) {
    if (index < 0 || size_t(index) >= Anim_Name.size()) {
        logError("{}: effect {} is past Anim_Name ({} elements); nothing plays", describe(*this), index,
                 Anim_Name.size());
        return;
    }
    if (Animator* a = required(MainPlayer, *this, "MainPlayer")) a->play(Anim_Name[size_t(index)], 0);
    keys::write(keys::effectno, index);
}

void effect_controller::homee() {
    Engine::current().scenes().loadScene("Vok52newmain");
}

void effect_controller::resume() {
    setActiveRef(pausepannel, false, *this, "pausepannel");
}

// `isDay` names the look this call applies, not the one on screen: if it is true, the call sets
// the day look and leaves it false, so the next call sets night. A missing sun or RenderSettings
// skips only its own part, and the flag still flips.
void effect_controller::day_night() {
    const bool day = isDay;
    Light* sun = required(Sun, *this, "Sun");
    if (sun) {
        sun->intensity = day ? startSunIntensity : kNightSunIntensity;
        sun->shadows = day ? startLightShadows : LightShadows::None;
    }
    // Night lights go the opposite way to the sun: they cast shadows only in the night look, using
    // the sun's day shadow mode. Their intensity is not changed.
    for (Light* l : NightLights)
        if (l && !l->destroyed()) l->shadows = day ? LightShadows::None : startLightShadows;
    if (sun) sun->object()->setEulerAngles(day ? startSunRotation : kNightSunRotation);
    RenderSettings* rs = RenderSettings::of(*object()->scene());
    if (rs) {
        rs->ambientColor = day ? startAmbientLight : kNightAmbient;
        rs->ambientIntensity = day ? startAmbientIntencity : kNightAmbientIntensity;
        rs->reflectionIntensity = day ? startReflectionIntencity : kNightReflection;
    } else {
        logError("{}: the scene has no RenderSettings to light", describe(*this));
    }
    isDay = !isDay;
    // Element 0 is the day sky and element 1 the night sky, chosen from the copy taken before the
    // flip. With a single sky in the list, the night call changes the lighting, logs the gap and
    // keeps the current sky.
    const size_t sky = day ? 0 : 1;
    if (sky < materialsky.size()) {
        if (rs) rs->skyMaterial = materialsky[sky];
    } else {
        logError("{}: materialsky[{}] is past the list ({} elements)", describe(*this), sky,
                 materialsky.size());
    }
}

}  // namespace nr

using nr::effect_controller;

NR_REGISTER(effect_controller, c) {
    c.field("MainPlayer", &effect_controller::MainPlayer);
    c.field("Anim_Name", &effect_controller::Anim_Name);
    c.field("Sun", &effect_controller::Sun);
    c.field("ReflectionProbe", &effect_controller::ReflectionProbe);
    c.field("isDay", &effect_controller::isDay);
    c.field("startSunIntensity", &effect_controller::startSunIntensity);
    c.field("startSunRotation", &effect_controller::startSunRotation);
    c.field("startLightShadows", &effect_controller::startLightShadows);
    c.field("startAmbientLight", &effect_controller::startAmbientLight);
    c.field("startAmbientIntencity", &effect_controller::startAmbientIntencity);
    c.field("materialsky", &effect_controller::materialsky);
    c.field("startReflectionIntencity", &effect_controller::startReflectionIntencity);
    c.field("NightLights", &effect_controller::NightLights);
    c.field("pausepannel", &effect_controller::pausepannel);
    c.op("Effect_Play", &effect_controller::Effect_Play);
    c.op("homee", &effect_controller::homee);
    c.op("resume", &effect_controller::resume);
    c.op("day_night", &effect_controller::day_night);
}
