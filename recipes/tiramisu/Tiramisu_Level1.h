// The eggs and sugar step, first of the tiramisu: three eggs are separated
// over the mixing bowl (the yolks stay in the separator, the whites run into
// the bowl), two spoonfuls of sugar go in, and the bowl is stirred through
// five paced stages.
#pragma once

#include <array>
#include <string>

#include "engine/grid.h"
#include "engine/particles.h"
#include "engine/scene.h"
#include "engine/sprite.h"
#include "recipes/common/RecipeStep.h"
#include "recipes/common/StagedStir.h"
#include "recipes/common/ToolHandling.h"

class Tiramisu_Level1 : public RecipeStep {
public:
    static eng::Scene* createScene();

    Tiramisu_Level1();
    ~Tiramisu_Level1() override;

    // toolIndex once each turn has been handed over.
    enum Turn : int { kEggTurn = 1, kSugarTurn, kStirTurn };
    static constexpr int kEggCount = 3;
    static constexpr int kSpoonfuls = 2;
    static constexpr int kFinalStage = 5;

    // The touch of the latest touch-began, in the egg bowl's own space.
    eng::Vec2 eggTouchPoint;

    // The stage (node names are the member names; arrays add the number 1-3).
    eng::Sprite* stirProbe = nullptr;
    eng::Sprite* dropZone = nullptr;
    eng::Sprite* spoonProbe = nullptr;
    eng::Sprite* mixingBowl = nullptr;
    eng::Sprite* eggWhiteHeap = nullptr;
    eng::Sprite* sugarHeap = nullptr;
    eng::Sprite* eggBowl = nullptr;
    eng::Sprite* eggSeparator = nullptr;
    eng::Sprite* separatorFront = nullptr;
    eng::Sprite* separatorWhite = nullptr;
    // Index 0 is unused: eggs, yolks and crack sprites count from 1.
    std::array<eng::Sprite*, kEggCount + 1> bowlEgg{};
    std::array<eng::Sprite*, kEggCount + 1> yolkSprite{};
    std::array<eng::Sprite*, kEggCount + 1> crackSprite{};
    eng::GridNode* mixtureGrid = nullptr;
    eng::Sprite* mixtureSprite = nullptr;
    eng::Sprite* sugarBowl = nullptr;
    eng::Sprite* sugarSpoon = nullptr;
    eng::Sprite* spoonLoad = nullptr;
    eng::ParticleSystem* sugarStream = nullptr;
    eng::Sprite* eggProxy = nullptr;
    eng::Sprite* stirSpoon = nullptr;
    eng::Sprite* stirZone = nullptr;

    // The turns' mechanisms.
    recipe::EggCarry eggs;
    recipe::ScoopSpoon spoon;
    recipe::StagedStir stir;

protected:
    void addSprites() override;
    void onToolEntry(int oldIndex) override;
    void stepTask(int n) override;
    void touchBegan() override;
    void touchMoved() override;
    void touchEnded() override;

private:
    void addEggStation();
    void setUpTools();
    void setUpStirring();

    void separateEgg();
    void pourSugar();
    void onStirStage(int reached);
};
