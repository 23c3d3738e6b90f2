// The recipe card: notes picture and narration by dish and page, the talking
// girl, and the close 6.25 s after the card entered the running scene.

#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

#include "engine/files.h"
#include "engine/skeleton.h"
#include "engine/sprite.h"
#include "ring_alert_extra_fixture.h"

namespace dialog_test {
namespace {

struct CardCase {
    const char* label;
    int dish;
    int page;
    int pageAtNarration;  // LevelNumber rewritten after the build (0: left alone)
    const char* notes;
    const char* narration;  // null: no narration
};

void PrintTo(const CardCase& c, std::ostream* os) { *os << c.label; }

const CardCase kCardCases[] = {
    {"Pizza1", kDishPizza, 1, 0, "pizza_notes_1.png", "pizza_vocal_1.mp3"},
    {"Pizza5", kDishPizza, 5, 0, "pizza_notes_5.png", "pizza_vocal_5.mp3"},
    {"Tiramisu3", kDishTiramisu, 3, 0, "tiramisu_notes_3.png", "tiramisu_vocal_3.mp3"},
    {"Arancini6", kDishArancini, 6, 0, "arancini_notes_6.png", "arancini_vocal_6.mp3"},
    // An unknown dish shows the arancini notes and says nothing.
    {"UnknownDish", 7, 2, 0, "arancini_notes_2.png", nullptr},
    {"NoDish", 0, 1, 0, "arancini_notes_1.png", nullptr},
    // The notes follow the page at the build, the narration the page when it starts.
    {"PageReadAgainForNarration", kDishTiramisu, 2, 4, "tiramisu_notes_2.png", "tiramisu_vocal_4.mp3"},
};

class RecipeCard : public DialogFixture, public ::testing::WithParamInterface<CardCase> {
protected:
    RecipeCard() : DialogFixture({1080, 1920}) {}

    void SetUp() override {
        DialogFixture::SetUp();
        // A skeleton with the girl's animations, so the node knows them.
        const std::string dir = eng::Files::join(writableDir(), "card_assets");
        std::filesystem::create_directories(dir);
        eng::Files::writeAtomic(eng::Files::join(dir, "Zendrika_girl1_eating.json"),
                                R"({"skeleton":{"version":"1.0","width":300,"height":600},)"
                                R"("bones":[{"name":"root"}],"slots":[],)"
                                R"("animations":{"Girl1_Story_speak":{},"Girl1_Story_idle":{}}})");
        eng::Files::writeAtomic(eng::Files::join(dir, "Zendrika_girl1_eating.atlas"),
                                "Zendrika_girl1_eating.png\nsize: 4,4\nformat: RGBA8888\n");
        savedAssetPaths = eng::Files::instance().assetPaths();
        eng::Files::instance().addAssetPath(dir);
    }
    void TearDown() override {
        eng::Files::instance().setAssetPaths(savedAssetPaths);
        DialogFixture::TearDown();
    }

