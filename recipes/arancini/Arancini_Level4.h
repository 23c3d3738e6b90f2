// The egg dip step, fourth of the arancini: two eggs are carried from a plate
// onto the rim of a bowl and cracked into it, a whisk beats them in timed
// stages, and then the three rice balls from the shaping step are dipped into
// the egg one at a time and each dipped ball is carried onto a second plate.
#pragma once

#include <array>
#include <string>

#include "engine/geometry.h"
#include "engine/grid.h"
#include "engine/scene.h"
#include "engine/sprite.h"
#include "recipes/common/PieceCarry.h"
#include "recipes/common/RecipeStep.h"
#include "recipes/common/StagedStir.h"
#include "recipes/common/ToolHandling.h"

class Arancini_Level4 : public RecipeStep {
public:
    static eng::Scene* createScene();

    Arancini_Level4();
    ~Arancini_Level4() override;

    // toolIndex once each turn has been handed over.
    enum Turn : int { kEggTurn = 1, kWhiskTurn, kDipTurn };
    static constexpr int kEggs = 2;
    static constexpr int kBalls = 3;
    // The whisking stage that ends the beating.
    static constexpr int kBeatenStage = 5;

    // The ball picked last (1 to 3; 0 before the first pick).
    int selectedBall = 0;
    // Balls dipped so far; the first dip brings the right plate in.
    int dipCount = 0;
    // The ball carried or waiting over the bowl has been dipped and must go
    // to the right plate.
    bool ballDipped = false;
    // Where each egg cracks, in the bowl's space (by egg number, 1 and 2).
    std::array<eng::Vec2, kEggs + 1> crackSpot{};
    // The balls' places: left, by ball number, then right, by delivery.
    std::array<eng::Vec2, 2 * kBalls> ballSlotTable{};
    eng::Vec2 leftPlace(int ball) const { return ballSlotTable[ball - 1]; }
    eng::Vec2 rightPlace(int delivered) const { return ballSlotTable[kBalls + delivered - 1]; }
    // The whisk follows the finger only inside this box.
    eng::Rect whiskArea() const;
    // Where the dipped ball waits over the bowl.
    eng::Vec2 overBowl() const { return m(372, 467); }

    // The stage (node names are the member names; numbered nodes carry
    // their number, e.g. "plateEgg1", "dipBall3").
    eng::Sprite* dropZone = nullptr;
    eng::Sprite* dipBowl = nullptr;
    eng::Sprite* bowlFront = nullptr;
    eng::GridNode* mixtureGrid = nullptr;
    eng::Sprite* mixtureSprite = nullptr;
    eng::Sprite* dippingBall = nullptr;
    eng::Sprite* whiskedEgg = nullptr;
    std::array<eng::Sprite*, kEggs + 1> rimEgg{};
    eng::Sprite* eggPlate = nullptr;
    std::array<eng::Sprite*, kEggs + 1> plateEgg{};
    eng::Sprite* eggProxy = nullptr;
    eng::Sprite* whisk = nullptr;
    eng::Sprite* leftPlate = nullptr;
    eng::Sprite* rightPlate = nullptr;
    std::array<eng::Sprite*, kBalls + 1> dipBall{};

    recipe::EggCarry eggs;
    recipe::StagedStir whisking;
    recipe::PieceCarry balls;

    void completionTask() override;

protected:
    void addSprites() override;
    void onToolEntry(int oldIndex) override;
    void onHandIndication() override;
    void stepTask(int n) override;
    void touchBegan() override;
    void touchMoved() override;
    void touchEnded() override;

private:
    void addBowl();
    void addEggs();
    void addBalls();
    void setUpTurns();

    void crackOnRim();
    void crackEgg();
    void onWhiskStage(int reached);

    bool pickWhisk();
    bool pickBall();
    eng::Sprite* carriedBall() const;
    void carryBall();
    void dipBallInEgg(eng::Sprite* ball);
    void deliverBall(eng::Sprite* ball);
    void releaseBall();
    // Every ball not yet delivered may be picked again.
    void freeWaitingBalls();
};
