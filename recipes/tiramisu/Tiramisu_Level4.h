// The tray layering step, fourth of the tiramisu: the dessert is built in a
// tray from the bottom up in five turns, cream, biscuits, cream, biscuits,
// cream. A cream turn scoops a spoonful from the bowl, drops it on the tray
// and spreads it by rubbing until the blob has turned into a smooth layer; a
// biscuit turn lays four soaked biscuits from the plate one by one.
#pragma once

#include <array>

#include "engine/grid.h"
#include "engine/scene.h"
#include "engine/sprite.h"
#include "recipes/common/PacedIncrements.h"
#include "recipes/common/PieceCarry.h"
#include "recipes/common/RecipeStep.h"
#include "recipes/common/ToolHandling.h"

class Tiramisu_Level4 : public RecipeStep {
public:
    static eng::Scene* createScene();

    Tiramisu_Level4();
    ~Tiramisu_Level4() override;

    static constexpr int kCreamLayers = 3;
    static constexpr int kBiscuits = 8;
    static constexpr int kBiscuitsPerLayer = 4;
    // toolIndex after the last turn: only Next is left.
    static constexpr int kFinished = 6;
    static constexpr float kSpreadPeriod = 0.01f;
    static constexpr float kScrubGate = 0.76f;

    static bool isCreamTurn(int turn) { return turn == 1 || turn == 3 || turn == 5; }
    static bool isBiscuitTurn(int turn) { return turn == 2 || turn == 4; }

    // Biscuit places, unscaled, in the tray's and in the plate's own space.
    static const std::array<eng::Vec2, kBiscuits> traySlotTable;
    static const std::array<eng::Vec2, kBiscuits> plateSlotTable;

    // Spoonfuls dropped on the tray so far (1-3): which cream layer is worked.
    int creamCount = 0;
    // 1 from a drop until that cream is spread.
    int creamOnTray = 0;
    // The last biscuit shown in the tray (3 ends the first biscuit layer, 7
    // the second).
    int trayLaidIndex = -1;
    // The plate biscuit picked last; -1 once the touch ends.
    int selectedBiscuit = -1;

    // The stage (node names are the member names, arrays with their index;
    // the cream layers are numbered 1-3 like creamCount).
    eng::Sprite* stirZone = nullptr;
    eng::Sprite* dropZone = nullptr;
    eng::Sprite* tipProbe = nullptr;
    eng::Sprite* tray = nullptr;
    std::array<eng::GridNode*, kCreamLayers> blobGrid{};
    std::array<eng::Sprite*, kCreamLayers> creamBlob{};
    std::array<eng::GridNode*, kCreamLayers> layerGrid{};
    std::array<eng::Sprite*, kCreamLayers> spreadLayer{};
    std::array<eng::Sprite*, kBiscuits> trayBiscuits{};
    eng::Sprite* creamBowl = nullptr;
    eng::Sprite* bowlCream = nullptr;
    eng::Sprite* creamSpoon = nullptr;
    eng::Sprite* spoonLoad = nullptr;
    eng::Sprite* biscuitPlate = nullptr;
    std::array<eng::Sprite*, kBiscuits> plateBiscuits{};

    // The cream turns' spoon: scoop, carry to the drop zone.
    recipe::ScoopSpoon creamTool;
    // The rubbing of each cream layer, by creamCount - 1.
    std::array<recipe::PacedIncrements, kCreamLayers> spreading;
    // The plate biscuits, carried inside the plate.
    recipe::PieceCarry biscuits;

protected:
    void addSprites() override;
    void onToolEntry(int oldIndex) override;
    void onHandIndication() override;
    void touchBegan() override;
    void touchMoved() override;
    void touchEnded() override;

private:
    void addTray();
    void addTools();
    void setUpTools();
    void setUpSpreading();
    // The hints of the cream turns follow creamOnTray.
    void setCreamOnTray(int value);
    void biscuitHint();

    void dropCream();
    void finishSpreading();
    void pickBiscuit();
    void layBiscuit();
    void releaseSpoon();
    void releaseBiscuit();
};
