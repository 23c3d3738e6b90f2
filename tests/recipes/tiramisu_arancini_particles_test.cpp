// Every tiramisu and arancini step's DelayParticle table: what each kind
// plays, which particle file it adds, where, at which global z-order, and
// what else it does (a praise voice after the burst, Next shown). A kind a
// step has no case for adds nothing, whatever another step does with it.
#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>
#include <string>
#include <vector>

#include "engine/node.h"
#include "engine/particles.h"
#include "menus/RingAlertExtra.h"
#include "recipes/arancini/Arancini_Level1.h"
#include "recipes/arancini/Arancini_Level2.h"
#include "recipes/arancini/Arancini_Level3.h"
#include "recipes/arancini/Arancini_Level4.h"
#include "recipes/arancini/Arancini_Level5.h"
#include "recipes/arancini/Arancini_Level6.h"
#include "recipes/common/RecipeStep.h"
#include "recipes/tiramisu/Tiramisu_Level1.h"
#include "recipes/tiramisu/Tiramisu_Level2.h"
#include "recipes/tiramisu/Tiramisu_Level3.h"
#include "recipes/tiramisu/Tiramisu_Level4.h"
#include "recipes/tiramisu/Tiramisu_Level5.h"
#include "recipes/tiramisu/Tiramisu_Level6.h"
#include "recipes/tiramisu/Tiramisu_Level7.h"
#include "step_fixture.h"
#include "test_helpers.h"

using namespace eng;

