// The frame configured the way later steps differ from the dough step: the
// recipe card opened by the build step, no table rise, hands scaled by the
// smaller ratio, completion variant B, a leave that writes the loading
// globals first, a sound gate, guarded Home and Next, a Next that stops its
// pulse, releases without sounds, and a step's own hint type and particle
// kind.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/GameState.h"
#include "engine/audio.h"
#include "engine/particles.h"
#include "engine/settings.h"
#include "menus/RingAlertExtra.h"
#include "recipes/common/RecipeStep.h"
#include "support/engine_fixture.h"
#include "support/game_host.h"
#include "test_helpers.h"

using namespace eng;

namespace {

// Runs a small recipe step with unusual parameters and checks what each parameter changes, mostly
// by counting frames (60 to a second) and reading the sound trace. SetUp builds the step's scene,
// which opens with the recipe card already up; most tests then call armed(), which closes the card
// and waits until the shaker has slid in and input is on. From there they call the step's handlers
// directly or tap its nodes. The counter below stands for the scene change on leaving and is
// zeroed in SetUp.
int leaves = 0;
void leaveForTest() { ++leaves; }

class VariantStep : public RecipeStep {
public:
    static Scene* createScene() { return buildScene<VariantStep>(); }

    // Static because the constructors call it to make the argument for RecipeStep, before any
    // object exists. FailingStep is built from the same set, so its scene differs through init()
    // alone.
    static recipe::StepParams variantParams() {
        recipe::StepParams p;
        p.name = "VariantStep";
        p.tableFactor = std::nullopt;
        p.backgroundPicture = "bg1.png";
        p.tablePicture = "bg1_table.png";
        p.tableAt = {384, 425};
        p.hands = recipe::HandScaling::ByMin;
        p.card = recipe::CardOpening::InBuild;
        // Ends up in LevelNumber as soon as the step is built, since the card opens in the build
        // step.
        p.cardPage = 2;
        p.boardPicture = "ingredients_arancini.png";
        p.guards.home = true;
        p.guards.next = true;
        p.guards.moreGames = true;
        p.guards.ingredients = true;
        // The number that DelayTask() must be given to reach completionTask() below.
        p.completionTask = 15;
        p.nextPress = recipe::NextPress::StopPulse;
        p.leave.number = 1;
        p.leave.go = &leaveForTest;
        p.leave.setsInterstitialCheck = true;
        p.leave.destination = kDestAranciniLevel3;
        p.leave.locksInput = true;
        p.burstGlobalZ = 1.f;
        // In seconds: at 60 frames a second the same effect can start again after 90 frames.
        p.soundGate = 1.5f;
        p.releaseSounds = false;
        // Ties number 101 to its file; onToolEntry() and the release test ask for the sound by
        // that number.
        p.sounds = {{101, "add salt.mp3", false}};
        return p;
    }

    VariantStep() : RecipeStep(variantParams()) {}

    Sprite* shaker = nullptr;

protected:
    // The arming table holds the shaker's pointer, so it is filled after the sprite is created.
    // Its last value, 4, is the hint type that hintMotion() answers, and t(650, 850) is where the
    // hand must appear.
    void addSprites() override {
        shaker = Sprite::create("pizza_salt2.png");
        shaker->setName("shaker");
        shaker->setPosition(t(1000, 675));
        addChild(shaker, 2);
        armingTable = {{1, shaker, recipetest::armedTag, {t(650, 850), 210.f, 4}}};
    }
    // Reacts to leaving index 0, the start of the step. Input goes off while the shaker slides in.
    // Sound and slide run side by side on two nodes: the sound comes at 0.25 s, the slide ends at
    // 0.75 s and then calls for the hand, so the sound has been played by the time the tool is
    // armed.
    void onToolEntry(int oldIndex) override {
        if (oldIndex != 0) return;
        TouchStatus(false);
        background->runAction(act::sequence({act::delay(0.25f), callSound(101)}));
        shaker->runAction(act::sequence({act::moveTo(0.75f, t(660, 675)), callHandIndication()}));
    }
    void completionTask() override { completionVariantB(3, background, centreOf(background), false); }
    // Gives a motion for type 4 and null for other types. The fade runs 255 to 100 and back in 0.4
    // s and leaves the position alone, which the hint test relies on.
    Action* hintMotion(int type, Node*, Vec2) override {
        if (type != 4) return nullptr;
        return act::forever(act::sequence({act::fadeTo(0.2f, 100), act::fadeTo(0.2f, 255)}));
    }
    // Adds the smoke as a child of the node, so the point is in that node's own space. Other kinds
    // add nothing here.
    void stepParticle(int kind, Node* node, Vec2 point) override {
        if (kind != 4) return;
        ParticleSystem* smoke = ParticleSystem::create("smoke.plist");
        smoke->setName("smoke");
        smoke->setPosition(point);
        node->addChild(smoke);
    }
};

// A step whose engine layer set-up fails: the build step stops there.
class FailingStep : public RecipeStep {
public:
    static Scene* createScene() { return buildScene<FailingStep>(); }
    FailingStep() : RecipeStep(VariantStep::variantParams()) { ++alive; }
    ~FailingStep() override { --alive; }
    bool init() override { return false; }
    // Goes up in the constructor and down in the destructor, so 0 after createScene() proves that
    // the rejected step was freed, not merely left out of the scene.
    static inline int alive = 0;

protected:
    void addSprites() override {}
    void onToolEntry(int) override {}
};

}  // namespace

