// A running ball shaping step at a chosen screen size, with fast-forward to a
// turn of a ball through the same gestures a player (and the autopilot) uses.
#pragma once

#include <algorithm>
#include <string>

#include "host/autopilot/playbooks/arancini_level3.h"
#include "recipes/arancini/Arancini_Level3.h"
#include "step_fixture.h"

class ShapingFixture : public StepFixture<Arancini_Level3> {
protected:
    // The turns by their toolIndex numbers.
    enum Turn : int { kFirstScoopTurn = 1, kCheeseTurn = 2, kSecondScoopTurn = 3, kRollTurn = 4, kToPlateTurn = 5 };

    explicit ShapingFixture(eng::Size visible = {768, 1024}) : StepFixture(visible) {}

    ballshaping::Playbook playbook() { return ballshaping::Playbook(pilot()); }

    // The build step opened the recipe card; close it at once. Returns in
    // the frame that consumed the close signal.
    void throughCard() { closeCard(); }

    // The node whose tag arms `turn`.
    eng::Node* turnTarget(int turn) const {
        switch (turn) {
            case Turn::kFirstScoopTurn:
            case Turn::kSecondScoopTurn: return step->riceHeap;
            case Turn::kCheeseTurn: return step->cheeseBowl;
            case Turn::kRollTurn: return step->rollingHand;
            default: return nullptr;
        }
    }

    // Plays the balls before `ball` (1-based) and that ball's turns before
    // `turn`; returns once the turn's target is armed and input is on.
    void reachTurn(int ball, int turn) {
        throughCard();
        ballshaping::Playbook book = playbook();
        for (int earlier = 1; earlier < ball; ++earlier) ASSERT_TRUE(book.playBall(earlier)) << book.failure();
        for (int earlier = 1; earlier < turn; ++earlier) ASSERT_TRUE(book.playTurn(ball, earlier)) << book.failure();
        eng::Node* target = turnTarget(turn);
        ASSERT_NE(target, nullptr);
        framesUntil([&] { return step->toolIndex == turn && target->getTag() == recipetest::armedTag && inputOn(); },
                    20.0);
        ASSERT_EQ(step->ballCount, ball - 1);
        ASSERT_EQ(step->toolIndex, turn);
        ASSERT_EQ(target->getTag(), recipetest::armedTag);
        ASSERT_TRUE(inputOn());
    }

    // The palm's centre (the layer sits at the origin, so layer and world
    // points agree).
    eng::Vec2 palmCentre() const { return step->palmTarget.centre; }
    // A point inside the heap, the cheese and the rolling hand.
    eng::Vec2 heapPoint() const { return dough::worldCentre(step->riceHeap); }
    eng::Vec2 cheesePoint() const { return dough::worldCentre(step->bowlCheese); }
    eng::Vec2 rollingPoint() const { return dough::worldCentre(step->rollingHand); }

    // Picks the rolling hand up; the finger stays down.
    void pickRollingHand() {
        press(rollingPoint());
        frames(1);
    }
    // One move a frame, `n` frames, in a small circle around `around`.
    void rubFrames(int n, eng::Vec2 around) {
        const eng::Vec2 ring[4] = {{5, 0}, {0, 5}, {-5, 0}, {0, -5}};
        for (int i = 0; i < n; ++i) {
            move(around + ring[i % 4]);
            frames(1);
        }
    }
    void rub(double seconds, eng::Vec2 around) { rubFrames(framesOf(seconds), around); }
    void rub(double seconds) { rub(seconds, palmCentre()); }

    long praiseCount() const { return recipetest::praiseCount(traced("sound")); }
    // Particle systems of that name directly under `node`.
    static int particlesNamed(const eng::Node* node, const std::string& name) {
        int n = 0;
        for (eng::Node* child : node->getChildren()) n += child->getName() == name;
        return n;
    }
    static std::string picture(const eng::Node* node) {
        auto* sprite = dynamic_cast<const eng::Sprite*>(node);
        return sprite ? sprite->pictureName() : std::string();
    }
    bool anyHandPointerShown() const {
        return std::any_of(step->handPointer.begin(), step->handPointer.end(),
                           [](const eng::Sprite* hand) { return hand->isVisible(); });
    }
};
