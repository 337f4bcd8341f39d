/*
 * Keeps an index into a list of camera objects and, whenever it is applied, switches the indexed
 * object on and the others off. Starting, adding, stepping and selecting end in that same private
 * step, which also resets an index that was loaded or set out of range.
 */
#include "platform/kits/CameraSwitcher.h"

#include "platform/scene/ClassBuilder.h"

#include <algorithm>

namespace nr {

void CameraSwitcher::start() {
    apply();
}

void CameraSwitcher::addCamera(SceneObject* camera) {
    if (!camera || std::find(cameras.begin(), cameras.end(), camera) != cameras.end()) return;
    cameras.push_back(camera);
    apply();
}

void CameraSwitcher::switchCamera() {
    if (cameras.empty()) return;
    // With three cameras and index 2, (2 + 1) % 3 gives 0, so the last leads to the first.
    index = (index + 1) % int(cameras.size());
    apply();
}

void CameraSwitcher::selectCamera(int i) {
    if (i < 0 || i >= int(cameras.size())) return;
    index = i;
    apply();
}

SceneObject* CameraSwitcher::currentCamera() const {
    if (index < 0 || index >= int(cameras.size())) return nullptr;
    SceneObject* c = cameras[size_t(index)];
    // A destroyed camera keeps its slot in the list, so the others' indices do not shift.
    return c && !c->destroyed() ? c : nullptr;
}

void CameraSwitcher::apply() {
    if (cameras.empty()) return;
    if (index < 0 || index >= int(cameras.size())) index = 0;
    for (size_t i = 0; i < cameras.size(); ++i)
        if (cameras[i] && !cameras[i]->destroyed()) cameras[i]->setActive(int(i) == index);
}

NR_REGISTER(CameraSwitcher, c) {
    c.field("cameras", &CameraSwitcher::cameras);
    c.field("index", &CameraSwitcher::index);
    c.op("addCamera", &CameraSwitcher::addCamera);
    c.op("SwitchCamera", &CameraSwitcher::SwitchCamera);
    c.op("selectCamera", &CameraSwitcher::selectCamera);
}

}  // namespace nr
