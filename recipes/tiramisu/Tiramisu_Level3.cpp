#include "recipes/tiramisu/Tiramisu_Level3.h"

#include "app/ScreenManager.h"
#include "engine/action.h"

using namespace eng;
using recipe::armedTag;
using recipe::usedTag;

namespace {

recipe::StepParams soakingParams() {
    recipe::StepParams p;
    p.name = "Tiramisu_Level3";
    p.tableFactor = 363.f;
    p.backgroundPicture = "bg1.png";
    p.tablePicture = "bg1_table.png";
    p.tableAt = {384, 425};
    p.boardPicture = "ingredients_tiramisu.png";
    p.guards.moreGames = true;
    p.guards.ingredients = true;
    // No board at the start: the build step opens the recipe card itself.
    p.card = recipe::CardOpening::InBuild;
    p.cardPage = 3;
    // Number 1 keeps the frame's card opener, though nothing here sends it.
    p.cardTask = 1;
    p.hintDelay = 0.3f;
    p.completionTask = 15;
    p.leave.number = 1;
    p.leave.go = &ScreenManager::onTiramisu_Level4;
    p.sounds = {{6, "gel.mp3", false}};
    return p;
}

// DelayTask numbers of this step's own.
constexpr int kUnderTheSurface = 2;
constexpr int kAboveTheSurface = 3;
constexpr int kCompletion = 15;
constexpr int kGelSound = 6;

constexpr int kCoffeeBackZ = 5;
constexpr int kCoffeeFrontZ = 6;
constexpr int kWaitingZ = 7;
constexpr int kCarriedZ = 8;

// The slots, in table design units: on each plate four one above the other,
// then four side by side.
constexpr float kSlots[Tiramisu_Level3::kSlotCount][2] = {
    {220, 765}, {220, 712}, {220, 656}, {220, 605}, {160, 685}, {213, 685}, {260, 685}, {308, 685},
    {620, 765}, {620, 712}, {620, 656}, {620, 605}, {560, 685}, {611, 685}, {659, 685}, {706, 685},
};

}  // namespace

Scene* Tiramisu_Level3::createScene() { return buildScene<Tiramisu_Level3>(); }

Tiramisu_Level3::Tiramisu_Level3() : RecipeStep(soakingParams()) {}

Tiramisu_Level3::~Tiramisu_Level3() = default;

Sprite* Tiramisu_Level3::addSprite(const std::string& picture, const std::string& name, Vec2 at, int z) {
    Sprite* sprite = Sprite::create(picture);
    sprite->setName(name);
    sprite->setPosition(at);
    addChild(sprite, z);
    return sprite;
}

GridNode* Tiramisu_Level3::addCoffee(const std::string& name, Sprite*& sprite, int z) {
    GridNode* grid = GridNode::create();
    grid->setName(name);
    grid->setPosition(0, 0);
    addChild(grid, z);
    sprite = Sprite::create("tiramisu3_coffee1.png");
    sprite->setName(name + "Sprite");
    sprite->setPosition(t(405, 363));
    sprite->setScale(ratioMin);
    grid->addChild(sprite, 0);
    return grid;
}

// ---- stage -------------------------------------------------------------------

