// The egg dip step's drop zone over the bowl in every turn, on a screen
// whose axes scale differently (so an m()/s() mix-up shows).
#include <gtest/gtest.h>

#include "arancini_level4_fixture.h"
#include "test_helpers.h"

using namespace eng;

namespace {

class EggDipZone : public EggDipFixture {
protected:
    // ratioX 1.25, ratioY 1.5, ratioMin 1.25.
    EggDipZone() : EggDipFixture({960, 1536}) {}
};

TEST_F(EggDipZone, TheZoneStandsOverTheBowlWhenEachTurnBegins) {
    for (int turn : {Turn::kEggTurn, Turn::kWhiskTurn, Turn::kDipTurn}) {
        SCOPED_TRACE(turn);
        TearDown();
        SetUp();
        reachTurn(turn);
        recipetest::expectNear(step->dropZone->getPosition(), {362.f * 1.25f, 520.f * 1.25f}, "zone");
    }
}

}  // namespace
