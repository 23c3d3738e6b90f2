// The dough step's tool turns: each drop (tags, input, sounds and the time
// until the next tool is armed), each release (the flight back), the spoon
// scoop and both eggs.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "app/GameState.h"
#include "dough_fixture.h"
#include "engine/audio.h"
#include "test_helpers.h"

using namespace eng;

// Fixture for the turns of the step. A test reaches a turn, takes the tool up with pickUp() and
// moves the finger by what carried() reports, so the tested node, which need not be the tool's own
// sprite, lands where the test wants it.
class ToolTurns : public DoughFixture {
protected:
    // The tool under test of a turn and what its drop tests.
    struct Carried {
        Sprite* tool;
        Node* tested;  // probe, or the tool itself
        // Subtracted from the goal to get the finger's position. With the spoon's probe 80 left of
        // and 80 below the finger at ratio 1, a finger 80 right of and above the zone's centre
        // puts the probe on that centre.
        Vec2 offset;   // of the tested node from the finger
    };
    // Turns 1 to 4 and 6 have an entry. The egg turn and the stirring turn fall to the default
    // with null pointers, and pickUp() dereferences the tool, so neither may be called for those.
    // The pointers belong to the current step: after a new SetUp() they must be fetched again.
    Carried carried(int turn) const {
        switch (turn) {
            case 1: return {step->flourBag, step->flourProbe, {0, 0}};
            case 2:
            case 4: return {step->measuringSpoon, step->spoonProbe, step->yeastSpoon.probeOffset};
            case 3: return {step->saltShaker, step->saltShaker, {0, 0}};
            // The jug shares the flour's probe, so turns 1 and 6 are tested through the same node
            // although their tools differ.
            case 6: return {step->waterJug, step->flourProbe, {0, 0}};
            default: return {nullptr, nullptr, {0, 0}};
        }
    }
    Vec2 zoneCentre() const { return step->dropZone->getBoundingBox().center(); }

    // Picks the turn's tool up (a spoon scoops first) and leaves it held.
    void pickUp(int turn) {
        Sprite* tool = carried(turn).tool;
        // The first tap on an empty spoon scoops and does not carry. The helper therefore taps,
        // waits until the turn's tag is back and input is on, and checks the opacity mark that
        // says the spoon is loaded; the press further down then starts the carry.
        if (turn == 2 || turn == 4) {
            tapNode(tool);
            framesUntil([&] { return tool->getTag() == turnTag(turn) && inputOn(); }, 3.0);
            ASSERT_EQ(tool->getOpacity(), recipetest::opacityMark);
        }
        press(dough::worldCentre(tool));
        frames(1);
        // There is no release here, so the finger stays down and the caller must go on with move()
        // or release().
        ASSERT_EQ(step->dragging, 1);
    }

    // The count runs over the whole call log and is not reset by this helper, so callers take it
    // before and after an action and compare the two, as the release test does.
    long stopCalls() const {
        long n = 0;
        for (const AudioCall& c : Audio::instance().calls()) n += c.call == "stopAllEffects";
        return n;
    }
};

