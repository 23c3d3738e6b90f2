// The biscuit soaking step played from its card to its Next button by the
// playbook the runner's autopilot uses, on screens of several shapes: the
// hit tests hold at every scale, the biscuits end up in two crossed layers,
// and Next asks for the tray layering step.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/GameState.h"
#include "engine/ref.h"
#include "tiramisu_level3_fixture.h"

using namespace eng;

namespace {

class SoakingEndToEnd : public SoakingFixture, public ::testing::WithParamInterface<Size> {
protected:
    SoakingEndToEnd() : SoakingFixture(GetParam()) {}
};

}  // namespace

TEST_P(SoakingEndToEnd, FromTheCardToTheTrayLayeringSwitch) {
    reachChoosing();
    // Kept for the checks below while the next step's scene replaces it.
    const RefPtr<Tiramisu_Level3> kept(step);
    soaking::Playbook book = playbook();
    ASSERT_TRUE(book.play()) << book.failure();

    // The test stops at the request, whether the next step is built or not.
    EXPECT_EQ(traced("switch"), std::vector<std::string>{"onTiramisu_Level4"});
    EXPECT_EQ(step->laidCount, 8);
    EXPECT_EQ(count("sound", "gel.mp3"), 8);
    // The playbook lays 7, 6, ... 0: the first layer lengthwise one above the
    // other, the second across it, each above the ones laid before.
    for (int i = 0; i < 8; ++i) {
        SCOPED_TRACE(i);
        const int k = 8 - i;  // laid k-th
        expectNear(biscuit(i)->getPosition(), step->biscuitSlotTable[7 + k], "its slot on the right plate", 1e-2f);
        EXPECT_FLOAT_EQ(biscuit(i)->getRotation(), i >= 4 ? 0.f : 90.f);
        EXPECT_EQ(biscuit(i)->getLocalZOrder(), 5 + k);
        EXPECT_EQ(biscuit(i)->pictureName(), "tiramisu3_biscuit2.png");
        EXPECT_EQ(biscuit(i)->getTag(), soaking::kLaidTag);
    }
    expectNear(step->leftPlate->getPosition(), step->t(-545, 685), "left plate gone", 1e-2f);
    expectNear(step->rightPlate->getPosition(), step->t(623, 685), "right plate in", 1e-2f);
}

INSTANTIATE_TEST_SUITE_P(Screens, SoakingEndToEnd,
                         ::testing::Values(Size{768, 1024}, Size{640, 1136}, Size{1536, 2048}, Size{1024, 768}),
                         [](const ::testing::TestParamInfo<Size>& info) {
                             return std::to_string(int(info.param.width)) + "x" +
                                    std::to_string(int(info.param.height));
                         });
