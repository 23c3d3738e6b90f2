// The oil, sauce and cheese step: olive oil and then tomato sauce are brushed
// over the rolled dough (each painted layer erases a frozen picture of the
// dough as it was), then cheese is grated over it in four strokes.
#pragma once

#include <array>

#include "engine/scene.h"
#include "engine/sprite.h"
#include "recipes/common/EraseReveal.h"
#include "recipes/common/RecipeStep.h"

class Pizza_Level3 : public RecipeStep {
public:
    static eng::Scene* createScene();

    Pizza_Level3();
    ~Pizza_Level3() override;

    static constexpr int kCoveragePoints = 53;
    // Design-unit positions of the coverage points, three rings and a centre
    // group around the dough's centre.
    static const std::array<eng::Vec2, kCoveragePoints> kCoverageDesign;

    // The copy of the dish and its eraser.
    void GeneratingRenderTexture();
    void drawTextureRendering();

    void changeTexture(int n);
    void changeOrder(int n);
    void CheeseAction();

    // The stage (node names are the member names; arrays add the number).
    recipe::EraseReveal paint;
    eng::RenderTexture*& revealTexture = paint.revealTexture;
    eng::Sprite*& eraserSprite = paint.eraserSprite;
    std::vector<eng::Sprite*>& coveragePoint = paint.coveragePoints;
    eng::Sprite* oilBowl = nullptr;
    eng::Sprite* sauceBowl = nullptr;
    eng::Sprite* brush = nullptr;
    eng::Sprite* oilCoat = nullptr;
    eng::Sprite* sauceCoat = nullptr;
    eng::Sprite* cheeseBowl = nullptr;
    eng::Sprite* cheeseBlock = nullptr;
    eng::Sprite* grater = nullptr;
    eng::Sprite* graterPiece = nullptr;
    std::array<eng::Sprite*, 4> cheeseLayer{};
    eng::Sprite* doughPlate = nullptr;
    eng::Sprite* plainDough = nullptr;
    eng::Sprite* oilLayer = nullptr;
    eng::Sprite* sauceLayer = nullptr;
    eng::Sprite* dropZone = nullptr;
    eng::Sprite* tipProbe = nullptr;

    // The paint sound waits this long between plays (a bare delay on the
    // background sprite).
    static constexpr float kPaintSoundGate = 1.41f;
    unsigned dragSoundId = 0;
    bool oilCaptured = false;
    bool sauceCaptured = false;
    int cheeseStroke = 0;

protected:
    void addSprites() override;
    void onToolEntry(int oldIndex) override;
    void onHandIndication() override;
    void onFirstPopupClosed() override;
    eng::Action* hintMotion(int type, eng::Node* sprite, eng::Vec2 point) override;
    void completionTask() override;
    void touchBegan() override;
    void touchMoved() override;
    void touchEnded() override;

private:
    void pickUp(eng::Node* item, int z, Hint dropHint);
    void paintMove();
    void finishLayer();
    void moveGraterOrCheese();
    eng::Action* brushBack();
    void stopPaintSound();
};
