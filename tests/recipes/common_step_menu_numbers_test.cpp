// The step menu's and the ingredients board's numbers on a screen whose two
// ratios differ: the board as built, the presentation's key frames, and the
// legs of More games' rocking and Next's pulse, counted in frames.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "dough_fixture.h"
#include "test_helpers.h"

using namespace eng;

class MenuNumbers : public DoughFixture {
protected:
    MenuNumbers() : DoughFixture({1080, 1920}) {}

    // The frames (counted from now) on which `value` stands at `lo` or at
    // `hi`, in order, over `seconds`; 'l' or 'h' for each.
    struct Turn {
        int frame;
        char at;
    };
    std::vector<Turn> turns(const std::function<float()>& value, float lo, float hi, double seconds,
                            float tolerance) {
        std::vector<Turn> out;
        for (int f = 1; f <= framesOf(seconds); ++f) {
            frames(1);
            const float v = value();
            if (std::abs(v - lo) < tolerance) out.push_back({f, 'l'});
            if (std::abs(v - hi) < tolerance) out.push_back({f, 'h'});
        }
        return out;
    }
    // Frames between successive turning points.
    static std::vector<int> gaps(const std::vector<Turn>& t) {
        std::vector<int> out;
        for (std::size_t i = 1; i < t.size(); ++i) out.push_back(t[i].frame - t[i - 1].frame);
        return out;
    }
};

TEST_F(MenuNumbers, TheMenuAndTheBoardAreBuiltAtTheOriginWithTheDimmerAt200) {
    ASSERT_FLOAT_EQ(step->ratioX, 1.40625f);
    ASSERT_FLOAT_EQ(step->ratioY, 1.875f);
    ASSERT_NE(step->stepMenu, nullptr);
    EXPECT_EQ(step->stepMenu->getPosition(), Vec2(0, 0));
    EXPECT_EQ(step->stepMenu->getLocalZOrder(), 15);
    Layer* board = step->ingredientsBoard;
    ASSERT_NE(board, nullptr);
    EXPECT_EQ(board->getPosition(), Vec2(0, 0));
    EXPECT_EQ(board->getLocalZOrder(), 50);
    Sprite* dimmer = step->boardDimmer;
    ASSERT_NE(dimmer, nullptr);
    EXPECT_EQ(dimmer->getParent(), board);
    EXPECT_EQ(dimmer->pictureName(), "black_screen.png");
    EXPECT_EQ(dimmer->getOpacity(), 200);
    recipetest::expectNear(dimmer->getPosition(), {384 * 1.40625f, 512 * 1.875f}, "dimmer");
    EXPECT_FLOAT_EQ(dimmer->getScaleX(), 1.40625f);
    EXPECT_FLOAT_EQ(dimmer->getScaleY(), 1.875f);
    EXPECT_EQ(step->boardDishPicture->pictureName(), "ingredients_pizza.png");
}

// The sheet flies to the screen's centre growing to 0.9 in 1.0 s, wobbles
// four times 0.4 s, waits 2.0 s and shrinks back to the notes icon in 1.0 s;
// the board shows for 5.6 s.
TEST_F(MenuNumbers, ThePresentationReachesEachKeyFrameOnTime) {
    // The build's own presentation first, out of the way.
    wait(6.0);
    ASSERT_FALSE(step->boardShowing());
    const float rx = step->ratioX, ry = step->ratioY, r = step->ratioMin;
    const Vec2 home = step->notesIcon->getPosition();
    const Vec2 centre{384 * rx, 512 * ry};
    Sprite* sheet = step->ingredientsSheet;
    ASSERT_FLOAT_EQ(sheet->getScale(), 0.f);
    clearTrace();
    step->boardPresentation(false);
    struct Key {
        double at;
        Vec2 where;
        float sx, sy;
        bool shown;
        int openSounds, closeSounds;  // "popup_open.mp3", "pop_up_close.mp3" so far
    };
    const Key keys[] = {
        {0.5, (home + centre) * 0.5f, 0.45f * r, 0.45f * r, true, 1, 0},
        {1.0, centre, 0.9f * r, 0.9f * r, true, 1, 0},
        {1.4, centre, 0.85f * r, 0.9f * r, true, 1, 0},
        {1.8, centre, 0.9f * r, 0.85f * r, true, 1, 0},
        {2.2, centre, 0.85f * r, 0.9f * r, true, 1, 0},
        {2.6, centre, 0.9f * r, 0.9f * r, true, 1, 0},
        {4.5, centre, 0.9f * r, 0.9f * r, true, 1, 0},
        {4.7, centre + (home - centre) * 0.1f, 0.81f * r, 0.81f * r, true, 1, 1},
        {5.1, (home + centre) * 0.5f, 0.45f * r, 0.45f * r, true, 1, 1},
        {5.6, home, 0.f, 0.f, false, 1, 1},
    };
    int done = 0;
    for (const Key& k : keys) {
        frames(framesOf(k.at) - done);
        done = framesOf(k.at);
        SCOPED_TRACE(k.at);
        recipetest::expectNear(sheet->getPosition(), k.where, "sheet", 0.05f);
        EXPECT_NEAR(sheet->getScaleX(), k.sx, 1e-3f);
        EXPECT_NEAR(sheet->getScaleY(), k.sy, 1e-3f);
        EXPECT_EQ(step->boardShowing(), k.shown);
        EXPECT_EQ(count("sound", "popup_open.mp3"), k.openSounds);
        EXPECT_EQ(count("sound", "pop_up_close.mp3"), k.closeSounds);
    }
}

