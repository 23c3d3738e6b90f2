// The oven step, last of the pizza: the topped pizza (the raw snapshot the
// topping step saved) rides on a peel into the oven, bakes behind the closed
// door while the gauge fills, and a tap on the door brings the baked pizza
// out onto the plate. Nothing can burn or fail; tries are unlimited.
#pragma once

#include "engine/scene.h"
#include "engine/sprite.h"
#include "recipes/common/CircleTarget.h"
#include "recipes/common/RecipeStep.h"
#include "recipes/common/TimedProgressBar.h"

class Pizza_Level5 : public RecipeStep {
public:
    static eng::Scene* createScene();

    Pizza_Level5();
    ~Pizza_Level5() override;

    // toolIndex once each turn has been handed over.
    enum Turn : int { kPeelTurn = 1, kBakeTurn = 2, kDoorTurn = 3 };

    // Offsets of the pizza lying on the peel, times ratioMin.
    static constexpr float kPizzaOnPeelX = -196.f;
    static constexpr float kPizzaOnPeelY = 94.f;

    // While set, carriedPizza is put on the peel every frame.
    bool carryFlag = false;
    // Where the peel was picked up; a release sends it back there.
    eng::Vec2 peelHome;

    // The stage (node names are the member names).
    eng::Sprite* ovenFlameA = nullptr;
    eng::Sprite* ovenFlameB = nullptr;
    eng::Sprite* ovenFront = nullptr;
    eng::Sprite* doorTapArea = nullptr;
    eng::Sprite* tipProbe = nullptr;
    eng::Sprite* ovenPizzaRaw = nullptr;
    eng::Sprite* ovenPizzaBaked = nullptr;
    eng::Sprite* ovenDoor = nullptr;
    eng::Sprite* doughPlate = nullptr;
    eng::Sprite* peel = nullptr;
    eng::Sprite* carriedPizza = nullptr;

    recipe::TimedProgressBar progressBar;
    recipe::CircleTarget ovenMouth;

    // Where carriedPizza lies on a peel at `peelAt`.
    eng::Vec2 pizzaOnPeel(eng::Vec2 peelAt) const {
        return {peelAt.x + kPizzaOnPeelX * ratioMin, peelAt.y + kPizzaOnPeelY * ratioMin};
    }
    // The gauge run of the bake, with its follow-ups.
    recipe::TimedProgressBar::Run bakeRun();

    void completionTask() override;

protected:
    void addBackdropExtras() override;
    void addSprites() override;
    void onToolEntry(int oldIndex) override;
    void onEveryFrame() override;
    void touchBegan() override;
    void touchMoved() override;
    void touchEnded() override;

private:
    eng::Sprite* addSprite(eng::Sprite* sprite, const char* name, eng::Vec2 at, int z);
    void bringPeel();
    void pickPeel();
    void dropIntoOven();
    void bake();
    void takeOut();
};
