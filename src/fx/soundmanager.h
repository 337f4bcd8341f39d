#pragma once
// The button click of the menus: a button binding plays `_btnsound` once on `_audiosource`, over
// whatever that source is playing.

#include "platform/scene/Component.h"

#include <string>

namespace nr {

class AudioSource;

class soundmanager : public Behaviour {
  public:
    AudioSource* _audiosource = nullptr;
    std::string _btnsound = "click";

    void btnclicksound();
};

}  // namespace nr
