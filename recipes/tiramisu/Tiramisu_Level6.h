// The cocoa dusting step, sixth of the tiramisu: the plate and the cake come
// in, the player carries the cocoa shaker over the cake once, and the shaker
// then dusts three places on its own while the cocoa layer fades in. When
// the shaker has left the table the step hands over to the decorating step
// at once, without a transition and without a Next button of its own.
#pragma once

#include "engine/geometry.h"
#include "engine/particles.h"
#include "engine/scene.h"
#include "engine/sprite.h"
#include "recipes/common/RecipeStep.h"
#include "recipes/common/ToolHandling.h"

class Tiramisu_Level6 : public RecipeStep {
public:
    static eng::Scene* createScene();

    Tiramisu_Level6();
    ~Tiramisu_Level6() override;

    // toolIndex in the shaker's turn, and once the dusting has ended.
    static constexpr int kShakerTurn = 1;
    static constexpr int kDecoratingTurn = 2;
    // The DelayTask numbers: the shaker's resting and dusting pictures.
    static constexpr int kRestingTask = 2;
    static constexpr int kDustingTask = 5;
    // The DelaySound number of the looped powder sound.
    static constexpr int kPowderSound = 7;

    static constexpr const char* kRestingPicture = "tiramisu6_cocoa2.png";
    static constexpr const char* kHeldPicture = "tiramisu6_cocoa1.png";
    static constexpr const char* kDustingPicture = "tiramisu6_cocoa3.png";

    // The stage (node names are the member names).
    eng::Sprite* plateSprite = nullptr;
    eng::Sprite* cakeSprite = nullptr;
    eng::Sprite* cocoaLayer = nullptr;
    eng::Sprite* dropZone = nullptr;
    eng::Sprite* tipProbe = nullptr;
    eng::Sprite* cocoaShaker = nullptr;
    eng::ParticleSystem* powder = nullptr;

    recipe::DragTool shakerTool;
    // Where the shaker was picked up: it flies back there when let go, and
    // goes home there after the dusting.
    eng::Vec2 shakerHome;

    // Where the plate and the cake come to rest.
    eng::Vec2 plateSpot() const { return t(344, 355); }
    eng::Vec2 cakeSpot() const { return plateSpot() + eng::Vec2{46.f * ratioMin, 72.f * ratioMin}; }

protected:
    void addSprites() override;
    void onToolEntry(int oldIndex) override;
    void stepTask(int n) override;
    void touchBegan() override;
    void touchMoved() override;
    void touchEnded() override;

private:
    void bringStage();
    // The drop: the shaker's route, the powder and the cocoa layer together.
    void dust();
};
