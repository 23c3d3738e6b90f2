// The serving scene every dish ends in: the player chooses to eat the dish or
// serve it, an animated customer comes to the table, and the player takes
// nine bites out of a frozen picture of the dish; then the customer cheers
// and the again and Next buttons come up.
//
// It stands on the recipe-step frame for its menu, sound switch, input lock,
// advertising strip and the close signal of its one dialog, without the
// frame's pointing hands, notes icon, ingredients board, back key or tools.
#pragma once

#include <string>

#include "engine/render_texture.h"
#include "engine/scene.h"
#include "engine/skeleton.h"
#include "engine/sprite.h"
#include "recipes/common/EraseReveal.h"
#include "recipes/common/RecipeStep.h"

class Pizza_Eat_Serve : public RecipeStep {
public:
    static eng::Scene* createScene();

    Pizza_Eat_Serve();
    ~Pizza_Eat_Serve() override;

    static constexpr int kBitesPerMeal = 9;
    static constexpr int kChoiceZ = 55;
    static constexpr const char* kServingSnapshot = "GeneratedRenderTexture_Baked.png";

    // 1 eats (looped), 2 serves (once), 3 brings the next customer, 99 idle.
    void charachterAnimation(int code);
    // Freezes the scene's dish into revealTexture and cuts the crop area out
    // of it, so bites can be erased from the copy.
    void GeneratingRenderTexture();
    // 4: the cheer; anything else leaves as the frame does (1: final screen).
    void Next_Wait(int n) override;
    void onNextLevel(eng::Node* sender);

    // The customer after `customer`, 4 wrapping to 1.
    static int nextCustomer(int customer);
    // "Boy1", "Girl1", "Boy2", "Girl2" by Customer; customer 1's for values
    // out of range.
    static std::string animationPrefix(int customer);
    // The skeleton files of a customer: the eating one (also the happy
    // customer) or the serving one.
    static std::string skeletonJson(int customer, bool eating);
    static std::string skeletonAtlas(int customer, bool eating);

    bool servingStarted = false;
    bool customerIdle = true;
    int biteCount = 0;

    eng::Sprite* againButton = nullptr;
    eng::Sprite* plate = nullptr;
    eng::Sprite* dish = nullptr;
    eng::Sprite* spoon = nullptr;  // arancini only
    eng::RenderTexture* revealTexture = nullptr;
    eng::Sprite* eraserSprite = nullptr;
    eng::Sprite* topCrop = nullptr;
    eng::SkeletonNode* customerSkeleton = nullptr;
    // The frozen copy of the dish and the stamps that bite into it.
    recipe::EraseReveal eraser;

protected:
    void addSprites() override;
    void onToolEntry(int) override {}
    void onFirstPopupClosed() override;
    // DelayTask(1) opens the eat-or-serve choice (the frame's card opening,
    // in this scene's mode); 2 plays the landing of the dish.
    void stepTask(int n) override;
    void touchBegan() override;

private:
    struct DishLayout {
        const char* platePicture;
        std::string dishPicture;  // an asset name, or a snapshot file
        bool fromSnapshot;
        const char* fallbackPicture;  // shown when the snapshot cannot be read
        eng::Vec2 dishScale;
        eng::Vec2 plateStart, dishStart, plateRest, dishRest;
    };
    DishLayout dishLayout() const;
    bool eatMode() const;
    std::string prefix() const { return animationPrefix(indexCharachter); }
    eng::SkeletonNode* addCustomer(bool eating, eng::Vec2 at);
    eng::Sprite* addPicture(const std::string& picture, const char* name, eng::Vec2 at, int z);
    void slideDishIn();
    void takeBite();
    void serveAgain();
    void endMeal();
    eng::Action* againButtonLeaves();
    eng::Action* callAnimation(int code);
};
