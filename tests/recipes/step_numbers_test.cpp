// Every recipe step's numbered call-backs are its own: which DelayTask number
// opens its card (or the serving choice) and on which page, which one
// completes it, what each DelaySound number plays, which particle kinds it
// adds and which Next_Wait number leaves. A number a step has no case for does
// nothing, whatever another step does with it.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <optional>
#include <ostream>
#include <set>
#include <string>
#include <vector>

#include "app/GameState.h"
#include "engine/audio.h"
#include "engine/particles.h"
#include "engine/settings.h"
#include "menus/RingAlertExtra.h"
#include "recipes/arancini/Arancini_Level1.h"
#include "recipes/arancini/Arancini_Level2.h"
#include "recipes/arancini/Arancini_Level3.h"
#include "recipes/arancini/Arancini_Level4.h"
#include "recipes/arancini/Arancini_Level5.h"
#include "recipes/arancini/Arancini_Level6.h"
#include "recipes/common/RecipeStep.h"
#include "recipes/pizza/Pizza_Eat_Serve.h"
#include "recipes/pizza/Pizza_Level1.h"
#include "recipes/pizza/Pizza_Level2.h"
#include "recipes/pizza/Pizza_Level3.h"
#include "recipes/pizza/Pizza_Level4.h"
#include "recipes/pizza/Pizza_Level5.h"
#include "recipes/tiramisu/Tiramisu_Level1.h"
#include "recipes/tiramisu/Tiramisu_Level2.h"
#include "recipes/tiramisu/Tiramisu_Level3.h"
#include "recipes/tiramisu/Tiramisu_Level4.h"
#include "recipes/tiramisu/Tiramisu_Level5.h"
#include "recipes/tiramisu/Tiramisu_Level6.h"
#include "recipes/tiramisu/Tiramisu_Level7.h"
#include "step_fixture.h"

using namespace eng;

