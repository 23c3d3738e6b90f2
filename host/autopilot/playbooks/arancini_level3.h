// Plays the ball shaping step the way a player does, by node names only: for
// each of the three balls carries a scoop of rice, the cheese and a second
// scoop into the palm, rubs the rolling hand over the palm until the ball is
// round, lets go, and at the end taps Next. The step's tests and the runner's
// autopilot drive the same gestures through a dough::Pilot.
#pragma once

#include <functional>
#include <string>

#include "step_gestures.h"

namespace ballshaping {

inline constexpr const char* kStepName = "Arancini_Level3";
inline constexpr int kBalls = 3;
// riceBall's tag once the ball is round.
inline constexpr int kRound = 4;

class Playbook {
public:
    explicit Playbook(dough::Pilot pilot) : p_(pilot), g_(std::move(pilot), kStepName) {}

    const std::string& failure() const { return g_.failure(); }
    eng::Node* node(const std::string& name) const { return g_.node(name); }

    // The palm hand's anchor sits on the palm, which is where the pieces go
    // (the probe follows the finger exactly).
    eng::Vec2 palm() const { return dough::worldPosition(node("palmHand")); }

    // Press on `grip` once `armed` is armed, slide onto the palm, let go.
    bool carryToPalm(const std::string& grip, const std::string& armed) {
        if (!g_.waitArmed(armed)) return false;
        press(dough::worldCentre(node(grip)));
        move(palm());
        release(palm());
        if (node(armed)->getTag() != dough::kUsed) {
            g_.fail(grip + " did not reach the palm");
            return false;
        }
        return true;
    }

    // Picks the rolling hand up and rubs it over the palm in small circles,
    // one move a frame, until the ball is round; then lets go.
    bool roll(double seconds = 30.0) {
        if (!g_.waitArmed("rollingHand")) return false;
        press(dough::worldCentre(node("rollingHand")));
        const eng::Vec2 centre = palm();
        const eng::Vec2 ring[4] = {{6, 0}, {0, 6}, {-6, 0}, {0, -6}};
        const int limit = int(seconds * dough::kFramesPerSecond);
        eng::Node* ball = node("riceBall");
        for (int i = 0; i < limit && ball->getTag() != kRound; ++i) move(centre + ring[i % 4]);
        release(centre);
        if (ball->getTag() != kRound) {
            g_.fail("the ball never became round");
            return false;
        }
        return true;
    }

    // The turns of one ball: 1 first scoop, 2 cheese, 3 second scoop,
    // 4 rolling.
    static constexpr int kTurns = 4;
    bool playTurn(int ball, int turn) {
        const std::string which = "ball " + std::to_string(ball) + ": ";
        switch (turn) {
            case 1:
                g_.say(which + "first scoop");
                return carryToPalm("riceHeap", "riceHeap");
            case 2:
                g_.say(which + "cheese");
                return carryToPalm("bowlCheese", "cheeseBowl");
            case 3:
                g_.say(which + "second scoop");
                return carryToPalm("riceHeap", "riceHeap");
            case 4:
                g_.say(which + "rolling");
                return roll();
            default:
                return false;
        }
    }
    bool playBall(int ball) {
        for (int turn = 1; turn <= kTurns; ++turn) {
            if (!playTurn(ball, turn)) return false;
        }
        return true;
    }

    // The last ball still travels to the plate and the plate to the middle
    // (about 10 s after the last release) before Next shows.
    bool tapNext() {
        g_.say("shaping: next");
        const bool shown = g_.waitUntil(
            [&] {
                eng::Node* next = node("nextButton");
                return next && next->isVisible();
            },
            20.0, "the Next button to show");
        return shown && g_.tapNext();
    }

    // From the step's build (the card closed by the caller, or by the
    // overlay's own timer) to its Next button's switch request.
    bool play() {
        for (int ball = 1; ball <= kBalls; ++ball) {
            if (!playBall(ball)) return false;
        }
        return tapNext();
    }

private:
    // Each gesture, then one frame.
    void press(eng::Vec2 at) {
        p_.press(at);
        p_.frames(1);
    }
    void move(eng::Vec2 at) {
        p_.move(at);
        p_.frames(1);
    }
    void release(eng::Vec2 at) {
        p_.release(at);
        p_.frames(1);
    }

    dough::Pilot p_;
    steps::Gestures g_;
};

}  // namespace ballshaping
