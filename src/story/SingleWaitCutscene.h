#pragma once
// The cutscenes that hold their shot for a fixed time and then hand over. They differ only in where
// they start and for how long; each member of the family states that in its own `kWait`.

#include "platform/scene/ClassBuilder.h"
#include "story/CutsceneTimeline.h"

namespace nr {

struct SingleWait {
    bool onFirstFrame = true;  // false: started by a public entry point that the scene calls
    double seconds = 0;        // from the start to the hand-over
};

class SingleWaitCutscene : public CutsceneTimeline {
  public:
    void start() override;
    /// The wait and the hand-over.
    Routine hold();

  protected:
    explicit SingleWaitCutscene(SingleWait w) : wait_(w), cue_(cue::handOver(w.seconds)) {}
    /// Starts the wait (each call starts one more).
    void begin();

  private:
    SingleWait wait_;
    Cue cue_;
};

/// The registration the members share.
template <class T>
void registerSingleWait(ClassBuilder<T>& c) {
    c.op("hold", static_cast<Routine (T::*)()>(&SingleWaitCutscene::hold));
}

}  // namespace nr