namespace {

// Checks each recipe step against a table of the numbers its delayed call-backs answer to. One
// test feeds DelayTask the probes 1, 7 and 15 and watches for a card dialog or an enabled Next
// button. The other feeds DelaySound the numbers from 3 to 120, leaving out 99, and compares the
// logged effects in order with the row's list of number, file and loop flag. Every case builds its
// step through the row's create function, and SetUp first clears away a card opened during the
// build.
struct Played {
    int number;
    std::string file;
    bool loop;
};

// What DelayParticle adds for one kind: the shared files and names of the
// frame, with the step's global z-order for it.
struct Particle {
    int kind;
    float globalZ;
};

// The dialog modes a step's card call-back opens, by their numbers.
constexpr int kRecipeCardMode = 31;
constexpr int kEatOrServeMode = 32;

// The DelayTask number that opens the step's card, the dialog mode it writes
// and the page it writes into LevelNumber first (none: LevelNumber is left as
// it was).
struct Card {
    int task;
    int mode;
    std::optional<int> page;
};

struct StepNumbers {
    const char* name;
    Scene* (*create)();
    std::optional<Card> card;
    std::optional<int> completionTask;
    // DelayTask numbers among the probed ones that the step uses for
    // something of its own (not probed: they move the stage or leave).
    std::set<int> ownTasks;
    // DelaySound beyond the common 1, 2 and 99.
    std::vector<Played> sounds;
    // DelayParticle's kinds (every other kind adds nothing and plays
    // nothing); not probed where not given.
    std::optional<std::vector<Particle>> particles = std::nullopt;
    // Next_Wait's bound number and the switch it asks for; where not given,
    // no number leaves.
    std::optional<int> leaveNumber = std::nullopt;
    const char* leaveSwitch = nullptr;
    // Next_Wait numbers the step uses for something of its own (not probed).
    std::set<int> ownWaits = {};
};

const StepNumbers kSteps[] = {
    {"Pizza_Level1", &Pizza_Level1::createScene, Card{1, kRecipeCardMode, 1}, 15, {7},
     {{3, "add_powder.mp3", true},
      {4, "pouring_juice.mp3", true},
      {9, "put_sugar.mp3", true},
      {11, "Add flour.mp3", false},
      {12, "add yeast.mp3", false},
      {13, "add salt.mp3", false},
      {14, "add sugar.mp3", false},
      {15, "add egg.mp3", false},
      {16, "add water.mp3", false}},
     std::vector<Particle>{{1, 0.f}, {2, 0.f}, {3, 1.f}}, 1, "onPizza_Level2"},
    // 15 is the page turn to the next step.
    {"Pizza_Level2", &Pizza_Level2::createScene, std::nullopt, std::nullopt, {15},
     {{3, "whoo_came.mp3", false}, {7, "add_powder.mp3", true}},
     std::vector<Particle>{{1, 1.f}, {2, 0.f}, {3, 1.f}}, 1, "onTiramisu_Level5"},
    {"Pizza_Level3", &Pizza_Level3::createScene, std::nullopt, 15, {},
     {{3, "gel.mp3", false}, {11, "apply oil.mp3", false}, {12, "apply sauce.mp3", false},
      {13, "grater cheese.mp3", false}},
     std::vector<Particle>{{1, 1.f}, {2, 0.f}, {3, 1.f}}, 3, "onPizza_Level4"},
    {"Pizza_Level4", &Pizza_Level4::createScene, std::nullopt, std::nullopt, {}, {},
     std::vector<Particle>{{1, 0.f}, {2, 0.f}, {3, 1.f}}},
    {"Pizza_Level5", &Pizza_Level5::createScene, std::nullopt, 15, {},
     {{3, "whoo_came.mp3", false}, {8, "maker_cake_fly_on_table.mp3", false}},
     std::vector<Particle>{{1, 1.f}, {2, 0.f}, {3, 1.f}}, 1, "onPizza_Eat_Serve"},
    // Next_Wait(4) is the customer's cheer (checked with the serving tests).
    {"Pizza_Eat_Serve", &Pizza_Eat_Serve::createScene, Card{1, kEatOrServeMode, std::nullopt}, std::nullopt, {}, {},
     std::nullopt, 1, "onLastScreen", {4}},
    {"Tiramisu_Level1", &Tiramisu_Level1::createScene, Card{1, kRecipeCardMode, 1}, 15, {7},
     {{9, "put_sugar.mp3", true},
      {10, "crack_egg.mp3", false},
      {11, "add egg.mp3", false},
      {12, "add sugar.mp3", false}},
     std::nullopt, 1, "onTiramisu_Level2"},
    {"Tiramisu_Level2", &Tiramisu_Level2::createScene, std::nullopt, 15, {},
     {{4, "buter.mp3", false},
      {9, "put_sugar.mp3", true},
      {12, "add sugar.mp3", false},
      {13, "add mascarpone cheese.mp3", false}},
     std::nullopt, 2, "onTiramisu_Level3"},
    {"Tiramisu_Level3", &Tiramisu_Level3::createScene, Card{1, kRecipeCardMode, 3}, 15, {}, {{6, "gel.mp3", false}},
     std::nullopt, 1, "onTiramisu_Level4"},
    {"Tiramisu_Level4", &Tiramisu_Level4::createScene, std::nullopt, 15, {}, {{9, "buter.mp3", false}},
     std::nullopt, 2, "onTiramisu_Level5"},
    // 1 frosts the door; 7 completes.
    {"Tiramisu_Level5", &Tiramisu_Level5::createScene, std::nullopt, 7, {1}, {},
     std::nullopt, 1, "onTiramisu_Level6"},
    // Next (shown only in debug builds) goes straight to the serving scene.
    {"Tiramisu_Level6", &Tiramisu_Level6::createScene, std::nullopt, std::nullopt, {},
     {{7, "add_powder.mp3", true}}, std::nullopt, 1, "onPizza_Eat_Serve"},
    {"Tiramisu_Level7", &Tiramisu_Level7::createScene, std::nullopt, std::nullopt, {}, {}},
    {"Arancini_Level1", &Arancini_Level1::createScene, Card{1, kRecipeCardMode, 1}, 15, {},
     {{4, "pouring_juice.mp3", true},
      {7, "add_powder.mp3", true},
      {101, "add water in pot.mp3", false},
      {102, "add rice.mp3", false}},
     std::nullopt, 1, "onArancini_Level2"},
    {"Arancini_Level2", &Arancini_Level2::createScene, std::nullopt, 15, {},
     {{3, "whoo_came.mp3", false},
      {7, "add_powder.mp3", true},
      {101, "add salt.mp3", false},
      {102, "add peper.mp3", false},
      {103, "add parmesan cheese.mp3", false},
      {104, "add basil 1.mp3", false}},
     std::nullopt, 1, "onArancini_Level3"},
    {"Arancini_Level3", &Arancini_Level3::createScene, Card{1, kRecipeCardMode, 3}, 15, {},
     {{3, "whoo_came.mp3", false}, {4, "decoration_tap.mp3", false}},
     std::nullopt, 1, "onArancini_Level4"},
    // 1 puts an egg on the rim.
    {"Arancini_Level4", &Arancini_Level4::createScene, std::nullopt, 15, {1}, {},
     std::nullopt, 1, "onArancini_Level5"},
    {"Arancini_Level5", &Arancini_Level5::createScene, Card{1, kRecipeCardMode, 5}, std::nullopt, {},
     {{4, "decoration_tap.mp3", false}},
     std::nullopt, 1, "onArancini_Level6"},
    {"Arancini_Level6", &Arancini_Level6::createScene, std::nullopt, 15, {},
     {{3, "whoo_came.mp3", false},
      {4, "pouring_juice.mp3", true},
      {10, "fry_donut.mp3", true},
      {101, "add oil.mp3", false}},
     std::nullopt, 1, "onPizza_Eat_Serve"},
};

// GoogleTest finds this by argument-dependent lookup and prints the step's name for a row instead
// of its raw bytes.
void PrintTo(const StepNumbers& row, std::ostream* os) { *os << row.name; }

class StepNumbersTest : public StepRowFixture<StepNumbers> {};

TEST_P(StepNumbersTest, OnlyItsOwnTaskNumbersOpenTheCardOrComplete) {
    const StepNumbers& row = GetParam();
    for (int n : {1, 7, 15}) {
        if (row.ownTasks.count(n)) continue;
        SCOPED_TRACE(n);
        ASSERT_EQ(dialogAt(recipetest::kCardZ), nullptr);
        ASSERT_FALSE(step->nextButton->isEnabled());
        // A page no step has, to see whether the call writes one.
        LevelNumber = 77;
        step->TouchStatus(true);
        step->DelayTask(n);
        RingAlertExtra* opened = dialogAt(recipetest::kCardZ);
        const bool opens = row.card && row.card->task == n;
        EXPECT_EQ(step->nextButton->isEnabled(), row.completionTask == n);
        if (opens) {
            ASSERT_NE(opened, nullptr) << "the card opens";
            EXPECT_EQ(AlertIndexEx, row.card->mode);
            EXPECT_EQ(LevelNumber, row.card->page.value_or(77));
            EXPECT_FALSE(step->inputEnabled()) << "input off under the card";
            opened->removeFromParent();
            AlertIndexEx = kNoExtraPopup;
        } else {
            EXPECT_EQ(opened, nullptr) << "no card opens";
            EXPECT_EQ(LevelNumber, 77) << "no page is written";
        }
        step->nextButton->setEnabled(false);
    }
}

TEST_P(StepNumbersTest, DelaySoundPlaysItsOwnTableAndNothingElse) {
    std::vector<Played> heard;
    // 1, 2 and 99 are common to the steps and are left out. The upper end lies beyond 104, the
    // highest number in the table, so that a stray case a little above it is caught too.
    for (int n = 3; n <= 120; ++n) {
        if (n == 99) continue;
        // With the log emptied before each number, whatever is found afterwards belongs to n. A
        // number that plays two effects adds two entries and so fails the size check.
        Audio::instance().reset();
        step->DelaySound(n);
        for (const AudioCall& call : Audio::instance().calls()) {
            // Only effect starts are collected; other audio calls a number makes are not compared.
            if (call.call == "playEffect") heard.push_back({n, call.file, call.loop});
        }
    }
    const std::vector<Played>& table = GetParam().sounds;
    // This has to stop the test on a mismatch, because the loop below indexes heard by the table's
    // size.
    ASSERT_EQ(heard.size(), table.size());
    for (std::size_t i = 0; i < table.size(); ++i) {
        EXPECT_EQ(heard[i].number, table[i].number) << i;
        EXPECT_EQ(heard[i].file, table[i].file) << i;
        EXPECT_EQ(heard[i].loop, table[i].loop) << i;
    }
}

// The rows with a particle table: the tiramisu and arancini tables, some with
// kinds of their own, are checked in tiramisu_arancini_particles_test.cpp, the
// serving scene's bursts with its timeline.
std::vector<StepNumbers> rowsWithParticles() {
    std::vector<StepNumbers> rows;
    for (const StepNumbers& row : kSteps)
        if (row.particles) rows.push_back(row);
    return rows;
}

class StepParticleKindsTest : public StepNumbersTest {};

TEST_P(StepParticleKindsTest, DelayParticleAddsItsOwnKindsAndNothingElse) {
    const StepNumbers& row = GetParam();
    ASSERT_TRUE(row.particles);
    struct Shared {
        const char* file;
        const char* name;
    };
    const std::map<int, Shared> shared = {{1, {"success.plist", "successBurst"}},
                                          {2, {"winnerstars.plist", "winnerStars"}},
                                          {3, {"successSparkle_fullScreen.plist", "fullScreenSparkle"}}};
    Node* target = Node::create();
    step->addChild(target, 1);
    const Vec2 point{12, 34};
    for (int kind = -1; kind <= 20; ++kind) {
        SCOPED_TRACE(kind);
        const auto it = std::find_if(row.particles->begin(), row.particles->end(),
                                     [kind](const Particle& p) { return p.kind == kind; });
        const std::size_t targetChildren = target->getChildrenCount();
        const std::size_t backgroundChildren = step->background->getChildrenCount();
        clearTrace();
        step->DelayParticle(kind, target, point);
        if (it == row.particles->end()) {
            EXPECT_TRUE(traced("sound").empty());
            EXPECT_EQ(target->getChildrenCount(), targetChildren);
            EXPECT_EQ(step->background->getChildrenCount(), backgroundChildren);
            continue;
        }
        // The sound, and no praise voice with it.
        EXPECT_EQ(traced("sound"), std::vector<std::string>{"particle.mp3"});
        const bool onBackground = kind == 3;
        Node* parent = onBackground ? step->background : target;
        ASSERT_EQ(parent->getChildrenCount(), (onBackground ? backgroundChildren : targetChildren) + 1);
        auto* particles = dynamic_cast<ParticleSystem*>(parent->getChildren().back());
        ASSERT_NE(particles, nullptr);
        EXPECT_EQ(particles->file(), shared.at(kind).file);
        EXPECT_EQ(particles->getName(), shared.at(kind).name);
        EXPECT_EQ(particles->getPosition(), onBackground ? Vec2(384, 512) : point);
        EXPECT_FLOAT_EQ(particles->getGlobalZOrder(), it->globalZ);
    }
}

TEST_P(StepNumbersTest, NextWaitLeavesOnlyWithItsOwnNumber) {
    const StepNumbers& row = GetParam();
    for (int n = 0; n <= 16; ++n) {
        if (row.leaveNumber == n || row.ownWaits.count(n)) continue;
        step->Next_Wait(n);
        EXPECT_TRUE(traced("switch").empty()) << n;
    }
    if (!row.leaveNumber) return;
    step->Next_Wait(*row.leaveNumber);
    EXPECT_EQ(traced("switch"), std::vector<std::string>{row.leaveSwitch});
}

INSTANTIATE_TEST_SUITE_P(Steps, StepNumbersTest, ::testing::ValuesIn(kSteps),
                         [](const auto& info) { return std::string(info.param.name); });
INSTANTIATE_TEST_SUITE_P(Steps, StepParticleKindsTest, ::testing::ValuesIn(rowsWithParticles()),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