namespace {

// Each value fixes two things the test checks: the parent that gains a child, and the position
// expected in that parent. BackgroundMiddle and NodeMiddle share the same coordinates and differ
// only in the parent.
enum class Where {
    Nothing,           // the kind adds no particle system
    AtPoint,           // at the point passed, in the node passed
    BackgroundMiddle,  // at (384, 512) in the background sprite, whatever was passed
    NodeMiddle,        // at (384, 512) in the node passed
};

// One expected result of a DelayParticle call. The last three fields have defaults, so a row names
// them only when it departs from a plain, unscaled effect that leaves Next off.
struct Kind {
    int kind;
    const char* sound;  // null: silent
    // Null only together with Where::Nothing, because the test leaves such rows before it reads
    // the file name.
    const char* file;
    const char* name;  // null: not checked
    Where where;
    float globalZ;
    // When set, exactly two sounds are expected, the row's own first; otherwise exactly one.
    bool praise = false;     // a praise voice follows the sound
    bool showsNext = false;  // Next is enabled and shown
    float scale = 1.f;
};

const Kind kBurst{1, "particle.mp3", "success.plist", "successBurst", Where::AtPoint, 0.f};
// Differs from kBurst only in its global z-order, 1 instead of 0, so a step whose burst moves to
// the other layer fails its row.
const Kind kBurstOnTop{1, "particle.mp3", "success.plist", "successBurst", Where::AtPoint, 1.f};
const Kind kBurstPraised{1, "particle.mp3", "success.plist", "successBurst", Where::AtPoint, 0.f, true};
const Kind kStars{2, "particle.mp3", "winnerstars.plist", "winnerStars", Where::AtPoint, 0.f};
const Kind kSparkle{3, "particle.mp3", "successSparkle_fullScreen.plist", "fullScreenSparkle", Where::BackgroundMiddle,
                    1.f};

// The kinds of a row run one after another on the same step, in the order listed, so the test has
// to undo each one before the next.
struct StepParticles {
    const char* name;
    Scene* (*create)();
    std::vector<Kind> kinds;
};

// For a kind that must leave no trace at all: no sound, no child in either node, and Next still
// off.
Kind silent(int kind) { return {kind, nullptr, nullptr, nullptr, Where::Nothing, 0.f}; }
Kind soundOnly(int kind) { return {kind, "particle.mp3", nullptr, nullptr, Where::Nothing, 0.f}; }

// Only listed kinds are checked, and the same number can mean different things: 6 is silent in
// Tiramisu_Level2, only sounds in Arancini_Level5, and splashes at 1.5 times the size in
// Arancini_Level6.
const StepParticles kSteps[] = {
    {"Tiramisu_Level1", &Tiramisu_Level1::createScene, {kBurst, kStars, kSparkle}},
    {"Tiramisu_Level2", &Tiramisu_Level2::createScene, {kBurst, kStars, kSparkle, silent(4), silent(6), silent(12)}},
    {"Tiramisu_Level3", &Tiramisu_Level3::createScene, {kBurst, kStars, kSparkle}},
    {"Tiramisu_Level4", &Tiramisu_Level4::createScene, {kBurst, kStars, kSparkle}},
    {"Tiramisu_Level5", &Tiramisu_Level5::createScene, {kBurst, kStars, kSparkle}},
    {"Tiramisu_Level6", &Tiramisu_Level6::createScene, {kBurst, kStars, kSparkle}},
    {"Tiramisu_Level7", &Tiramisu_Level7::createScene, {kBurst, kStars, kSparkle}},
    {"Arancini_Level1", &Arancini_Level1::createScene, {kBurstOnTop, kStars, kSparkle}},
    {"Arancini_Level2", &Arancini_Level2::createScene, {kBurstOnTop, kStars, kSparkle}},
    {"Arancini_Level3", &Arancini_Level3::createScene, {kBurst, kStars, kSparkle}},
    {"Arancini_Level4", &Arancini_Level4::createScene, {kBurstOnTop, kStars, kSparkle}},
    // No winner stars and no full-screen sparkle: 2 shows Next with a small
    // sparkle, 4 puts one in the middle of the screen, every other kind only
    // sounds.
    {"Arancini_Level5",
     &Arancini_Level5::createScene,
     {kBurstPraised,
      {2, "particle.mp3", "successSparkle_small.plist", nullptr, Where::AtPoint, 0.f, false, true},
      soundOnly(3),
      {4, "particle.mp3", "successSparkle_small.plist", nullptr, Where::NodeMiddle, 1.f},
      soundOnly(0),
      soundOnly(5),
      soundOnly(6),
      soundOnly(12)}},
    {"Arancini_Level6",
     &Arancini_Level6::createScene,
     {kBurstPraised, kStars, kSparkle,
      {6, "waterSplash.mp3", "biting_1.plist", "oilSplash", Where::AtPoint, 0.f, false, false, 1.5f}, silent(4),
      silent(5), silent(7), silent(12)}},
};

// GoogleTest finds this by argument lookup, so it must stay in the namespace of StepParticles.
// Without it a failing row would be printed as raw bytes instead of the step's name.
void PrintTo(const StepParticles& row, std::ostream* os) { *os << row.name; }

class StepParticlesTest : public StepRowFixture<StepParticles> {};

TEST_P(StepParticlesTest, EachKindAsItsStepSays) {
    // Chosen well away from (384, 512), so an effect placed at the point cannot pass for one
    // placed in the middle.
    const Vec2 point{12, 34};
    for (const Kind& want : GetParam().kinds) {
        SCOPED_TRACE(want.kind);
        // A fresh target for each kind starts with no children, so the counts below can be exact.
        Node* target = Node::create();
        step->addChild(target);
        // Next is switched off before each call, so finding it enabled and visible afterwards can
        // only come from the kind under test.
        step->nextButton->setEnabled(false);
        step->nextButton->setVisible(false);
        // The background has children of its own from the build, so the check is on the
        // difference, not on the total.
        const auto backgroundChildren = step->background->getChildrenCount();
        // Drops the sounds of the kinds before this one; the exact counts below depend on it.
        clearTrace();
        step->DelayParticle(want.kind, target, point);

        const std::vector<std::string> sounds = traced("sound");
        if (!want.sound) {
            EXPECT_TRUE(sounds.empty());
        } else {
            // Must be an ASSERT: front() on an empty vector is undefined.
            ASSERT_FALSE(sounds.empty());
            EXPECT_EQ(sounds.front(), want.sound);
            if (want.praise) {
                ASSERT_EQ(sounds.size(), 2u);
                EXPECT_TRUE(recipetest::isPraise(sounds[1])) << sounds[1];
            } else {
                EXPECT_EQ(sounds.size(), 1u);
            }
        }
        EXPECT_EQ(step->nextButton->isEnabled(), want.showsNext);
        EXPECT_EQ(step->nextButton->isVisible(), want.showsNext);

        const bool onBackground = want.where == Where::BackgroundMiddle;
        // The target is detached here too, since the continue skips the clean-up at the end of the
        // loop.
        if (want.where == Where::Nothing) {
            EXPECT_EQ(target->getChildrenCount(), 0u);
            EXPECT_EQ(step->background->getChildrenCount(), backgroundChildren);
            target->removeFromParent();
            continue;
        }
        // Both parents are counted for every effect, so one added to the wrong node, or to both,
        // is caught. A sparkle expects 0 in the target and one more in the background.
        EXPECT_EQ(target->getChildrenCount(), onBackground ? 0u : 1u);
        EXPECT_EQ(step->background->getChildrenCount(), backgroundChildren + (onBackground ? 1u : 0u));
        Node* parent = onBackground ? step->background : target;
        // Guards back() on the next line against an empty list.
        ASSERT_FALSE(parent->getChildren().empty());
        auto* particles = dynamic_cast<ParticleSystem*>(parent->getChildren().back());
        ASSERT_NE(particles, nullptr);
        EXPECT_EQ(particles->file(), want.file);
        if (want.name) {
            EXPECT_EQ(particles->getName(), want.name);
        }
        EXPECT_EQ(particles->getPosition(), want.where == Where::AtPoint ? point : Vec2(384, 512));
        EXPECT_FLOAT_EQ(particles->getGlobalZOrder(), want.globalZ);
        EXPECT_FLOAT_EQ(particles->getScaleX(), want.scale);
        EXPECT_FLOAT_EQ(particles->getScaleY(), want.scale);
        // Effects in the target leave with it, but the sparkle hangs on the background and would
        // outlive this round.
        if (onBackground) particles->removeFromParent();
        target->removeFromParent();
    }
}

// Test names may hold only letters, digits and underscores and must be unique, which the step
// names satisfy.
INSTANTIATE_TEST_SUITE_P(Steps, StepParticlesTest, ::testing::ValuesIn(kSteps),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