class StepVariants : public test::EngineFixture {
protected:
    StepVariants() : EngineFixture({1080, 1920}) {}
    // The globals are reset before the scene is created, because building it already writes
    // LevelNumber; a later reset could wipe what the card test reads.
    void SetUp() override {
        EngineFixture::SetUp();
        resetGameState();
        installGameHost();
        Settings::instance().setBool(keys::kIsSound, true);
        leaves = 0;
        runScene(VariantStep::createScene());
        step = dynamic_cast<VariantStep*>(running()->getChildByName("VariantStep"));
        ASSERT_NE(step, nullptr);
    }
    // The engine goes down first, so anything the scene writes to the globals on its way out is
    // reset too.
    void TearDown() override {
        EngineFixture::TearDown();
        resetGameState();
    }
    // Finds the card by type among the step's direct children. Gives null when no card is open;
    // the step keeps ownership.
    RingAlertExtra* card() const {
        for (Node* child : step->getChildren()) {
            if (auto* dialog = dynamic_cast<RingAlertExtra*>(child)) return dialog;
        }
        return nullptr;
    }
    // Through the card to the armed shaker.
    void armed() {
        RingAlertExtra* dialog = card();
        ASSERT_NE(dialog, nullptr);
        // The card is closed without a tap: both popup globals are set to their closed values,
        // then the dialog is removed. The pointer must not be used after that.
        RingIndex = kPopupClosed;
        AlertIndexEx = kNoExtraPopup;
        dialog->removeFromParent();
        // The close frame gives input back, the hand-over takes it again.
        frames(2);
        // Waits at most 120 frames, or 2 s, well over the 45 frames of the shaker's slide, and
        // stops at the first frame with input on.
        for (int i = 0; i < 120 && !step->inputEnabled(); ++i) frames(1);
        ASSERT_TRUE(step->inputEnabled());
    }
    // Counts exact file names since the trace was last cleared. The trace is held in a local so
    // that both iterators belong to one vector.
    long played(const std::string& file) const {
        const auto all = traced("sound");
        return std::count(all.begin(), all.end(), file);
    }
    VariantStep* step = nullptr;
};

TEST_F(StepVariants, AFailedBuildStepGivesTheSceneWithoutTheStep) {
    Scene* scene = FailingStep::createScene();
    ASSERT_NE(scene, nullptr);
    EXPECT_TRUE(scene->getChildren().empty()) << "the half-built step is not added";
    EXPECT_EQ(FailingStep::alive, 0) << "and is destroyed at once";
    runScene(scene);
    frames(10);
    EXPECT_EQ(running(), scene);
}

// Looks at the step as SetUp leaves it, without armed(), so the card is still open and input still
// off.
TEST_F(StepVariants, CardFromTheBuildStepAndLayout) {
    RingAlertExtra* dialog = card();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->getLocalZOrder(), recipetest::kCardZ);
    EXPECT_EQ(LevelNumber, 2);
    EXPECT_FALSE(step->ingredientsBoard->isVisible());
    EXPECT_EQ(played("popup_open.mp3"), 0);
    EXPECT_EQ(step->boardDishPicture->pictureName(), "ingredients_arancini.png");
    EXPECT_FALSE(step->inputEnabled());
    // No table factor: positions on the table do not rise on a tall screen.
    EXPECT_FLOAT_EQ(step->tableOffset, 0.f);
    EXPECT_EQ(step->t(100, 100), step->m(100, 100));
    // Both axes use the smaller ratio, so the hand keeps its proportions on this 1080 by 1920
    // screen.
    EXPECT_FLOAT_EQ(step->handPointer[2]->getScaleX(), 0.7f * step->ratioMin);
    EXPECT_FLOAT_EQ(step->handPointer[2]->getScaleY(), 0.7f * step->ratioMin);
    EXPECT_FLOAT_EQ(step->handPointer[6]->getScaleY(), step->ratioMin);
}

