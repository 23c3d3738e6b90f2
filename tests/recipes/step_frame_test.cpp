// The recipe-step frame as the dough step has it: its life from the build to
// the first armed tool, the close signals, the completion, the numbered
// call-backs, the hint motions and the back key in every state.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <tuple>
#include <vector>

#include "app/GameState.h"
#include "dough_fixture.h"
#include "engine/audio.h"
#include "engine/log.h"
#include "engine/particles.h"
#include "test_helpers.h"

using namespace eng;

namespace {

// Named nodes of a subtree with what a call-back could change on them.
using NodeState = std::tuple<std::string, std::string, bool, int, int, float, float>;

// Walks the subtree depth first, parent before children, and adds one entry per node whether or
// not it has a name. The picture stays empty for anything that is not a Sprite. Rotation and scale
// are not recorded, so a change in those alone leaves two snapshots equal.
void collect(const Node* node, std::vector<NodeState>& out) {
    std::string picture;
    if (auto* sprite = dynamic_cast<const Sprite*>(node)) picture = sprite->pictureName();
    out.emplace_back(node->getName(), picture, node->isVisible(), node->getOpacity(), node->getTag(),
                     node->getPositionX(), node->getPositionY());
    for (const Node* child : node->getChildren()) collect(child, out);
}

// The entries hold values rather than node pointers, so a snapshot can still be compared after
// nodes have moved or left the tree. Comparison goes by position in the list: an added, removed or
// reordered child makes two snapshots differ even when the other nodes kept their state.
std::vector<NodeState> snapshot(const Node* root) {
    std::vector<NodeState> out;
    collect(root, out);
    return out;
}

using recipetest::kPraiseVoices;

// Gives null both when no child has that name and when the child is not a ParticleSystem, so
// callers assert on the result before reading from it.
ParticleSystem* particleNamed(Node* parent, const std::string& name) {
    return dynamic_cast<ParticleSystem*>(parent->getChildByName(name));
}

}  // namespace

// ---- life of the step ------------------------------------------------------------

class StepLife : public DoughFixture {};

// Follows one step through its opening without rebuilding it, so each wait counts from where the
// last one ended and an extra frame in between would shift the later checks.
TEST_F(StepLife, BoardThenCardThenFirstToolOnTheNextFrame) {
    // Built: input locked behind the ingredients board.
    EXPECT_FALSE(inputOn());
    EXPECT_TRUE(step->ingredientsBoard->isVisible());
    EXPECT_EQ(count("sound", "popup_open.mp3"), 1);
    EXPECT_EQ(dialogAt(recipetest::kCardZ), nullptr);

    // The card opens in the frame the board's 5.6 s run out, not before.
    const int waited = 1 + framesUntil([&] { return dialogAt(recipetest::kCardZ) != nullptr; }, 7.0);
    // Exact to the frame: 5.6 s is 336 frames, so framesUntil has to return 335. Had the card
    // never come, it would give up after 7 s and return 420.
    EXPECT_EQ(waited, framesOf(5.6));
    EXPECT_FALSE(step->ingredientsBoard->isVisible());
    EXPECT_EQ(count("sound", "pop_up_close.mp3"), 1);
    EXPECT_EQ(LevelNumber, 1);
    EXPECT_EQ(AlertIndexEx, kStoryIntro);
    EXPECT_FALSE(inputOn());
    EXPECT_FALSE(step->toolsStarted);

    // The close frame: the signal is consumed, input comes back, the first
    // tool is queued.
    closeDialog(dialogAt(recipetest::kCardZ));
    // closeDialog only sets the two globals and removes the node. The step reads the signal when a
    // frame runs, and puts RingIndex back to idle as it does.
    frames(1);
    EXPECT_EQ(RingIndex, kPopupIdle);
    EXPECT_TRUE(step->toolsStarted);
    // Still 0 although toolsStarted is set: the first tool is only queued in this frame, and the
    // index moves when the hand-over itself runs.
    EXPECT_EQ(step->toolIndex, 0);
    EXPECT_TRUE(inputOn()) << "the card's close gives input back";

    // The next frame hands the flour over, input off while it comes in.
    frames(1);
    EXPECT_EQ(step->toolIndex, 1);
    EXPECT_FALSE(inputOn());
    wait(0.2);
    EXPECT_EQ(count("sound", "Add flour.mp3"), 1);

    // 0.75 s after the hand-over the bag is at its ready spot and armed,
    // with the hint hand at its hint point; input returns 0.3 s later.
    const int toArm = framesUntil([&] { return step->flourBag->getTag() == recipetest::armedTag; }, 2.0);
    // The 0.75 s count from the hand-over frame and the wait above has already used 0.2 s of them,
    // so 45 - 12 = 33 frames are left.
    EXPECT_EQ(toArm, framesOf(0.75) - framesOf(0.2));
    EXPECT_EQ(step->flourBag->getPosition(), step->t(652, 750));
    Node* hand = step->handPointer[1];
    EXPECT_TRUE(hand->isVisible());
    EXPECT_EQ(hand->getPosition(), step->t(620, 950));
    EXPECT_FLOAT_EQ(hand->getRotation(), 210.f);
    EXPECT_FALSE(inputOn());
    // 0.3 s is 18 frames. After 17 the input must still be off, and the single frame that follows
    // must bring it back, which pins the unlock to one frame.
    frames(framesOf(0.3) - 1);
    EXPECT_FALSE(inputOn());
    frames(1);
    EXPECT_TRUE(inputOn());
}

