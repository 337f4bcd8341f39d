#include "platform/anim/AnimEvents.h"

#include "platform/scene/Component.h"
#include "platform/scene/Registry.h"
#include "platform/services/Console.h"

#include <vector>

namespace nr {

void sendAnimEvent(SceneObject& target, const AnimEvent& e, std::string_view owner,
                   std::set<std::string, std::less<>>& warned) {
    // A receiver may add or remove components: walk a copy of the list as it was.
    std::vector<Component*> receivers;
    for (auto& c : target.components())
        if (!c->destroyed() && c->classInfo().op(e.op)) receivers.push_back(c.get());
    if (receivers.empty()) {
        if (warned.insert("event:" + e.op).second)
            logWarning("{} on '{}': clip event '{}' has no receiver on the object", owner, target.path(),
                       e.op);
        return;
    }
    for (Component* c : receivers)
        if (!c->destroyed() && !target.destroyed()) c->callOperation(e.op, e.arg);
}

}  // namespace nr
