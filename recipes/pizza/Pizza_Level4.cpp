/*
 * Sets up the topping scene and leaves nearly all play to decorationPanel, which gets its sprites,
 * tab data and handlers from panelConfig. Touches, item presses and the per-frame lock check are
 * passed straight on to that panel. Closing the first popup starts the slide-in of plate and
 * dough, and stepTask then brings in the tabs. Next puts up the loading screen, captures
 * readyDough and comes back through stepTask to capture bakedTwin, so the raw picture is taken
 * before the baked one.
 */
#include "recipes/pizza/Pizza_Level4.h"

#include <string>

#include "app/GameState.h"
#include "app/SceneKit.h"
#include "menus/RingAlertExtra.h"

using namespace eng;

namespace {

recipe::StepParams toppingParams() {
    recipe::StepParams p;
    p.name = "Pizza_Level4";
    p.tableFactor = 410.f;
    p.backgroundPicture = "bg1.png";
    p.tablePicture = "bg1_table.png";
    p.tableAt = {384, 425};
    p.hands = recipe::HandScaling::ByMin;
    p.firstFullSizeHand = 5;
    p.handZ = 12;
    // panelConfig gives the panel the same hand number for its own hint, so the two have to change
    // together.
    p.hintHand = 6;
    p.card = recipe::CardOpening::InBuild;
    p.cardPage = 3;
    p.boardPicture = "ingredients_pizza.png";
    p.guards.home = true;
    p.guards.sound = true;
    p.guards.moreGames = true;
    p.guards.ingredients = true;
    // No completionTask and no Next_Wait: the panel shows Next, and Next
    // leaves through the loading screen.
    return p;
}

}  // namespace

Scene* Pizza_Level4::createScene() { return buildScene<Pizza_Level4>(); }

Pizza_Level4::Pizza_Level4() : RecipeStep(toppingParams()) {}

Pizza_Level4::~Pizza_Level4() = default;

Sprite* Pizza_Level4::addSprite(const char* picture, const char* name, Vec2 at, float scale) {
    Sprite* sprite = Sprite::create(picture);
    sprite->setName(name);
    sprite->setPosition(at);
    sprite->setScale(scale);
    addChild(sprite, 0);
    return sprite;
}

// The stage comes before the panel because panelConfig copies the sprite pointers; called earlier,
// it would hand over null for plate, dough and twin. Plate and dough start at x 1100, and
// onFirstPopupClosed slides them in from there.
void Pizza_Level4::addSprites() {
    const float rm = ratioMin;

    doughPlate = addSprite("pizza_dough_plate.png", "doughPlate", s(1100, 550), rm);
    readyDough = addSprite("pizza_ready_dough.png", "readyDough", s(1100, 550), rm);
    // Stands from the start at (460, 550), the point dishMoves names for the plate and the dough,
    // so the hidden twin needs no move of its own.
    bakedTwin = addSprite("pizza_baked_ready.png", "bakedTwin", s(460, 550), rm);
    bakedTwin->setVisible(false);
    placementArea = addSprite("pizza_ready_dough.png", "placementArea", s(460, 550), 0.75f * rm);
    placementArea->setVisible(false);
    snapshot.create(this, doughPlate->getTexture(), rm);

    decorationPanel.build(*this, panelConfig());

    // Next leaves at once, without the usual pulse.
    nextButton->setCallback([this](Node* sender) { onLevelCompleted(sender); });
}

recipe::DecorationPanel::Config Pizza_Level4::panelConfig() {
    const float rm = ratioMin;
    recipe::DecorationPanel::Config c;
    c.panelPicture = "grid.png";
    c.panelStart = s(-100, 555);
    c.panelIn = s(88, 570);
    c.onTab = [this](Node* sender) { btnAction(sender); };

    const Vec2 ends[3] = {s(130, 235), s(385, 235), s(640, 235)};
    // The vector is indexed without a bounds check, so it must hold at least three names, in the
    // order of the tabs below.
    for (int t = 0; t < 3; ++t) c.tabs[t].tabPicture = tabPictureNames[std::size_t(t)];
    for (int t = 0; t < 3; ++t) {
        c.tabs[t].tabStart = s(150.f + 200.f * float(t), -200);
        c.tabs[t].tabEnd = ends[t];
        c.tabs[t].placedScale = 0.7f;
    }

    recipe::DecorationTab& fruit = c.tabs[0];
    fruit.itemCount = 12;
    fruit.itemPattern = "pizza_fruit%d.png";
    fruit.twinPattern = "pizza_fruit_bake%d.png";
    // The nonzero numbers run on across the tabs without a repeat: 1 to 6 here, 7 to 11 for meat,
    // 12 to 17 for vegetables. A new one has to stay clear of all three ranges.
    fruit.unlockKeyTable = {1, 0, 2, 0, 3, 0, 4, 0, 5, 0, 6};
    fruit.listTop = 1300;
    // In each tab the inner height is 100 per item plus 50, and listTop is 50 more: 12 items give
    // 1250 and 1300, 10 give 1050 and 1100, 13 give 1350 and 1400. Adjust both along with
    // itemCount.
    fruit.innerHeight = 1250;
    fruit.onItem = [this](Node* sender) { FruitChange(sender); };

    recipe::DecorationTab& meat = c.tabs[1];
    meat.itemCount = 10;
    meat.itemPattern = "pizza_meat%d.png";
    meat.twinPattern = "pizza_meat_bake%d.png";
    meat.unlockKeyTable = {7, 0, 8, 0, 9, 0, 10, 0, 11};
    meat.listTop = 1100;
    meat.innerHeight = 1050;
    meat.onItem = [this](Node* sender) { MeetChange(sender); };

    recipe::DecorationTab& veg = c.tabs[2];
    veg.itemCount = 13;
    veg.itemPattern = "pizza_veg%d.png";
    veg.twinPattern = "pizza_veg_bake%d.png";
    veg.unlockKeyTable = {12, 0, 13, 0, 14, 0, 15, 0, 16, 0, 17};
    veg.listTop = 1400;
    veg.innerHeight = 1350;
    veg.onItem = [this](Node* sender) { VegetableChange(sender); };

    c.dishMoves = {{doughPlate, s(460, 550)}, {readyDough, s(460, 550)}};
    c.placementArea = placementArea;
    c.placeSpace = doughPlate;
    // The two parents are also the nodes that get captured, readyDough for the raw picture and
    // bakedTwin for the baked one.
    c.placeParent = readyDough;
    c.twinParent = bakedTwin;
    c.blockingBoard = ingredientsBoard;
    c.nextAfter = 5;
    c.starsOnNext = true;
    c.hintHand = 6;
    c.hintAnchor = doughPlate;
    c.hintOffset = {-100.f * rm, 180.f * rm};
    c.hintRotation = 180.f;
    c.hintType = 2;
    return c;
}

