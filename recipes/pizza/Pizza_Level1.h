// The dough step: flour, yeast, salt, sugar, two eggs and water go into the
// mixing bowl, then the bowl is stirred until the dough is mixed.
#pragma once

#include <array>

#include "engine/grid.h"
#include "engine/particles.h"
#include "engine/scene.h"
#include "engine/sprite.h"
#include "recipes/common/RecipeStep.h"
#include "recipes/common/StagedStir.h"
#include "recipes/common/ToolHandling.h"

class Pizza_Level1 : public RecipeStep {
public:
    static eng::Scene* createScene();

    Pizza_Level1();
    ~Pizza_Level1() override;

    // The stage (node names are the member names; arrays add the number).
    eng::Sprite* flourProbe = nullptr;
    eng::Sprite* dropZone = nullptr;
    eng::Sprite* spoonProbe = nullptr;
    eng::Sprite* mixingBowl = nullptr;
    eng::Sprite* flourLayer = nullptr;
    eng::Sprite* yeastLayer = nullptr;
    eng::Sprite* saltLayer = nullptr;
    eng::Sprite* sugarLayer = nullptr;
    std::array<eng::Sprite*, 2> crackedEgg{};
    eng::Sprite* waterLayer = nullptr;
    eng::GridNode* mixGrid = nullptr;
    eng::Sprite* mixPicture = nullptr;
    eng::Sprite* flourBag = nullptr;
    eng::ParticleSystem* flourStream = nullptr;
    eng::Sprite* yeastBowl = nullptr;
    eng::Sprite* saltShaker = nullptr;
    eng::ParticleSystem* saltStream = nullptr;
    eng::Sprite* sugarBowl = nullptr;
    eng::Sprite* measuringSpoon = nullptr;
    eng::Sprite* sugarLoad = nullptr;
    eng::Sprite* yeastLoad = nullptr;
    eng::ParticleSystem* yeastStream = nullptr;
    eng::ParticleSystem* sugarStream = nullptr;
    eng::Sprite* eggBowl = nullptr;
    std::array<eng::Sprite*, 2> bowlEgg{};
    eng::Sprite* eggBowlFront = nullptr;
    eng::Sprite* eggProxy = nullptr;
    eng::Sprite* waterJug = nullptr;
    eng::ParticleSystem* waterStream = nullptr;
    eng::Sprite* stirSpoon = nullptr;
    eng::Sprite* stirZone = nullptr;
    eng::Sprite* yeastDot = nullptr;

    // Where the two cracked eggs settle in the flour, in its own space.
    static constexpr eng::Vec2 eggSlot[2] = {{155, 273}, {296, 341}};

    // The tools with their turns' data.
    recipe::DragTool flourTool;
    recipe::ScoopSpoon yeastSpoon;
    recipe::DragTool saltTool;
    recipe::ScoopSpoon sugarSpoon;
    recipe::EggCarry eggs;
    recipe::DragTool waterTool;
    recipe::StagedStir stir;

protected:
    void addSprites() override;
    void onToolEntry(int oldIndex) override;
    void stepTask(int n) override;
    void touchBegan() override;
    void touchMoved() override;
    void touchEnded() override;

private:
    void setUpTools();
    void setUpStirring();
    void toolIn(eng::Node* tool, eng::Vec2 readySpot, int voice);

    void pourFlour();
    void pourSpoon(const recipe::ScoopSpoon& spoon, eng::Vec2 pourPoint, eng::ParticleSystem* stream,
                   eng::Sprite* layer, eng::Sprite* bowl);
    void shakeSalt();
    void crackEgg();
    void crackAnimation();
    void pourWater();
    void onStirStage(int reached);
    eng::Action* flourBurst();
};
