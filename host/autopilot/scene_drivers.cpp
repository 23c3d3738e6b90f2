// The host's table of scenes: every scene of the game in the order of a
// dish's road, how a run starts at it and how the autopilot plays it. The
// recipe steps play the same playbooks as their tests
// (host/autopilot/playbooks/) through the runner's pilot, with a screenshot
// at each turn; recipe cards close by themselves.
#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "app/GameState.h"
#include "app/ScreenManager.h"
#include "engine/log.h"
#include "engine/node.h"
#include "engine/ui.h"
#include "host/autopilot.h"
#include "host/autopilot/playbooks/arancini_level1.h"
#include "host/autopilot/playbooks/arancini_level2.h"
#include "host/autopilot/playbooks/arancini_level3.h"
#include "host/autopilot/playbooks/arancini_level4.h"
#include "host/autopilot/playbooks/arancini_level5.h"
#include "host/autopilot/playbooks/arancini_level6.h"
#include "host/autopilot/playbooks/dough.h"
#include "host/autopilot/playbooks/oven.h"
#include "host/autopilot/playbooks/painting.h"
#include "host/autopilot/playbooks/rolling.h"
#include "host/autopilot/playbooks/serving.h"
#include "host/autopilot/playbooks/tiramisu_level1.h"
#include "host/autopilot/playbooks/tiramisu_level2.h"
#include "host/autopilot/playbooks/tiramisu_level3.h"
#include "host/autopilot/playbooks/tiramisu_level4.h"
#include "host/autopilot/playbooks/tiramisu_level5.h"
#include "host/autopilot/playbooks/tiramisu_level6.h"
#include "host/autopilot/playbooks/tiramisu_level7.h"
#include "host/autopilot/playbooks/topping.h"
#include "host/step_driver.h"
#include "recipes/common/DishSnapshot.h"
#include "recipes/tiramisu/Tiramisu_Level7.h"

