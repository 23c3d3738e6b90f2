// The oil, sauce and cheese step: its build, the two brushed layers with the
// pixels of the frozen copy and of the screen, the grater and the cheese, the
// four strokes, completion and leaving.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "app/GameState.h"
#include "engine/audio.h"
#include "engine/menu.h"
#include "engine/particles.h"
#include "menus/RingAlertExtra.h"
#include "painting_fixture.h"
#include "test_helpers.h"

using namespace eng;

namespace {

// The hint hand stands at `at` or somewhere on its lift above it.
::testing::AssertionResult handAt(const RecipeStep* step, Vec2 at) {
    // The hint keeps bobbing, so its exact height depends on the frame. x must match within a
    // thousandth, while y may lie anywhere from the hint point to 20 design units above it. With a
    // ratioY of 1 and a hint at y 775, heights from 775 to 795 pass.
    const Vec2 hand = step->handPointer[1]->getPosition();
    if (!step->handPointer[1]->isVisible()) return ::testing::AssertionFailure() << "the hand is hidden";
    if (std::abs(hand.x - at.x) < 1e-3f && hand.y >= at.y - 1e-3f && hand.y <= at.y + 20.f * step->ratioY + 1e-3f) {
        return ::testing::AssertionSuccess();
    }
    return ::testing::AssertionFailure() << "hand at " << hand.x << "," << hand.y << ", hint " << at.x << "," << at.y;
}

// Matches the whole file name anywhere in the list, ignoring position and number of plays. A sound
// from an earlier task therefore still counts unless the trace was cleared in between.
bool played(const std::vector<std::string>& sounds, const std::string& file) {
    return std::find(sounds.begin(), sounds.end(), file) != sounds.end();
}

// Reads the audio engine's own call list rather than the trace, because the tests need the id each
// stop was given. The ids stay in call order, so back() is the latest stop, which the callers
// compare with the id of the running paint sound.
std::vector<int> stoppedEffects() {
    std::vector<int> ids;
    for (const AudioCall& call : Audio::instance().calls()) {
        if (call.call == "stopEffect") ids.push_back(call.id);
    }
    return ids;
}

// Runs at the fixture's default 768 x 1024, where both screen ratios are 1 and the table offset is
// 0. Scaling is left to PaintingScreens and PaintingTall, since a wrong ratio would not show at
// this size.
class PaintingStep : public PaintingFixture {};

TEST_F(PaintingStep, BuildsItsStageAndHandsTheOilOverWithoutACard) {
    EXPECT_EQ(running()->getName(), "Pizza_Level3");
    EXPECT_FALSE(AdManage);
    EXPECT_TRUE(played(traced("host"), "showAd")) << "the banner";
    EXPECT_EQ(dialogAt(recipetest::kCardZ), nullptr) << "no recipe card";
    EXPECT_FALSE(step->moreGamesButton->isVisible());
    EXPECT_FALSE(step->moreGamesButton->isEnabled());
    EXPECT_EQ(step->nextButton->getPosition(), step->s(710, 950));
    EXPECT_FALSE(step->nextButton->isVisible());
    EXPECT_FALSE(step->nextButton->isEnabled());

    EXPECT_FALSE(step->revealTexture->isVisible());
    EXPECT_EQ(step->revealTexture->getLocalZOrder(), 10);
    EXPECT_EQ(step->eraserSprite->getLocalZOrder(), -50);
    EXPECT_EQ(step->eraserSprite->getBlendFunc(), (BlendFunc{BlendFactor::Zero, BlendFactor::OneMinusSrcAlpha}));
    EXPECT_EQ(step->eraserSprite->getPosition(), Vec2(100000, 100000));
    EXPECT_FLOAT_EQ(step->eraserSprite->getRotation(), 30.f);
    EXPECT_FALSE(step->oilLayer->isVisible());
    EXPECT_FALSE(step->sauceLayer->isVisible());
    // On the coverage points 9 means not painted and 10 means painted. The same 10 on the brush or
    // the cheese block means it is armed, so a tag can only be read together with the node that
    // carries it.
    EXPECT_EQ(step->tipProbe->getTag(), 9);
    ASSERT_EQ(step->coveragePoint.size(), 53u);
    EXPECT_FALSE(step->coveragePoint[0]->isVisible());

    // The first tool comes on the first action update; input only once the
    // brush is armed: 1.0 + 0.5 + 0.5 + 0.5 of moves and the 0.2 hint delay.
    EXPECT_EQ(step->toolIndex, 1);
    EXPECT_FALSE(inputOn());
    // The parts add up to 2.7 s, which framesOf turns into 162 frames. The 2 frames of slack
    // absorb the frame on which each action starts and ends.
    const int armedAfter = framesUntil([&] { return inputOn(); });
    EXPECT_NEAR(armedAfter, framesOf(2.7), 2);
    EXPECT_EQ(step->brush->getTag(), 10);
    EXPECT_EQ(step->brush->getPosition(), step->t(695, 870));
    EXPECT_EQ(step->oilBowl->getPosition(), step->t(635, 750));
    EXPECT_EQ(step->oilCoat->getOpacity(), 255);
    const auto sounds = traced("sound");
    EXPECT_TRUE(played(sounds, "gel.mp3"));
    EXPECT_TRUE(played(sounds, "apply oil.mp3"));
    Node* hand = step->handPointer[1];
    EXPECT_TRUE(hand->isVisible());
    EXPECT_FLOAT_EQ(hand->getRotation(), 210.f);
}

// Screens of different shapes: the points follow the dough, and the copy
// is the visible size truncated to whole pixels.
struct Screen {
    // The visible size is in floats and the copy in whole pixels, cut off rather than rounded:
    // 600.6 x 1024.9 must give 600 x 1024, not 601 x 1025.
    Size visible;
    int copyW, copyH;
};

class PaintingScreens : public PaintingFixture, public ::testing::WithParamInterface<Screen> {
protected:
    // The size has to reach the base constructor, before SetUp builds the step on that screen.
    // GetParam() can be used this early because gtest sets the parameter before it constructs the
    // fixture.
    PaintingScreens() : PaintingFixture(GetParam().visible) {}
};

TEST_P(PaintingScreens, PointsAndCopyFollowTheScreen) {
    const Screen screen = GetParam();
    EXPECT_EQ(step->revealTexture->pixelsWide(), screen.copyW);
    EXPECT_EQ(step->revealTexture->pixelsHigh(), screen.copyH);
    EXPECT_EQ(step->revealTexture->getPosition(), Vec2(screen.visible.width / 2.f, screen.visible.height / 2.f));
    // The expected layout is worked out here independently of the step. x follows the width ratio;
    // y follows the smaller ratio, then shifts to keep the dough on the table. For 600.6 x 1024.9,
    // rx and rm are about 0.782, ry is about 1.001 and the offset about 102.9, so point 1 belongs
    // near (306.5, 610.2).
    const double rx = screen.visible.width / 768.0;
    const double ry = screen.visible.height * (1.0 / 1024.0);
    const double rm = rx > ry ? ry : rx;
    const double offset = (float(ry) - float(rm)) * 470.0;
    // k is the 1-based number used in the node names; x and y are positions on the 768 x 1024
    // design screen, before any ratio is applied.
    struct Row {
        int k;
        double x, y;
    };
    // Every point of the table, three rings and a centre group.
    const Row rows[] = {
        {1, 391.986877, 648.774902},
        {2, 454.883362, 632.801208},
        {3, 503.802856, 597.858704},
        {4, 534.751892, 549.937561},
        {5, 553.720642, 489.037811},
        {6, 550.725647, 430.134735},
        {7, 524.768311, 369.234955},
        {8, 479.842285, 333.294098},
        {9, 428.926056, 303.343384},
        {10, 359.041077, 300.348328},
        {11, 293.149506, 322.312164},
        {12, 248.223465, 364.243164},
        {13, 219.271118, 417.156097},
        {14, 205.294128, 475.060791},
        {15, 214.279343, 532.965515},
        {16, 237.241547, 581.88501},
        {17, 277.175812, 618.824219},
        {18, 325.096954, 592.866943},
        {19, 377.011505, 604.847168},
        {20, 432.919495, 592.866943},
        {21, 478.843903, 560.919495},
        {22, 501.806091, 507.00824},
        {23, 508.794647, 458.088745},
        {24, 491.82254, 412.164307},
        {25, 458.87677, 381.21524},
        {26, 420.939209, 358.253021},
        {27, 370.02301, 348.26944},
        {28, 326.095276, 357.2547},
        {29, 285.162659, 388.203766},
        {30, 263.198822, 433.129822},
        {31, 255.211975, 487.041107},
        {32, 264.197174, 541.950684},
        {33, 292.151184, 571.901428},
        {34, 358.042725, 566.909668},
        {35, 404.965515, 563.914551},
        {36, 443.901428, 539.953979},
        {37, 460.873535, 499.021362},
        {38, 460.873535, 456.092041},
        {39, 435.914551, 418.154449},
        {40, 397.97702, 397.188934},
        {41, 353.050934, 392.197144},
        {42, 316.111755, 424.144592},
        {43, 300.138031, 471.067383},
        {44, 305.129822, 520.985229},
        {45, 332.085449, 545.944153},
        {46, 344.065735, 507.00824},
        {47, 386.995087, 524.978638},
        {48, 424.932648, 501.018066},
        {49, 419.940857, 460.085449},
        {50, 389.990143, 439.119934},
        {51, 354.049286, 443.113403},
        {52, 338.075562, 478.055878},
        {53, 381.004913, 484.046021},
    };
    // Stops the test on a mismatch, because the loop below indexes coveragePoint with the table's
    // own numbers and would read past the end if the step had fewer points.
    ASSERT_EQ(std::size(rows), step->coveragePoint.size());
    for (const Row& row : rows) {
        const Vec2 at = step->coveragePoint[std::size_t(row.k - 1)]->getPosition();
        EXPECT_NEAR(at.x, row.x * rx, 1e-3) << row.k;
        EXPECT_NEAR(at.y, row.y * rm + offset, 1e-2) << row.k;
    }
}

// The three shapes take different paths through the ratios: equal ratios with no offset, a tall
// screen where the width ratio is the smaller and the offset is not 0, and a wide screen where the
// height ratio is the smaller, which makes the offset 0 again.
INSTANTIATE_TEST_SUITE_P(Shapes, PaintingScreens,
                         ::testing::Values(Screen{{768, 1024}, 768, 1024}, Screen{{600.6f, 1024.9f}, 600, 1024},
                                           Screen{{1024, 768}, 1024, 768}));

// The stage as built, on a tall screen where every ratio differs: place,
// scale, z-order and state of each sprite (the brush and the oil bowl are
// already on their way in and are placed by the hand-over tests).
class PaintingTall : public PaintingFixture {
protected:
    // Here ratioX is 1080 / 768 = 1.40625 and ratioY is 1920 / 1024 = 1.875. ratioMin is the
    // smaller, 1.40625, and the table offset comes to 0.46875 * 470 = 220.3125.
    PaintingTall() : PaintingFixture({1080, 1920}) {}
};

TEST_F(PaintingTall, TheStageAsBuilt) {
    const float rx = step->ratioX, ry = step->ratioY, rm = step->ratioMin;
    // With equal ratios the offset would be 0 and a sprite scaled by the wrong one would still
    // pass, so the test refuses to go on without a difference.
    ASSERT_NE(rx, ry);
    EXPECT_FLOAT_EQ(step->tableOffset, (ry - rm) * 470.f);
    struct Row {
        const char* name;
        Node* node;
        // When false, the position check is skipped and `at` stays empty; scale, z-order,
        // visibility and opacity are still checked.
        bool placed;  // false: already moving
        Vec2 at;
        float sx, sy;
        int z;
        bool visible;
        int opacity;
    };
    auto T = [&](float x, float y) { return step->t(x, y); };
    // graterPiece is the one row with bare numbers for both place and scale: they do not change
    // with the screen's ratios, unlike those of the other sprites.
    const Row rows[] = {
        {"background", step->background, true, step->s(384, 512), rx, ry, 0, true, 255},
        {"table", step->table, true, step->s(384, 445), rx, ry, 0, true, 255},
        {"sauceBowl", step->sauceBowl, true, T(1403, 750), rm, rm, 12, true, 255},
        {"brush", step->brush, false, {}, 0.9f * rm, 0.9f * rm, 13, true, 255},
        {"oilBowl", step->oilBowl, false, {}, rm, rm, 12, true, 255},
        {"cheeseBowl", step->cheeseBowl, true, T(1403, 750), rm, rm, 12, true, 255},
        {"cheeseBlock", step->cheeseBlock, true, T(1403, 750), rm, rm, 14, true, 255},
        {"grater", step->grater, true, T(58064, 520), rm, rm, 13, true, 255},
        {"graterPiece", step->graterPiece, true, {54, 116}, 0.9f, 0.9f, 0, false, 255},
        {"cheeseLayer1", step->cheeseLayer[0], true, T(384, 470), rm, rm, 12, false, 255},
        {"cheeseLayer4", step->cheeseLayer[3], true, T(384, 470), rm, rm, 12, false, 255},
        {"doughPlate", step->doughPlate, true, T(384, 470), rm, rm, 0, true, 255},
        {"plainDough", step->plainDough, true, T(384, 470), rm, rm, 0, true, 255},
        {"oilLayer", step->oilLayer, true, T(384, 470), rm, rm, 0, false, 255},
        {"sauceLayer", step->sauceLayer, true, T(384, 470), rm, rm, 0, false, 255},
        {"dropZone", step->dropZone, true, T(550, 520), rm, rm, -10, true, 255},
        {"tipProbe", step->tipProbe, true, step->s(512, 79), rm, rm, -50, true, 255},
        {"coveragePoint1", step->coveragePoint[0], true, step->coveragePoint[0]->getPosition(), 1.3f * rm, 1.3f * rm,
         11, false, 255},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        ASSERT_NE(r.node, nullptr);
        if (r.placed) {
            EXPECT_NEAR(r.node->getPositionX(), r.at.x, 1e-2f);
            EXPECT_NEAR(r.node->getPositionY(), r.at.y, 1e-2f);
        }
        EXPECT_NEAR(r.node->getScaleX(), r.sx, 1e-5f);
        EXPECT_NEAR(r.node->getScaleY(), r.sy, 1e-5f);
        EXPECT_EQ(r.node->getLocalZOrder(), r.z);
        EXPECT_EQ(r.node->isVisible(), r.visible);
        EXPECT_EQ(int(r.node->getOpacity()), r.opacity);
    }
    // Both coats exist from the start but are fully transparent, so the brush comes in dry. Each
    // is faded in only when the brush is dipped for its own layer.
    EXPECT_EQ(int(step->oilCoat->getOpacity()), 0);
    EXPECT_EQ(int(step->sauceCoat->getOpacity()), 0);
    // The eraser is the brush's oil picture at the brush's size.
    EXPECT_NEAR(step->eraserSprite->getScaleX(), 0.9f * rm, 1e-5f);
    EXPECT_NEAR(step->eraserSprite->getScaleY(), 0.9f * rm, 1e-5f);
    EXPECT_EQ(step->oilCoat->getPosition(), RecipeStep::centreOf(step->brush));
    // The z-order 0 sprites draw in the order they were made.
    const auto& kids = step->getChildren();
    // Gives a node's index among the step's children. For nodes of equal z-order this index
    // decides which is drawn on top, so the plate, dough, oil and sauce must keep this sequence or
    // a lower layer would cover a higher one.
    auto at = [&](const Node* n) { return std::find(kids.begin(), kids.end(), n) - kids.begin(); };
    EXPECT_LT(at(step->table), at(step->doughPlate));
    EXPECT_LT(at(step->doughPlate), at(step->plainDough));
    EXPECT_LT(at(step->plainDough), at(step->oilLayer));
    EXPECT_LT(at(step->oilLayer), at(step->sauceLayer));
}

// Each task's hand-over from its ToolEntry, every edge checked from both
// sides: bowls in, the brush dipped and its coat faded in, the voices, the
// arming, the hint point and its lift of 20, and input 0.2 s later.
TEST_F(PaintingStep, EachTasksHandOverKeepsItsTimeline) {
    // `at` is in seconds from the frame in which the task's tool is handed over. `holds` is asked
    // once shortly before and once shortly after that moment, so it must be a condition that flips
    // exactly there and stays true.
    struct Mark {
        double at;
        const char* what;
        std::function<bool()> holds;  // false before `at`, true after
    };
    auto T = [&](float x, float y) { return step->t(x, y); };
    // Moves end on floats, so arriving is taken as being within 0.05 of the target instead of an
    // exact match.
    auto near = [](const Node* n, Vec2 at) { return n->getPosition().distance(at) < 0.05f; };
    auto heard = [&](const char* file) { return played(traced("sound"), file); };
    struct Task {
        int toolIndex;
        std::vector<Mark> marks;
        Node* armed;
        int tag;
        Vec2 hint;
    };
    // The tasks share one running game and have to stay in this order: the sauce is handed over
    // only after the oil layer is finished, and the grater only after the sauce.
    const std::vector<Task> tasks = {
        {1,
         {{1.0, "oil bowl in", [&] { return near(step->oilBowl, T(635, 750)); }},
          {1.5, "dipped", [&] { return heard("gel.mp3"); }},
          {1.5, "oil coat fading in", [&] { return step->oilCoat->getOpacity() > 0; }},
          {1.7, "the oil voice", [&] { return heard("apply oil.mp3"); }},
          {2.0, "coat full", [&] { return step->oilCoat->getOpacity() == 255; }},
          {2.5, "armed", [&] { return step->brush->getTag() == 10; }},
          {2.7, "input", [&] { return inputOn(); }}},
         step->brush, 10, T(620, 925)},
        {2,
         {{1.0, "sauce bowl in", [&] { return near(step->sauceBowl, T(635, 750)); }},
          {1.0, "the sauce voice", [&] { return heard("apply sauce.mp3"); }},
          {1.5, "dipped", [&] { return heard("gel.mp3"); }},
          {2.0, "sauce coat full", [&] { return step->sauceCoat->getOpacity() == 255; }},
          {2.2, "input", [&] { return inputOn(); }}},
         step->brush, 10, T(620, 925)},
        {3,
         {{0.4, "the cheese voice", [&] { return heard("grater cheese.mp3"); }},
          {1.0, "cheese bowl in", [&] { return near(step->cheeseBowl, T(635, 750)); }},
          {1.0, "cheese in", [&] { return near(step->cheeseBlock, T(635, 750)); }},
          {1.0, "grater in and armed", [&] { return step->grater->getTag() == 5; }},
          {1.2, "input", [&] { return inputOn(); }}},
         step->grater, 5, T(700, 650)},
    };
    painting::Playbook book = playbook();
    for (const Task& task : tasks) {
        SCOPED_TRACE("task " + std::to_string(task.toolIndex));
        if (task.toolIndex == 2) {
            ASSERT_TRUE(book.paintLayer("oil")) << book.failure();
        }
        if (task.toolIndex == 3) {
            ASSERT_TRUE(book.paintLayer("sauce")) << book.failure();
        }
        // The frame of the hand-over (the build's first frame for the oil).
        if (task.toolIndex > 1) {
            // Steps a frame at a time until the tool index changes, so the marks are timed from
            // the hand-over itself and not from the end of the brush stroke, which lies about a
            // second earlier.
            framesUntil([&] { return step->toolIndex == task.toolIndex; }, 5.0);
            // Without this the sauce task would find the gel.mp3 of the oil task still in the
            // trace, and its "dipped" mark would already hold before its time.
            clearTrace();
        }
        ASSERT_EQ(step->toolIndex, task.toolIndex);
        if (task.toolIndex == 2) {
            EXPECT_TRUE(std::all_of(step->coveragePoint.begin(), step->coveragePoint.end(),
                                    [](const Node* p) { return p->getTag() == 9; }))
                << "the points start unpainted";
        }
        std::vector<Mark> marks = task.marks;
        // The marks are tested in time order, whatever order the table lists them in. The sort
        // works on a copy because the task list is const, and marks of the same moment keep their
        // written order.
        std::stable_sort(marks.begin(), marks.end(), [](const Mark& a, const Mark& b) { return a.at < b.at; });
        // Counts the frames run since the hand-over. The oil task starts at 1 because the frame
        // that handed it over belongs to the build and has already passed.
        int done = task.toolIndex == 1 ? 1 : 0;
        // Runs forward to an absolute frame and does nothing if that frame has passed. Marks of
        // one task therefore need more than 4 frames between them, or the "already" check of the
        // later one would come too late. The closest pairs here are 0.2 s apart, which is 12
        // frames.
        auto to = [&](int frame) {
            if (frame > done) frames(frame - done);
            done = std::max(done, frame);
        };
        // Marks of one moment are all checked before it, then all after it.
        for (std::size_t i = 0; i < marks.size();) {
            std::size_t j = i;
            while (j < marks.size() && marks[j].at == marks[i].at) ++j;
            // Two frames before the mark nothing may hold yet, and two frames after it everything
            // must. For a mark at 1.5 s that means looking at frames 88 and 92.
            to(framesOf(marks[i].at) - 2);
            for (std::size_t k = i; k < j; ++k) EXPECT_FALSE(marks[k].holds()) << marks[k].what << ": already";
            to(framesOf(marks[i].at) + 2);
            for (std::size_t k = i; k < j; ++k) EXPECT_TRUE(marks[k].holds()) << marks[k].what << ": not yet";
            i = j;
        }
        EXPECT_EQ(task.armed->getTag(), task.tag);
        if (task.armed == step->brush) {
            EXPECT_LT(step->brush->getPosition().distance(T(695, 870)), 0.05f) << "the brush waits by its bowl";
        }
        // The hint at its point, lifting 20 up and back, half a second a way.
        Node* hand = step->handPointer[1];
        EXPECT_FLOAT_EQ(hand->getRotation(), 210.f);
        // Sixty frames cover one full lift, half a second up and half a second down, so both ends
        // are seen whatever phase the hand is in when the loop starts.
        float lo = 1e9f, hi = -1e9f;
        int atLo = 0, atHi = 0;
        for (int f = 0; f < 60; ++f) {
            frames(1);
            // Compared exactly because the lift moves the hand only vertically; any change in x
            // would mean it is heading for another hint point.
            EXPECT_EQ(hand->getPositionX(), task.hint.x);
            if (hand->getPositionY() < lo) {
                lo = hand->getPositionY();
                atLo = f;
            }
            if (hand->getPositionY() > hi) {
                hi = hand->getPositionY();
                atHi = f;
            }
        }
        EXPECT_NEAR(lo, task.hint.y, 0.05f);
        EXPECT_NEAR(hi, task.hint.y + 20.f * step->ratioY, 0.05f);
        // The loop may begin on the way up or on the way down, so either end can be met first.
        // Only the distance between them counts: 30 frames.
        EXPECT_NEAR(std::abs(atHi - atLo), 30, 1) << "half a second from the bottom to the top";
    }
}

// ---- painting -------------------------------------------------------------------

class PaintingLayers : public PaintingFixture {
protected:
    void SetUp() override {
        PaintingFixture::SetUp();
        reachPaintTask(1);
    }
    void pickBrush() {
        // The press alone picks the brush up and takes the copy. No move is sent, so the eraser is
        // still parked when a test makes its first move.
        press(EngineFixture::worldCenter(step->brush));
        frames(1);
    }
    // Far from the dough and every point: strokes here count nothing.
    Vec2 a() const { return {100, 150}; }
    Vec2 b() const { return {260, 150}; }
};

// Each move first stamps where the eraser already is and only then brings it to the finger. Moving
// to a stamps at the park position, moving to b stamps at a, and the release parks the eraser
// without stamping, so b is left unerased.
TEST_F(PaintingLayers, TheFirstPickTakesTheCopyAndTheStampTrailsTheFingerByOneEvent) {
    pickBrush();
    EXPECT_TRUE(step->oilCaptured);
    EXPECT_TRUE(step->revealTexture->isVisible());
    // The oil layer can be switched on in full at once because the copy, at z-order 10, lies over
    // it and still shows the bare dough. Showing the layer without the copy would reveal all the
    // oil at the first touch.
    EXPECT_TRUE(step->oilLayer->isVisible());
    EXPECT_EQ(step->brush->getLocalZOrder(), 20);
    EXPECT_TRUE(handAt(step, step->t(384, 775)));
    EXPECT_EQ(alphaOf(copyPixel(a())), 255u) << "an opaque copy";

    move(a());
    frames(1);
    EXPECT_EQ(alphaOf(copyPixel(a())), 255u) << "the first move stamps at the park position";
    EXPECT_EQ(step->eraserSprite->getPosition(), a());
    EXPECT_EQ(step->brush->getPosition(), a());
    // The oil probe hangs below the finger, at the painting end of the brush. At this screen size
    // the offset is (-40, -140), so a finger at (100, 150) puts the probe at (60, 10).
    EXPECT_EQ(step->tipProbe->getPosition(), (a() + Vec2{-40.f * step->ratioX, -140.f * step->ratioMin}));

    move(b());
    frames(1);
    EXPECT_EQ(copyPixel(a()), 0u) << "the second move stamps where the first was";
    EXPECT_EQ(alphaOf(copyPixel(b())), 255u) << "not yet under the finger";
    // The midpoint (180, 150) is 80 pixels from either position. A drag that filled in the path
    // between events would have erased it.
    EXPECT_EQ(alphaOf(copyPixel((a() + b()) * 0.5f)), 255u) << "stamps are not joined";

    release(b());
    frames(1);
    EXPECT_EQ(alphaOf(copyPixel(b())), 255u) << "the last position of a stroke is never stamped";
    EXPECT_EQ(step->eraserSprite->getPosition(), Vec2(100000, 100000));
    EXPECT_EQ(step->dragging, 0);
    EXPECT_FALSE(inputOn());
}

TEST_F(PaintingLayers, AStrokeRevealsTheOilOnScreenAndALaterStrokeGoesOnFromIt) {
    // A spot on the dough near its lower-left corner, off the placeholders'
    // frames and their names.
    const Vec2 spot = step->t(384, 470) + Vec2{-26, -26};
    const std::uint32_t doughColour = screenPixel(spot);
    EXPECT_EQ(doughColour, fillOf(step->plainDough));
    pickBrush();
    frames(1);
    // The pixel must keep its colour when the frozen copy takes the place of the live nodes; a
    // copy shifted or scaled against the scene would show as a jump.
    EXPECT_EQ(screenPixel(spot), doughColour) << "the copy lines up with the scene";
    move(spot);
    frames(1);
    // This second move is what stamps the spot, since a move stamps at the previous position. It
    // also takes the brush, which is drawn above the copy, 200 up from the pixel read next.
    move(spot + Vec2{0, 200});
    frames(1);
    EXPECT_EQ(screenPixel(spot), fillOf(step->oilLayer)) << "the oil shows where the stamp fell";
    release(spot);
    frames(1);

    // Back again: no new copy, the erased spot stays erased.
    framesUntil([&] { return inputOn(); });
    // Input returns once the brush is back by its bowl. A press before that would not pick it up,
    // and the checks below would say nothing about a second stroke.
    ASSERT_TRUE(inputOn());
    pickBrush();
    frames(1);
    EXPECT_EQ(copyPixel(spot), 0u);
    EXPECT_EQ(screenPixel(spot), fillOf(step->oilLayer));
    release(EngineFixture::worldCenter(step->brush));
    frames(1);
}

TEST_F(PaintingLayers, ThePaintSoundStartsOverAPointRestartsAfterItsGateAndStopsAtRelease) {
    painting::Playbook book = playbook();
    // The pick moves the finger to a(), away from every point, so the paint sound has not started
    // yet. The returned offset lets the test place the probe, not the finger, on a chosen point.
    const Vec2 offset = book.pickBrush(a());
    clearTrace();
    EXPECT_EQ(count("sound", "drag.mp3"), 0);
    const Vec2 over = book.pointAt(5) - offset;
    move(over);
    frames(1);
    EXPECT_EQ(count("sound", "drag.mp3"), 1);
    EXPECT_FALSE(step->handPointer[1]->isVisible()) << "the hint goes when the probe meets a point";
    // Small moves over painted points: the gate holds for 1.41 s.
    const int held = framesOf(1.41) - 2;
    for (int i = 0; i < held; ++i) {
        // The sound is looked at when a move arrives, so the finger shifts by one pixel to and
        // fro. That is enough to send an event each frame while the probe stays over the same
        // points.
        move(over + Vec2{float(i % 2), 0});
        frames(1);
    }
    EXPECT_EQ(count("sound", "drag.mp3"), 1) << "no restart inside the gate";
    for (int i = 0; i < 4; ++i) {
        move(over + Vec2{float(i % 2), 0});
        frames(1);
    }
    EXPECT_EQ(count("sound", "drag.mp3"), 2) << "painted points count for the sound too";
    // Read after the restart, because each play has its own id and the release has to stop the one
    // now sounding, not the first.
    const unsigned id = step->dragSoundId;
    release(over);
    frames(1);
    const auto stopped = stoppedEffects();
    ASSERT_FALSE(stopped.empty());
    EXPECT_EQ(unsigned(stopped.back()), id);
    EXPECT_FALSE(played(traced("sound"), "tool_back_to_place.mp3")) << "a release plays nothing";
}

TEST_F(PaintingLayers, TheFortySeventhPointFinishesTheLayerAndClearsTheRestOfTheCopy) {
    painting::Playbook book = playbook();
    const Vec2 offset = book.pickBrush(a());
    move(b());
    frames(1);
    ASSERT_EQ(copyPixel(a()), 0u);
    // Along the points until just short of the finish (neighbours overlap,
    // so one event may paint two or three).
    int k = 1;
    // Stopping at 44 leaves room for the overlap: the count is at most 43 before the last event,
    // and three more points make 46, still one short of the finish.
    for (; k <= 53 && step->subCount < 44; ++k) {
        move(book.pointAt(k) - offset);
        frames(1);
    }
    ASSERT_LT(step->subCount, 47);
    // This pixel lies away from the stroke. It is opaque here and transparent after the finish,
    // which tells the clearing of the whole copy from the erasing done by the stamps.
    EXPECT_EQ(alphaOf(copyPixel({700, 150})), 255u) << "erased only where stamped";
    EXPECT_TRUE(inputOn());
    const unsigned id = step->dragSoundId;
    while (k <= 53 && step->subCount < 47) {
        const int before = step->subCount;
        move(book.pointAt(k++) - offset);
        frames(1);
        if (step->subCount < 47) {
            EXPECT_EQ(step->dragging, 1) << "not finished at " << step->subCount;
        } else {
            EXPECT_LT(before, 47);
        }
    }
    ASSERT_GE(step->subCount, 47);
    // The count may end above 47, because the event that reaches the threshold goes on to tag the
    // other points under the probe. Later checks compare with this value instead of 47.
    const int finishedAt = step->subCount;
    EXPECT_EQ(step->dragging, 0);
    EXPECT_FALSE(inputOn());
    EXPECT_EQ(step->eraserSprite->getPosition(), Vec2(100000, 100000));
    EXPECT_EQ(copyPixel({700, 150}), 0u) << "the whole copy is transparent";
    EXPECT_EQ(copyPixel({5, 5}), 0u);
    EXPECT_TRUE(step->revealTexture->isVisible());
    const auto stopped = stoppedEffects();
    ASSERT_FALSE(stopped.empty());
    EXPECT_EQ(unsigned(stopped.back()), id);

    // Moves after the finish change nothing; the release does nothing.
    move(book.pointAt(53) - offset);
    frames(1);
    EXPECT_EQ(step->subCount, finishedAt);
    release(book.pointAt(53) - offset);
    frames(1);

    // The brush returns, the plate bursts, the brush leaves and the sauce
    // comes: 0.5 + 0.5.
    const int toSauce = framesUntil([&] { return step->toolIndex == 2; }, 3.0);
    // The full second would be 60 frames. Two are taken off for the move and the release above,
    // which each ran a frame while the brush was already on its way back.
    EXPECT_NEAR(toSauce, framesOf(1.0) - 2, 2);
    EXPECT_NE(step->doughPlate->getChildByName("successBurst"), nullptr);
    // The sauce reuses the same points and counter, so both must be reset at the hand-over. Points
    // left painted would not count again, and the second layer could not reach its 47.
    EXPECT_EQ(step->subCount, 0);
    for (const Sprite* point : step->coveragePoint) EXPECT_EQ(point->getTag(), 9);
    wait(0.6);
    EXPECT_EQ(step->oilBowl->getPosition(), step->t(1403, 750)) << "the bowl has left";
    EXPECT_EQ(step->oilCoat->getOpacity(), 0);
}

TEST_F(PaintingLayers, TheSauceCopyShowsTheOilAndTheSauceProbeHasItsOwnOffset) {
    painting::Playbook book = playbook();
    ASSERT_TRUE(book.paintLayer("oil")) << book.failure();
    ASSERT_TRUE(book.waitArmed("brush", painting::kPainted)) << book.failure();
    // The brush carries the same armed tag for both layers, so tag and input alone cannot tell oil
    // from sauce. The tool index makes sure the sauce hand-over is the one that has finished.
    framesUntil([&] { return step->toolIndex == 2 && inputOn(); });
    ASSERT_EQ(step->toolIndex, 2);
    EXPECT_TRUE(played(traced("sound"), "apply sauce.mp3"));
    EXPECT_EQ(step->sauceCoat->getOpacity(), 255);

    const Vec2 spot = step->t(384, 470) + Vec2{15, 5};
    // The sauce copy is not taken yet and the oil copy has been cleared to transparent, so this
    // pixel comes from the live oil layer.
    EXPECT_EQ(screenPixel(spot), fillOf(step->oilLayer)) << "the oil layer shows in full";
    pickBrush();
    EXPECT_TRUE(step->sauceCaptured);
    EXPECT_TRUE(step->sauceLayer->isVisible());
    // The copy holds the finished oil layer (straight RGBA of an opaque
    // picture = its premultiplied colour).
    const std::uint32_t copied = copyPixel(spot);
    // Moves the alpha from the top byte to the bottom one, turning 0xAARRGGBB into 0xRRGGBBAA:
    // 0xffff0000 becomes 0xff0000ff. The colours can be compared directly only because the alpha
    // is 255, where premultiplying changes nothing.
    EXPECT_EQ(((copied & 0x00ffffffu) << 8) | (copied >> 24), fillOf(step->oilLayer));
    move(a());
    frames(1);
    // For the sauce the probe sits higher than for the oil, 30 below the finger instead of 140,
    // and its vertical offset scales with ratioY instead of ratioMin.
    EXPECT_EQ(step->tipProbe->getPosition(), (a() + Vec2{-40.f * step->ratioX, -30.f * step->ratioY}));
    release(a());
    frames(1);
}

// ---- cheese -----------------------------------------------------------------------

class PaintingCheese : public PaintingFixture {
protected:
    void SetUp() override {
        PaintingFixture::SetUp();
        reachCheeseTask();
    }
    // Read afresh on each call because the zone moves from t(550, 520) to t(500, 520) when the
    // grater is placed. The same call therefore aims at the place for the grater first and at the
    // place for the cheese afterwards.
    Vec2 zone() const { return EngineFixture::worldCenter(step->dropZone); }
};

TEST_F(PaintingCheese, TheGraterComesArmedAndTheCheeseWaitsForIt) {
    EXPECT_EQ(step->grater->getTag(), 5);
    EXPECT_EQ(step->grater->getPosition(), step->t(700, 520));
    EXPECT_EQ(step->cheeseBlock->getPosition(), step->t(635, 750));
    EXPECT_TRUE(handAt(step, step->t(700, 650)));
    EXPECT_TRUE(played(traced("sound"), "grater cheese.mp3"));
    EXPECT_EQ(step->brush->getPosition(), step->t(1463, 870)) << "the brush is out of reach";

    // The cheese cannot be picked before the grater is placed.
    press(EngineFixture::worldCenter(step->cheeseBlock));
    frames(1);
    // The cheese is already in view by its bowl, but it gets its armed tag only when the grater is
    // placed, so this press must start no drag.
    EXPECT_EQ(step->dragging, 0);
    release(EngineFixture::worldCenter(step->cheeseBlock));
    frames(1);

    // A grater let go off the zone flies back silently and stays on top.
    clearTrace();
    press(EngineFixture::worldCenter(step->grater));
    frames(1);
    EXPECT_EQ(step->dragging, 1);
    EXPECT_EQ(step->grater->getLocalZOrder(), 14);
    EXPECT_EQ(step->cheeseBlock->getLocalZOrder(), 13);
    EXPECT_TRUE(handAt(step, step->t(500, 700)));
    const Vec2 away{60, 900};
    move(away);
    frames(1);
    release(away);
    frames(1);
    EXPECT_FALSE(inputOn());
    // Comparing the whole list shows that the pick-up is the only sound: neither the release nor
    // the flight back adds one.
    EXPECT_EQ(traced("sound"), std::vector<std::string>{"tool_pick_up.mp3"});
    framesUntil([&] { return inputOn(); });
    EXPECT_EQ(step->grater->getPosition(), step->t(700, 520));
    EXPECT_EQ(step->grater->getLocalZOrder(), 14);
}

TEST_F(PaintingCheese, PlacingTheGraterMovesTheZoneAndArmsTheCheese) {
    clearTrace();
    press(EngineFixture::worldCenter(step->grater));
    frames(1);
    move(zone());
    frames(1);
    // Placing happens in the move that brings the grater over the zone, before any release. The
    // drag is ended by the step itself, so the release that follows has nothing left to do.
    EXPECT_EQ(step->subCount, 1);
    EXPECT_EQ(step->dragging, 0);
    EXPECT_FALSE(inputOn());
    EXPECT_EQ(step->grater->getTag(), 10);
    EXPECT_EQ(step->cheeseBlock->getTag(), 10);
    EXPECT_EQ(step->grater->getPosition(), step->t(500, 520));
    // The zone goes along with the grater, which makes it the target for the cheese from now on.
    EXPECT_EQ(step->dropZone->getPosition(), step->t(500, 520));
    const auto sounds = traced("sound");
    EXPECT_GT(recipetest::praiseCount(sounds), 0);
    release(zone());
    frames(1);
    framesUntil([&] { return inputOn(); });
    EXPECT_TRUE(handAt(step, step->t(620, 800)));

    // Placed for good.
    press(EngineFixture::worldCenter(step->grater) + Vec2{0, -20});
    frames(1);
    EXPECT_EQ(step->dragging, 0);
    release(EngineFixture::worldCenter(step->grater));
    frames(1);
}

// Both tests run in the event that places the grater: a cheese block that
// already lies where the zone moves to drops in that same event.
TEST_F(PaintingCheese, ACheeseBlockAlreadyOverTheZoneDropsInTheEventThatPlacesTheGrater) {
    // This is where the zone will be after the grater is placed, not where it is now. The block
    // can meet the zone only if the cheese test runs after the zone has moved, within the same
    // event.
    step->cheeseBlock->setPosition(step->t(500, 520));
    press(EngineFixture::worldCenter(step->grater));
    frames(1);
    clearTrace();
    // No frame is run before the checks, so everything they find must have been done by the move
    // event itself.
    move(zone());
    EXPECT_EQ(step->subCount, 1) << "the grater is placed";
    EXPECT_EQ(step->grater->getPosition(), step->t(500, 520));
    EXPECT_EQ(step->cheeseBlock->getTag(), recipetest::usedTag) << "and the cheese dropped with it";
    EXPECT_FALSE(step->cheeseBlock->isVisible());
    EXPECT_TRUE(step->graterPiece->isVisible());
    EXPECT_EQ(step->dragging, 0);
    EXPECT_FALSE(inputOn());
    // Its bowl leaves in 0.5 s and the first stroke starts 0.5 s after the drop.
    wait(0.5);
    EXPECT_EQ(step->cheeseBowl->getPosition(), step->t(1403, 750));
    framesUntil([&] { return played(traced("sound"), "buter.mp3"); }, 1.0);
    EXPECT_TRUE(played(traced("sound"), "buter.mp3"));
    release(zone());
    frames(1);
}

// What each pick does to the hint and the layers, and how the brush comes
// back from a release: 0.5 s to its spot while it shrinks to 0.9, back at
// z-order 13.
// The oil brush's way in: to t(695, 870) by the bowl, down to t(672, 825)
// into it, back up to t(695, 870).
TEST_F(PaintingStep, TheBrushComesInByWayOfItsBowl) {
    // The brush only passes through these points, so the test keeps the smallest distance seen in
    // each time window instead of guessing the exact frame. The first window ends at 1.25 s and
    // holds the arrival at 1.0 s; the second ends at 1.75 s and holds the dip at 1.5 s.
    float closestIn = 1e9f, closestDip = 1e9f;
    for (int f = 0; f < framesOf(1.25); ++f) {
        frames(1);
        closestIn = std::min(closestIn, step->brush->getPosition().distance(step->t(695, 870)));
    }
    for (int f = 0; f < framesOf(0.5); ++f) {
        frames(1);
        closestDip = std::min(closestDip, step->brush->getPosition().distance(step->t(672, 825)));
    }
    EXPECT_LT(closestIn, 0.05f);
    EXPECT_LT(closestDip, 0.05f);
}

TEST_F(PaintingStep, PicksPointTheHintAndLayerTheToolsAndTheBrushComesBackFromARelease) {
    reachPaintTask(1);
    press(EngineFixture::worldCenter(step->brush));
    frames(1);
    Node* hand = step->handPointer[1];
    EXPECT_EQ(hand->getPositionX(), step->t(384, 775).x);
    EXPECT_FLOAT_EQ(hand->getRotation(), 210.f);
    EXPECT_EQ(step->brush->getLocalZOrder(), 20);
    // The lift hint while the brush is held still.
    float lo = 1e9f, hi = -1e9f;
    for (int f = 0; f < 60; ++f) {
        frames(1);
        lo = std::min(lo, hand->getPositionY());
        hi = std::max(hi, hand->getPositionY());
    }
    EXPECT_NEAR(lo, step->t(384, 775).y, 0.05f);
    EXPECT_NEAR(hi - lo, 20.f * step->ratioY, 0.05f);
    const Vec2 away = step->s(100, 150);
    move(away);
    frames(1);
    release(away);
    int done = 0;
    // Times count from the release, and each call runs only the frames still missing. The two
    // calls look at frames 28 and 32, either side of the 30 that the flight back takes, so their
    // times must rise.
    auto to = [&](double t, int shift) {
        const int target = framesOf(t) + shift;
        frames(target - done);
        done = target;
    };
    to(0.5, -2);
    EXPECT_GT(step->brush->getPosition().distance(step->t(695, 870)), 0.05f);
    // The brush stays on top for the whole flight and drops to its resting layer only on arrival.
    EXPECT_EQ(step->brush->getLocalZOrder(), 20);
    to(0.5, 2);
    EXPECT_LT(step->brush->getPosition().distance(step->t(695, 870)), 0.05f);
    EXPECT_NEAR(step->brush->getScale(), 0.9f * step->ratioMin, 1e-5f);
    EXPECT_EQ(step->brush->getLocalZOrder(), 13);
}

TEST_F(PaintingCheese, PicksPointTheHintAndLayerTheGraterAndTheCheese) {
    Node* hand = step->handPointer[1];
    press(EngineFixture::worldCenter(step->grater));
    frames(1);
    EXPECT_EQ(hand->getPositionX(), step->t(500, 700).x);
    // The held tool is the highest of the three: bowl 12, cheese 13, grater 14 here. When the
    // cheese is picked further down, it and the grater change places while the bowl stays at 12.
    EXPECT_EQ(step->cheeseBowl->getLocalZOrder(), 12);
    EXPECT_EQ(step->cheeseBlock->getLocalZOrder(), 13);
    EXPECT_EQ(step->grater->getLocalZOrder(), 14);
    move(zone());
    frames(1);
    release(zone());
    frames(1);
    framesUntil([&] { return inputOn(); });
    press(EngineFixture::worldCenter(step->cheeseBlock));
    frames(1);
    ASSERT_EQ(step->dragging, 1);
    EXPECT_EQ(hand->getPositionX(), step->t(500, 650).x);
    EXPECT_FLOAT_EQ(hand->getRotation(), 210.f);
    float lo = 1e9f;
    for (int f = 0; f < 60; ++f) {
        frames(1);
        lo = std::min(lo, hand->getPositionY());
    }
    EXPECT_NEAR(lo, step->t(500, 650).y, 0.05f);
    EXPECT_EQ(step->cheeseBowl->getLocalZOrder(), 12);
    EXPECT_EQ(step->grater->getLocalZOrder(), 13);
    EXPECT_EQ(step->cheeseBlock->getLocalZOrder(), 14);
    // Dropped on the grater: the piece runs down its face in 0.7 s and
    // back up in 0.3 s in every stroke.
    move(zone());
    frames(1);
    ASSERT_EQ(step->cheeseBlock->getTag(), recipetest::usedTag);
    int down = -1, up = -1;
    // The first stroke starts 0.5 s after the drop, so the piece should be down at frame 72 and
    // back up at frame 90. The loop runs to 102 to leave room for both.
    for (int f = 1; f <= framesOf(1.7); ++f) {
        frames(1);
        const Vec2 at = step->graterPiece->getPosition();
        // -1 stands for "not seen yet". The piece starts from its upper point, so the way up is
        // looked for only after the lower point was reached; otherwise frame 1 would already count
        // as the return.
        if (down < 0 && at.distance({58, 49}) < 0.05f) down = f;
        if (down >= 0 && up < 0 && at.distance({54, 116}) < 0.05f) up = f;
    }
    EXPECT_NEAR(down, framesOf(0.5 + 0.7), 2) << "down the face";
    EXPECT_NEAR(up - down, framesOf(0.3), 1) << "and back up";
    release(zone());
    frames(1);
}

TEST_F(PaintingCheese, FourStrokesGrateTheCheeseThenNextLeavesForTheToppings) {
    painting::Playbook book = playbook();
    ASSERT_TRUE(book.grate()) << book.failure();
    EXPECT_EQ(step->cheeseBlock->getTag(), 9);
    EXPECT_TRUE(step->graterPiece->isVisible());
    EXPECT_FALSE(inputOn());
    clearTrace();

    // The first stroke begins 0.5 s after the drop; each lasts 2.7 s and
    // shows its cheese layer 0.7 s in.
    std::vector<int> shownAt;
    // Half a second of delay, three full strokes of 2.7 s and the 3 s allowed for the fourth
    // stroke and the ending make 11.6 s, or 696 frames, plus 5 spare.
    const int total = framesOf(0.5 + 3 * 2.7 + 1.5 + 1.5) + 5;
    for (int f = 1; f <= total; ++f) {
        frames(1);
        // The list's size is the index of the next layer expected, so a layer is noted once, in
        // the frame it first shows, and only after the layers before it.
        for (std::size_t i = shownAt.size(); i < 4 && step->cheeseLayer[i]->isVisible(); ++i) shownAt.push_back(f);
        // Two seconds into each of the first three strokes: the piece has
        // shrunk to the row's size and the grater rests at the row's point.
        for (int k = 0; k < 3; ++k) {
            // Picks a single frame for each stroke: 148, 310 and 472. The 2 taken off make up for
            // the two frames that ran between the drop and the start of this count.
            if (f != framesOf(0.5 + 2.7 * k + 2.0) - 2) continue;
            SCOPED_TRACE("stroke " + std::to_string(k));
            const float shrunk[] = {0.8f, 0.7f, 0.6f};
            const Vec2 rest[] = {step->t(390, 445), step->t(285, 570), step->t(385, 610)};
            EXPECT_NEAR(step->graterPiece->getScaleX(), shrunk[k], 1e-4f);
            EXPECT_NEAR(step->grater->getPositionX(), rest[k].x, 0.01f);
            EXPECT_NEAR(step->grater->getPositionY(), rest[k].y, 0.01f);
        }
        if (f == framesOf(4.0)) {
            // Four seconds in falls inside the second stroke, which runs from 3.2 s to 5.9 s, so
            // input is off and the prompt must not open.
            key();
            EXPECT_EQ(dialogAt(recipetest::kPromptZ), nullptr) << "the back key does nothing while grating";
        }
    }
    ASSERT_EQ(shownAt.size(), 4u);
    // (The drop was two frames before the count began.)
    EXPECT_NEAR(shownAt[0] + 2, framesOf(0.5 + 0.7), 2);
    // The strokes follow each other without a pause, so the layers appear one stroke length apart:
    // 2.7 s, or 162 frames.
    for (int i = 1; i < 4; ++i) EXPECT_NEAR(shownAt[i] - shownAt[i - 1], framesOf(2.7), 2) << i;
    EXPECT_EQ(step->cheeseStroke, 4);
    EXPECT_EQ(count("sound", "buter.mp3"), 4);
    EXPECT_EQ(step->grater->getPosition(), step->t(1168, 630));
    EXPECT_FLOAT_EQ(step->graterPiece->getScaleX(), 0.f);
    EXPECT_NE(step->background->getChildByName("fullScreenSparkle"), nullptr);
    EXPECT_TRUE(step->nextButton->isVisible());
    EXPECT_TRUE(inputOn());
    EXPECT_NE(step->nextButton->getChildByName("winnerStars"), nullptr);

    clearTrace();
    ASSERT_TRUE(book.tapNext()) << book.failure();
    EXPECT_TRUE(played(traced("switch"), "onPizza_Level4"));
    EXPECT_EQ(adTypeIndex, kInterstitialCheck);
    EXPECT_EQ(loadingScreenTag, kDestPizzaLevel4);
}

// ---- menu and prompt ---------------------------------------------------------------

TEST_F(PaintingStep, ClosingTheExitPromptGivesInputBackWithoutANewTool) {
    framesUntil([&] { return inputOn(); });
    key();
    RingAlertExtra* prompt = dialogAt(recipetest::kPromptZ);
    ASSERT_NE(prompt, nullptr);
    EXPECT_FALSE(inputOn());
    // Closes the prompt by hand: both popup globals are set to their closed values and the node is
    // removed. The frame run afterwards gives the step the chance to notice and turn input on
    // again.
    RingIndex = kPopupClosed;
    AlertIndexEx = kNoExtraPopup;
    prompt->removeFromParent();
    frames(1);
    EXPECT_TRUE(inputOn());
    EXPECT_TRUE(step->toolsStarted);
    // Longer than the 2.7 s a hand-over takes, so a tool sequence started again by closing the
    // prompt would have shown itself by now.
    wait(3.0);
    EXPECT_EQ(step->toolIndex, 1) << "no second hand-over";
    EXPECT_EQ(step->brush->getTag(), 10);
}

class PaintingDebug : public PaintingFixture {
protected:
    // Has to be set before the step is built, because the Next button is expected to be visible
    // and enabled as soon as the build is done.
    void beforeBuild() override { isDebug = true; }
};

TEST_F(PaintingDebug, NextIsThereFromTheStartAndLeavesWhateverTaskIsUnderWay) {
    EXPECT_TRUE(step->nextButton->isVisible());
    EXPECT_TRUE(step->nextButton->isEnabled());
    framesUntil([&] { return inputOn(); });
    clearTrace();
    tapNode(step->nextButton);
    // The switch is requested at the end of the tap pulse, 0.2 s each way, so the 0.4 s must have
    // passed before the trace is read.
    wait(0.5);
    EXPECT_TRUE(played(traced("switch"), "onPizza_Level4"));
    EXPECT_EQ(loadingScreenTag, kDestPizzaLevel4);
}

}  // namespace