// The key comes while the first tool is queued but not yet handed over, so the prompt and the
// tool's entry overlap. Both have to finish properly: the bag gets armed, and input waits for the
// prompt.
TEST_F(StepLife, BackKeyInTheCloseFrameOpensTheExitPrompt) {
    throughCard();  // returns in the frame of the close signal
    // No frame may run between the close and this key. One more frame would start the hand-over,
    // which switches input off, and the key would then open nothing.
    key();
    RingAlertExtra* prompt = dialogAt(recipetest::kPromptZ);
    ASSERT_NE(prompt, nullptr);
    EXPECT_EQ(AlertIndexEx, kExitPrompt);
    EXPECT_EQ(count("sound", "button.mp3"), 1);
    // The hand-over still comes and arms the bag, but its unlock stays off
    // under the prompt until the prompt closes.
    wait(1.5);
    // The 1.5 s outlast the whole entry, 0.75 s to arm and 0.3 s more to unlock, so the unlock is
    // already due here and only the prompt can be keeping input off.
    EXPECT_EQ(step->toolIndex, 1);
    EXPECT_EQ(step->flourBag->getTag(), recipetest::armedTag);
    EXPECT_FALSE(inputOn());
    closeDialog(prompt);
    frames(1);
    EXPECT_TRUE(inputOn());
    EXPECT_EQ(step->toolIndex, 1) << "a later close hands nothing over";
}

// The same close signal that started the tools after the card arrives again in mid turn. It must
// be consumed and unlock input without advancing toolIndex.
TEST_F(StepLife, LaterCloseSignalOnlyGivesInputBack) {
    reachTurn(1);
    key();
    RingAlertExtra* prompt = dialogAt(recipetest::kPromptZ);
    ASSERT_NE(prompt, nullptr);
    EXPECT_EQ(AlertIndexEx, kExitPrompt);
    EXPECT_FALSE(inputOn());

    closeDialog(prompt);
    frames(1);
    EXPECT_TRUE(inputOn());
    EXPECT_EQ(RingIndex, kPopupIdle);
    // No second hand-over: the armed bag stays armed where it is.
    wait(2.0);
    // Two seconds are longer than a full tool entry of 1.05 s, so a second hand-over would show up
    // here as a higher index, a moved bag or a second voice.
    EXPECT_EQ(step->toolIndex, 1);
    EXPECT_EQ(step->flourBag->getTag(), recipetest::armedTag);
    EXPECT_EQ(step->flourBag->getPosition(), step->t(652, 750));
    EXPECT_EQ(count("sound", "Add flour.mp3"), 1);
}

TEST_F(StepLife, ToolEntryPastTheLastTurnOnlyAdvances) {
    reachTurn(1);
    // Sets the index to the last turn by hand instead of playing up to it, so the next ToolEntry
    // has no tool left to bring in.
    step->toolIndex = 7;
    const auto before = snapshot(step);
    const auto soundsBefore = traced("sound").size();
    step->ToolEntry();
    frames(2);
    EXPECT_EQ(step->toolIndex, 8);
    EXPECT_EQ(step->subCount, 0);
    EXPECT_EQ(traced("sound").size(), soundsBefore);
    EXPECT_TRUE(inputOn());
    // Only the number of nodes is compared. The hint hand goes on bobbing through the two frames,
    // so its recorded position may differ between the snapshots.
    EXPECT_EQ(snapshot(step).size(), before.size());
}