namespace {

using runner::traced;

// The decorating step has no ScreenManager entry of its own.
void goTiramisuLevel7() {
    ScreenManager::goToScene(Tiramisu_Level7::createScene());
}

// ---- title screen and dish chooser: from launch to the dish's first step ----------

// The title screen arms its play sprite at 5 s (it then carries its stars);
// the dish chooser follows 3 s after the tap.
runner::DriverResult playSplash(runner::Pilot& pilot) {
    pilot.need("playStars", 10);
    pilot.shot("Splash");
    pilot.tap("playSprite");
    pilot.waitForSceneChange(6);
    return runner::DriverResult::Continue;
}

struct DishRoute {
    const char* dish;
    int index;              // dishButtons<index>
    const char* firstStep;  // its switch, as traced
};
constexpr DishRoute kRoutes[] = {
    {"pizza", 0, "onPizza_Level1"},
    {"tiramisu", 1, "onTiramisu_Level1"},
    {"arancini", 2, "onArancini_Level1"},
};

// Brings the dish into the list's view with a finger, as a player would.
void scrollTo(runner::Pilot& pilot, eng::ScrollView* list, eng::Node* button) {
    const eng::Vec2 centreOfView = runner::Pilot::worldCenter(list);
    for (int attempt = 0; attempt < 6; ++attempt) {
        const float dx = runner::Pilot::worldCenter(button).x - centreOfView.x;
        if (std::abs(dx) < list->getContentSize().width * 0.25f) return;
        const float step = std::clamp(dx, -list->getContentSize().width * 0.6f, list->getContentSize().width * 0.6f);
        pilot.drag(centreOfView + eng::Vec2{step * 0.5f, 0.f}, centreOfView - eng::Vec2{step * 0.5f, 0.f}, 0.4);
        pilot.require([&] { return !list->isAutoScrolling(); }, 3, "the dish list to stop scrolling");
    }
    pilot.fail("could not scroll " + button->getName() + " into view");
}

runner::DriverResult playLevelSelect(runner::Pilot& pilot) {
    const DishRoute* route = nullptr;
    for (const DishRoute& r : kRoutes) {
        if (pilot.dish() == r.dish) route = &r;
    }
    if (route == nullptr) pilot.fail("no dish named " + pilot.dish());

    auto* list = dynamic_cast<eng::ScrollView*>(pilot.need("dishList"));
    if (list == nullptr) pilot.fail("dishList is not a scroll view");
    // The scroll hint of the first visits locks the list for 2.5 s.
    pilot.require([&] { return list->isEnabled() && !list->isAutoScrolling(); }, 5, "the scroll hint to end");
    pilot.shot("LevelSelect");

    const std::string name = "dishButtons" + std::to_string(route->index);
    eng::Node* button = pilot.need(name);
    scrollTo(pilot, list, button);
    const std::uint64_t starts = pilot.sceneStarts();
    pilot.tap(name);

    pilot.require([&] { return traced("switch", route->firstStep); }, 4, std::string("the switch ") + route->firstStep);
    pilot.require([&] { return pilot.sceneStarts() != starts; }, 1.0,
                  std::string("the first step after ") + route->firstStep);
    return runner::DriverResult::Continue;
}

// A dish's snapshot saved by the step, as the trace shows it. A failed save
// is neither reported to the game nor waited for (the scenes that read the
// file show nothing of it), so the run goes on and says so.
void noteSnapshot(const std::string& step, const char* file) {
    if (traced("file", file)) return;
    eng::trace::emit("autopilot", step + ": " + file + " was not saved; playing on without it");
}

// ---- pizza ------------------------------------------------------------------------

runner::DriverResult playDough(runner::Pilot& pilot) {
    return runner::playStep<dough::Playbook>(pilot, "Pizza_Level1", "onPizza_Level2");
}

runner::DriverResult playRolling(runner::Pilot& pilot) {
    auto gestures = runner::stepGestures(pilot, [](const std::string& note) {
        return std::string(note.find("plate") != std::string::npos ? "Pizza_Level2_plate" : "Pizza_Level2_rolling");
    });
    // 0.5 s wait and the 1 s jump after the drop.
    return runner::playStep<rolling::Playbook>(pilot, "Pizza_Level2", std::move(gestures), "onPizza_Level3", 3);
}

// "painting: oil" -> "Pizza_Level3_oil"
std::string paintingShotName(const std::string& note) {
    const std::size_t colon = note.find(':');
    std::string tail = note.substr(colon == std::string::npos ? 0 : colon + 1);
    while (!tail.empty() && tail.front() == ' ') tail.erase(tail.begin());
    return "Pizza_Level3_" + tail;
}

runner::DriverResult playPainting(runner::Pilot& pilot) {
    return runner::playStep<painting::Playbook>(pilot, "Pizza_Level3", runner::stepGestures(pilot, paintingShotName),
                                                "onPizza_Level4");
}

// Then the loading screen until it hands over to the oven step.
runner::DriverResult playToppings(runner::Pilot& pilot) {
    const std::uint64_t starts =
        runner::playBook<topping::Playbook>(pilot, "Pizza_Level4", runner::stepGestures(pilot, "Pizza_Level4"));
    pilot.frames(2);
    pilot.shot("Pizza_Level4_loading");
    for (const char* file : {recipe::kRawSnapshotFile, recipe::kBakedSnapshotFile}) noteSnapshot("Pizza_Level4", file);

    // The loading bar runs 2 s, or 5 s without an interstitial.
    return runner::leaveThrough(pilot, "Pizza_Level4", starts, "onPizza_Level5", 6.0);
}

// "oven: peel" -> "Pizza_Level5_peel"
std::string ovenShotName(const std::string& note) {
    return "Pizza_Level5_" + note.substr(note.find(' ') + 1);
}

runner::DriverResult playOven(runner::Pilot& pilot) {
    return runner::playStep<oven::Playbook>(pilot, "Pizza_Level5", runner::stepGestures(pilot, ovenShotName),
                                            "onPizza_Eat_Serve");
}

// ---- tiramisu ---------------------------------------------------------------------

runner::DriverResult playEggsAndSugar(runner::Pilot& pilot) {
    return runner::playStep<tiramisu1::Playbook>(pilot, "Tiramisu_Level1", "onTiramisu_Level2");
}

runner::DriverResult playCream(runner::Pilot& pilot) {
    return runner::playStep<cream::Playbook>(pilot, "Tiramisu_Level2", "onTiramisu_Level3");
}

runner::DriverResult playSoaking(runner::Pilot& pilot) {
    auto gestures = runner::stepGestures(pilot, [](const std::string& note) {
        // Each lay is shown by the shot before the next one (the dips in
        // between look alike).
        return note.find("dip") == std::string::npos ? runner::shotName(soaking::kStepName, note) : std::string();
    });
    return runner::playStep<soaking::Playbook>(pilot, soaking::kStepName, std::move(gestures), "onTiramisu_Level4");
}

runner::DriverResult playLayering(runner::Pilot& pilot) {
    return runner::playStep<layering::Playbook>(pilot, layering::kStepName, "onTiramisu_Level5");
}

runner::DriverResult playFreezer(runner::Pilot& pilot) {
    return runner::playStep<freezer::Playbook>(pilot, "Tiramisu_Level5", "onTiramisu_Level6");
}

// A shot before the drop and one as the shaker leaves.
std::string dustingShotName(const std::string& note) {
    if (note == "dusting: shaker over the cake") return "Tiramisu_Level6_shaker";
    if (note == "dusting: the shaker dusts the cake") return "Tiramisu_Level6_dusting";
    return {};
}

runner::DriverResult playDusting(runner::Pilot& pilot) {
    runner::playBook<dusting::Playbook>(pilot, "Tiramisu_Level6", runner::stepGestures(pilot, dustingShotName));
    // The decorating step is run at once, without a transition.
    pilot.waitForScene("Tiramisu_Level7", 1.0);
    return runner::DriverResult::Continue;
}

// Then the loading screen until it hands over to the serving scene.
runner::DriverResult playDecorating(runner::Pilot& pilot) {
    constexpr const char* kScene = "Tiramisu_Level7";
    const std::uint64_t starts =
        runner::playBook<decorating::Playbook>(pilot, kScene, runner::stepGestures(pilot, kScene));
    pilot.frames(2);
    pilot.shot(std::string(kScene) + "_loading");
    noteSnapshot(kScene, recipe::kBakedSnapshotFile);
    // The loading bar runs 2 s, or 5 s with the interstitial check and none ready.
    return runner::leaveThrough(pilot, kScene, starts, "onPizza_Eat_Serve", 6.0);
}

// ---- arancini ---------------------------------------------------------------------

runner::DriverResult playRiceBoiling(runner::Pilot& pilot) {
    return runner::playStep<ricepot::Playbook>(pilot, ricepot::kStepName, "onArancini_Level2");
}

runner::DriverResult playSeasoningAndMixing(runner::Pilot& pilot) {
    return runner::playStep<mixing::Playbook>(pilot, mixing::kStepName, "onArancini_Level3");
}

// A shot at each turn of each ball.
runner::DriverResult playBallShaping(runner::Pilot& pilot) {
    return runner::playStep<ballshaping::Playbook>(
        pilot, ballshaping::kStepName, runner::stepGestures(pilot, runner::wholeNoteShots(ballshaping::kStepName)),
        "onArancini_Level4");
}

runner::DriverResult playEggDip(runner::Pilot& pilot) {
    return runner::playStep<eggdip::Playbook>(pilot, eggdip::kStepName, "onArancini_Level5");
}

// A shot at each move of each ball.
runner::DriverResult playBreadCrumbs(runner::Pilot& pilot) {
    return runner::playStep<crumbs::Playbook>(pilot, crumbs::kStepName,
                                              runner::stepGestures(pilot, runner::wholeNoteShots(crumbs::kStepName)),
                                              "onArancini_Level6");
}

runner::DriverResult playFrying(runner::Pilot& pilot) {
    const std::uint64_t starts =
        runner::playBook<frying::Playbook>(pilot, frying::kStepName, runner::stepGestures(pilot, frying::kStepName));
    pilot.shot("Arancini_Level6_done");

    pilot.require([] { return runner::traced("switch", "onPizza_Eat_Serve"); }, 2, "the switch onPizza_Eat_Serve");
    if (!pilot.waitUntil([&] { return pilot.sceneStarts() != starts; }, 1.0)) {
        pilot.fail("the serving scene did not start after the frying step");
    }
    return runner::DriverResult::Continue;
}

// ---- serving and the final screen -------------------------------------------------

// "serving: nine bites" -> "Pizza_Eat_Serve_nine_bites"
std::string servingShotName(const std::string& note) {
    std::string name = "Pizza_Eat_Serve_";
    for (char c : note.substr(note.find(':') + 2)) name += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
    return name;
}

runner::DriverResult playServing(runner::Pilot& pilot) {
    // The choice is a dialog: its shot shows the dialog as the tap leaves it.
    const std::uint64_t starts = runner::playBook<serving::Playbook>(
        pilot, "Pizza_Eat_Serve", runner::stepGestures(pilot, servingShotName, {"serving: eat chosen"}));
    pilot.require([] { return runner::traced("switch", "onLastScreen"); }, 3, "the switch onLastScreen");
    pilot.require([&] { return pilot.sceneStarts() != starts; }, 2, "the final screen");
    return runner::DriverResult::Continue;
}

// The end of a dish's road. It shares the screenshot, as a player proud of
// the dish would, and ends the run.
runner::DriverResult playLastScreen(runner::Pilot& pilot) {
    pilot.settle();
    // The poster check runs 0.8 s in; let it pass before pressing anything.
    pilot.wait(1.0);
    // A cached promotion poster comes up over the screen and keeps its
    // buttons locked: close it first, as a player would. A poster whose file
    // cannot be shown leaves an empty popup that has given the buttons back
    // at once: there is nothing to close.
    eng::Node* poster = pilot.find("RingAlert");
    eng::Node* close = poster ? poster->findDescendant("closeButton") : nullptr;
    if (poster && !close)
        eng::trace::emit("autopilot", "LastScreen: the cached poster shows nothing; nothing to close");
    if (close) {
        pilot.shot("LastScreen_poster");
        pilot.tap(runner::Pilot::worldCenter(close));
        pilot.require([&pilot] { return pilot.find("RingAlert") == nullptr; }, 2, "the poster popup to close");
        // The screen's per-frame check gives the buttons back.
        pilot.frames(1);
    }
    pilot.shot("LastScreen");
    pilot.tap("shareButton");
    pilot.require([] { return traced("file", "RenderedImage.jpg"); }, 2, "the screenshot RenderedImage.jpg");
    pilot.require([] { return traced("host", "ShareImageJNI"); }, 2, "the share call to the host");
    return runner::DriverResult::Finished;
}

}  // namespace

