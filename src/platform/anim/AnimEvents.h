#pragma once
// Delivery of clip events to the components of the animated object.

#include "platform/anim/AnimClip.h"

#include <functional>
#include <set>
#include <string>
#include <string_view>

namespace nr {

class SceneObject;

/// Calls the event's operation on every component of `target` that has it. When none has it, warns once
/// per operation name (remembered in `warned`); `owner` names the player in that line.
void sendAnimEvent(SceneObject& target, const AnimEvent& e, std::string_view owner,
                   std::set<std::string, std::less<>>& warned);

}  // namespace nr
