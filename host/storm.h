// Starting at a named scene, and `runner storm`: seeded random input over
// the game's scenes, looking for crashes, hangs and scenes whose input stays
// locked.
//
//   runner storm --scene NAME|all [--events N] [--seed S] [--replay FILE]
//                [--size WxH] [--assets DIR] [--online] [--keep-logs DIR]
//
// Each scene is stormed in a child process of its own (a crash there is
// reported, not suffered): the game is launched, switched to the scene, and
// given N events drawn from the seed: taps, taps on named nodes, drags,
// 2-4 finger touches, cancels, touch ends with no beginning and beginnings
// with no end, the back key and other keys, background/foreground cycles
// and waits. A storm that leaves the scene goes back to it after a while.
// Failures: a crash (any signal or sanitizer report), a hang (a frame that
// does not return, or the engine's frame counter standing still), and input
// locked for 60 s of game time (a transition running, or no enabled touch
// listener on a running node of the scene that is not behind a disabled
// menu or button). Every event is written as one line before it
// runs; a failure prints that log, which `--replay FILE` plays again exactly.
#pragma once

#include <string>
#include <vector>

namespace runner {

class Runner;

// The scenes a run can start at, in the order the game reaches them.
const std::vector<std::string>& startableScenes();
// Switches the launched game to the scene and waits until it runs, out of
// its transition. False (with a message) for an unknown name or a scene
// that does not start.
bool startAtScene(Runner& runner, const std::string& name);

// `runner storm ...`, with argv[0] the program and argv[1] "storm".
int stormMain(int argc, char** argv);

}  // namespace runner