// Every turn from its hand-over: the voice 0.2 s in (the water's 0.7 s in),
// the tool at its ready spot and armed when its move ends, the hint hand at
// the turn's own point, input 0.3 s later.
TEST_F(ToolTurns, EveryTurnBringsItsToolToItsSpotAndPointsAtItsHint) {
    // Times are seconds from the frame on which toolIndex reaches the turn. The two positions are
    // in design units and go through step->t() before they are compared with a node's position.
    struct Row {
        int turn;
        const char* voice;  // "" none
        double voiceAt;
        Vec2 ready;  // design units, on the table
        double armedAt;
        Vec2 hint;
        int tag;
    };
    // The water's times are the common ones plus the 0.5 s the egg bowl needs to leave: 0.2 + 0.5
    // = 0.7 for the voice and 0.75 + 0.5 = 1.25 for the arming. The sugar turn has tag 20 because
    // it uses the same spoon as the yeast turn, which has tag 10.
    const Row rows[] = {
        {1, "Add flour.mp3", 0.2, {652, 750}, 0.75, {620, 950}, 10},
        {2, "add yeast.mp3", 0.2, {690, 800}, 0.75, {650, 900}, 10},
        {3, "add salt.mp3", 0.2, {660, 725}, 0.75, {650, 900}, 10},
        {4, "add sugar.mp3", 0.2, {690, 800}, 0.75, {650, 900}, 20},
        {5, "add egg.mp3", 0.2, {650, 740}, 0.75, {650, 900}, 10},
        {6, "add water.mp3", 0.7, {655, 750}, 1.25, {620, 950}, 10},
        {7, "", 0.0, {380, 650}, 1.4, {335, 660}, 10},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE("turn " + std::to_string(row.turn));
        // The framework has already run SetUp() once and will run TearDown() once more at the end,
        // so tearing down first keeps the calls paired. Each row then starts from a fresh step and
        // nothing of an earlier turn carries over.
        TearDown();
        SetUp();
        throughCard();
        dough::Playbook book = playbook();
        for (int earlier = 1; earlier < row.turn; ++earlier) ASSERT_TRUE(book.playTurn(earlier)) << book.failure();
        // Stops on the frame of the hand-over itself, which is the zero that every later time in
        // the row is counted from. Playing the previous turn alone does not guarantee that the
        // index has moved yet.
        framesUntil([&] { return step->toolIndex == row.turn; }, 20.0);
        ASSERT_EQ(step->toolIndex, row.turn);
        clearTrace();
        Node* tool = turnTool(row.turn);
        int at = 0;  // frames since the hand-over
        // Takes a time from the hand-over, not a duration, and runs just the frames still missing.
        // At 60 frames a second, going from 11/60 s to 0.2 s runs 12 - 11 = 1 frame. Times must be
        // asked for in rising order, since frames cannot be taken back.
        auto until = [&](double seconds) {
            frames(framesOf(seconds) - at);
            at = framesOf(seconds);
        };
        if (*row.voice) {
            // Checking one frame early and then on the time itself pins the voice to a single
            // frame; a check after the time alone would also pass for a voice that came too soon.
            until(row.voiceAt - 1.0 / 60.0);
            EXPECT_EQ(count("sound", row.voice), 0);
            until(row.voiceAt);
            EXPECT_EQ(count("sound", row.voice), 1);
        }
        // The stirring spoon arrives in two legs: to (380, 750) by 0.7 s, then 100 design units
        // straight down to its ready spot at (380, 650) by 1.4 s. Checking the end alone would not
        // notice a direct path.
        if (row.turn == 7) {
            until(0.7);
            EXPECT_EQ(tool->getPosition(), step->t(380, 750)) << "the spoon's first leg";
        }
        // One frame before the arming time the tool must have neither its tag nor its final
        // position, so the tag cannot be set while the tool is still moving.
        until(row.armedAt - 1.0 / 60.0);
        EXPECT_NE(tool->getTag(), row.tag);
        EXPECT_NE(tool->getPosition(), step->t(row.ready.x, row.ready.y));
        EXPECT_FALSE(inputOn());
        until(row.armedAt);
        EXPECT_EQ(tool->getTag(), row.tag);
        EXPECT_EQ(tool->getPosition(), step->t(row.ready.x, row.ready.y));
        Node* hand = step->handPointer[1];
        EXPECT_TRUE(hand->isVisible());
        EXPECT_EQ(hand->getPosition(), step->t(row.hint.x, row.hint.y));
        EXPECT_FLOAT_EQ(hand->getRotation(), 210.f);
        // Input opens 0.3 s after the arming, not with it. For the flour that is 0.75 + 0.3 = 1.05
        // s from the hand-over, again checked one frame early and on time.
        until(row.armedAt + 0.3 - 1.0 / 60.0);
        EXPECT_FALSE(inputOn());
        until(row.armedAt + 0.3);
        EXPECT_TRUE(inputOn());
        if (row.turn == 2 || row.turn == 4) {
            Node* bowl = row.turn == 2 ? static_cast<Node*>(step->yeastBowl) : step->sugarBowl;
            EXPECT_EQ(bowl->getPosition(), step->t(655, 745)) << "its bowl came in with the spoon";
        }
        if (row.turn == 6) {
            EXPECT_EQ(step->eggBowl->getPosition(), step->t(1418, 740)) << "the egg bowl has left";
        }
        if (row.turn == 7) {
            EXPECT_EQ(step->stirZone->getPosition(), step->t(384, 410));
        }
    }
}

