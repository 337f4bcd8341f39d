/*
 * Hands the topmost parent of this object to the engine to keep, after destroying other kept roots
 * of the same name.
 */
#include "fx/dontdestroy.h"

#include "platform/Engine.h"
#include "platform/scene/ClassBuilder.h"
#include "platform/scene/Scene.h"

namespace nr {

void dontdestroy::start() {
    Engine& e = Engine::current();
    SceneObject* root = object();
    while (root->parent()) root = root->parent();
    // The name alone decides what counts as a copy, so unrelated kept roots need different names.
    for (SceneObject* kept : e.persistentScene().roots())
        if (kept != root && !kept->destroyed() && kept->name() == root->name()) destroy(kept);
    e.keepAcrossLoads(root);
}

}  // namespace nr

using nr::dontdestroy;

NR_REGISTER(dontdestroy, c) {
    (void)c;
}
