// The seasoning and mixing step by the clock, on a wide screen (where
// ratioX, ratioMin and the table rise part ways): every tool's entry in
// frames, each voice 0.25 s after its entry, and every turn's hint by
// place, rotation and bob.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "arancini_level2_fixture.h"
#include "test_helpers.h"

using namespace eng;

namespace {

class MixingClock : public MixingFixture {
protected:
    MixingClock() : MixingFixture({1200, 1024}) {}
};

TEST_F(MixingClock, EveryEntryVoiceAndHint) {
    struct Row {
        int turn;
        const char* voice;  // null: none
        Vec2 to;            // t() of the tool's place
        int slide;          // frames
        Vec2 hint;          // layer units
        float rotation;
    };
    const float rx = step->ratioX, rm = step->ratioMin, k = step->tableOffset;
    const Row rows[] = {
        {Turn::kSaltTurn, "add salt.mp3", {660, 675}, 45, step->t(650, 850), 210},
        {Turn::kPepperTurn, "add peper.mp3", {660, 675}, 45, step->t(650, 850), 210},
        {Turn::kParmesanTurn, "add parmesan cheese.mp3", {615, 640}, 42, {615 * rx - 20 * rm, 780 * rm + k}, 180},
        {Turn::kBasilTurn, "add basil 1.mp3", {615, 640}, 42, {615 * rx - 20 * rm, 780 * rm + k}, 180},
        {Turn::kStirTurn, nullptr, {560, 615}, 42, {560 * rx + 85 * rm, 785 * rm + k}, 180},
    };
    recipetest::VoiceClock clock{step->background, [this] { frames(1); }};
    const auto tick = [&] { clock.tick(); };
    mixing::Playbook book = playbook();
    throughCard();
    for (const Row& row : rows) {
        SCOPED_TRACE(row.turn);
        clock.restart();
        Node* tool = turnTool(row.turn);
        // The tool before may still be on its way off.
        for (int n = 0; step->toolIndex != row.turn && n < 600; ++n) tick();
        ASSERT_EQ(step->toolIndex, row.turn);
        EXPECT_EQ(recipetest::slideFrames(tool, step->t(row.to.x, row.to.y), tick), row.slide);
        if (row.voice) {
            bool heard = false;
            for (const auto& [file, at] : clock.voices) {
                if (file != row.voice) continue;
                heard = true;
                ASSERT_GT(clock.delayed, 0);
                EXPECT_EQ(at - clock.delayed, framesOf(0.25));
            }
            EXPECT_TRUE(heard) << row.voice;
        }
        framesUntil([&] { return inputOn(); }, 2.0);
        recipetest::expectHint(recipetest::hintSpot(step->handPointer[1], tick), row.hint, row.rotation, false, rx,
                               "armed");
        ASSERT_TRUE(book.playTurn(row.turn)) << book.failure();
    }
}

}  // namespace