TEST_F(ToolTurns, EachDropRunsItsActionAndArmsTheNextTool) {
    // Nodes are named by functions of the step, not by pointers, because the table is built once
    // while the loop rebuilds the step for each row. A pointer stored here would belong to a step
    // that is gone.
    struct Row {
        int turn;
        std::function<Sprite*(Pizza_Level1&)> layer;  // faded in by the drop
        std::function<Node*(Pizza_Level1&)> burstIn;
        std::function<Node*(Pizza_Level1&)> nextTool;
        int nextTag;
        // Written as a sum so both parts can be matched elsewhere: for the flour, 5.7 s is when
        // the bag has gone in the timeline test and 0.75 s is the spoon's arming time in the entry
        // test, 6.45 s together.
        double untilArmed;  // the action, then the next tool's entry
        // The complete list in order, compared as a whole, so an extra sound fails too. It begins
        // after the pick-up and ends with the next turn's voice; the water row has none because
        // the stirring turn has no voice.
        std::vector<std::string> sounds;
    };
    // Shared by the four rows whose success burst appears on the flour layer. The water's burst
    // belongs to the mixing bowl instead. The explicit Node* return type lets the lambda fit
    // burstIn although the layer may have a more derived type.
    auto flourLayer = [](Pizza_Level1& s) -> Node* { return s.flourLayer; };
    const Row rows[] = {
        {1, [](Pizza_Level1& s) { return s.flourLayer; }, flourLayer,
         [](Pizza_Level1& s) -> Node* { return s.measuringSpoon; }, 10, 5.7 + 0.75,
         {"add_powder.mp3", "particle.mp3", "add yeast.mp3"}},
        {2, [](Pizza_Level1& s) { return s.yeastLayer; }, flourLayer,
         [](Pizza_Level1& s) -> Node* { return s.saltShaker; }, 10, 4.8 + 0.75,
         {"put_sugar.mp3", "particle.mp3", "add salt.mp3"}},
        {3, [](Pizza_Level1& s) { return s.saltLayer; }, flourLayer,
         [](Pizza_Level1& s) -> Node* { return s.measuringSpoon; }, 20, 5.1 + 0.75,
         {"add_powder.mp3", "particle.mp3", "add sugar.mp3"}},
        {4, [](Pizza_Level1& s) { return s.sugarLayer; }, flourLayer,
         [](Pizza_Level1& s) -> Node* { return s.eggBowl; }, 10, 4.8 + 0.75,
         {"put_sugar.mp3", "particle.mp3", "add egg.mp3"}},
        {6, [](Pizza_Level1& s) { return s.waterLayer; }, [](Pizza_Level1& s) -> Node* { return s.mixingBowl; },
         [](Pizza_Level1& s) -> Node* { return s.stirSpoon; }, 10, 7.4 + 1.4,
         {"pouring_juice.mp3", "particle.mp3"}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE("turn " + std::to_string(row.turn));
        TearDown();
        SetUp();
        reachTurn(row.turn);
        const Carried c = carried(row.turn);
        pickUp(row.turn);
        // The trace is cleared after the pick-up so that the scoop's and the pick-up's own sounds
        // stay out of the list compared below.
        clearTrace();

        // The first move that brings the probe onto the zone drops at once.
        move(zoneCentre() - c.offset);
        EXPECT_EQ(c.tool->getTag(), recipetest::usedTag);
        EXPECT_EQ(step->dragging, 0);
        EXPECT_FALSE(inputOn());
        EXPECT_FALSE(step->handPointer[1]->isVisible());
        // The opacity doubles as the spoon's loaded flag. The drop must set it back, or the spoon
        // would come into the sugar turn already counted as loaded and would be carried without a
        // scoop.
        if (row.turn == 2 || row.turn == 4) {
            EXPECT_EQ(c.tool->getOpacity(), recipetest::opacityFull);
        }
        // Later moves of the same touch do nothing.
        move(zoneCentre() + Vec2(40, 40));
        // The finger moved on by 40 in both directions, yet the tool keeps the place the drop gave
        // it, because the drop already ended the drag.
        EXPECT_EQ(c.tool->getPosition(), zoneCentre() - c.offset);

        Node* next = row.nextTool(*step);
        // Waits on the tag because that is what arms a tool. The count must match exactly, so a
        // change to any delay in the action or in the next tool's entry has to be made in the
        // table as well.
        const int took = framesUntil([&] { return next->getTag() == row.nextTag; }, 12.0);
        EXPECT_EQ(took, framesOf(row.untilArmed));
        EXPECT_EQ(step->toolIndex, row.turn + 1);
        EXPECT_EQ(traced("sound"), row.sounds);
        EXPECT_TRUE(Audio::instance().playingEffects().empty()) << "the pour's loop must have stopped";
        EXPECT_EQ(row.layer(*step)->getOpacity(), 255);
        EXPECT_NE(row.burstIn(*step)->getChildByName("successBurst"), nullptr);
        EXPECT_GT(c.tool->getPositionX(), step->visibleSize.width) << "the tool has left the table";
        EXPECT_TRUE(step->handPointer[1]->isVisible());
        EXPECT_FALSE(inputOn());
        frames(framesOf(0.3));
        EXPECT_TRUE(inputOn());
    }
}

// Each pour from its drop, checked at both sides of every edge its timeline
// has: where the tool stands and how it is turned, when the stream shows and
// hides, when the layer starts to fade in and when it is full, when the loop
// stops, and the salt shaker's two jumps of 15.
TEST_F(ToolTurns, EachPourKeepsItsTimeline) {
    // One check at one moment. The text names it in a failure message, and the step is passed in
    // when the check runs, so a mark holds no pointer into a particular step.
    struct Mark {
        double at;  // seconds after the drop
        const char* what;
        std::function<void(Pizza_Level1&)> check;
    };
    constexpr double e = 2.0 / 60.0;  // two frames either side of an edge
    // Expected places are given in design units and converted here, so the half-unit tolerance
    // applies to the converted position.
    auto at = [](Node* node, float x, float y, Pizza_Level1& s) {
        EXPECT_NEAR(node->getPositionX(), s.t(x, y).x, 0.5f);
        EXPECT_NEAR(node->getPositionY(), s.t(x, y).y, 0.5f);
    };
    auto turned = [](Node* node, float degrees) { EXPECT_NEAR(node->getRotation(), degrees, 0.01f); };
    auto shown = [](Node* node, bool on) { EXPECT_EQ(node->isVisible(), on); };
    // Both bounds count as inside. Four frames into the flour's fade of 4 s a linear fade has
    // reached about 255 x 0.067 / 4 = 4, which lies in the range 1 to 20; two frames before its
    // end it is near 253, which lies in 200 to 254.
    auto opacity = [](Node* node, int lo, int hi) {
        EXPECT_GE(int(node->getOpacity()), lo);
        EXPECT_LE(int(node->getOpacity()), hi);
    };
    // Looks at whether any effect is playing, not which one, so a different sound still running at
    // a pour's end would also fail the check.
    auto looping = [](bool on) { EXPECT_EQ(Audio::instance().playingEffects().empty(), !on); };
    struct Row {
        int turn;
        std::vector<Mark> marks;
    };
    using S = Pizza_Level1;
    // Marks are grouped by subject and not strictly by time: the flour's tilt at 0.5 stands before
    // the check at 0.5 - e. The loop below sorts them, so a new mark may be added wherever it
    // reads best.
    const std::vector<Row> rows = {
        {1,
         {{0.3 - e, "bag on its way", [&](S& s) { EXPECT_GT(s.flourBag->getPosition().distance(s.t(640, 680)), 1.f); }},
          {0.3 + e, "bag at the pour point", [&](S& s) { at(s.flourBag, 640, 680, s); }},
          {0.5, "bag tilted", [&](S& s) { turned(s.flourBag, -50.f); }},
          {0.5 - e, "stream not yet", [&](S& s) { shown(s.flourStream, false); }},
          {0.5 + e, "stream on", [&](S& s) { shown(s.flourStream, true); }},
          {0.5 + e, "powder loop", [&](S&) { looping(true); }},
          {0.5 - e, "layer not yet", [&](S& s) { opacity(s.flourLayer, 0, 0); }},
          {0.5 + 2 * e, "layer fading in", [&](S& s) { opacity(s.flourLayer, 1, 20); }},
          {4.5 - e, "layer nearly full", [&](S& s) { opacity(s.flourLayer, 200, 254); }},
          {4.5 - e, "stream still on", [&](S& s) { shown(s.flourStream, true); }},
          {4.5 - e, "loop still on", [&](S&) { looping(true); }},
          {4.5 + e, "layer full", [&](S& s) { opacity(s.flourLayer, 255, 255); }},
          {4.5 + e, "stream off", [&](S& s) { shown(s.flourStream, false); }},
          {4.5 + e, "loop stopped", [&](S&) { looping(false); }},
          {4.7 + e, "bag upright", [&](S& s) { turned(s.flourBag, 0.f); }},
          {5.2 + e, "bag back over the table", [&](S& s) { at(s.flourBag, 652, 750, s); }},
          {5.4 - e, "bag waits", [&](S& s) { at(s.flourBag, 652, 750, s); }},
          {5.7 + e, "bag gone", [&](S& s) { at(s.flourBag, 1420, 750, s); }}}},
        {2,
         {{0.2 + e, "spoon at the pour point", [&](S& s) { at(s.measuringSpoon, 395, 700, s); }},
          {0.4 + e, "spoon tilted", [&](S& s) { turned(s.measuringSpoon, 15.f); }},
          {0.4 - e, "stream not yet", [&](S& s) { shown(s.yeastStream, false); }},
          {0.4 + e, "stream on", [&](S& s) { shown(s.yeastStream, true); }},
          {0.4 + e, "sugar loop", [&](S&) { looping(true); }},
          {0.4 - e, "layer not yet", [&](S& s) { opacity(s.yeastLayer, 0, 0); }},
          {3.4 - e, "layer nearly full", [&](S& s) { opacity(s.yeastLayer, 200, 254); }},
          {3.4 - e, "stream still on", [&](S& s) { shown(s.yeastStream, true); }},
          {3.4 + e, "layer full", [&](S& s) { opacity(s.yeastLayer, 255, 255); }},
          {3.4 + e, "stream off", [&](S& s) { shown(s.yeastStream, false); }},
          {3.4 + e, "loop stopped", [&](S&) { looping(false); }},
          {3.6 + e, "spoon level", [&](S& s) { turned(s.measuringSpoon, 0.f); }},
          {4.1 + e, "spoon over its bowl", [&](S& s) { at(s.measuringSpoon, 690, 800, s); }},
          {4.3 - e, "bowl still there", [&](S& s) { at(s.yeastBowl, 655, 745, s); }},
          {4.8 + e, "bowl gone", [&](S& s) { at(s.yeastBowl, 1423, 745, s); }},
          {4.8 + e, "spoon gone", [&](S& s) { at(s.measuringSpoon, 1458, 800, s); }}}},
        {3,
         {{0.5 - e, "shaker on its way", [&](S& s) { EXPECT_GT(s.saltShaker->getRotation(), -120.f); }},
          {0.5 + e, "shaker over the bowl, upside down", [&](S& s) {
               // Place, turn and picture are separate checks at the same edge, since the move, the
               // rotation and the change to the pouring picture must all be complete 0.5 s after
               // the drop.
               at(s.saltShaker, 560, 765, s);
               turned(s.saltShaker, -120.f);
           }},
          {0.5 + e, "pouring picture", [&](S& s) { EXPECT_EQ(s.saltShaker->pictureName(), "pizza_salt3.png"); }},
          {1.6 - e, "stream not yet", [&](S& s) { shown(s.saltStream, false); }},
          {1.6 + e, "stream on", [&](S& s) { shown(s.saltStream, true); }},
          {1.6 + e, "powder loop", [&](S&) { looping(true); }},
          {1.7 - e, "layer not yet", [&](S& s) { opacity(s.saltLayer, 0, 0); }},
          {1.7 + 2 * e, "layer fading in", [&](S& s) { opacity(s.saltLayer, 1, 40); }},
          {2.7 - e, "layer nearly full", [&](S& s) { opacity(s.saltLayer, 200, 254); }},
          {2.7 + e, "layer full", [&](S& s) { opacity(s.saltLayer, 255, 255); }},
          {3.0 - e, "stream still on", [&](S& s) { shown(s.saltStream, true); }},
          {3.0 + e, "stream off", [&](S& s) { shown(s.saltStream, false); }},
          {3.0 + e, "loop stopped", [&](S&) { looping(false); }},
          {3.1 - e, "still pouring", [&](S& s) { EXPECT_EQ(s.saltShaker->pictureName(), "pizza_salt3.png"); }},
          {3.1 + e, "held picture", [&](S& s) { EXPECT_EQ(s.saltShaker->pictureName(), "pizza_salt1.png"); }},
          {3.6 + e, "upright", [&](S& s) { turned(s.saltShaker, 0.f); }},
          {4.1 + e, "back over the table", [&](S& s) { at(s.saltShaker, 660, 725, s); }},
          {4.6 - e, "waits", [&](S& s) { at(s.saltShaker, 660, 725, s); }},
          {5.1 + e, "gone", [&](S& s) { at(s.saltShaker, 1428, 725, s); }}}},
        {4,
         {{0.2 + e, "spoon at the sugar's pour point", [&](S& s) { at(s.measuringSpoon, 595, 685, s); }},
          {0.4 - e, "stream not yet", [&](S& s) { shown(s.sugarStream, false); }},
          {0.4 + e, "stream on", [&](S& s) { shown(s.sugarStream, true); }},
          {0.4 - e, "layer not yet", [&](S& s) { opacity(s.sugarLayer, 0, 0); }},
          {3.4 - e, "layer nearly full", [&](S& s) { opacity(s.sugarLayer, 200, 254); }},
          {3.4 + e, "layer full", [&](S& s) { opacity(s.sugarLayer, 255, 255); }},
          {3.4 + e, "stream off", [&](S& s) { shown(s.sugarStream, false); }},
          {4.3 - e, "bowl still there", [&](S& s) { at(s.sugarBowl, 655, 745, s); }},
          {4.8 + e, "bowl gone", [&](S& s) { at(s.sugarBowl, 1423, 745, s); }}}},
        {6,
         {{0.0 + e, "jug placed at once", [&](S& s) { at(s.waterJug, 500, 700, s); }},
          {0.5 - e, "jug turning", [&](S& s) { EXPECT_GT(s.waterJug->getRotation(), -60.f); }},
          {0.5 + e, "jug tilted, pouring picture", [&](S& s) {
               // The jug stands at its pour point from the start and only turns during the first
               // half second. The stream follows at 1.2 s, so the tilt and the pouring picture
               // must be in place well before it.
               turned(s.waterJug, -60.f);
               EXPECT_EQ(s.waterJug->pictureName(), "pizza_water_jug2.png");
           }},
          {1.2 - e, "stream not yet", [&](S& s) { shown(s.waterStream, false); }},
          {1.2 + e, "stream on", [&](S& s) { shown(s.waterStream, true); }},
          {1.2 + e, "juice loop", [&](S&) { looping(true); }},
          {1.2 - e, "layer not yet", [&](S& s) { opacity(s.waterLayer, 0, 0); }},
          {6.2 - e, "layer nearly full", [&](S& s) { opacity(s.waterLayer, 200, 254); }},
          {6.2 - e, "stream still on", [&](S& s) { shown(s.waterStream, true); }},
          {6.2 + e, "layer full", [&](S& s) { opacity(s.waterLayer, 255, 255); }},
          {6.2 + e, "stream off", [&](S& s) { shown(s.waterStream, false); }},
          {6.2 + e, "loop stopped", [&](S&) { looping(false); }},
          {6.4 - e, "no burst yet", [&](S& s) { EXPECT_EQ(s.mixingBowl->getChildByName("successBurst"), nullptr); }},
          {6.4 + e, "burst in the bowl", [&](S& s) { EXPECT_NE(s.mixingBowl->getChildByName("successBurst"), nullptr); }},
          {6.4 + e, "jug level, held picture", [&](S& s) {
               turned(s.waterJug, 0.f);
               EXPECT_EQ(s.waterJug->pictureName(), "pizza_water_jug1.png");
           }},
          {6.9, "jug back, resting picture", [&](S& s) {
               // The held picture returns with the level jug at 6.4 s and the resting one once it
               // is back in place at 6.9 s, so the two changes are checked apart.
               at(s.waterJug, 655, 750, s);
               EXPECT_EQ(s.waterJug->pictureName(), "pizza_water_jug.png");
           }},
          {7.4 + e, "jug gone", [&](S& s) { at(s.waterJug, 1423, 750, s); }}}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE("turn " + std::to_string(row.turn));
        TearDown();
        SetUp();
        reachTurn(row.turn);
        const Carried c = carried(row.turn);
        pickUp(row.turn);
        move(zoneCentre() - c.offset);
        ASSERT_EQ(c.tool->getTag(), recipetest::usedTag);
        std::vector<Mark> marks = row.marks;
        // Frames only run forward, so a mark that came out of order would be checked too late: 0.5
        // - e is frame 28, but after the mark at 0.5 the step is already at frame 30. The stable
        // sort keeps marks of equal time in table order.
        std::stable_sort(marks.begin(), marks.end(), [](const Mark& a, const Mark& b) { return a.at < b.at; });
        int done = 0;
        // The height of the shaker's pour point, from which its jumps are measured. It is worked
        // out for each row but used in turn 3 alone.
        const float baseY = step->t(560, 765).y;
        float highest = 0.f;
        int landings = 0;
        bool up = false;
        for (const Mark& mark : marks) {
            const int target = framesOf(mark.at);
            // Single frames, not one long run to the mark, because the jumps have to be sampled
            // between marks.
            while (done < target) {
                frames(1);
                ++done;
                // The window opens after the shaker has reached its place at 0.5 s and closes when
                // the stream starts at 1.6 s, so neither the flight in nor the flight back counts
                // as a jump.
                if (row.turn == 3 && done > framesOf(0.6) && done <= framesOf(1.6)) {
                    const float lift = step->saltShaker->getPositionY() - baseY;
                    highest = std::max(highest, lift);
                    if (lift > 1.f) up = true;
                    // A landing counts only after a rise above 1, and at a height below 0.5. The
                    // gap between the two limits keeps one landing from counting twice when the
                    // height wavers near the ground.
                    if (up && lift < 0.5f) {
                        ++landings;
                        up = false;
                    }
                }
            }
            SCOPED_TRACE(mark.what);
            mark.check(*step);
        }
        if (row.turn == 3) {
            // The height is seen once a frame, so the tolerance leaves room for a peak that falls
            // between two samples.
            EXPECT_NEAR(highest, 15.f, 0.6f) << "the jump's height";
            EXPECT_EQ(landings, 2) << "two jumps";
        }
    }
}

TEST_F(ToolTurns, ReleaseFliesTheToolBackAndArmsItAgain) {
    struct Row {
        int turn;
        Vec2 ready;  // design units, on the table
        // Seconds of the flight home, from the release to the frame on which the hint hand shows
        // again.
        double back;
        const char* held;     // "" keeps the picture
        const char* resting;  // "" keeps the picture
    };
    const Row rows[] = {
        {1, {652, 750}, 0.3, "pizza_flour1.png", "pizza_flour.png"},
        {2, {690, 800}, 0.3, "", ""},
        {3, {660, 725}, 0.5, "pizza_salt1.png", "pizza_salt2.png"},
        {4, {690, 800}, 0.3, "", ""},
        {6, {655, 750}, 0.5, "pizza_water_jug1.png", "pizza_water_jug.png"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE("turn " + std::to_string(row.turn));
        TearDown();
        SetUp();
        reachTurn(row.turn);
        const Carried c = carried(row.turn);
        // Must be read before the pick-up, which changes the picture of some tools. Rows without
        // pictures of their own are compared with this value after the flight.
        const std::string resting = c.tool->pictureName();
        pickUp(row.turn);
        if (*row.held) {
            EXPECT_EQ(c.tool->pictureName(), row.held);
        }
        const Vec2 away = step->s(100, 300);
        move(away);
        frames(1);
        ASSERT_EQ(step->dragging, 1) << "the move off target must not drop";
        step->DelaySound(3);  // something playing that the release stops
        clearTrace();
        // Taken after the sound above has been started, so the later difference of one belongs to
        // the release alone. The trace is cleared at the same point for the same reason.
        const long stops = stopCalls();
        release(away);
        EXPECT_FALSE(inputOn());
        EXPECT_EQ(step->dragging, 0);
        EXPECT_FALSE(step->handPointer[1]->isVisible());
        EXPECT_EQ(stopCalls(), stops + 1);
        EXPECT_EQ(traced("sound"), std::vector<std::string>{"tool_back_to_place.mp3"});

        // The hand reappears when the tool is home, so its frame count measures the flight. Input
        // is still off at that point and follows 0.3 s later.
        const int took = framesUntil([&] { return step->handPointer[1]->isVisible(); }, 2.0);
        EXPECT_EQ(took, framesOf(row.back));
        EXPECT_EQ(c.tool->getPosition(), step->t(row.ready.x, row.ready.y));
        EXPECT_EQ(c.tool->pictureName(), *row.resting ? std::string(row.resting) : resting);
        EXPECT_EQ(c.tool->getTag(), turnTag(row.turn));
        if (row.turn == 2 || row.turn == 4) {
            // A release does not spend the load: the mark stays, and the next touch carries the
            // spoon without another scoop.
            EXPECT_EQ(c.tool->getOpacity(), recipetest::opacityMark) << "still loaded";
        }
        frames(framesOf(0.3) - 1);
        EXPECT_FALSE(inputOn());
        frames(1);
        EXPECT_TRUE(inputOn());
        // Letting go is not a finished turn, so the index must not advance.
        EXPECT_EQ(step->toolIndex, row.turn);
    }
}

TEST_F(ToolTurns, SpoonScoopsOnTheFirstTapWithInputOn) {
    reachTurn(2);
    Sprite* spoon = step->measuringSpoon;
    const Vec2 ready = spoon->getPosition();
    clearTrace();
    press(dough::worldCentre(spoon));
    // Remembers the frame of the press. The scoop is timed from here, whatever number of frames
    // the release and the steps after it use up.
    const auto scoopedAt = director().frameCount();
    auto since = [&] { return int(director().frameCount() - scoopedAt); };
    // A scoop, not a carry.
    EXPECT_EQ(step->dragging, 0);
    EXPECT_EQ(spoon->getTag(), recipetest::usedTag);
    EXPECT_EQ(spoon->getOpacity(), recipetest::opacityMark);
    EXPECT_FALSE(step->handPointer[1]->isVisible());
    EXPECT_EQ(traced("sound"), std::vector<std::string>{"add butter.mp3"});
    EXPECT_TRUE(inputOn()) << "input is not locked during the scoop";
    release(dough::worldCentre(spoon));
    frames(1);

    // Stops one frame short of 0.5 s. The frames already spent since the press are subtracted, so
    // with one spent this runs 30 - 1 - 1 = 28; the next single frame must then show the load.
    frames(framesOf(0.5) - 1 - since());
    EXPECT_EQ(step->yeastLoad->getOpacity(), 0);
    frames(1);
    EXPECT_EQ(step->yeastLoad->getOpacity(), 255);
    EXPECT_NEAR(spoon->getRotation(), -15.f, 1e-3);
    EXPECT_TRUE(inputOn());
    framesUntil([&] { return spoon->getTag() == recipetest::armedTag; }, 2.0);
    EXPECT_EQ(since(), framesOf(1.0));
    EXPECT_EQ(spoon->getPosition(), ready);
    EXPECT_TRUE(step->handPointer[1]->isVisible());
    frames(framesOf(0.3));
    EXPECT_TRUE(inputOn());

    // The second touch carries it, loaded, without a new scoop.
    clearTrace();
    press(dough::worldCentre(spoon));
    EXPECT_EQ(step->dragging, 1);
    EXPECT_EQ(traced("sound"), std::vector<std::string>{"tool_pick_up.mp3"});
    // The mark is what tells the two touches apart: without it a touch scoops, with it a touch
    // starts a drag.
    EXPECT_EQ(spoon->getOpacity(), recipetest::opacityMark);
    EXPECT_EQ(step->handPointer[1]->getPosition(), step->t(384, 700));
}

// The scoop's own unlock is still on its way when the loaded spoon can be
// carried: picked up and let go at once, the spoon flies home with input off
// until the release's own hint, not the scoop's.
TEST_F(ToolTurns, AScoopsUnlockNeverLandsInTheReleaseFlightThatFollows) {
    reachTurn(2);
    Sprite* spoon = step->measuringSpoon;
    tapNode(spoon);
    // Waits for the tag alone. Waiting for the unlock as well would let it pass before the release
    // and leave nothing to test.
    framesUntil([&] { return spoon->getTag() == recipetest::armedTag; }, 2.0);
    ASSERT_EQ(spoon->getOpacity(), recipetest::opacityMark);
    press(dough::worldCentre(spoon));
    ASSERT_EQ(step->dragging, 1);
    frames(1);
    release(step->s(100, 300));
    ASSERT_FALSE(inputOn());
    // The flight home takes 0.3 s, then the hint's 0.3 s.
    for (int f = 1; f < framesOf(0.6); ++f) {
        frames(1);
        ASSERT_FALSE(inputOn()) << "unlocked " << f << " frames into the release";
    }
    framesUntil([&] { return inputOn(); }, 0.2);
    EXPECT_TRUE(inputOn());
    EXPECT_EQ(spoon->getPosition(), step->t(690, 800));
}

TEST_F(ToolTurns, LoadedSpoonLetGoIsPickedUpWithoutScoopingAgain) {
    reachTurn(4);
    pickUp(4);
    release(step->s(100, 300));
    framesUntil([&] { return inputOn(); }, 2.0);
    clearTrace();
    press(dough::worldCentre(step->measuringSpoon));
    EXPECT_EQ(step->dragging, 1);
    EXPECT_EQ(count("sound", "add butter.mp3"), 0);
    // The spoon has one load picture for yeast and one for sugar. After the flight the sugar must
    // still be showing and the yeast must not.
    EXPECT_EQ(step->sugarLoad->getOpacity(), 255);
    EXPECT_EQ(step->yeastLoad->getOpacity(), 0);
}

TEST_F(ToolTurns, SugarTurnBringsTheSpoonBackEmptyWithItsOwnTag) {
    reachTurn(4);
    EXPECT_EQ(step->measuringSpoon->getTag(), 20);
    EXPECT_EQ(step->measuringSpoon->getOpacity(), recipetest::opacityFull);
    EXPECT_EQ(step->measuringSpoon->getPosition(), step->t(690, 800));
    EXPECT_FLOAT_EQ(step->measuringSpoon->getRotation(), 0.f);
    // Tag 20 is not the yeast turn's 10: only the sugar spoon reacts.
    tapNode(step->measuringSpoon);
    EXPECT_EQ(step->sugarLoad->getOpacity(), 0);
    // The load appears 0.5 s after the tap, so 0.6 s is just past it. The yeast's load is checked
    // too, because a mistaken tag would fill the spoon with that instead.
    wait(0.6);
    EXPECT_EQ(step->sugarLoad->getOpacity(), 255);
    EXPECT_EQ(step->yeastLoad->getOpacity(), 0);
}

// The first egg from its drop: 0.1 s still, 0.3 s to (20, 130), a jump of
// 70 there in 0.5 s, the second picture, 0.2 s, 0.5 s to its slot, the
// crack; and where each carried tool's probe rides on the finger.
TEST_F(ToolTurns, TheEggsTimelineAndTheProbesOffsets) {
    reachTurn(5);
    Sprite* egg = step->crackedEgg[0];
    // Two sprites stand for one egg: the one in the bowl is pressed, the cracked one appears on
    // the drop. The cracked one rests in its final slot beforehand, so the place it must return to
    // is read here before it moves.
    const Vec2 slot = egg->getPosition();
    ASSERT_EQ(slot, Vec2(155, 273));
    press(dough::worldCentre(step->bowlEgg[0]));
    frames(1);
    clearTrace();
    move(zoneCentre());
    ASSERT_TRUE(egg->isVisible());
    constexpr int e = 2;  // frames either side of an edge
    int done = 0;
    // Takes a time from the drop plus a shift in frames. After to(0.1, e) the count is 6 + 2 = 8,
    // so to(0.4, 0) runs 24 - 8 = 16 frames. The loop over the jump below must keep the same count
    // up to date.
    auto to = [&](double t, int shift) {
        const int target = framesOf(t) + shift;
        frames(target - done);
        done = target;
    };
    to(0.1, -e);
    EXPECT_EQ(egg->getPosition(), slot);
    to(0.1, e);
    EXPECT_NE(egg->getPosition(), slot);
    to(0.4, 0);
    EXPECT_NEAR(egg->getPositionX(), 20.f, 0.5f);
    EXPECT_NEAR(egg->getPositionY(), 130.f, 0.5f);
    float highest = 0.f;
    // Runs the 30 frames from 0.4 s to 0.9 s one at a time to catch the top of the jump, which
    // lies 70 above the egg's position at y 130.
    while (done < framesOf(0.9)) {
        frames(1);
        ++done;
        highest = std::max(highest, egg->getPositionY() - 130.f);
    }
    EXPECT_NEAR(highest, 70.f, 0.6f) << "one jump of 70";
    EXPECT_NEAR(egg->getPositionY(), 130.f, 0.5f);
    to(0.9, e);
    EXPECT_EQ(egg->pictureName(), "pizza_egg_ani2.png");
    to(1.1, -e);
    EXPECT_NEAR(egg->getPositionX(), 20.f, 0.05f) << "it jumped in place";
    EXPECT_NEAR(egg->getPositionY(), 130.f, 0.5f) << "it waits 0.2 s";
    // The flight to the slot takes from 1.1 s to 1.6 s, and the crack must sound on arrival, not
    // on the drop.
    to(1.6, -e);
    EXPECT_EQ(count("sound", "crack_egg.mp3"), 0);
    to(1.6, e);
    EXPECT_EQ(egg->getPosition(), slot);
    EXPECT_EQ(count("sound", "crack_egg.mp3"), 1);
    release(zoneCentre());

    // The probes: the flour's at the finger, the spoon's 80 down and left.
    TearDown();
    SetUp();
    reachTurn(1);
    pickUp(1);
    const Vec2 finger = step->s(200, 300);
    move(finger);
    EXPECT_EQ(step->flourProbe->getPosition(), finger);
    release(finger);
    TearDown();
    SetUp();
    reachTurn(2);
    pickUp(2);
    move(finger);
    // The two axes scale differently, across by ratioX and down by ratioMin, so the offset changes
    // its slant on screens where those ratios differ.
    EXPECT_EQ(step->spoonProbe->getPosition(), finger + Vec2(-80.f * step->ratioX, -80.f * step->ratioMin));
    release(finger);
}

TEST_F(ToolTurns, BothEggsCrackAndTheSecondEndsTheTurn) {
    reachTurn(5);
    EXPECT_EQ(step->eggBowl->getPosition(), step->t(650, 740));
    const Vec2 zone = zoneCentre();
    // Earlier turns burst on the same layer and their nodes may still be there, so the test
    // compares with a count taken at the start and does not ask whether a burst exists.
    auto bursts = [&] {
        long n = 0;
        for (Node* child : step->flourLayer->getChildren()) n += child->getName() == "successBurst";
        return n;
    };
    const long burstsBefore = bursts();

    for (int egg = 1; egg <= 2; ++egg) {
        SCOPED_TRACE("egg " + std::to_string(egg));
        Sprite* inBowl = step->bowlEgg[egg - 1];
        Sprite* cracked = step->crackedEgg[egg - 1];
        press(dough::worldCentre(inBowl));
        EXPECT_EQ(step->dragging, 1);
        EXPECT_EQ(step->selectedEgg, egg);
        EXPECT_FALSE(inBowl->isVisible());
        frames(1);
        clearTrace();
        move(zone);
        EXPECT_EQ(step->dragging, 0);
        EXPECT_FALSE(inputOn());
        EXPECT_TRUE(cracked->isVisible());
        EXPECT_EQ(inBowl->getTag(), recipetest::crackedEggTag);
        EXPECT_EQ(step->eggProxy->getPosition(), Vec2(5222 * step->ratioX, 6950 * step->ratioY));
        release(zone);

        // The waits add up from the drop: 1.0 s lies after the picture change at 0.9 s, 1.6 s is
        // the arrival with the crack, and at 2.0 s the last picture must be showing.
        wait(1.0);
        EXPECT_EQ(cracked->pictureName(), "pizza_egg_ani2.png");
        EXPECT_TRUE(traced("sound").empty());
        wait(0.6);
        EXPECT_EQ(traced("sound"), std::vector<std::string>{"crack_egg.mp3"});
        EXPECT_EQ(cracked->getPosition(), egg == 1 ? Vec2(155, 273) : Vec2(296, 341)) << "in its slot on the flour";
        wait(0.4);
        EXPECT_EQ(cracked->pictureName(), "pizza_egg_ani4.png");
        // The turn needs two eggs. The first raises subCount to 1 and gives the hint back without
        // a burst; the second completes the turn, which moves the index to 6 and starts the count
        // from zero again.
        if (egg == 1) {
            EXPECT_EQ(step->subCount, 1);
            EXPECT_TRUE(step->handPointer[1]->isVisible());
            EXPECT_EQ(step->toolIndex, 5);
            EXPECT_EQ(bursts(), burstsBefore);
            wait(0.3);
            EXPECT_TRUE(inputOn());
            // The cracked egg cannot be picked again.
            press(dough::worldCentre(inBowl));
            EXPECT_EQ(step->dragging, 0);
            release(dough::worldCentre(inBowl));
            frames(1);
        } else {
            // The second egg counted, then the next turn zeroed the count.
            EXPECT_EQ(bursts(), burstsBefore + 1);
            EXPECT_EQ(step->toolIndex, 6);
            EXPECT_EQ(step->subCount, 0);
            // The extra parentheses are needed because the preprocessor would otherwise split the
            // macro's arguments at the comma inside the braces.
            EXPECT_EQ(traced("sound"), (std::vector<std::string>{"crack_egg.mp3", "particle.mp3"}));
        }
    }
    // The bowl leaves and the jug comes in 0.5 s later.
    const int jug = framesUntil([&] { return step->waterJug->getTag() == recipetest::armedTag; }, 3.0);
    EXPECT_EQ(jug, framesOf(1.25));
    EXPECT_EQ(step->eggBowl->getPosition(), step->t(1418, 740));
    EXPECT_EQ(step->waterJug->getPosition(), step->t(655, 750));
    EXPECT_EQ(count("sound", "add water.mp3"), 1);
}

TEST_F(ToolTurns, EggLetGoFliesBackAndShowsInTheBowlAgain) {
    reachTurn(5);
    Sprite* inBowl = step->bowlEgg[1];
    press(dough::worldCentre(inBowl));
    frames(1);
    move(step->s(100, 300));
    frames(1);
    ASSERT_EQ(step->dragging, 1);
    clearTrace();
    release(step->s(100, 300));
    EXPECT_FALSE(inputOn());
    EXPECT_EQ(traced("sound"), std::vector<std::string>{"tool_back_to_place.mp3"});
    // The egg in the bowl stays hidden for the whole flight of 0.5 s and shows on its last frame;
    // shown earlier, the player would see the same egg twice.
    frames(framesOf(0.5) - 1);
    EXPECT_FALSE(inBowl->isVisible());
    frames(1);
    EXPECT_TRUE(inBowl->isVisible());
    EXPECT_TRUE(step->handPointer[1]->isVisible());
    EXPECT_EQ(step->eggProxy->getPosition(), step->m(3830, 4870));
    // An egg that was let go must not count, or the turn would end with one egg still in the bowl.
    EXPECT_EQ(step->subCount, 0);
    wait(0.3);
    EXPECT_TRUE(inputOn());
    press(dough::worldCentre(inBowl));
    EXPECT_EQ(step->dragging, 1) << "the egg can be picked again";
}

TEST_F(ToolTurns, TouchOutsideEveryArmedToolDoesNothing) {
    reachTurn(3);
    clearTrace();
    // The flour bag has gone, the spoon waits off the table unarmed.
    press(step->s(384, 300));
    EXPECT_EQ(step->dragging, 0);
    release(step->s(384, 300));
    frames(1);
    EXPECT_TRUE(traced("sound").empty());
    EXPECT_TRUE(inputOn());
    // The tag is checked as well as the silence: a missed touch must leave the turn's tool armed,
    // or the player could no longer pick it up.
    EXPECT_EQ(step->saltShaker->getTag(), recipetest::armedTag);
}
