// Autopilot driver of the bread crumb step: the same gestures as the step's
// tests (tests/recipes/arancini_level5_playbook.h), with a screenshot at each
// move of each ball. The recipe card, opened by the step's build, closes by
// itself.
#include <algorithm>
#include <cctype>
#include <cstdio>
#include <string>

#include "engine/log.h"
#include "host/autopilot.h"
#include "tests/recipes/arancini_level5_playbook.h"

namespace {

bool traced(const std::string& kind, const std::string& detail) {
    const auto all = eng::trace::of(kind);
    return std::find(all.begin(), all.end(), detail) != all.end();
}

// "bread crumbs: ball 2 into the bowl" -> "Arancini_Level5_bread_crumbs_ball_2_into_the_bowl"
std::string shotName(const std::string& note) {
    std::string name = crumbs::kStepName;
    name += '_';
    for (char c : note) {
        if (std::isalnum(static_cast<unsigned char>(c))) {
            name += c;
        } else if (name.back() != '_') {
            name += '_';
        }
    }
    while (name.back() == '_') name.pop_back();
    return name;
}

runner::DriverResult playBreadCrumbs(runner::Pilot& pilot) {
    dough::Pilot gestures;
    gestures.find = [&pilot](const std::string& name) { return pilot.find(name); };
    gestures.press = [&pilot](eng::Vec2 at) { pilot.press(at); };
    gestures.move = [&pilot](eng::Vec2 at) { pilot.move(at); };
    gestures.release = [&pilot](eng::Vec2 at) { pilot.release(at); };
    gestures.frames = [&pilot](int n) { pilot.frames(n); };
    gestures.note = [&pilot](const std::string& text) {
        std::fprintf(stderr, "autopilot: %s\n", text.c_str());
        pilot.shot(shotName(text));
    };

    pilot.settle();
    crumbs::Playbook book(gestures);
    const std::uint64_t starts = pilot.sceneStarts();
    if (!book.play()) pilot.fail(std::string(crumbs::kStepName) + ": " + book.failure());
    pilot.shot("Arancini_Level5_done");

    pilot.require([] { return traced("switch", "onArancini_Level6"); }, 2, "the switch onArancini_Level6");
    if (!pilot.waitUntil([&] { return pilot.sceneStarts() != starts; }, 1.0)) {
        std::fprintf(stderr, "autopilot: arancini asked for onArancini_Level6, whose scene is not built yet\n");
        return runner::DriverResult::Finished;
    }
    return runner::DriverResult::Continue;
}

const runner::SceneDriverRegistration breadCrumbDriver("Arancini_Level5", playBreadCrumbs);

}  // namespace
