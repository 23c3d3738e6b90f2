// The bread crumb step, fifth of the arancini: each of the three egg-dipped
// rice balls is carried from its plate into a bowl of bread crumbs, rolled
// there until its crumb coat has fully appeared, and carried onto a serving
// plate. After the third ball the bowl and the first plate leave and the
// serving plate jumps to the middle of the table.
#pragma once

#include <array>
#include <string>

#include "engine/geometry.h"
#include "engine/scene.h"
#include "engine/sprite.h"
#include "recipes/common/PacedIncrements.h"
#include "recipes/common/PieceCarry.h"
#include "recipes/common/RecipeStep.h"

class Arancini_Level5 : public RecipeStep {
public:
    static eng::Scene* createScene();

    Arancini_Level5();
    ~Arancini_Level5() override;

    // The single turn in which all three balls are handled.
    static constexpr int kBallTurn = 1;
    static constexpr int kBalls = 3;
    // The layer's own tag once the serving plate has slid in.
    static constexpr int kPlateArrived = 10;
    // Coat opacity added by one paced unit, and how often a unit may come.
    static constexpr int kCoatTick = 5;
    static constexpr float kCoatPeriod = 0.025f;

    // The ball being worked (1 to 3; 0 before the first pick).
    int currentBall = 0;
    // The current ball lies in the crumb bowl and is being rolled.
    bool inBowl = false;
    // The current ball is coated and waits to be carried to the serving plate.
    bool coatedWaiting = false;

    // The balls' places by number, in the space of either plate.
    eng::Vec2 homeSpot(int ball) const;
    // Where a ball lies in the bowl, in dippedPlate's space.
    static eng::Vec2 inBowlSpot() { return {504.f, -3.f}; }
    // While rolling, the ball follows the finger only inside this box.
    eng::Rect rollingArea() const;
    bool plateArrived() const { return getTag() == kPlateArrived; }

    // The stage (node names are the member names; numbered nodes carry
    // their number, e.g. "riceBall2", "crumbCoat3").
    eng::Sprite* tipProbe = nullptr;
    eng::Sprite* dropZone = nullptr;
    eng::Sprite* crumbBowl = nullptr;
    eng::Sprite* crumbsTop = nullptr;
    eng::Sprite* bowlFront = nullptr;
    eng::Sprite* servingPlate = nullptr;
    eng::Sprite* dippedPlate = nullptr;
    std::array<eng::Sprite*, kBalls + 1> riceBall{};
    std::array<eng::Sprite*, kBalls + 1> crumbCoat{};
    std::array<eng::Sprite*, kBalls + 1> coatedCopy{};

    recipe::PieceCarry balls;
    recipe::PacedIncrements rolling;

    void completionTask() override {}

protected:
    void addSprites() override;
    void onToolEntry(int oldIndex) override;
    void onHandIndication() override;
    void onFirstPopupClosed() override;
    void stepTask(int n) override;
    void stepParticle(int kind, eng::Node* node, eng::Vec2 point) override;
    void touchBegan() override;
    void touchMoved() override;
    void touchEnded() override;

private:
    eng::Sprite* carriedBall() const;
    // The ball is drawn inside the bowl (true) or above it.
    void ballInsideBowl(bool inside);
    // A burst and a praise voice at the node's centre.
    eng::Action* callPraise(eng::Node* node);

    void pickBall();
    void dropIntoBowl(eng::Sprite* ball);
    void rollOnce(eng::Sprite* ball);
    void onCoated();
    void deliver(eng::Sprite* ball);
    void clearTable();
    void releaseBall();
    // Every ball not yet coated may be picked again.
    void freePlainBalls();
};
