// The topping step: the prepared dough lies on its plate; the player opens
// one of three topping categories (fruit, meat, vegetables), picks toppings
// from a scrolling list and taps them onto the pizza. The tap that finds
// five toppings on it shows Next; Next opens the loading screen towards the
// oven step and saves the topped pizza and its baked look as pictures.
#pragma once

#include <string>
#include <vector>

#include "engine/scene.h"
#include "engine/sprite.h"
#include "recipes/common/DecorationPanel.h"
#include "recipes/common/DishSnapshot.h"
#include "recipes/common/RecipeStep.h"

class Pizza_Level4 : public RecipeStep {
public:
    static eng::Scene* createScene();

    Pizza_Level4();
    ~Pizza_Level4() override;

    // Panel handlers.
    void btnAction(eng::Node* sender);
    void FruitChange(eng::Node* sender);
    void MeetChange(eng::Node* sender);
    void VegetableChange(eng::Node* sender);
    // The Next button: loading screen, then the two pictures.
    void onLevelCompleted(eng::Node* sender);

    // The stage (node names are the member names).
    eng::Sprite* doughPlate = nullptr;
    eng::Sprite* readyDough = nullptr;
    eng::Sprite* bakedTwin = nullptr;
    eng::Sprite* placementArea = nullptr;
    recipe::DishSnapshot snapshot;
    recipe::DecorationPanel decorationPanel;
    std::vector<eng::Sprite*> snapshotPreviews;

    // The tab pictures, fruit, meat, vegetables.
    std::vector<std::string> tabPictureNames{"BT_fruit.png", "BT_meat.png", "BT_vegetable.png"};

    static constexpr int kBakedSnapshotTask = 16;
    static constexpr int kTabsFlyInTask = 2;
    static constexpr int kLoadingZ = 101;
    static constexpr int kLoadingTag = 101;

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
    eng::Sprite* addSprite(const char* picture, const char* name, eng::Vec2 at, float scale);
    recipe::DecorationPanel::Config panelConfig();
    void saveBakedSnapshot();
};