// ---- completion ------------------------------------------------------------------

class Completion : public DoughFixture {};

TEST_F(Completion, VariantATimeline) {
    reachTurn(1);
    clearTrace();
    // Locks input at once, while the button is enabled but still hidden. The sparkle and the
    // button's appearance belong to a sequence that takes its first step in the next frame.
    step->DelayTask(15);
    EXPECT_FALSE(inputOn());
    EXPECT_TRUE(step->nextButton->isEnabled());
    EXPECT_FALSE(step->nextButton->isVisible());

    frames(1);
    ParticleSystem* sparkle = particleNamed(step->background, "fullScreenSparkle");
    ASSERT_NE(sparkle, nullptr);
    EXPECT_EQ(sparkle->file(), "successSparkle_fullScreen.plist");
    EXPECT_EQ(sparkle->getPosition(), Vec2(384, 512));
    EXPECT_FLOAT_EQ(sparkle->getGlobalZOrder(), 1.f);
    EXPECT_EQ(traced("sound"), std::vector<std::string>{"particle.mp3"});

    // Still hidden and locked until 0.5 s have passed.
    frames(framesOf(0.5) - 2);
    EXPECT_FALSE(step->nextButton->isVisible());
    EXPECT_FALSE(inputOn());

    // The praise voice comes from the one seeded source.
    random::seed(4242);
    // Looks ahead at the draw the step will make: seed, take one number, then seed again so the
    // step gets the same one. This happens right before the frame that plays the voice, so draws
    // in earlier frames do not matter. Within that frame the voice has to be the first draw.
    const std::string expected = kPraiseVoices[random::next() % 9];
    random::seed(4242);
    // The 30th frame since DelayTask: 1 + 28 + 1, which is 0.5 s. The button, the stars, the voice
    // and the unlock all arrive in it.
    frames(1);
    EXPECT_TRUE(step->nextButton->isVisible());
    EXPECT_TRUE(inputOn());
    ParticleSystem* stars = particleNamed(step->nextButton, "winnerStars");
    ASSERT_NE(stars, nullptr);
    EXPECT_EQ(stars->getPosition(), RecipeStep::centreOf(step->nextButton));
    EXPECT_FLOAT_EQ(stars->getGlobalZOrder(), 0.f);
    // The first particle sound belongs to the full-screen sparkle and the second to the stars on
    // the button. The trace has not been cleared in between, so the order across the whole
    // completion is checked.
    EXPECT_EQ(traced("sound"), (std::vector<std::string>{"particle.mp3", "particle.mp3", expected}));
}

TEST_F(Completion, PraiseVoiceFollowsTheRandomSource) {
    // Every draw picks voice r mod 9 of this list, in this order; the same
    // voice may come twice. Seeds are tried until every place has been drawn.
    bool drawn[9] = {};
    int places = 0;
    // Stops as soon as all nine places have come up, or at seed 999 at the latest. A place drawn
    // again is still checked against the list but not counted twice.
    for (std::uint64_t seed = 1; seed < 1000 && places < 9; ++seed) {
        random::seed(seed);
        const std::uint32_t r = random::next();
        random::seed(seed);
        clearTrace();
        step->onFeedBackSound();
        EXPECT_EQ(traced("sound"), std::vector<std::string>{kPraiseVoices[r % 9]}) << seed;
        if (!drawn[r % 9]) {
            drawn[r % 9] = true;
            ++places;
        }
    }
    EXPECT_EQ(places, 9);
}

// ---- numbered call-backs ------------------------------------------------------------

class NumberedCallbacks : public DoughFixture {};

