// The rolling step: flour is dusted over the table, the dough ball drops out
// of its bowl, the player rolls it flat with the rolling pin and carries the
// flat base onto a plate; the step then turns the page to the next one by
// itself.
#pragma once

#include "engine/grid.h"
#include "engine/particles.h"
#include "engine/scene.h"
#include "engine/sprite.h"
#include "recipes/common/PacedIncrements.h"
#include "recipes/common/RecipeStep.h"
#include "recipes/common/ToolHandling.h"

class Pizza_Level2 : public RecipeStep {
public:
    static eng::Scene* createScene();

    Pizza_Level2();
    ~Pizza_Level2() override;

    // Turns of the step, by toolIndex once the turn has been handed over.
    enum Turn : int { kDusting = 1, kDoughDrop = 2, kRolling = 3, kToPlate = 4 };

    // The stage (node names are the member names).
    eng::Sprite* tipProbe = nullptr;
    eng::Sprite* tableFlour = nullptr;
    eng::Sprite* flourBag = nullptr;
    eng::ParticleSystem* flourStream = nullptr;
    eng::Sprite* bowl = nullptr;
    eng::Sprite* bowlDough = nullptr;
    eng::GridNode* stageOneGrid = nullptr;
    eng::Sprite* stageOneDough = nullptr;
    eng::Sprite* rollingPin = nullptr;
    eng::Sprite* plate = nullptr;
    eng::GridNode* plateGrid = nullptr;
    eng::Sprite* plateDough = nullptr;
    eng::GridNode* rolledGrid = nullptr;
    eng::Sprite* rolledDough = nullptr;
    eng::Sprite* dropZone = nullptr;

    recipe::PacedIncrements rolling;
    recipe::DragTool doughToPlate;

    // The step leaves through DelayTask(15) once the dough has landed.
    void completionTask() override;

protected:
    void addSprites() override;
    void onToolEntry(int oldIndex) override;
    void stepTask(int n) override;
    void touchBegan() override;
    void touchMoved() override;
    void touchEnded() override;

private:
    eng::Sprite* addInGrid(const char* picture, const char* name, eng::Node* parent, eng::Vec2 at, int z,
                           eng::GridNode*& grid, const char* gridName);
    void setUpRolling();
    void dustFlour();
    void dropDough();
    void pickUp();
    void landOnPlate();
};