void Pizza_Level4::setOwnInput(bool on) { decorationPanel.setInput(on); }

void Pizza_Level4::onFirstPopupClosed() {
    // The dish slides in from the right; the tabs follow when it arrives and
    // input returns a second later.
    TouchStatus(false);
    doughPlate->runAction(act::sequence({
        act::delay(0.5f),
        act::moveTo(1.0f, s(384, 550)),
        callSound(2),
        callTask(kTabsFlyInTask),
        act::delay(1.0f),
        callTouchStatus(true),
    }));
    // The dough is a separate child of the scene, not of the plate, so it needs the same delay,
    // duration and target to stay on it.
    readyDough->runAction(act::sequence({act::delay(0.5f), act::moveTo(1.0f, s(384, 550))}));
}

void Pizza_Level4::onEveryFrame() { decorationPanel.pollLocks(); }

void Pizza_Level4::stepTask(int n) {
    if (n == kTabsFlyInTask) {
        decorationPanel.flyIn();
    } else if (n == kBakedSnapshotTask) {
        saveBakedSnapshot();
    }
}

void Pizza_Level4::btnAction(Node* sender) { decorationPanel.btnAction(sender); }
// itemPressed counts the tabs from 1 while c.tabs counts from 0, so fruit is tabs[0] but is
// reported as 1.
void Pizza_Level4::FruitChange(Node* sender) { decorationPanel.itemPressed(1, sender); }
void Pizza_Level4::MeetChange(Node* sender) { decorationPanel.itemPressed(2, sender); }
void Pizza_Level4::VegetableChange(Node* sender) { decorationPanel.itemPressed(3, sender); }

void Pizza_Level4::touchBegan() { decorationPanel.place(touchPoint); }

void Pizza_Level4::touchEnded() { decorationPanel.touchEnded(); }

void Pizza_Level4::onLevelCompleted(Node*) {
    game::stopAllEffects();
    game::playEffect(game::kButtonSound);
    // The ad check, the destination and the alert kind are set before RingAlertExtra is created,
    // so they are in place from its first moment. A null result only skips the loading screen; the
    // captures below still run.
    adTypeIndex = kInterstitialCheck;
    loadingScreenTag = kDestPizzaLevel5;
    TouchStatus(false);
    AlertIndexEx = kLoadingScreen;
    if (RingAlertExtra* loading = RingAlertExtra::create()) addChild(loading, kLoadingZ, kLoadingTag);

    // The raw pizza now; the baked look in a later frame, so that each file
    // holds its own picture.
    recipe::DishSnapshot::Capture raw;
    raw.dish = readyDough;
    raw.dishScale = ratioMin;
    raw.fileName = recipe::kRawSnapshotFile;
    raw.previewParent = this;
    raw.previewAt = s(700, 555);
    if (Sprite* preview = snapshot.capture(raw)) {
        // The number is the list's size before the push, so two successful captures give
        // snapshotPreview0 and snapshotPreview1. A null preview adds nothing, and the next one
        // then takes its number.
        preview->setName("snapshotPreview" + std::to_string(snapshotPreviews.size()));
        snapshotPreviews.push_back(preview);
    }
    runAction(act::sequence({act::delay(0.005f), callTask(kBakedSnapshotTask)}));
}

// Second half of the Next press, reached through stepTask. Scale and preview position repeat those
// of the raw capture, so both pictures come out at the same size.
void Pizza_Level4::saveBakedSnapshot() {
    recipe::DishSnapshot::Capture baked;
    baked.dish = bakedTwin;
    baked.dishScale = ratioMin;
    baked.clearFirst = true;
    baked.fileName = recipe::kBakedSnapshotFile;
    baked.previewParent = this;
    baked.previewAt = s(700, 555);
    if (Sprite* preview = snapshot.capture(baked)) {
        preview->setName("snapshotPreview" + std::to_string(snapshotPreviews.size()));
        snapshotPreviews.push_back(preview);
    }
}