// Numbers without a case are picked right beside ones that have one, such as 5 after 4, 17 after
// 16 and 98 before 99, so a case that reaches one number too far is noticed.
TEST_F(NumberedCallbacks, DelaySoundTable) {
    struct Row {
        int n;
        const char* file;  // null: nothing plays
        bool loop;
    };
    const Row rows[] = {
        {1, "popup_open.mp3", false},   {2, "pop_up_close.mp3", false}, {3, "add_powder.mp3", true},
        {4, "pouring_juice.mp3", true}, {9, "put_sugar.mp3", true},     {11, "Add flour.mp3", false},
        {12, "add yeast.mp3", false},   {13, "add salt.mp3", false},    {14, "add sugar.mp3", false},
        {15, "add egg.mp3", false},     {16, "add water.mp3", false},   {0, nullptr, false},
        {5, nullptr, false},            {10, nullptr, false},           {17, nullptr, false},
        {98, nullptr, false},
    };
    for (const Row& row : rows) {
        const auto callsBefore = Audio::instance().calls().size();
        step->DelaySound(row.n);
        const auto& calls = Audio::instance().calls();
        if (!row.file) {
            EXPECT_EQ(calls.size(), callsBefore) << "DelaySound(" << row.n << ") has no case";
            continue;
        }
        // Has to be an ASSERT: if nothing was played, calls.back() below would read an older call,
        // or the end of an empty list.
        ASSERT_EQ(calls.size(), callsBefore + 1) << row.n;
        EXPECT_EQ(calls.back().call, "playEffect") << row.n;
        EXPECT_EQ(calls.back().file, row.file) << row.n;
        EXPECT_EQ(calls.back().loop, row.loop) << row.n;
    }
}

TEST_F(NumberedCallbacks, DelaySound99StopsAllEffects) {
    step->DelaySound(3);
    // Effect 3 loops, so it cannot run out by itself. Without a sound known to be playing, the
    // empty list after 99 would prove nothing.
    ASSERT_FALSE(Audio::instance().playingEffects().empty());
    step->DelaySound(99);
    EXPECT_TRUE(Audio::instance().playingEffects().empty());
    EXPECT_EQ(Audio::instance().calls().back().call, "stopAllEffects");
}

// One number can mean different sprites: DelayTask(2) changes the flour bag in turn 1, the salt
// shaker in turn 3 and the water jug in turn 6. The rows therefore set toolIndex themselves
// instead of playing through the turns.
TEST_F(NumberedCallbacks, DelayTaskPictureCases) {
    struct Row {
        int n;
        int toolIndex;
        std::function<Sprite*(Pizza_Level1&)> node;
        const char* before;
        const char* after;
    };
    const Row rows[] = {
        {2, 1, [](Pizza_Level1& s) { return s.flourBag; }, "pizza_flour1.png", "pizza_flour.png"},
        {2, 3, [](Pizza_Level1& s) { return s.saltShaker; }, "pizza_salt1.png", "pizza_salt2.png"},
        {2, 6, [](Pizza_Level1& s) { return s.waterJug; }, "pizza_water_jug1.png", "pizza_water_jug.png"},
        // By toolIndex: in the yeast turn nothing has a resting picture.
        {2, 2, [](Pizza_Level1& s) { return s.flourBag; }, "pizza_flour1.png", "pizza_flour1.png"},
        {2, 2, [](Pizza_Level1& s) { return s.saltShaker; }, "pizza_salt1.png", "pizza_salt1.png"},
        {3, 5, [](Pizza_Level1& s) { return s.crackedEgg[0]; }, "pizza_egg_ani1.png", "pizza_egg_ani2.png"},
        {5, 3, [](Pizza_Level1& s) { return s.saltShaker; }, "pizza_salt1.png", "pizza_salt3.png"},
        {6, 3, [](Pizza_Level1& s) { return s.saltShaker; }, "pizza_salt3.png", "pizza_salt1.png"},
        {7, 6, [](Pizza_Level1& s) { return s.waterJug; }, "pizza_water_jug1.png", "pizza_water_jug2.png"},
        {8, 6, [](Pizza_Level1& s) { return s.waterJug; }, "pizza_water_jug2.png", "pizza_water_jug1.png"},
    };
    for (const Row& row : rows) {
        Sprite* sprite = row.node(*step);
        // Each row sets its own starting picture, so it does not depend on what the row before
        // left on the same sprite.
        sprite->setTexture(row.before);
        step->toolIndex = row.toolIndex;
        // The egg number counts from 1 while the array counts from 0: with 1 selected,
        // DelayTask(3) changes crackedEgg[0]. The rows for other tools do not look at an egg.
        step->selectedEgg = 1;
        step->DelayTask(row.n);
        EXPECT_EQ(sprite->pictureName(), row.after) << "DelayTask(" << row.n << ") in turn " << row.toolIndex;
    }
}