// More games: 8 degrees, 0, -8, 0, half a second each; Next: 0.95 and 1.05
// of its size, half a second each way. Every leg is 30 frames long.
TEST_F(MenuNumbers, EveryLegOfTheRockingAndOfThePulseTakesHalfASecond) {
    MenuItemImage* more = step->moreGamesButton;
    const auto rock = turns([&] { return more->getRotation(); }, -8.f, 8.f, 6.0, 0.02f);
    ASSERT_GE(rock.size(), 4u);
    for (std::size_t i = 1; i < rock.size(); ++i) EXPECT_NE(rock[i].at, rock[i - 1].at) << "turns alternate";
    for (int gap : gaps(rock)) EXPECT_EQ(gap, 60) << "from one side to the other through 0";
    const auto level = turns([&] { return more->getRotation(); }, 0.f, 1e9f, 4.0, 0.02f);
    ASSERT_GE(level.size(), 4u);
    for (int gap : gaps(level)) EXPECT_EQ(gap, 60) << "upright every second";

    const float r = step->ratioMin;
    MenuItemImage* next = step->nextButton;
    const auto pulse = turns([&] { return next->getScale(); }, 0.95f * r, 1.05f * r, 4.0, 1e-4f);
    ASSERT_GE(pulse.size(), 6u);
    for (std::size_t i = 1; i < pulse.size(); ++i) EXPECT_NE(pulse[i].at, pulse[i - 1].at) << "turns alternate";
    for (int gap : gaps(pulse)) EXPECT_EQ(gap, 30);
}

// Home and Sound slide out from under the Menu button showing, and slide
// back still showing, hidden only once they are under it again.
TEST_F(MenuNumbers, HomeAndSoundShowWhileTheySlideBothWays) {
    reachTurn(1);
    const float rx = step->ratioX, ry = step->ratioY;
    const Vec2 under{68 * rx, 950 * ry};
    struct Slide {
        const char* what;
        MenuItemImage* button;
        Vec2 out;
    };
    const Slide slides[] = {{"home", step->homeButton, {178 * rx, 950 * ry}},
                            {"sound", step->soundButton, {288 * rx, 950 * ry}}};
    for (bool opening : {true, false}) {
        press(worldCenter(step->menuButton));
        release(worldCenter(step->menuButton));
        frames(6);
        for (const Slide& s : slides) {
            SCOPED_TRACE(std::string(s.what) + (opening ? " opening" : " closing"));
            EXPECT_TRUE(s.button->isVisible()) << "halfway";
            recipetest::expectNear(s.button->getPosition(), (under + s.out) * 0.5f, "halfway", 0.05f);
        }
        frames(6);
        for (const Slide& s : slides) {
            SCOPED_TRACE(std::string(s.what) + (opening ? " opening" : " closing"));
            EXPECT_EQ(s.button->isVisible(), opening);
            recipetest::expectNear(s.button->getPosition(), opening ? s.out : under, "at the end", 0.05f);
        }
        wait(0.3);
    }
}

// The sound button's tap pulse: down to 0.9 of its size in 0.2 s and back
// in 0.2 s, both ways of the switch.
TEST_F(MenuNumbers, TheSoundButtonPulsesToNineTenths) {
    reachTurn(1);
    press(worldCenter(step->menuButton));
    release(worldCenter(step->menuButton));
    wait(0.3);
    const float r = step->ratioMin;
    MenuItemImage* sound = step->soundButton;
    for (int tapNumber = 1; tapNumber <= 2; ++tapNumber) {
        SCOPED_TRACE(tapNumber);
        press(worldCenter(sound));
        release(worldCenter(sound));
        frames(12);
        EXPECT_NEAR(sound->getScale(), 0.9f * r, 1e-3f) << "smallest after 0.2 s";
        frames(6);
        EXPECT_NEAR(sound->getScale(), 0.95f * r, 1e-3f) << "halfway back";
        frames(6);
        EXPECT_NEAR(sound->getScale(), r, 1e-3f);
        wait(0.2);
    }
}
