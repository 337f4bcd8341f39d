#pragma once
// A label that types one text out, character by character, when the scene starts its `Chating`.

#include "platform/scene/Component.h"

#include <string>

namespace nr {

class Text;

class textAnimation : public Behaviour {
  public:
    Text* dailog = nullptr;
    std::string sentences;
    float TypingSpeed = 0.05f;

    /// Types `sentences` into `dailog`, one character per `TypingSpeed` seconds of game time.
    Routine Chating();
};

}  // namespace nr
