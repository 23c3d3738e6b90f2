// Plays the dough step the way a player does, by node names and positions
// only: waits for each tool to be armed, carries it until its probe meets
// its zone, scoops with the spoon, cracks both eggs, stirs until the bowl is
// done and taps Next. The end-to-end tests and the runner's autopilot drive
// the same gestures through a Pilot.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "engine/director.h"
#include "engine/events.h"
#include "engine/geometry.h"
#include "engine/menu.h"
#include "engine/node.h"

namespace dough {

struct Pilot {
    std::function<eng::Node*(const std::string&)> find;
    // World coordinates, origin bottom-left.
    std::function<void(eng::Vec2)> press, move, release;
    std::function<void(int)> frames;
    // Progress notes (may be empty).
    std::function<void(const std::string&)> note;
};

inline constexpr int kArmed = 10;
inline constexpr int kUsed = 9;
inline constexpr int kFramesPerSecond = 60;

inline eng::Vec2 worldCentre(const eng::Node* node) {
    const eng::Size size = node->getContentSize();
    return node->convertToWorldSpace({size.width * 0.5f, size.height * 0.5f});
}

inline eng::Vec2 worldPosition(const eng::Node* node) {
    const eng::Node* parent = node->getParent();
    return parent ? parent->convertToWorldSpace(node->getPosition()) : node->getPosition();
}

// The step's touch listener answers (its input is on).
inline bool inputOn(const eng::Node* step) {
    if (!step) return false;
    for (eng::EventListener* listener : eng::director().dispatcher().listenersFor(step)) {
        if (dynamic_cast<eng::MultiTouchListener*>(listener)) return listener->isEnabled();
    }
    return false;
}

class Playbook {
public:
    explicit Playbook(Pilot pilot) : p_(std::move(pilot)) {}

    const std::string& failure() const { return failure_; }

    // Runs frames until `ready` holds, at most `seconds`. False (with a
    // failure text) when it never did.
    bool waitUntil(const std::function<bool()>& ready, double seconds, const std::string& what) {
        const int limit = int(seconds * kFramesPerSecond) + 1;
        for (int i = 0; i < limit; ++i) {
            if (ready()) return true;
            p_.frames(1);
        }
        if (ready()) return true;
        failure_ = "stuck waiting for " + what;
        return false;
    }

    eng::Node* node(const std::string& name) const { return p_.find(name); }
    // A scene and its layer carry the same name: the layer.
    eng::Node* layer(const std::string& name) const {
        eng::Node* found = p_.find(name);
        if (found && !found->getParent()) found = found->getChildByName(name);
        return found;
    }
    eng::Node* step() const { return layer("Pizza_Level1"); }

    // The tool carries `tag` and the step takes input again.
    bool waitArmed(const std::string& tool, int tag, double seconds = 20.0) {
        return waitUntil(
            [&] {
                eng::Node* n = node(tool);
                return n && n->getTag() == tag && inputOn(step());
            },
            seconds, tool + " armed with " + std::to_string(tag));
    }

    // Press on the tool, bring `tested` (its probe, or the tool itself) onto
    // the zone's centre, let go.
    void carry(const std::string& tool, const std::string& tested, const std::string& zone) {
        const eng::Vec2 start = worldCentre(node(tool));
        const eng::Vec2 target = worldCentre(node(zone));
        p_.press(start);
        p_.frames(1);
        p_.move(target);
        p_.frames(1);
        eng::Vec2 finger = target;
        if (inputOn(step())) {
            // Not dropped yet: the probe sits off the finger; aim again with
            // its offset.
            finger = target - (worldPosition(node(tested)) - target);
            p_.move(finger);
            p_.frames(1);
        }
        p_.release(finger);
        p_.frames(1);
    }

    void tap(eng::Vec2 at) {
        p_.press(at);
        p_.frames(1);
        p_.release(at);
        p_.frames(1);
    }

    void say(const std::string& text) const {
        if (p_.note) p_.note(text);
    }