void Tiramisu_Level3::addSprites() {
    const float rm = ratioMin;
    for (int n = 0; n < kSlotCount; ++n) biscuitSlotTable[n] = t(kSlots[n][0], kSlots[n][1]);

    coffeeBowl = addSprite("tiramisu3_bowl.png", "coffeeBowl", t(405, 363), 0);
    coffeeBowl->setScale(rm);
    coffeeBack = addCoffee("coffeeBack", coffeeBackSprite, 1);
    coffeeFront = addCoffee("coffeeFront", coffeeFrontSprite, 3);

    leftPlate = addSprite("tiramisu3_plate.png", "leftPlate", t(-545, 685), 2);
    leftPlate->setScale(rm);
    rightPlate = addSprite("tiramisu3_plate.png", "rightPlate", t(1391, 685), 2);
    rightPlate->setScale(rm);
    rightPlate->setOpacity(recipe::opacityFull);

    // Added in index order: at equal z-order biscuits 4-7 lie across 0-3.
    for (int i = 0; i < kBiscuitCount; ++i) {
        Sprite* b = addSprite("tiramisu3_biscuit1.png", "biscuit" + std::to_string(i),
                              biscuitSlotTable[i] - Vec2(768.f * ratioX, 0.f), 3);
        b->setScale(rm);
        if (i >= kLayerSize) {
            b->setRotation(90.f);
            b->setTag(armedTag);
        }
        biscuit[i] = b;
    }

    dropZone = addSprite("detect_hotizontal.png", "dropZone", t(405, 475), 11);
    dropZone->setScale(2.f * ratioX, 1.5f * ratioY);
    dropZone->setVisible(false);
    dropZone->setOpacity(50);

    tipProbe = addSprite("detectSpr_img.png", "tipProbe", s(502, 394), 11);
    tipProbe->setScale(ratioX, ratioY);
    tipProbe->setVisible(false);
    tipProbe->setOpacity(50);

    biscuits.pieces.assign(biscuit.begin(), biscuit.end());
    biscuits.probe = tipProbe;
}

// ---- the turn and its hints ------------------------------------------------------

void Tiramisu_Level3::onToolEntry(int oldIndex) {
    if (oldIndex != 0) return;
    TouchStatus(false);
    leftPlate->runAction(act::sequence({act::moveTo(0.75f, t(223, 685)), callHandIndication()}));
    for (int i = 0; i < kBiscuitCount; ++i) biscuit[i]->runAction(act::moveTo(0.75f, biscuitSlotTable[i]));
}

void Tiramisu_Level3::showHint() {
    if (toolIndex != kBiscuitTurn) return;
    if (soakedFlag == 0) {
        ArrowMove(hintHand(), t(220, 900), 210.f, 1);
    } else {
        ArrowMove(hintHand(), t(405, 520), 210.f, 2);
    }
}

void Tiramisu_Level3::onHandIndication() { showHint(); }

void Tiramisu_Level3::stepTask(int n) {
    Sprite* selected = biscuit[selectedBiscuit];
    switch (n) {
        case kUnderTheSurface:
            coffeeBack->setLocalZOrder(5);
            selected->setLocalZOrder(6);
            coffeeFront->setLocalZOrder(7);
            break;
        case kAboveTheSurface:
            coffeeBack->setLocalZOrder(5);
            coffeeFront->setLocalZOrder(6);
            selected->setLocalZOrder(7);
            break;
        default:
            break;
    }
}

void Tiramisu_Level3::changeTexture() { biscuit[selectedBiscuit]->setTexture("tiramisu3_biscuit2.png"); }

// ---- touches -------------------------------------------------------------------

bool Tiramisu_Level3::qualifies(int index) const {
    // Fresh biscuits while none waits above the coffee; then only the soaked one.
    return biscuit[index]->getTag() == (soakedFlag == 0 ? armedTag : usedTag);
}

void Tiramisu_Level3::touchBegan() {
    // One biscuit at a time: a second finger picks nothing while one is
    // carried, or the first would be left lying where it was.
    if (dragging != 0) return;
    const bool fresh = soakedFlag == 0;
    // Where a biscuit picked now is to go: the coffee, or the right plate.
    dropHints[kBiscuitTurn] = fresh ? Hint{t(405, 520), 210.f, 2} : Hint{t(610, 900), 210.f, 2};
    const int index = biscuits.pick(*this, [this](int i) { return qualifies(i); });
    if (index < 0) return;
    selectedBiscuit = index;
    Sprite* picked = biscuit[index];
    if (fresh) {
        // One still sliding back to its slot keeps its turn.
        if (index >= kLayerSize && picked->getNumberOfRunningActions() == 0) picked->setRotation(0.f);
        coffeeBack->setLocalZOrder(kCoffeeBackZ);
        coffeeFront->setLocalZOrder(kCoffeeFrontZ);
    }
    const int waitingTag = fresh ? armedTag : usedTag;
    for (Sprite* b : biscuit) {
        if (b->getTag() == waitingTag) b->setLocalZOrder(kWaitingZ);
    }
    picked->setLocalZOrder(kCarriedZ);
}

