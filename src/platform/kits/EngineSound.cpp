/*
 * Turns the vehicle's forward speed into a smoothed level from 0 to 1 and blends the source's
 * pitch and volume between their idle and top values by it. The level carries over from frame to
 * frame, which makes the sound lag behind the speed.
 */
#include "platform/kits/EngineSound.h"

#include "platform/Engine.h"
#include "platform/audio/AudioSource.h"
#include "platform/physics/VehicleController.h"
#include "platform/scene/ClassBuilder.h"
#include "platform/services/Console.h"
#include "platform/time/Time.h"

#include <algorithm>
#include <cmath>

namespace nr {

void EngineSound::start() {
    if (!source) source = object()->getComponent<AudioSource>();
}

void EngineSound::update() {
    if (!vehicle || !source || vehicle->destroyed() || source->destroyed()) {
        if (!reported_)
            logError("EngineSound on '{}': {} is not set; the engine stays silent", object()->path(),
                     !vehicle || vehicle->destroyed() ? "vehicle" : "source");
        // Never cleared here, so a missing part is logged once, not every frame.
        reported_ = true;
        return;
    }
    const float top = std::max(vehicle->maxSpeed, 0.1f);
    // The absolute value makes reversing sound like driving forward.
    const float target = std::clamp(std::fabs(vehicle->forwardSpeed) / top, 0.0f, 1.0f);
    // The exponential keeps the lag independent of frame rate: response 4 and a 0.02 s frame close
    // about 7.7% of the gap.
    const float k = 1 - std::exp(-std::max(response, 0.0f) * gameTime().deltaTime());
    level_ += (target - level_) * k;
    source->pitch = idlePitch + (topPitch - idlePitch) * level_;
    source->volume = idleVolume + (topVolume - idleVolume) * level_;
}

}  // namespace nr

using nr::EngineSound;

NR_REGISTER(EngineSound, c) {
    c.field("vehicle", &EngineSound::vehicle);
    c.field("source", &EngineSound::source);
    c.field("idlePitch", &EngineSound::idlePitch);
    c.field("topPitch", &EngineSound::topPitch);
    c.field("idleVolume", &EngineSound::idleVolume);
    c.field("topVolume", &EngineSound::topVolume);
    c.field("response", &EngineSound::response);
}
