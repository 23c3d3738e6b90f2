// The automatic start of the rolling step, after the recipe card closes:
// the flour bag dusts the table, the bowl brings the dough ball, the pin
// comes up; input stays off throughout.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "rolling_fixture.h"
#include "test_helpers.h"

using namespace eng;

namespace {

using RollingIntro = RollingFixture;

// Each axis is compared on its own with a strict 0.01 tolerance, since a finished move need not
// land on the exact float.
bool near(Vec2 a, Vec2 b) { return std::abs(a.x - b.x) < 0.01f && std::abs(a.y - b.y) < 0.01f; }

TEST_F(RollingIntro, TimelineFromTheCardToThePin) {
    struct Event {
        const char* what;
        double at;  // seconds after the card closed
        std::function<bool()> seen;
    };
    Pizza_Level2& st = *step;
    const auto soundPlayed = [this](const char* file) { return [this, file] { return count("sound", file) > 0; }; };
    const Event events[] = {
        {"bag over the table", 1.0, [&] { return near(st.flourBag->getPosition(), st.s(571, 718)); }},
        {"bag tilted", 1.5, [&] { return st.flourBag->getRotation() <= -60.f; }},
        {"dusting sound", 1.5, soundPlayed("add_powder.mp3")},
        {"flour stream", 1.6, [&] { return st.flourStream->isVisible(); }},
        {"first pass", 3.0, [&] { return near(st.flourBag->getPosition(), st.s(384, 718)); }},
        {"second pass", 4.5, [&] { return near(st.flourBag->getPosition(), st.s(713, 792)); }},
        {"table flour in", 5.6, [&] { return st.tableFlour->getOpacity() == 255; }},
        {"third pass", 6.0, [&] { return near(st.flourBag->getPosition(), st.s(398, 792)); }},
        {"stream off", 6.0, [&] { return st.flourBag->getPosition() == st.s(398, 792) && !st.flourStream->isVisible(); }},
        {"bag upright", 6.5, [&] { return st.flourBag->getRotation() == 0.f && st.toolIndex == 1 && count("sound", "add_powder.mp3") > 0; }},
        {"bag gone", 8.0, [&] { return near(st.flourBag->getPosition(), st.s(1339, 718)); }},
        {"bowl in", 8.5, [&] { return near(st.bowl->getPosition(), st.s(170, 656)); }},
        {"dough jumps", 8.5, soundPlayed("whoo_came.mp3")},
        {"dough on the table", 9.5, [&] { return st.stageOneDough->isVisible(); }},
        {"dough left the bowl", 9.5, [&] { return !st.bowlDough->isVisible(); }},
        {"bowl gone", 10.0, [&] { return near(st.bowl->getPosition(), st.s(-598, 656)); }},
        {"pin called", 10.0, [&] { return st.toolIndex == kRollingTurn; }},
        {"pin in", 11.0, [&] { return near(st.rollingPin->getPosition(), st.s(384, 250)); }},
        {"pin armed", 11.0, [&] { return st.rollingPin->getTag() == recipetest::armedTag; }},
        {"input on", 11.3, [&] { return st.rollingPin->getTag() == recipetest::armedTag && inputOn(); }},
    };
    closeCard();
    std::vector<int> firstSeen(std::size(events), -1);
    const std::size_t before = audioMark();
    bool locked = true;
    // The dough's one jump out of the bowl: its height rises once and falls.
    int peaks = 0;
    float last = st.bowlDough->getPositionY(), rise = 0.f;
    for (int f = 0; f <= framesOf(12.0); ++f) {
        for (std::size_t i = 0; i < std::size(events); ++i) {
            if (firstSeen[i] < 0 && events[i].seen()) firstSeen[i] = f;
        }
        const float y = st.bowlDough->getPositionY();
        if (st.bowlDough->isVisible()) {
            if (y < last && rise > 0.f) ++peaks;
            rise = y > last ? y - last : (y < last ? 0.f : rise);
        }
        last = y;
        if (f == 0) {
            EXPECT_TRUE(inputOn()) << "the card's close gives input back";
        }
        if (f > 0 && f < framesOf(11.2)) locked = locked && !inputOn();
        frames(1);
    }
    EXPECT_TRUE(locked) << "input came on during the automatic part after the hand-over";
    EXPECT_EQ(peaks, 1) << "one jump";
    for (std::size_t i = 0; i < std::size(events); ++i) {
        SCOPED_TRACE(events[i].what);
        ASSERT_GE(firstSeen[i], 0) << "never happened";
        // The first step runs one frame after the close was consumed.
        EXPECT_NEAR(firstSeen[i], 1 + framesOf(events[i].at), 1);
    }
    // The dusting sound loops and is stopped at the end of the third pass.
    const auto& calls = Audio::instance().calls();
    bool looped = false;
    for (std::size_t i = before; i < calls.size(); ++i) {
        if (calls[i].call == "playEffect" && calls[i].file == "add_powder.mp3") looped = calls[i].loop;
    }
    EXPECT_TRUE(looped);
    const auto names = audioSince(before);
    EXPECT_NE(std::find(names.begin(), names.end(), "stopAllEffects"), names.end());

    // The hint bobs over the pin; the pin was not picked up.
    EXPECT_TRUE(step->handPointer[1]->isVisible());
    EXPECT_FLOAT_EQ(step->handPointer[1]->getRotation(), 210.f);
    EXPECT_NEAR(step->handPointer[1]->getPosition().x, step->s(384, 320).x, 0.01f);
    EXPECT_EQ(step->dragging, 0);
}

// Nothing the player does during the automatic part has any effect.
TEST_F(RollingIntro, TouchesMenuAndKeyDoNothingWhileAutomatic) {
    closeCard();
    wait(0.5);
    for (double at : {0.5, 4.0, 8.5, 10.5}) {
        SCOPED_TRACE(at);
        tapNode(step->menuButton);
        key();
        tap(step->rollingPin->getPosition());
        drag(step->rollingPin->getPosition(), step->dropZone->getPosition(), 5);
        EXPECT_FALSE(step->menuOpen);
        EXPECT_EQ(dialogAt(recipetest::kPromptZ), nullptr);
        EXPECT_EQ(step->dragging, 0);
        wait(at < 4.0 ? 3.0 : 2.0);
    }
    for (const char* file : {"button.mp3", "tool_pick_up.mp3", "roll_dough.mp3"}) {
        EXPECT_EQ(count("sound", file), 0) << file;
    }
    EXPECT_FLOAT_EQ(step->stageOneDough->getScale(), 0.6f);
}

}  // namespace
