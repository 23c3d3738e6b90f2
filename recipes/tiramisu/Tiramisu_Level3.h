// The biscuit soaking step, third of the tiramisu: eight biscuits are dipped
// one at a time into a bowl of coffee and laid on a second plate, the first
// four one above the other, the last four across them. The whole cycle runs
// in one tool turn, driven by the biscuits' tags and two flags.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "engine/grid.h"
#include "engine/scene.h"
#include "engine/sprite.h"
#include "recipes/common/PieceCarry.h"
#include "recipes/common/RecipeStep.h"

class Tiramisu_Level3 : public RecipeStep {
public:
    static eng::Scene* createScene();

    Tiramisu_Level3();
    ~Tiramisu_Level3() override;

    // The only turn: from the first ToolEntry to the end.
    static constexpr int kBiscuitTurn = 1;
    static constexpr int kBiscuitCount = 8;
    // Laying the fourth biscuit opens the second layer.
    static constexpr int kLayerSize = 4;
    // Slots 0-7 on the left plate (biscuit i in slot i), 8-15 on the right
    // (the k-th laid biscuit in slot 7 + k).
    static constexpr int kSlotCount = 16;
    // The laid biscuits stack from this z-order up.
    static constexpr int kFirstLaidZ = 6;

    // A dipped biscuit waits above the coffee; no fresh one may be picked.
    std::uint8_t soakedFlag = 0;
    // Set when the fourth biscuit is laid: biscuits 0-3 are armed then.
    std::uint8_t secondLayerOpen = 0;
    int laidCount = 0;
    int selectedBiscuit = 0;
    std::array<eng::Vec2, kSlotCount> biscuitSlotTable{};

    // The stage (node names are the member names; biscuits "biscuit0".."biscuit7").
    eng::Sprite* coffeeBowl = nullptr;
    // Two copies of the coffee: the dipped biscuit is drawn between them
    // while it is under the surface.
    eng::GridNode* coffeeBack = nullptr;
    eng::GridNode* coffeeFront = nullptr;
    eng::Sprite* coffeeBackSprite = nullptr;
    eng::Sprite* coffeeFrontSprite = nullptr;
    eng::Sprite* leftPlate = nullptr;
    // Its opacity mark says it has been brought in.
    eng::Sprite* rightPlate = nullptr;
    std::array<eng::Sprite*, kBiscuitCount> biscuit{};
    eng::Sprite* dropZone = nullptr;
    eng::Sprite* tipProbe = nullptr;

    recipe::PieceCarry biscuits;

    // The selected biscuit shows its soaked picture.
    void changeTexture();

protected:
    void addSprites() override;
    void onToolEntry(int oldIndex) override;
    void onHandIndication() override;
    void stepTask(int n) override;
    void touchBegan() override;
    void touchMoved() override;
    void touchEnded() override;

private:
    eng::Sprite* addSprite(const std::string& picture, const std::string& name, eng::Vec2 at, int z);
    eng::GridNode* addCoffee(const std::string& name, eng::Sprite*& sprite, int z);
    // The hint for the state the step is in (over the left plate while
    // choosing, over the coffee while a soaked biscuit waits).
    void showHint();
    bool qualifies(int index) const;
    void dip();
    void lay();
    void afterLay();
};