TEST_F(NumberedCallbacks, DelayTask10CracksAndNoCaseNumbersDoNothing) {
    reachTurn(1);
    step->handPointer[1]->stopAllActions();  // hold the hint still for the snapshots
    clearTrace();
    step->DelayTask(10);
    EXPECT_EQ(traced("sound"), std::vector<std::string>{"crack_egg.mp3"});

    // 15 is left out because it starts the completion, and 10 because it has just been checked
    // above.
    for (int n : {0, 9, 11, 12, 13, 14, 16, 20, 99}) {
        const auto before = snapshot(step);
        clearTrace();
        step->DelayTask(n);
        // Two frames give an action queued by the call time to start and take effect, so a delayed
        // change would be seen as well as an immediate one.
        frames(2);
        EXPECT_TRUE(traced("sound").empty()) << "DelayTask(" << n << ")";
        EXPECT_EQ(snapshot(step), before) << "DelayTask(" << n << ")";
        EXPECT_TRUE(inputOn()) << n;
        EXPECT_EQ(dialogAt(recipetest::kCardZ), nullptr) << n;
    }
}

TEST_F(NumberedCallbacks, DelayParticleKinds) {
    struct Row {
        int kind;
        const char* file;  // null: no sound, nothing added
        const char* name;
        bool onBackground;  // the full-screen kind ignores node and point
    };
    const Row rows[] = {
        {1, "success.plist", "successBurst", false},
        {2, "winnerstars.plist", "winnerStars", false},
        {3, "successSparkle_fullScreen.plist", "fullScreenSparkle", true},
        {0, nullptr, nullptr, false},
        {4, nullptr, nullptr, false},
        {-1, nullptr, nullptr, false},
    };
    const Vec2 point{12, 34};
    for (const Row& row : rows) {
        Node* target = step->mixingBowl;
        // Counted afresh for each row, since particles added by earlier rows may still hang on the
        // bowl or the background.
        const auto targetChildren = target->getChildrenCount();
        const auto backgroundChildren = step->background->getChildrenCount();
        clearTrace();
        step->DelayParticle(row.kind, target, point);
        if (!row.file) {
            EXPECT_TRUE(traced("sound").empty()) << row.kind;
            EXPECT_EQ(target->getChildrenCount(), targetChildren) << row.kind;
            EXPECT_EQ(step->background->getChildrenCount(), backgroundChildren) << row.kind;
            continue;
        }
        EXPECT_EQ(traced("sound"), std::vector<std::string>{"particle.mp3"}) << row.kind;
        // The full-screen row passes the bowl and the point like the others, yet its particles
        // must land on the background at (384, 512), the middle of the 768 x 1024 screen.
        Node* parent = row.onBackground ? step->background : target;
        ASSERT_EQ(parent->getChildrenCount(), (row.onBackground ? backgroundChildren : targetChildren) + 1);
        // Takes the newest child to be the last in the list. The count asserted just before makes
        // sure that there is one and that it was added by this call.
        auto* particles = dynamic_cast<ParticleSystem*>(parent->getChildren().back());
        ASSERT_NE(particles, nullptr) << row.kind;
        EXPECT_EQ(particles->file(), row.file);
        EXPECT_EQ(particles->getName(), row.name);
        EXPECT_EQ(particles->getPosition(), row.onBackground ? Vec2(384, 512) : point);
        EXPECT_FLOAT_EQ(particles->getGlobalZOrder(), row.onBackground ? 1.f : 0.f);
    }
}

// ---- hint motions -------------------------------------------------------------------

// On a tall screen the sway is scaled and the bob is not.
class HintMotion : public DoughFixture {
protected:
    HintMotion() : DoughFixture({1080, 1920}) {}
};