    // The tool turns in order: 1 flour, 2 yeast, 3 salt, 4 sugar, 5 eggs,
    // 6 water, 7 stirring. Each waits for its tool to be armed, then acts.
    static constexpr int kTurns = 7;
    bool playTurn(int turn) {
        switch (turn) {
            case 1:
                say("dough: flour");
                if (!waitArmed("flourBag", kArmed, 30.0)) return false;
                carry("flourBag", "flourProbe", "dropZone");
                return true;
            case 2:
                say("dough: yeast");
                return scoopAndPour(kArmed);
            case 3:
                say("dough: salt");
                if (!waitArmed("saltShaker", kArmed)) return false;
                carry("saltShaker", "saltShaker", "dropZone");
                return true;
            case 4:
                say("dough: sugar");
                return scoopAndPour(20);
            case 5:
                for (int egg = 1; egg <= 2; ++egg) {
                    say("dough: egg " + std::to_string(egg));
                    const std::string name = "bowlEgg" + std::to_string(egg);
                    if (!waitUntil(
                            [&] {
                                eng::Node* bowl = node("eggBowl");
                                return bowl->getTag() == kArmed && node(name)->isVisible() && inputOn(step()) &&
                                       node("handPointer1")->isVisible();
                            },
                            20.0, name)) {
                        return false;
                    }
                    carry(name, "eggProxy", "dropZone");
                }
                return true;
            case 6:
                say("dough: water");
                if (!waitArmed("waterJug", kArmed)) return false;
                carry("waterJug", "flourProbe", "dropZone");
                return true;
            case 7:
                say("dough: stirring");
                if (!waitArmed("stirSpoon", kArmed)) return false;
                return stirUntilDone();
            default:
                return false;
        }
    }

    // Taps the Next button once the step shows it.
    bool tapNext() {
        say("dough: next");
        auto* next = dynamic_cast<eng::MenuItemImage*>(node("nextButton"));
        if (!next) {
            failure_ = "no nextButton";
            return false;
        }
        if (!waitUntil([&] { return next->isVisible() && next->isEnabled() && inputOn(step()); }, 10.0,
                       "the Next button")) {
            return false;
        }
        tap(worldCentre(next));
        // The tap pulse (0.2 s each way) ends in the switch request.
        p_.frames(30);
        return true;
    }

    // From the step's build to its Next button's switch request.
    bool play() {
        for (int turn = 1; turn <= kTurns; ++turn) {
            if (!playTurn(turn)) return false;
        }
        return tapNext();
    }

private:
    bool scoopAndPour(int tag) {
        if (!waitArmed("measuringSpoon", tag)) return false;
        tap(worldCentre(node("measuringSpoon")));  // the scoop
        if (!waitArmed("measuringSpoon", tag)) return false;
        carry("measuringSpoon", "spoonProbe", "dropZone");
        return true;
    }

    bool stirUntilDone() {
        eng::Node* spoon = node("stirSpoon");
        const eng::Vec2 target = worldCentre(node("stirZone"));
        p_.press(worldCentre(spoon));
        p_.frames(1);
        p_.move(target);
        p_.frames(1);
        const eng::Vec2 offset = worldPosition(node("flourProbe")) - target;
        const eng::Vec2 centre = target - offset;
        // Small circles over the bowl, one move event a frame.
        const eng::Vec2 ring[4] = {{3, 0}, {0, 3}, {-3, 0}, {0, -3}};
        const int limit = 30 * kFramesPerSecond;
        for (int i = 0; i < limit && spoon->getTag() != kUsed; ++i) {
            p_.move(centre + ring[i % 4]);
            p_.frames(1);
        }
        p_.release(centre);
        p_.frames(1);
        if (spoon->getTag() != kUsed) {
            failure_ = "stirring never finished";
            return false;
        }
        return true;
    }

    Pilot p_;
    std::string failure_;
};

}  // namespace dough
