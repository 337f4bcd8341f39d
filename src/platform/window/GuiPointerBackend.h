#pragma once
// Makes the immediate-mode GUI's buttons answer the player's pointer in a window: a button is clicked
// when the pointer goes down on it and comes up on it again, as with the canvas buttons. The renderer
// draws the items from the GUI's record; this backend draws nothing itself.

#include "platform/ui/GuiBackend.h"

#include <string>

namespace nr {

class Input;

class GuiPointerBackend : public GuiBackend {
  public:
    /// Reads the pointer from `input`, which must outlive the backend.
    explicit GuiPointerBackend(Input& input) : input_(input) {}

    void beginFrame(int screenWidth, int screenHeight) override;
    void draw(const GuiItem&) override {}
    bool button(const GuiItem& item) override;

  private:
    Input& input_;
    Vec2 pointer_;        // in GUI screen pixels
    bool armed_ = false;  // the held pointer went down on `armedCaption_` at `armedRect_`
    std::string armedCaption_;
    GuiRect armedRect_;
};

}  // namespace nr
