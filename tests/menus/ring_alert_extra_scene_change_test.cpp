// Dialogs across a scene change. During a fade no touch or key reaches
// either scene, so only a close already under way can run in the scene
// fading out: the exit prompt's leave button, whose prompt closes 0.25 s
// into the fade to the dish chooser. Its close signal must stay with the
// step that opened it and not reach the chooser.
#include <gtest/gtest.h>

#include "app/GameState.h"
#include "app/ScreenManager.h"
#include "engine/settings.h"
#include "engine/ui.h"
#include "menus/LevelSelect.h"
#include "recipes/tiramisu/Tiramisu_Level3.h"
#include "ring_alert_extra_fixture.h"

namespace dialog_test {
namespace {

class SceneChange : public DialogFixture {
protected:
    static int framesOf(double seconds) { return int(seconds * 60.0 + 0.5); }
    RingAlertExtra* dialogIn(eng::Node* layer, int z) const {
        for (eng::Node* child : layer->getChildren()) {
            auto* dialog = dynamic_cast<RingAlertExtra*>(child);
            if (dialog && child->getLocalZOrder() == z) return dialog;
        }
        return nullptr;
    }
};

// In a recipe step the back key opens the exit prompt, whose leave button
// fades to the dish chooser. The chooser keeps its input off for its scroll
// hint on the first visits; the old prompt's close, which the step still
// running in the fade takes, must not turn it on.
TEST_F(SceneChange, TheExitPromptLeavingForTheDishChooserDoesNotUnlockItsHint) {
    eng::Settings::instance().setInt(keys::kIsScrollTimeLevel, 0);
    // As the switch into the step leaves it.
    indexScene = kOtherScene;
    runScene(Tiramisu_Level3::createScene());
    auto* step = dynamic_cast<RecipeStep*>(running()->getChildByName("Tiramisu_Level3"));
    ASSERT_NE(step, nullptr);
    // The card closes as soon as it shows; the step comes to life.
    RingAlertExtra* card = dialogIn(step, 55);
    ASSERT_NE(card, nullptr);
    RingIndex = kPopupClosed;
    AlertIndexEx = kNoExtraPopup;
    card->removeFromParent();
    for (int i = 0; i < framesOf(3.0) && !step->inputEnabled(); ++i) frames(1);
    ASSERT_TRUE(step->inputEnabled());

    key();
    RingAlertExtra* prompt = dialogIn(step, 101);
    ASSERT_NE(prompt, nullptr);
    frames(framesOf(0.5));
    clearTrace();
    touchNode(find("confirmButton", prompt));
    ASSERT_EQ(traced("switch"), std::vector<std::string>{"onLevelSelect"});

    // Into the fade and past the prompt's close.
    frames(framesOf(0.35));
    ASSERT_TRUE(eng::director().isInTransition());
    ASSERT_EQ(running()->getName(), "LevelSelect");
    EXPECT_EQ(RingIndex, kPopupIdle);
    auto* dishList = findAs<eng::ScrollView>("dishList");
    ASSERT_NE(dishList, nullptr);
    EXPECT_FALSE(dishList->isTouchEnabled());

    // After the fade the hint still runs with input off, until its own end.
    frames(framesOf(0.35));
    ASSERT_FALSE(eng::director().isInTransition());
    EXPECT_FALSE(dishList->isTouchEnabled()) << "the chooser is live under its hint";
    frames(framesOf(1.5 + 1.0) - framesOf(0.7) + 2);
    EXPECT_TRUE(dishList->isTouchEnabled());
}

}  // namespace
}  // namespace dialog_test
