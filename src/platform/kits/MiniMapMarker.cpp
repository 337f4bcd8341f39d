#include "platform/kits/MiniMapMarker.h"

#include "platform/scene/ClassBuilder.h"

#include <algorithm>

namespace nr {

void MiniMapMarker::onEnable() {
    showing_.push_back(this);
}

void MiniMapMarker::onDisable() {
    auto it = std::find(showing_.begin(), showing_.end(), this);
    if (it != showing_.end()) showing_.erase(it);
}

NR_REGISTER(MiniMapMarker, c) {
    c.field("icon", &MiniMapMarker::icon);
    c.field("color", &MiniMapMarker::color);
    c.field("size", &MiniMapMarker::size);
}

}  // namespace nr