TEST_F(StepVariants, OwnSoundsHintTypeAndParticleKind) {
    armed();
    EXPECT_EQ(played("add salt.mp3"), 1);
    // Type 4 is the step's own motion.
    Node* hand = step->handPointer[1];
    EXPECT_TRUE(hand->isVisible());
    EXPECT_EQ(hand->getPosition(), step->t(650, 850));
    EXPECT_EQ(hand->getNumberOfRunningActions(), 1u);
    const auto opacity = hand->getOpacity();
    // Six frames are 0.1 s, a quarter of the fade's cycle: enough to change the opacity, while the
    // place must stay the same.
    frames(6);
    EXPECT_NE(hand->getOpacity(), opacity);
    EXPECT_EQ(hand->getPosition(), step->t(650, 850));

    clearTrace();
    step->DelayParticle(4, step->shaker, {5, 6});
    EXPECT_NE(step->shaker->getChildByName("smoke"), nullptr);
    // Kind 1 is not handled by stepParticle() above, so this shows that the common burst still
    // works and takes its global z from the parameters.
    step->DelayParticle(1, step->shaker, {5, 6});
    auto* burst = dynamic_cast<ParticleSystem*>(step->shaker->getChildByName("successBurst"));
    ASSERT_NE(burst, nullptr);
    EXPECT_FLOAT_EQ(burst->getGlobalZOrder(), 1.f);
}

TEST_F(StepVariants, SoundGateLetsARepeatedEffectStartOncePerGate) {
    armed();
    clearTrace();
    int started = 0;
    // The effect is asked for before each frame: calls f = 0 and f = 90 start it, those between
    // are refused. After 180 frames the gate has just run out, so the call after the loop
    // succeeds.
    for (int f = 0; f < 180; ++f) {
        started += step->playGated("yogurt.mp3") ? 1 : 0;
        frames(1);
    }
    // At 0 s and 1.5 s; the gate opens again at 3.0 s.
    EXPECT_EQ(started, 2);
    EXPECT_EQ(played("yogurt.mp3"), 2);
    EXPECT_EQ(step->soundBusy, 0);
    EXPECT_TRUE(step->playGated("yogurt.mp3"));
}

TEST_F(StepVariants, CompletionVariantBTimeline) {
    armed();
    clearTrace();
    step->DelayTask(15);
    EXPECT_TRUE(step->inputEnabled()) << "this variant B does not lock input itself";
    EXPECT_TRUE(step->nextButton->isEnabled());
    // Checks both sides of each moment: no sparkle after 29 frames, sparkle at 30 (0.5 s); Next
    // hidden after 89, shown at 90 (1.5 s).
    frames(29);
    EXPECT_EQ(step->background->getChildByName("fullScreenSparkle"), nullptr);
    frames(1);
    EXPECT_NE(step->background->getChildByName("fullScreenSparkle"), nullptr);
    frames(59);
    EXPECT_FALSE(step->nextButton->isVisible());
    frames(1);
    EXPECT_TRUE(step->nextButton->isVisible());
    EXPECT_NE(step->nextButton->getChildByName("winnerStars"), nullptr);
    const auto sounds = traced("sound");
    ASSERT_EQ(sounds.size(), 3u);
    EXPECT_EQ(sounds[0], "particle.mp3");
    EXPECT_EQ(sounds[1], "particle.mp3");
    // The praise voice is drawn at random, so the test accepts any of the known ones.
    EXPECT_TRUE(recipetest::isPraise(sounds[2])) << sounds[2];
}

TEST_F(StepVariants, NextStopsItsPulseAndLeavesThroughTheLoadingGlobals) {
    armed();
    step->DelayTask(15);
    frames(90);
    ASSERT_TRUE(step->nextButton->isVisible());
    tapNode(step->nextButton);
    EXPECT_TRUE(step->nextButton->isEnabled());
    EXPECT_EQ(step->nextButton->getNumberOfRunningActions(), 1u) << "only the tap pulse runs";
    // Half a second lets the tap pulse end and the leave run; a count of exactly 1 also rules out
    // leaving twice.
    frames(30);
    EXPECT_EQ(leaves, 1);
    EXPECT_EQ(adTypeIndex, kInterstitialCheck);
    EXPECT_EQ(loadingScreenTag, kDestAranciniLevel3);
    EXPECT_FALSE(step->inputEnabled());
}

TEST_F(StepVariants, GuardedHandlersIgnoreTapsWhileTheBoardShows) {
    armed();
    step->ingredientsBoard->setVisible(true);
    clearTrace();
    // The handlers are called directly rather than through taps, so it is their own check of the
    // visible board that has to stop them.
    step->onHome(step->homeButton);
    step->onNextLevel(step->nextButton);
    EXPECT_EQ(played("button.mp3"), 0);
    EXPECT_TRUE(traced("switch").empty());
    EXPECT_TRUE(step->inputEnabled());
}

TEST_F(StepVariants, ReleaseWithoutSounds) {
    armed();
    step->DelaySound(101);
    clearTrace();
    // Counted after the sound has been started, so any audio call made by the release, a stop as
    // well as a play, would change the number.
    const auto calls = Audio::instance().calls().size();
    step->dragging = 1;
    step->releaseCommon();
    EXPECT_EQ(step->dragging, 0);
    EXPECT_FALSE(step->inputEnabled());
    EXPECT_EQ(Audio::instance().calls().size(), calls);
}
