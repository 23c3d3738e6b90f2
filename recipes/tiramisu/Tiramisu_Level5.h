// The freezer step, fifth of the tiramisu: the player opens the freezer door,
// carries the tray in, closes the door, switches the freezer on, waits while
// frost grows on the door and the tray freezes, switches it off and opens the
// door again, which brings the frozen tray out.
//
// The door is two invisible tap areas over the freezer picture (one to open,
// one to close), each with its own tapping hand; the power switch is a tap
// target that keeps its position in its opacity. Whether an opening is the
// first or the second is kept in the step layer's own tag.
#pragma once

#include "engine/scene.h"
#include "engine/sprite.h"
#include "recipes/common/RecipeStep.h"
#include "recipes/common/TapTargets.h"

class Tiramisu_Level5 : public RecipeStep {
public:
    static eng::Scene* createScene();

    Tiramisu_Level5();
    ~Tiramisu_Level5() override;

    // toolIndex once each turn has been handed over.
    enum Turn : int {
        kOpenTurn = 1,
        kTrayTurn,
        kCloseTurn,
        kSwitchOnTurn,
        kSwitchOffTurn,
        kOpenAgainTurn,
    };
    // The DelayTask numbers of the freezing chain and of the completion.
    static constexpr int kFrostShows = 1;
    static constexpr int kFrostThickens = 2;
    static constexpr int kTrayFrozen = 3;
    static constexpr int kCompletionTask = 7;

    // The stage (node names are the member names; the tray pictures are
    // "innerTrayTop", "trayBase" and "trayTop").
    eng::Sprite* freezer = nullptr;
    eng::Sprite* innerTray = nullptr;
    eng::Sprite* innerTrayBase = nullptr;
    eng::Sprite* freezerInside = nullptr;
    eng::Sprite* freezerDoor = nullptr;
    eng::Sprite* doorFrost = nullptr;
    eng::Sprite* powerLight = nullptr;
    eng::Sprite* powerSwitch = nullptr;
    recipe::TapArea closeTapArea;
    recipe::TapArea openTapArea;
    eng::Sprite* tray = nullptr;
    eng::Sprite* dropZone = nullptr;

    // The three tap targets, tested in the freezer's space.
    recipe::TapTarget openTarget;
    recipe::TapTarget closeTarget;
    recipe::TapTarget switchTarget;

    // The freezing chain, run on the door once the freezer is switched on.
    void FreezAction();

    // The door pictures: closed shows the door, open the freezer's inside.
    bool doorClosed() const;

protected:
    void addSprites() override;
    void onToolEntry(int oldIndex) override;
    void onHandIndication() override;
    void stepTask(int n) override;
    void touchBegan() override;
    void touchMoved() override;
    void touchEnded() override;

private:
    void addFreezer();
    void addTray();
    void setUpTargets();

    void showDoor(bool closed);
    void openDoor();
    void closeDoor();
    void flipPower();
    void pickTray();
    void putTrayIn();
    void releaseTray();
};
