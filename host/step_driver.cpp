/*
 * Binds a playbook's gestures to the runner's pilot and takes a finished step out through its
 * scene switch. Each gesture is a closure over the caller's pilot, so the pilot has to outlive the
 * gestures. A note is printed, named by the namer and then shot at once or handed to the pilot as
 * a turn shot.
 */
#include "host/step_driver.h"

#include <algorithm>
#include <cctype>
#include <cstdio>

#include "engine/log.h"

namespace runner {

bool traced(const std::string& kind, const std::string& detail) {
    const auto all = eng::trace::of(kind);
    return std::find(all.begin(), all.end(), detail) != all.end();
}

std::string foldShotName(std::string prefix, const std::string& text) {
    std::string name = std::move(prefix);
    for (char c : text) {
        if (std::isalnum(static_cast<unsigned char>(c))) {
            name += c;
        } else if (name.empty() || name.back() != '_') {
            // Added only when the name does not end in '_' yet, so a prefix such as
            // "Arancini_Level3_" gets no second one.
            name += '_';
        }
    }
    while (!name.empty() && name.back() == '_') name.pop_back();
    return name;
}

std::string shotName(const std::string& step, const std::string& note) {
    const std::size_t colon = note.find(':');
    // The space after the colon becomes the '_' between step and text: " sugar 1" gives
    // "_sugar_1".
    return foldShotName(step, note.substr(colon == std::string::npos ? 0 : colon + 1));
}

ShotNamer wholeNoteShots(const std::string& step) {
    return [prefix = step + "_"](const std::string& note) { return foldShotName(prefix, note); };
}

dough::Pilot stepGestures(Pilot& pilot, ShotNamer name, std::set<std::string> ofDialog) {
    dough::Pilot gestures;
    gestures.find = [&pilot](const std::string& node) { return pilot.find(node); };
    gestures.press = [&pilot](eng::Vec2 at) { pilot.press(at); };
    gestures.move = [&pilot](eng::Vec2 at) { pilot.move(at); };
    gestures.release = [&pilot](eng::Vec2 at) { pilot.release(at); };
    gestures.frames = [&pilot](int n) { pilot.frames(n); };
    gestures.note = [&pilot, name = std::move(name), ofDialog = std::move(ofDialog)](const std::string& text) {
        std::fprintf(stderr, "autopilot: %s\n", text.c_str());
        const std::string shot = name(text);
        if (shot.empty()) return;
        if (ofDialog.count(text))
            pilot.shot(shot);
        else
            pilot.turnShot(shot);
    };
    return gestures;
}

dough::Pilot stepGestures(Pilot& pilot, const std::string& step) {
    return stepGestures(pilot, [step](const std::string& note) { return shotName(step, note); });
}

DriverResult leaveThrough(Pilot& pilot, const std::string& step, std::uint64_t starts, const std::string& switchName,
                          double timeout) {
    pilot.require([&] { return traced("switch", switchName); }, timeout, step + ": the switch " + switchName);
    // `starts` dates from before the play, so a scene that started while the switch was awaited
    // counts too.
    pilot.require([&] { return pilot.sceneStarts() != starts; }, 1.0, step + ": the scene after " + switchName);
    return DriverResult::Continue;
}

}  // namespace runner
