// Autopilot driver of the eggs and sugar step: the same gestures as the
// step's end-to-end test (host/autopilot/tiramisu_level1_playbook.h), with a
// screenshot at every egg, spoonful and the stirring.
#include "host/step_driver.h"
#include "host/autopilot/tiramisu_level1_playbook.h"

namespace {

runner::DriverResult playEggsAndSugar(runner::Pilot& pilot) {
    return runner::playStep<tiramisu1::Playbook>(pilot, "Tiramisu_Level1", "onTiramisu_Level2");
}

const runner::SceneDriverRegistration eggsAndSugarDriver("Tiramisu_Level1", playEggsAndSugar);

}  // namespace
