// The frying step, last of the arancini: oil is poured into the pan on the
// stove, the stove is switched on, the breaded balls slide from their plate
// into the hot oil and fry, a strainer lifts them one at a time onto the
// serving plate, and the stove is switched off. Next goes straight to the
// serving scene.
#pragma once

#include <array>

#include "engine/particles.h"
#include "engine/scene.h"
#include "engine/sprite.h"
#include "recipes/common/CircleTarget.h"
#include "recipes/common/RecipeStep.h"
#include "recipes/common/StoveKnob.h"
#include "recipes/common/TapTargets.h"
#include "recipes/common/ToolHandling.h"

class Arancini_Level6 : public RecipeStep {
public:
    static eng::Scene* createScene();

    Arancini_Level6();
    ~Arancini_Level6() override;

    // toolIndex once each turn has been handed over. There is no turn 4: the
    // strainer follows the breaded balls at once.
    enum Turn : int {
        kOilTurn = 1,
        kStoveOnTurn = 2,
        kBallsTurn = 3,
        kStrainerTurn = 5,
        kStoveOffTurn = 6,
        kDoneTurn = 7,
    };
    static constexpr int kBallCount = 3;
    // A fried ball that the strainer has lifted out of the pan.
    static constexpr int kLiftedTag = 99;

    // Where the carried tool goes back to.
    eng::Vec2 carryAnchor;
    // Where the strainer scoops fried ball i.
    std::array<eng::Vec2, kBallCount> scoopSpot{};
    bool ballInStrainer = false;

    // The stage (node names are the member names, arrays with their index).
    recipe::TapHand tapHand;
    eng::Sprite* plateDropZone = nullptr;
    eng::Sprite* panDropZone = nullptr;
    eng::Sprite* tipProbe = nullptr;
    eng::Sprite* stove = nullptr;
    eng::Sprite* stoveKnob = nullptr;
    eng::Sprite* stoveWire = nullptr;
    eng::Sprite* stoveGlow = nullptr;
    eng::Sprite* fryingPan = nullptr;
    eng::Sprite* panOil = nullptr;
    eng::Sprite* panFront = nullptr;
    std::array<eng::Sprite*, kBallCount> fryingBall{};
    eng::ParticleSystem* fryOilParticle = nullptr;
    eng::Sprite* oilBottle = nullptr;
    eng::Sprite* oilStream = nullptr;  // made when the oil is poured
    eng::Sprite* breadedPlate = nullptr;
    std::array<eng::Sprite*, kBallCount> breadedBall{};
    eng::Sprite* servingPlate = nullptr;
    std::array<eng::Sprite*, kBallCount> plateBall{};
    eng::Sprite* strainer = nullptr;
    eng::Sprite* strainerBall = nullptr;

    recipe::DragTool bottleTool;
    recipe::DragTool plateTool;
    recipe::DragTool strainerTool;
    recipe::StoveKnob knob;

    // The strainer's scoop circle around spot i.
    recipe::CircleTarget scoopTarget(int i) const;
    // Balls delivered to the serving plate so far (the plate's own tag).
    int deliveredCount() const { return servingPlate->getTag(); }

    void completionTask() override;

protected:
    void addSprites() override;
    void onToolEntry(int oldIndex) override;
    void stepTask(int n) override;
    void stepParticle(int kind, eng::Node* node, eng::Vec2 point) override;
    eng::Action* hintMotion(int type, eng::Node* sprite, eng::Vec2 point) override;
    void touchBegan() override;
    void touchMoved() override;
    void touchEnded() override;

private:
    void addStove();
    void addTools();
    void setUpTools();
    void arm(eng::Node* tool);

    void pourOil();
    void dropBalls();
    void ballsIntoPan();
    void startFrying();
    // The strainer's drop hint after its pick-up: the plate while it holds
    // a ball, else the lowest ball still in the pan.
    void pointStrainerOn();
    void moveStrainer();
    void lift(int i);
    void deliver();
    void releaseStrainer();
};
