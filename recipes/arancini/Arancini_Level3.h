// The ball shaping step, third of the arancini: three rice balls are made one
// after the other in an open hand. For each, a scoop of seasoned rice, a cheese
// cube and a second scoop are carried from the rice plate and the cheese bowl
// into the palm, a second hand rolls them into a ball in three paced stages
// shown on a gauge, and the finished ball moves onto the serving plate. After
// the third ball the serving plate jumps to the middle and Next shows.
#pragma once

#include <array>

#include "engine/scene.h"
#include "engine/sprite.h"
#include "recipes/common/CircleTarget.h"
#include "recipes/common/PieceCarry.h"
#include "recipes/common/RecipeStep.h"
#include "recipes/common/TapTargets.h"
#include "recipes/common/TimedProgressBar.h"

class Arancini_Level3 : public RecipeStep {
public:
    static eng::Scene* createScene();

    Arancini_Level3();
    ~Arancini_Level3() override;

    // toolIndex once each turn of a ball has been handed over.
    enum Turn : int { kFirstScoopTurn = 1, kCheeseTurn, kSecondScoopTurn, kRollTurn, kToPlateTurn };
    static constexpr int kBalls = 3;
    // The ball's rolling stage lives in riceBall's tag: 1 (two scoops) to 4
    // (round).
    static constexpr int kFirstStage = 1;
    static constexpr int kRoundStage = 4;
    // ArrowMove types of this step: the hand drags from the source to the
    // palm; the hand blinks where it is; the rolling hint turns.
    static constexpr int kDragDemo = 4;
    static constexpr int kBlink = 5;
    static constexpr int kTurnHint = 6;

    int ballCount = 0;
    int scoopCount = 0;
    int ballStage() const { return riceBall->getTag(); }
    // Where the carried piece goes back to when let go off the palm: a piece
    // in the palm hand's space, the rolling hand in the layer's.
    eng::Vec2 carryAnchor;
    // The palm, as a circle around its centre: small for a drop, large for
    // rolling.
    recipe::CircleTarget palmTarget;
    float dropRadius() const { return 30.f * ratioMin; }
    float rollRadius() const { return 200.f * ratioMin; }
    // Above this line the rolling hand no longer follows the finger.
    float rollCeiling() const { return 485.f * ratioMin; }

    // The stage (node names are the member names).
    recipe::TapHand tapHand;
    eng::Sprite* tipProbe = nullptr;
    eng::Sprite* ricePlate = nullptr;
    eng::Sprite* riceHeap = nullptr;
    eng::Sprite* cheeseBowl = nullptr;
    eng::Sprite* bowlCheese = nullptr;
    eng::Sprite* bowlFront = nullptr;
    eng::Sprite* servingPlate = nullptr;
    std::array<eng::Sprite*, kBalls> plateBall{};
    eng::Sprite* palmHand = nullptr;
    eng::Sprite* firstScoop = nullptr;
    eng::Sprite* cheeseCube = nullptr;
    eng::Sprite* riceBall = nullptr;
    eng::Sprite* rollingHand = nullptr;
    eng::Sprite* rollHint = nullptr;
    recipe::TimedProgressBar progressBar;

    // Where each piece lies once in the palm (palm hand space).
    static eng::Vec2 scoopPlace() { return {343, 657}; }
    static eng::Vec2 cheesePlace() { return {346, 660}; }
    // The heap's picture for a number from 1 to 7.
    static std::string heapPicture(int number);

    void completionTask() override;

protected:
    void addSprites() override;
    void onToolEntry(int oldIndex) override;
    void stepTask(int n) override;
    eng::Action* hintMotion(int type, eng::Node* sprite, eng::Vec2 point) override;
    void touchBegan() override;
    void touchMoved() override;
    void touchEnded() override;

private:
    void addSources();
    void addPalmHands();
    void setUpTurns();

    // The piece the finger carries in this turn, and the node whose tag arms
    // its source.
    eng::Sprite* carriedPiece() const;
    eng::Sprite* turnSource() const;
    void pickUp(int source);
    void carryPiece();
    void dropPiece(eng::Sprite* piece);
    void roll();
    void nextStage();
    void releasePiece();
    void releaseRollingHand();
    void ballToPlate();
    void nextBall();
    void finish();

    // Rice heap, cheese, rolling hand: asked in this order on a touch.
    recipe::PieceCarry sources;
};
