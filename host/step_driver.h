// What the autopilot drivers of the recipe steps share: the playbook's
// gestures bound to the runner's pilot, playing the playbook, and leaving
// through the step's scene switch.
//
// A step driver then keeps only its own: its playbook, its scene, its next
// switch and any wait of its own:
//
//   runner::DriverResult playCream(runner::Pilot& pilot) {
//       return runner::playStep<cream::Playbook>(pilot, "Tiramisu_Level2", "onTiramisu_Level3");
//   }
#pragma once

#include <cstdint>
#include <functional>
#include <set>
#include <string>
#include <utility>

#include "host/autopilot.h"
#include "host/autopilot/playbooks/dough.h"

namespace runner {

// Whether the trace holds `detail` under `kind`.
bool traced(const std::string& kind, const std::string& detail);

// `prefix` followed by `text`, each run of other than letters and digits
// made one '_', with no '_' at the end.
std::string foldShotName(std::string prefix, const std::string& text);
// The shot of a playbook note, named after what follows its colon:
// "cream: sugar 1" -> "Tiramisu_Level2_sugar_1".
std::string shotName(const std::string& step, const std::string& note);

// Names the shot of a playbook note; an empty name takes no shot.
using ShotNamer = std::function<std::string(const std::string& note)>;
// Shots named after the whole note, what comes before its colon too:
// "ball 2: second scoop" -> "Arancini_Level3_ball_2_second_scoop".
ShotNamer wholeNoteShots(const std::string& step);

// The playbook's gestures through the pilot. Every note goes to stderr and
// starts a turn whose shot `name` gives: taken once the turn is under way
// with no dialog over the step (Pilot::turnShot). The notes in `ofDialog`
// name shots of a dialog: those are taken at once.
dough::Pilot stepGestures(Pilot& pilot, ShotNamer name, std::set<std::string> ofDialog = {});
// The same, with each note's shot named by shotName(step, note).
dough::Pilot stepGestures(Pilot& pilot, const std::string& step);

// Waits for the transition, then plays the playbook; a playbook that fails
// fails the run with "<step>: <why>". Returns the scene starts from before
// the play, for the wait for the next scene.
template <class Playbook>
std::uint64_t playBook(Pilot& pilot, const std::string& step, dough::Pilot gestures) {
    pilot.settle();
    Playbook book(std::move(gestures));
    const std::uint64_t starts = pilot.sceneStarts();
    const bool played = book.play();
    pilot.takeTurnShot();
    if (!played) pilot.fail(step + ": " + book.failure());
    return starts;
}

// Waits up to `timeout` for the switch `switchName` to be traced, then for
// the next scene to start within a second; either missing fails the run.
DriverResult leaveThrough(Pilot& pilot, const std::string& step, std::uint64_t starts, const std::string& switchName,
                          double timeout = 2);

// The whole of most steps: plays the playbook with `gestures`, takes the
// "<step>_done" shot and leaves through `switchName`.
template <class Playbook>
DriverResult playStep(Pilot& pilot, const std::string& step, dough::Pilot gestures, const std::string& switchName,
                      double switchTimeout = 2) {
    const std::uint64_t starts = playBook<Playbook>(pilot, step, std::move(gestures));
    pilot.shot(step + "_done");
    return leaveThrough(pilot, step, starts, switchName, switchTimeout);
}

template <class Playbook>
DriverResult playStep(Pilot& pilot, const std::string& step, const std::string& switchName, double switchTimeout = 2) {
    return playStep<Playbook>(pilot, step, stepGestures(pilot, step), switchName, switchTimeout);
}

}  // namespace runner