namespace runner {

const std::vector<SceneEntry>& scenes() {
    using SM = ScreenManager;
    static const std::vector<SceneEntry> table = {
        {"Splash", 0, &SM::onSplash, playSplash},
        {"LevelSelect", 0, &SM::onLevelSelect, playLevelSelect},
        {"Pizza_Level1", kDishPizza, &SM::onPizza_Level1, playDough},
        {"Pizza_Level2", kDishPizza, &SM::onPizza_Level2, playRolling},
        {"Pizza_Level3", kDishPizza, &SM::onPizza_Level3, playPainting},
        {"Pizza_Level4", kDishPizza, &SM::onPizza_Level4, playToppings},
        {"Pizza_Level5", kDishPizza, &SM::onPizza_Level5, playOven},
        {"Pizza_Eat_Serve", kDishPizza, &SM::onPizza_Eat_Serve, playServing},
        {"Tiramisu_Level1", kDishTiramisu, &SM::onTiramisu_Level1, playEggsAndSugar},
        {"Tiramisu_Level2", kDishTiramisu, &SM::onTiramisu_Level2, playCream},
        {"Tiramisu_Level3", kDishTiramisu, &SM::onTiramisu_Level3, playSoaking},
        {layering::kStepName, kDishTiramisu, &SM::onTiramisu_Level4, playLayering},
        {"Tiramisu_Level5", kDishTiramisu, &SM::onTiramisu_Level5, playFreezer},
        {"Tiramisu_Level6", kDishTiramisu, &SM::onTiramisu_Level6, playDusting},
        {"Tiramisu_Level7", kDishTiramisu, &goTiramisuLevel7, playDecorating},
        {"Arancini_Level1", kDishArancini, &SM::onArancini_Level1, playRiceBoiling},
        {"Arancini_Level2", kDishArancini, &SM::onArancini_Level2, playSeasoningAndMixing},
        {"Arancini_Level3", kDishArancini, &SM::onArancini_Level3, playBallShaping},
        {"Arancini_Level4", kDishArancini, &SM::onArancini_Level4, playEggDip},
        {"Arancini_Level5", kDishArancini, &SM::onArancini_Level5, playBreadCrumbs},
        {"Arancini_Level6", kDishArancini, &SM::onArancini_Level6, playFrying},
        {"LastScreen", 0, &SM::onLastScreen, playLastScreen},
    };
    return table;
}

const SceneEntry* sceneEntry(const std::string& name) {
    for (const SceneEntry& e : scenes())
        if (e.scene == name) return &e;
    return nullptr;
}

}  // namespace runner