    std::vector<std::string> savedAssetPaths;
};

TEST_P(RecipeCard, ShowsThePageSpeaksAndClosesAt625Seconds) {
    const CardCase& c = GetParam();
    FoodIndex = c.dish;
    LevelNumber = c.page;
    const float rx = 1080.f / 768.f, ry = 1920.f / 1024.f;

    mark();
    RingAlertExtra* dialog = open(kStoryIntro, 55);
    ASSERT_NE(dialog, nullptr);
    if (c.pageAtNarration) LevelNumber = c.pageAtNarration;

    auto* board = findAs<eng::Sprite>("alertPanel", dialog);
    auto* notes = findAs<eng::Sprite>("notesPicture", dialog);
    auto* girl = findAs<eng::SkeletonNode>("storyGirl", dialog);
    ASSERT_NE(board, nullptr);
    ASSERT_NE(notes, nullptr);
    ASSERT_NE(girl, nullptr);
    EXPECT_EQ(board->pictureName(), "story_board.png");
    EXPECT_EQ(notes->pictureName(), c.notes);
    EXPECT_EQ(notes->getParent(), board);
    EXPECT_FLOAT_EQ(notes->getPositionX(), board->getContentSize().width * 0.5f);
    EXPECT_FLOAT_EQ(notes->getPositionY(), 201.f);
    EXPECT_EQ(girl->getParent(), dialog);
    // Drawn above the board.
    EXPECT_EQ(girl->getLocalZOrder(), board->getLocalZOrder());
    EXPECT_GT(girl->orderOfArrival(), board->orderOfArrival());
    EXPECT_FLOAT_EQ(board->getPositionX(), -300.f * rx);
    EXPECT_FLOAT_EQ(girl->getPositionX(), 768.f * rx);

    // 0.5 s: both have slid in, the girl starts speaking.
    step(29);
    EXPECT_EQ(girl->currentAnimation(), "");
    step();
    EXPECT_EQ(girl->currentAnimation(), "Girl1_Story_speak");
    EXPECT_FALSE(girl->isLooping());
    EXPECT_FLOAT_EQ(board->getPositionX(), 270.f * rx);
    EXPECT_FLOAT_EQ(board->getPositionY(), 800.f * ry);
    EXPECT_FLOAT_EQ(girl->getPositionX(), 350.f * rx);

    // The narration 0.8333333 s later (1.333 s after the card entered).
    stepTo(79);
    EXPECT_TRUE(eng::Audio::instance().effectsPlayed().empty());
    step();
    const std::vector<std::string> narration =
        c.narration ? std::vector<std::string>{c.narration} : std::vector<std::string>{};
    EXPECT_EQ(eng::Audio::instance().effectsPlayed(), narration);

    // The card takes no touch.
    touchNode(board);
    touchNode(girl);

    // The board leaves from 5.5 s on.
    stepTo(330);
    EXPECT_NEAR(board->getPositionX(), 270.f * rx, 0.5f);
    EXPECT_NEAR(girl->getPositionX(), 350.f * rx, 0.5f) << "the girl stays 5 s";
    step(5);
    EXPECT_LT(board->getPositionX(), 270.f * rx - 10.f);
    EXPECT_GT(girl->getPositionX(), 350.f * rx + 10.f) << "then walks off right";
    EXPECT_FLOAT_EQ(girl->getPositionY(), 0.f);
    stepTo(374);
    EXPECT_NEAR(girl->getPositionX(), 768.f * rx, (768.f - 350.f) * rx / 45.f + 0.5f);
    EXPECT_NEAR(board->getPositionX(), -300.f * rx, (270.f + 300.f) * rx / 45.f + 0.5f);
    EXPECT_FLOAT_EQ(board->getPositionY(), 800.f * ry);
    EXPECT_TRUE(closeSignals.empty());
    EXPECT_TRUE(dialogOnScreen());
    EXPECT_EQ(AlertIndexEx, kStoryIntro);
    step();
    EXPECT_EQ(closeSignals, std::vector<long>{375});
    EXPECT_EQ(AlertIndexEx, kNoExtraPopup);
    EXPECT_FALSE(dialogOnScreen());
    step(60);
    EXPECT_EQ(closeSignals.size(), 1u);
    EXPECT_EQ(eng::Audio::instance().effectsPlayed(), narration);
}

INSTANTIATE_TEST_SUITE_P(Pages, RecipeCard, ::testing::ValuesIn(kCardCases),
                         [](const auto& info) { return std::string(info.param.label); });

// The 6.25 s count from when the card joins the running scene, not from its
// build.
TEST_F(DialogFixture, CardCountsFromWhenItJoinsTheRunningScene) {
    FoodIndex = kDishPizza;
    LevelNumber = 1;
    AlertIndexEx = kStoryIntro;
    eng::RefPtr<RingAlertExtra> card = RingAlertExtra::create();
    ASSERT_TRUE(card);
    step(100);
    mark();
    opener->addChild(card.get(), 55);
    stepTo(374);
    EXPECT_TRUE(closeSignals.empty());
    step();
    EXPECT_EQ(closeSignals, std::vector<long>{375});
    EXPECT_EQ(card->getParent(), nullptr);
}

}  // namespace
}  // namespace dialog_test
