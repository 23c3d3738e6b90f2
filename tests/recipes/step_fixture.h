// A running recipe step of any dish at a chosen screen size, with what the
// tests of every step need: game time in seconds, the dialog overlay's close
// signal, waiting for a condition frame by frame, trace counts.
#pragma once

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>

#include "app/GameState.h"
#include "engine/host_link.h"
#include "engine/settings.h"
#include "menus/RingAlertExtra.h"
#include "recipes/common/RecipeStep.h"
#include "game_fixture.h"
#include "test_helpers.h"

template <class Step>
class StepFixture : public recipetest::GameFixture {
protected:
    explicit StepFixture(eng::Size visible = {768, 1024}) : GameFixture(visible) {}

    void SetUp() override {
        GameFixture::SetUp();
        beforeBuild();
        runScene(buildScene());
        step = dynamic_cast<Step*>(running()->getChildByName(running()->getName()));
        ASSERT_NE(step, nullptr);
    }
    void TearDown() override {
        step = nullptr;
        GameFixture::TearDown();
    }
    // Runs after the engine is reset and before the step is built (a test
    // that needs other art sizes or globals sets them here).
    virtual void beforeBuild() {}
    // The step's scene. A fixture over steps of several kinds (Step is
    // RecipeStep) says which one.
    virtual eng::Scene* buildScene() {
        if constexpr (requires { Step::createScene(); }) {
            return Step::createScene();
        } else {
            return nullptr;
        }
    }

    static int framesOf(double seconds) { return int(std::lround(seconds * 60.0)); }
    void wait(double secondsOfGame) { frames(framesOf(secondsOfGame)); }

    // The dialog overlay the step holds at `z`, or null.
    RingAlertExtra* dialogAt(int z) const {
        for (eng::Node* child : step->getChildren()) {
            auto* dialog = dynamic_cast<RingAlertExtra*>(child);
            if (dialog && child->getLocalZOrder() == z) return dialog;
        }
        return nullptr;
    }
    // What a closing dialog does: the close signal, then it leaves.
    void closeDialog(RingAlertExtra* dialog) {
        ASSERT_NE(dialog, nullptr);
        RingIndex = kPopupClosed;
        AlertIndexEx = kNoExtraPopup;
        dialog->removeFromParent();
    }
    // Takes every card the build opened out of the way, without the close
    // signal (the step goes on as if no card had been shown).
    void dropCards() {
        for (RingAlertExtra* dialog = dialogAt(recipetest::kCardZ); dialog; dialog = dialogAt(recipetest::kCardZ))
            dialog->removeFromParent();
        AlertIndexEx = kNoExtraPopup;
    }
    // Closes the recipe card at once; returns in the frame that consumed the
    // close signal.
    void closeCard() {
        closeDialog(dialogAt(recipetest::kCardZ));
        frames(1);
    }

    // Where the pointing hand bobs, read over its bob.
    recipetest::HintSpot hint() {
        return recipetest::hintSpot(step->handPointer[1], [this] { frames(1); });
    }
    // One turn's hint on a fresh step: at the armed tool once `reach` has
    // brought the turn, over the target once `pickUp` has taken the tool.
    void expectTurnHint(const recipetest::TurnHint& row, const std::function<void()>& reach,
                        const std::function<void()>& pickUp) {
        SCOPED_TRACE(row.turn);
        TearDown();
        SetUp();
        reach();
        recipetest::expectHint(hint(), step->t(row.armed.x, row.armed.y), 210.f, false, step->ratioX, "armed");
        pickUp();
        recipetest::expectHint(hint(), step->t(row.carried.x, row.carried.y), row.carriedRotation, false,
                               step->ratioX, "carried");
    }

    // Runs frames until `ready` (at most `limit` seconds); the frames it took.
    int framesUntil(const std::function<bool()>& ready, double limit = 30.0) {
        const int most = framesOf(limit);
        int n = 0;
        while (!ready() && n < most) {
            frames(1);
            ++n;
        }
        return n;
    }
    bool inputOn() const { return step->inputEnabled(); }
    long count(const std::string& kind, const std::string& detail) const {
        const auto all = traced(kind);
        return std::count(all.begin(), all.end(), detail);
    }

    Step* step = nullptr;
};

// A step of each row's kind (the row's `create` builds it), with the cards
// its build opened out of the way.
template <class Row>
class StepRowFixture : public StepFixture<RecipeStep>, public ::testing::WithParamInterface<Row> {
protected:
    eng::Scene* buildScene() override { return this->GetParam().create(); }
    void SetUp() override {
        StepFixture::SetUp();
        if (HasFatalFailure()) return;
        dropCards();
    }
};