// With ratioX at 1080 / 768 = 1.40625, the sideways sway of 60 becomes 84.375, so type 1 runs
// between x 215.625 and 384.375. Type 2 stays between y 390 and 410 whatever the ratio.
TEST_F(HintMotion, ArrowMoveTypes) {
    const float rx = step->ratioX;
    ASSERT_FLOAT_EQ(rx, 1.40625f);
    const Vec2 at{300, 400};
    struct Row {
        int type;
        float leg;                // seconds per leg
        std::vector<Vec2> stops;  // where each leg ends, in order
    };
    const Row rows[] = {
        {1, 0.3f, {{at.x - 60 * rx, at.y}, at, {at.x + 60 * rx, at.y}, at, {at.x - 60 * rx, at.y}}},
        // The first leg of each repeat goes from y + 10 down to y - 10.
        {2, 0.2f, {{at.x, at.y - 10}, at, {at.x, at.y + 10}, {at.x, at.y - 10}, at}},
        {0, 0.2f, {at, at, at}},
        {3, 0.2f, {at, at, at}},
        {9, 0.2f, {at, at, at}},
    };
    Sprite* hand = step->handPointer[0];
    for (const Row& row : rows) {
        hand->setVisible(false);
        hand->setPosition(5, 5);
        // Leaves the hand hidden, misplaced and in the middle of a ten-second move, so ArrowMove
        // has to undo all of it rather than start from a clean sprite.
        hand->runAction(act::moveTo(10.f, {900, 900}));
        step->ArrowMove(hand, at, 123.f, row.type);
        EXPECT_TRUE(hand->isVisible()) << row.type;
        EXPECT_EQ(hand->getPosition(), at) << row.type;
        EXPECT_FLOAT_EQ(hand->getRotation(), 123.f) << row.type;
        const bool still = row.type != 1 && row.type != 2;
        // Shows that the old move was stopped and not just joined by a new one: if it had
        // survived, a still type would count 1 action and a moving type 2.
        EXPECT_EQ(hand->getNumberOfRunningActions(), still ? 0u : 1u) << row.type;
        for (std::size_t i = 0; i < row.stops.size(); ++i) {
            // A leg is 18 frames for type 1 and 12 for the others. The stops go past one full
            // cycle, so the start of the repeat is checked too: type 2 drops straight from y 410
            // to 390 on its fourth leg.
            frames(framesOf(row.leg));
            EXPECT_NEAR(hand->getPositionX(), row.stops[i].x, 1e-3) << "type " << row.type << " leg " << i;
            EXPECT_NEAR(hand->getPositionY(), row.stops[i].y, 1e-3) << "type " << row.type << " leg " << i;
        }
    }
}

// ---- back key -----------------------------------------------------------------------

class BackKey : public DoughFixture {};

// Each row brings a fresh step into one state and presses the key once. The key must open the
// prompt in just those states where input is on, and an opened prompt must lock input in turn.
TEST_F(BackKey, OpensTheExitPromptOnlyWhileTheMenuAnswers) {
    struct Row {
        const char* state;
        std::function<void()> reach;
        bool opens;
    };
    const Row rows[] = {
        {"presenting the board", [] {}, false},
        {"recipe card", [this] { wait(5.7); }, false},
        {"tool entering",
         [this] {
             // Ten frames after the close the first tool is still on its way: it needs 45 frames
             // to arm and 18 more until input returns.
             throughCard();
             frames(10);
         },
         false},
        {"tool armed", [this] { reachTurn(1); }, true},
        {"acting",
         [this] {
             reachTurn(1);
             dough::Playbook book = playbook();
             book.carry("flourBag", "flourProbe", "dropZone");
         },
         false},
        {"scooping",
         [this] {
             reachTurn(2);
             tapNode(step->measuringSpoon);
         },
         true},
        {"returning",
         [this] {
             reachTurn(1);
             // Picks the bag up, carries it away and lets go. One frame after the release it is
             // still travelling back, with input off.
             press(dough::worldCentre(step->flourBag));
             frames(1);
             move(step->s(100, 300));
             frames(1);
             release(step->s(100, 300));
             frames(1);
         },
         false},
        {"finished",
         [this] {
             reachTurn(1);
             // The completion gives input back after 0.5 s, so at 0.6 s the next button is showing
             // and the key is answered again.
             step->DelayTask(15);
             wait(0.6);
         },
         true},
        {"exit prompt open",
         [this] {
             reachTurn(1);
             key();
             clearTrace();
         },
         false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.state);
        // Rebuilds the step by hand for each row. The row functions reach it through the fixture
        // when they are called, not when the table is made, so they work on the new step.
        TearDown();
        SetUp();
        row.reach();
        // Needed for the last row, where a prompt is already there before the key: finding one
        // afterwards must not count as opening it.
        const bool promptBefore = dialogAt(recipetest::kPromptZ) != nullptr;
        clearTrace();
        key();
        const bool opened = !promptBefore && dialogAt(recipetest::kPromptZ) != nullptr;
        EXPECT_EQ(opened, row.opens);
        // Counts only this key press, because the trace was cleared just before it. In the last
        // row the missing button sound is what shows that the second key was ignored.
        EXPECT_EQ(count("sound", "button.mp3"), row.opens ? 1 : 0);
        if (row.opens) {
            EXPECT_EQ(AlertIndexEx, kExitPrompt);
            EXPECT_FALSE(inputOn());
        }
    }
}
