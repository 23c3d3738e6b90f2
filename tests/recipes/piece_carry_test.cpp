// The carried-piece mechanism on its own, hosted by a running step: the
// search order and the step's rule decide which piece a touch takes, touches
// are tested in the pieces' own parent's space, and while carried the piece
// follows the finger in that space and the probe in the layer's.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "recipes/common/PieceCarry.h"
#include "tiramisu_level3_fixture.h"

using namespace eng;

namespace {

class PieceCarryMechanism : public SoakingFixture {
protected:
    void SetUp() override {
        SoakingFixture::SetUp();
        // A moved, scaled holder: its children's boxes are in its own space.
        holder = Sprite::create("piece_holder.png");
        holder->setName("pieceHolder");
        holder->setPosition(300, 400);
        holder->setScale(2.f);
        step->addChild(holder, 20);
        // Pieces 0 and 1 overlap around local (40, 32); piece 2 stands apart.
        const Vec2 places[] = {{20, 32}, {60, 32}, {200, 32}};
        for (int i = 0; i < 3; ++i) {
            Sprite* piece = Sprite::create("piece.png");
            piece->setName("piece" + std::to_string(i));
            piece->setPosition(places[i]);
            holder->addChild(piece, 1);
            carry.pieces.push_back(piece);
        }
        probe = Sprite::create("piece_probe.png");
        probe->setScale(0.25f);
        step->addChild(probe, 20);
        carry.probe = probe;
        carry.probeOffset = {10, -20};
    }
    void touchAtLocal(Vec2 local) { step->touchPoint = step->convertToNodeSpace(holder->convertToWorldSpace(local)); }

    Sprite* holder = nullptr;
    Sprite* probe = nullptr;
    recipe::PieceCarry carry;
};

}  // namespace

TEST_F(PieceCarryMechanism, TheOrderAndTheRuleChooseAmongOverlappingPieces) {
    struct Row {
        const char* what;
        Vec2 local;              // in the holder's space
        std::vector<int> order;  // empty: last index first
        std::vector<int> allowed;
        int expected;
    };
    const Row rows[] = {
        {"overlap, default order", {40, 32}, {}, {0, 1, 2}, 1},
        {"overlap, first index first", {40, 32}, {0, 1, 2}, {0, 1, 2}, 0},
        {"overlap, the higher one not allowed", {40, 32}, {}, {0, 2}, 0},
        {"overlap, neither allowed", {40, 32}, {}, {2}, -1},
        {"the lone piece", {200, 32}, {}, {0, 1, 2}, 2},
        {"a piece left out of the order", {200, 32}, {1, 0}, {0, 1, 2}, -1},
        {"between the pieces", {140, 32}, {}, {0, 1, 2}, -1},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        carry.searchOrder = row.order;
        touchAtLocal(row.local);
        const auto allowed = row.allowed;
        const int found =
            carry.pieceAt(*step, [&](int i) { return std::find(allowed.begin(), allowed.end(), i) != allowed.end(); });
        EXPECT_EQ(found, row.expected);
    }
    // The same layer point read without the holder's transform misses.
    step->touchPoint = {40, 32};
    carry.searchOrder.clear();
    EXPECT_EQ(carry.pieceAt(*step, {}), -1);
}

TEST_F(PieceCarryMechanism, APickTakesThePieceUpAndTheCarryFollowsTheFinger) {
    reachChoosing();
    clearTrace();
    touchAtLocal({200, 32});
    EXPECT_EQ(carry.pick(*step, {}), 2);
    EXPECT_EQ(step->dragging, 1);
    EXPECT_EQ(traced("sound"), std::vector<std::string>{"tool_pick_up.mp3"});

    step->touchPoint = {500, 700};
    carry.follow(*step, 2);
    expectNear(holder->convertToWorldSpace(carry.pieces[2]->getPosition()), step->convertToWorldSpace({500, 700}),
               "the piece under the finger");
    expectNear(probe->getPosition(), Vec2(510, 680), "the probe off the finger");
    EXPECT_FALSE(carry.meets(2, step->dropZone));
    step->touchPoint = step->dropZone->getPosition() - carry.probeOffset;
    carry.follow(*step, 2);
    EXPECT_TRUE(carry.meets(2, step->dropZone));

    recipe::PieceCarry::land(*step, /*locksInput=*/true);
    EXPECT_EQ(step->dragging, 0);
    EXPECT_FALSE(inputOn());
    EXPECT_FALSE(hand()->isVisible());

    // Nothing under the touch: nothing happens.
    clearTrace();
    touchAtLocal({140, 32});
    EXPECT_EQ(carry.pick(*step, {}), -1);
    EXPECT_EQ(step->dragging, 0);
    EXPECT_TRUE(traced("sound").empty());
}
