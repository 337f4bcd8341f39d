/*
 * Plays the opening as a chain of cue tables, each starting the next by name. `start` runs
 * `Working`, which starts `WorkingDelay`; its last cue schedules `PlayerOn`, and that starts
 * `waiting`, which hands over. Times count from the start of their own table, so the hand-over
 * comes at 40 + 10 + 9 = 59 s.
 */
#include "story/CutScene1new.h"

#include "platform/Engine.h"
#include "platform/scene/ClassBuilder.h"

namespace nr {

namespace {
// Cue strings are spelled exactly as the fields and operations registered at the end, so a rename
// has to change both.
constexpr std::string_view kCams = "CutSceneCameras";

constexpr Cue kWorking[] = {
    cue::on(0, kCams, 0),
    cue::start(0, "WorkingDelay"),
};

// One shot per line reads better than packed columns.
// clang-format off
constexpr Cue kWorkingDelay[] = {
    cue::on(10, kCams, 1),
    cue::on(12, "SparkParticle"),
    cue::off(15, kCams, 1),
    cue::on(15, kCams, 0),
    cue::on(18, kCams, 1),
    cue::off(19, "SparkParticle"),
    cue::on(20, "SparkParticle"),
    cue::off(23, kCams, 0),
    cue::off(23, kCams, 1),
    cue::on(23, kCams, 2),
    cue::off(28, kCams, 2),
    cue::on(28, kCams, 3),
    cue::on(36, "BlastParticle"),
    cue::on(38, "fireparticle"),
    cue::off(38, "BlastParticle"),
    cue::off(40, kCams, 3),
    cue::on(40, "PoliceCars"),
    cue::invoke(40, "PlayerOn", 10),
};
// clang-format on

constexpr Cue kPlayerOn[] = {
    cue::log(0, "police"),
    cue::off(0, kCams, 4),
    cue::on(0, "Police"),
    cue::start(0, "waiting"),
};

// `waiting` starts about 50 s in, so the doctor appears at about 57 s.
constexpr Cue kWaiting[] = {
    cue::on(7, "Police"),
    cue::on(7, "DoctorMan"),
    cue::handOver(9),
};
}  // namespace

void CutScene1new::start() {
    gameTime().setTimeScale(1);
    instance = this;
    Working();
}

// If another instance has started since, `instance` points to that one and must survive the end of
// this one.
void CutScene1new::onDestroy() {
    if (instance == this) instance = nullptr;
}

void CutScene1new::Working() {
    perform(kWorking);
}

// Camera 0 stays on until 23 s while camera 1 is switched on over it from 10 to 15 s and again
// from 18 s; both go off as camera 2 comes on.
Routine CutScene1new::WorkingDelay() {
    return run(kWorkingDelay);
}

// Reached by name from the invoke cue at 40 s, with its delay of 10 s.
void CutScene1new::PlayerOn() {
    perform(kPlayerOn);
}

Routine CutScene1new::waiting() {
    return run(kWaiting);
}

}  // namespace nr

using nr::CutScene1new;

NR_REGISTER(CutScene1new, c) {
    c.shared("instance", &CutScene1new::instance);
    c.field("CutSceneCameras", &CutScene1new::CutSceneCameras);
    c.field("SparkParticle", &CutScene1new::SparkParticle);
    c.field("BlastParticle", &CutScene1new::BlastParticle);
    c.field("fireparticle", &CutScene1new::fireparticle);
    c.field("PoliceCars", &CutScene1new::PoliceCars);
    c.field("Police", &CutScene1new::Police);
    c.field("DoctorMan", &CutScene1new::DoctorMan);
    c.op("Working", &CutScene1new::Working);
    c.op("WorkingDelay", &CutScene1new::WorkingDelay);
    c.op("PlayerOn", &CutScene1new::PlayerOn);
    c.op("waiting", &CutScene1new::waiting);
}
