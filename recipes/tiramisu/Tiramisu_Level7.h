// The decorating step, last of the tiramisu: the cocoa-dusted cake sits on
// its plate; three tabs (sprinkles, candy, fruit) open a scrolling list of
// decorations, some of them locked until a rewarded video has been watched.
// A tap on the cake places the chosen decoration, but only on one of the
// invisible markers laid over the cake's top (sprinkles only inside the rim).
// After five decorations the next accepted tap shows Next; Next saves the
// decorated cake as the picture the serving scene shows and opens the
// loading screen towards it.
#pragma once

#include <vector>

#include "engine/geometry.h"
#include "engine/scene.h"
#include "engine/sprite.h"
#include "recipes/common/DecorationPanel.h"
#include "recipes/common/DishSnapshot.h"
#include "recipes/common/RecipeStep.h"

class Tiramisu_Level7 : public RecipeStep {
public:
    static eng::Scene* createScene();

    Tiramisu_Level7();
    ~Tiramisu_Level7() override;

    bool init() override;

    // Panel handlers.
    void btnAction(eng::Node* sender);
    void FruitChange(eng::Node* sender);
    void MeetChange(eng::Node* sender);
    void VegetableChange(eng::Node* sender);
    // The Next button: loading screen, then the decorated cake's picture.
    void onLevelCompleted(eng::Node* sender);

    // Where the decorations may go, in the cake's own space; markers from
    // kRimMarkers on lie inside the rim and are half again as large.
    static const std::vector<eng::Vec2>& markerPoints();
    static constexpr int kRimMarkers = 32;
    static constexpr int kTabsFlyInTask = 2;
    static constexpr int kLoadingZ = 101;
    static constexpr int kLoadingTag = 101;
    // The snapshot canvas holds the cake with an eighth of its size spare
    // on every side.
    static constexpr float kSnapshotMargin = 1.25f;

    // The stage (node names are the member names).
    eng::Sprite* plateSprite = nullptr;
    eng::Sprite* cakeSprite = nullptr;
    eng::Sprite* cocoaLayer = nullptr;
    std::vector<eng::Node*> placementMarker;
    recipe::DishSnapshot snapshot;
    recipe::DecorationPanel decorationPanel;
    eng::Sprite* snapshotPreview = nullptr;

protected:
    // The panel's list and tabs lock and unlock with the rest of the input.
    void setOwnInput(bool on) override;
    void addSprites() override;
    void onToolEntry(int) override {}
    void stepTask(int n) override;
    void onFirstPopupClosed() override;
    void onEveryFrame() override;
    void touchBegan() override;
    void touchEnded() override;

private:
    eng::Sprite* addSprite(const char* picture, const char* name, eng::Node* parent, eng::Vec2 at, float scale);
    eng::Vec2 cakeOffset() const { return {46.f * ratioMin, 72.f * ratioMin}; }
    recipe::DecorationPanel::Config panelConfig();
};