void Tiramisu_Level3::touchMoved() {
    if (dragging != 1 || toolIndex != kBiscuitTurn) return;
    biscuits.follow(*this, selectedBiscuit);
    const int tag = biscuit[selectedBiscuit]->getTag();
    if (biscuits.meets(selectedBiscuit, dropZone) && tag == armedTag && soakedFlag == 0) {
        dip();
    } else if (biscuits.meets(selectedBiscuit, rightPlate) && tag == usedTag && soakedFlag == 1) {
        lay();
    }
}

void Tiramisu_Level3::touchEnded() {
    if (dragging != 1) return;
    releaseCommon();
    Sprite* b = biscuit[selectedBiscuit];
    if (soakedFlag == 1) {
        b->runAction(act::sequence({act::moveTo(0.3f, t(405, 385)), callHandIndication()}));
        return;
    }
    if (selectedBiscuit >= kLayerSize) b->setRotation(90.f);
    b->runAction(act::sequence({act::moveTo(0.3f, biscuitSlotTable[selectedBiscuit]), callHandIndication()}));
}

// ---- dip and lay -----------------------------------------------------------------

void Tiramisu_Level3::dip() {
    recipe::PieceCarry::land(*this, /*locksInput=*/true);
    Sprite* b = biscuit[selectedBiscuit];
    b->setTag(usedTag);
    soakedFlag = 1;
    coffeeBack->runAction(act::waves3D(1.f, 5, 7, 5, 5.f));
    coffeeFront->runAction(act::waves3D(1.f, 5, 7, 5, 5.f));
    b->runAction(act::sequence({
        act::moveTo(0.5f, t(405, 420)),
        callSound(kGelSound),
        callTask(kUnderTheSurface),
        act::moveTo(0.25f, t(405, 360)),
        act::call([this] { changeTexture(); }),
        act::moveTo(0.25f, t(405, 385)),
        callTask(kAboveTheSurface),
        act::delay(0.2f),
        callHandIndication(),
    }));
    if (rightPlate->getOpacity() == recipe::opacityFull) {
        // Brought in once, with the first dip.
        rightPlate->setOpacity(recipe::opacityMark);
        rightPlate->runAction(act::sequence({act::delay(0.7f), act::moveTo(0.5f, t(623, 685))}));
    }
}

void Tiramisu_Level3::lay() {
    onFeedBackSound();
    // Laying keeps input: the next fresh biscuit may be picked at once.
    recipe::PieceCarry::land(*this, /*locksInput=*/false);
    Sprite* b = biscuit[selectedBiscuit];
    b->setTag(0);
    soakedFlag = 0;
    b->setLocalZOrder(kFirstLaidZ + laidCount);
    laidCount += 1;
    if (selectedBiscuit < kLayerSize) b->setRotation(90.f);
    if (laidCount == kLayerSize && secondLayerOpen == 0) {
        secondLayerOpen = 1;
        for (int i = 0; i < kLayerSize; ++i) biscuit[i]->setTag(armedTag);
    }
    const Vec2 slot = biscuitSlotTable[kBiscuitCount - 1 + laidCount];
    if (laidCount < kBiscuitCount) {
        b->runAction(act::sequence({act::moveTo(0.5f, slot), act::call([this] { afterLay(); })}));
        return;
    }
    leftPlate->runAction(act::sequence({act::delay(0.7f), act::moveTo(0.5f, t(-545, 685))}));
    b->runAction(act::sequence({act::moveTo(0.5f, slot), callTask(kCompletion)}));
}

// Input never went away for the lay, so its end only gives the hint back.
// Running HandIndication here would hand input back 0.3 s later even if the
// next biscuit is being dipped by then, and the soaking biscuit could be
// snatched out of the coffee before its sequence ends. Once another biscuit is
// carried or dipped, that one's own ending shows the hint.
void Tiramisu_Level3::afterLay() {
    if (dragging == 0 && soakedFlag == 0) showHint();
}
