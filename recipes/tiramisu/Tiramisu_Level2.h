// The mascarpone cream step, second of the tiramisu: two spoonfuls of sugar
// and one of mascarpone go into the mixing bowl, the bowl is stirred, the
// eggs-and-sugar mixture of the first step is poured in from a small bowl and
// the bowl is stirred again.
#pragma once

#include "engine/grid.h"
#include "engine/particles.h"
#include "engine/scene.h"
#include "engine/sprite.h"
#include "recipes/common/RecipeStep.h"
#include "recipes/common/StagedStir.h"
#include "recipes/common/ToolHandling.h"

class Tiramisu_Level2 : public RecipeStep {
public:
    static eng::Scene* createScene();

    Tiramisu_Level2();
    ~Tiramisu_Level2() override;

    // toolIndex once each turn has been handed over.
    enum Turn : int { kSugarTurn = 1, kMascarponeTurn, kFirstStirTurn, kPourTurn, kSecondStirTurn };
    static constexpr int kSpoonfuls = 2;
    // The stage whose arrival ends each stirring.
    static constexpr int kFirstStirStages = 5;
    static constexpr int kSecondStirStages = 4;
    static constexpr float kStirPeriod = 3.5f;

    // The stage (node names are the member names).
    eng::Sprite* stirProbe = nullptr;
    eng::Sprite* dropZone = nullptr;
    eng::Sprite* spoonProbe = nullptr;
    eng::Sprite* mixingBowl = nullptr;
    eng::Sprite* bowlContents = nullptr;
    eng::Sprite* sugarHeap = nullptr;
    eng::Sprite* mascarponeHeap = nullptr;
    eng::GridNode* mixtureGrid = nullptr;
    eng::Sprite* mixtureSprite = nullptr;
    eng::Sprite* pouredLayer = nullptr;
    eng::Sprite* sugarBowl = nullptr;
    eng::Sprite* sugarSpoon = nullptr;
    eng::Sprite* spoonLoad = nullptr;
    eng::ParticleSystem* sugarStream = nullptr;
    eng::Sprite* mascarponeTub = nullptr;
    eng::Sprite* tubCream = nullptr;
    eng::Sprite* tubOverlay = nullptr;
    eng::Sprite* mascarponeSpoon = nullptr;
    eng::Sprite* mascarponeLoad = nullptr;
    eng::Sprite* stirSpoon = nullptr;
    eng::Sprite* pourBowl = nullptr;
    eng::Sprite* pourBowlContents = nullptr;
    eng::Sprite* pourStream = nullptr;
    eng::Sprite* stirZone = nullptr;

    // The turns' mechanisms.
    recipe::ScoopSpoon sugarTool;
    recipe::ScoopSpoon mascarponeTool;
    recipe::DragTool pourTool;
    // The same spoon, zone and timers; the two stirrings differ in what turns
    // and in their stage pictures.
    recipe::StagedStir firstStir;
    recipe::StagedStir secondStir;

protected:
    void addSprites() override;
    void onToolEntry(int oldIndex) override;
    void touchBegan() override;
    void touchMoved() override;
    void touchEnded() override;

private:
    void addContainers();
    void addTools();
    void setUpTools();
    void setUpStirring();
    void bringStirSpoon();
    void leaveAfterStirring(bool last);

    void pourSugar();
    void deliverMascarpone();
    void pourMixture();
    void onFirstStirStage(int reached);
    void onSecondStirStage(int reached);
};
