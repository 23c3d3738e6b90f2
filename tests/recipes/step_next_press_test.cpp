// What a tap on Next does to the button itself in every step that leaves by
// the common Next handler: disabled with its endless pulse running on, kept
// enabled with the pulse stopped, or kept enabled and pulsing. In each case
// input goes off at once and the step leaves after the 0.2 s + 0.2 s tap
// pulse. (The topping, decorating and serving steps have Next handlers of
// their own.)
#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "app/GameState.h"
#include "engine/audio.h"
#include "engine/settings.h"
#include "recipes/arancini/Arancini_Level1.h"
#include "recipes/arancini/Arancini_Level2.h"
#include "recipes/arancini/Arancini_Level3.h"
#include "recipes/arancini/Arancini_Level4.h"
#include "recipes/arancini/Arancini_Level5.h"
#include "recipes/arancini/Arancini_Level6.h"
#include "recipes/common/RecipeStep.h"
#include "recipes/pizza/Pizza_Level1.h"
#include "recipes/pizza/Pizza_Level2.h"
#include "recipes/pizza/Pizza_Level3.h"
#include "recipes/pizza/Pizza_Level5.h"
#include "recipes/tiramisu/Tiramisu_Level1.h"
#include "recipes/tiramisu/Tiramisu_Level2.h"
#include "recipes/tiramisu/Tiramisu_Level3.h"
#include "recipes/tiramisu/Tiramisu_Level4.h"
#include "recipes/tiramisu/Tiramisu_Level5.h"
#include "recipes/tiramisu/Tiramisu_Level6.h"
#include "step_fixture.h"

using namespace eng;

namespace {

struct NextPressRow {
    const char* name;
    Scene* (*create)();
    bool staysEnabled;
    bool pulseRunsOn;
};

const NextPressRow kRows[] = {
    {"Pizza_Level1", &Pizza_Level1::createScene, false, true},
    {"Pizza_Level2", &Pizza_Level2::createScene, false, true},
    {"Pizza_Level3", &Pizza_Level3::createScene, false, true},
    {"Pizza_Level5", &Pizza_Level5::createScene, true, false},
    {"Tiramisu_Level1", &Tiramisu_Level1::createScene, false, true},
    {"Tiramisu_Level2", &Tiramisu_Level2::createScene, false, true},
    {"Tiramisu_Level3", &Tiramisu_Level3::createScene, false, true},
    {"Tiramisu_Level4", &Tiramisu_Level4::createScene, false, true},
    {"Tiramisu_Level5", &Tiramisu_Level5::createScene, false, true},
    {"Tiramisu_Level6", &Tiramisu_Level6::createScene, true, true},
    {"Arancini_Level1", &Arancini_Level1::createScene, true, false},
    {"Arancini_Level2", &Arancini_Level2::createScene, true, false},
    {"Arancini_Level3", &Arancini_Level3::createScene, true, false},
    {"Arancini_Level4", &Arancini_Level4::createScene, false, true},
    {"Arancini_Level5", &Arancini_Level5::createScene, true, true},
    {"Arancini_Level6", &Arancini_Level6::createScene, true, true},
};

void PrintTo(const NextPressRow& row, std::ostream* os) { *os << row.name; }

class StepNextPress : public StepFixture<RecipeStep>, public ::testing::WithParamInterface<NextPressRow> {
protected:
    // Next is there from the start in a debug run.
    void beforeBuild() override { isDebug = true; }
    Scene* buildScene() override { return GetParam().create(); }
    void SetUp() override {
        StepFixture::SetUp();
        if (HasFatalFailure()) return;
        // The first step of a dish opens with its board, which some Next
        // handlers wait out; put it away.
        step->ingredientsBoard->stopAllActions();
        step->ingredientsBoard->setVisible(false);
    }
};

TEST_P(StepNextPress, TapLeavesTheButtonAsItsStepHasItAndLeavesAfterThePulse) {
    const NextPressRow& row = GetParam();
    ASSERT_TRUE(step->nextButton->isEnabled());
    ASSERT_EQ(step->nextButton->getNumberOfRunningActions(), 1u) << "the endless pulse";
    clearTrace();
    Audio::instance().reset();

    step->onNextLevel(step->nextButton);
    EXPECT_FALSE(step->inputEnabled());
    EXPECT_EQ(step->nextButton->isEnabled(), row.staysEnabled);
    // The tap pulse, and the endless pulse where it is not stopped.
    EXPECT_EQ(step->nextButton->getNumberOfRunningActions(), row.pulseRunsOn ? 2u : 1u);
    const auto& effects = Audio::instance().effectsPlayed();
    ASSERT_EQ(effects.size(), 1u);
    EXPECT_EQ(effects.front(), "button.mp3");

    frames(23);
    EXPECT_TRUE(traced("switch").empty());
    frames(2);
    EXPECT_EQ(traced("switch").size(), 1u);
}

INSTANTIATE_TEST_SUITE_P(Steps, StepNextPress, ::testing::ValuesIn(kRows),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
