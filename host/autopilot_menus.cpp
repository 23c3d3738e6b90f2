// Autopilot drivers of the title screen and the dish chooser: from launch to
// the chosen dish's first step.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

#include "engine/log.h"
#include "engine/node.h"
#include "engine/ui.h"
#include "host/autopilot.h"
#include "host/step_driver.h"

namespace {

using runner::traced;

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
    int index;             // dishButtons<index>
    const char* firstStep; // its switch, as traced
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

    pilot.require([&] { return traced("switch", route->firstStep); }, 4,
                  std::string("the switch ") + route->firstStep);
    pilot.require([&] { return pilot.sceneStarts() != starts; }, 1.0,
                  std::string("the first step after ") + route->firstStep);
    return runner::DriverResult::Continue;
}

const runner::SceneDriverRegistration splash("Splash", playSplash);
const runner::SceneDriverRegistration levelSelect("LevelSelect", playLevelSelect);

}  // namespace
