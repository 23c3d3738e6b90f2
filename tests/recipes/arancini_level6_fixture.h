// A running frying step with art of plausible sizes (a small probe, flat
// zones, plates large enough for their balls), with fast-forward to a turn
// through the same gestures a player (and the autopilot) uses.
#pragma once

#include <algorithm>
#include <cctype>
#include <cmath>
#include <string>

#include "host/autopilot/playbooks/arancini_level6.h"
#include "engine/audio.h"
#include "engine/texture.h"
#include "recipes/arancini/Arancini_Level6.h"
#include "step_fixture.h"

// Gives the frying step's tests a shared way to reach a turn and to count what happened. reachTurn
// closes the card, lets one playbook play the earlier turns through the pilot, then waits on the
// node that turnTarget names. The counters total whatever their log or node holds at that moment,
// so a test interested only in new events clears the trace or compares counts from before and
// after.
class FryingFixture : public StepFixture<Arancini_Level6> {
protected:
    // The turns by their toolIndex numbers.
    enum Turn : int { kOilTurn = 1, kStoveOnTurn = 2, kBallsTurn = 3, kStrainerTurn = 5, kStoveOffTurn = 6, kDoneTurn = 7 };

    explicit FryingFixture(eng::Size visible = {768, 1024}) : StepFixture(visible) {}

    // A sprite takes its size from its texture, so these sizes must be in the cache before the
    // step creates its sprites.
    void beforeBuild() override {
        auto& cache = eng::TextureCache::instance();
        cache.setPlaceholderSize("detectSpr_img.png", {30, 30});
        cache.setPlaceholderSize("detect_hotizontal.png", {120, 40});
        cache.setPlaceholderSize("AR_screen6_stove.png", {460, 420});
        cache.setPlaceholderSize("AR_screen6_stove4.png", {40, 40});
        cache.setPlaceholderSize("AR_screen3_plate.png", {386, 258});
        cache.setPlaceholderSize("AR_screen6_strainer.png", {200, 90});
        cache.setPlaceholderSize("AR_screen6_oliv_oil_shadow.png", {80, 200});
    }

    frying::Playbook playbook() {
        return frying::Playbook(pilot());
    }

    // Both stove turns share the knob. A turn without a target, such as kDoneTurn, gives null,
    // which reachTurn rejects.
    eng::Node* turnTarget(int turn) const {
        switch (turn) {
            case Turn::kOilTurn: return step->oilBottle;
            case Turn::kStoveOnTurn:
            case Turn::kStoveOffTurn: return step->stoveKnob;
            case Turn::kBallsTurn: return step->breadedPlate;
            case Turn::kStrainerTurn: return step->strainer;
            default: return nullptr;
        }
    }

    // Closes the card, plays the turns before `turn`; returns once its
    // target is armed and input is on.
    void reachTurn(int turn) {
        closeCard();
        frying::Playbook book = playbook();
        for (int earlier : frying::Playbook::kTurnOrder) {
            // Relies on kTurnOrder ascending: for turn 5 it plays the entries below 5 and stops.
            if (earlier >= turn) break;
            ASSERT_TRUE(book.playTurn(earlier)) << book.failure();
        }
        eng::Node* target = turnTarget(turn);
        ASSERT_NE(target, nullptr);
        // The wait simply ends at its limit, so the assertions after it decide whether the turn
        // was reached.
        framesUntil([&] { return target->getTag() == recipetest::armedTag && inputOn(); }, 20.0);
        ASSERT_EQ(step->toolIndex, turn);
        ASSERT_EQ(target->getTag(), recipetest::armedTag);
        ASSERT_TRUE(inputOn());
    }

    // The knob's position is in the stove's coordinates, so the stove has to do the conversion.
    eng::Vec2 knobPoint() const { return step->stove->convertToWorldSpace(step->stoveKnob->getPosition()); }
    eng::Vec2 layerToWorld(eng::Vec2 p) const { return step->convertToWorldSpace(p); }

    static long stopCalls() {
        long n = 0;
        for (const eng::AudioCall& c : eng::Audio::instance().calls()) n += c.call == "stopAllEffects";
        return n;
    }
    long praiseCount() const { return recipetest::praiseCount(traced("sound")); }
    // Host calls of `method`, whatever their arguments.
    long hostCount(const std::string& method) const {
        long n = 0;
        for (const std::string& call : traced("host")) {
            // Matches the whole method name: the character after it must not be a letter or digit,
            // so "showAd" doesn't count a call to "showAdmob". The cast is needed because isalnum
            // is undefined for negative char values.
            n += call.compare(0, method.size(), method) == 0 &&
                 (call.size() == method.size() || !std::isalnum(static_cast<unsigned char>(call[method.size()])));
        }
        return n;
    }
    static int particlesNamed(const eng::Node* node, const std::string& name) {
        int n = 0;
        for (eng::Node* child : node->getChildren()) n += child->getName() == name;
        return n;
    }
    static bool near(eng::Vec2 a, eng::Vec2 b, float tolerance = 0.01f) {
        // Tests each axis on its own, limits included: with tolerance 10, an offset of 10, 10
        // passes although the points are about 14 apart.
        return std::abs(a.x - b.x) <= tolerance && std::abs(a.y - b.y) <= tolerance;
    }
};
