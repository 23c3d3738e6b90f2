/*
 * Lets the player tap decorations onto a cake, with the taps and lists handled by decorationPanel
 * and the picture by snapshot. addSprites() must run in its given order, because panelConfig()
 * copies out the plate, the cake and the markers made before it. Afterwards tab presses, item
 * presses and touches are passed straight on to the panel. onLevelCompleted() ends the step: it
 * leaves the destination in global variables, opens the loading screen and captures the cake.
 */
#include "recipes/tiramisu/Tiramisu_Level7.h"

#include <algorithm>
#include <functional>
#include <string>

#include "app/GameState.h"
#include "app/SceneKit.h"
#include "menus/RingAlertExtra.h"

using namespace eng;
using recipe::DecorationPanel;

namespace {

recipe::StepParams decoratingParams() {
    recipe::StepParams p;
    p.name = "Tiramisu_Level7";
    p.tableFactor = 0.f;
    p.backgroundPicture = "bg.png";
    p.tablePicture = "bg_table.png";
    p.tableAt = {384, 322};
    // The banner stays away while the cake is decorated.
    p.banner = recipe::Banner::Hide;
    p.adManage = true;
    p.hands = recipe::HandScaling::ByMin;
    p.firstFullSizeHand = 5;
    p.handZ = 12;
    // panelConfig() gives the panel the same hand number, so change both together.
    p.hintHand = 6;
    p.card = recipe::CardOpening::None;
    p.notesAndBoard = false;
    // No completionTask and no Next_Wait: the panel shows Next, and Next
    // leaves through the loading screen.
    return p;
}

}  // namespace

Scene* Tiramisu_Level7::createScene() { return buildScene<Tiramisu_Level7>(); }

Tiramisu_Level7::Tiramisu_Level7() : RecipeStep(decoratingParams()) {}

Tiramisu_Level7::~Tiramisu_Level7() = default;

bool Tiramisu_Level7::init() {
    if (!RecipeStep::init()) return false;
    // The build keeps only the touch listener and the menu locked: the tabs
    // and the list answer at once, so a tab may be pressed while the tabs
    // still fly in; the rest comes on when they are in.
    decorationPanel.setInput(true);
    // Comes back as stepTask(kTabsFlyInTask), which starts the flight and the timer that ends the
    // input lock.
    DelayTask(kTabsFlyInTask);
    return true;
}

// The last argument is the scale, and every sprite goes in at z 0. Tiramisu_Level6 makes calls of
// the same shape but ends them with whole numbers such as 0 or 11 and sets the scale apart; a call
// copied from there with 0 would shrink the sprite to nothing here.
Sprite* Tiramisu_Level7::addSprite(const char* picture, const char* name, Node* parent, Vec2 at, float scale) {
    Sprite* sprite = Sprite::create(picture);
    sprite->setName(name);
    sprite->setPosition(at);
    sprite->setScale(scale);
    parent->addChild(sprite, 0);
    return sprite;
}

// The order of the points matters, since both the marker scales and the sprinkles' firstMarker
// split the list at kRimMarkers: 32 on the rim, then 25 inside, 57 in all. A rim point added must
// go in before index 32 and kRimMarkers must grow with it.
const std::vector<Vec2>& Tiramisu_Level7::markerPoints() {
    // 0-31 run round the rim of the cake's top, 32-56 lie inside it.
    static const std::vector<Vec2> points = {
        {67.51642f, 280.7272f}, {66.5181f, 253.7717f},  {61.52628f, 227.8144f}, {57.53287f, 203.8538f},
        {52.54108f, 186.8817f}, {45.55258f, 168.9113f}, {71.50989f, 169.9097f}, {99.46384f, 170.908f},
        {125.4211f, 173.9031f}, {148.3834f, 173.9031f}, {172.3439f, 171.9064f}, {203.293f, 171.9064f},
        {233.2437f, 172.9047f}, {264.1927f, 172.9047f}, {294.1434f, 170.908f},  {325.0925f, 170.908f},
        {351.0498f, 168.9113f}, {349.0531f, 194.8685f}, {343.063f, 218.8292f},  {337.0728f, 241.7913f},
        {331.0826f, 269.7453f}, {328.0876f, 280.7272f}, {302.1303f, 280.7272f}, {277.1714f, 277.7322f},
        {253.2108f, 276.7339f}, {231.2469f, 277.7322f}, {205.2897f, 276.7339f}, {181.3291f, 277.7322f},
        {159.3653f, 276.7339f}, {137.4014f, 276.7339f}, {114.4392f, 275.7355f}, {92.47534f, 276.7339f},
        {99.6528f, 243.7305f},  {134.5953f, 243.7305f}, {165.5444f, 241.7339f}, {195.4951f, 240.7355f},
        {228.4409f, 241.7339f}, {258.3915f, 239.7371f}, {286.3455f, 240.7355f}, {307.311f, 244.7289f},
        {316.2963f, 204.7946f}, {283.3505f, 205.793f},  {253.3997f, 204.7946f}, {221.4524f, 204.7946f},
        {198.4901f, 204.7946f}, {170.5362f, 204.7946f}, {140.5854f, 205.793f},  {118.6216f, 205.793f},
        {107.6397f, 220.7684f}, {97.65613f, 223.7634f}, {85.67581f, 201.7996f}, {112.6315f, 203.7963f},
        {278.3587f, 244.7289f}, {239.4228f, 247.7239f}, {198.4901f, 246.7256f}, {168.5395f, 249.7206f},
        {188.5066f, 205.793f},
    };
    return points;
}

void Tiramisu_Level7::addSprites() {
    const float rm = ratioMin;

    plateSprite = addSprite("tiramisu6_plate.png", "plateSprite", this, s(344, 355), rm);
    cakeSprite = addSprite("tiramisu6_cake.png", "cakeSprite", this, s(344, 355) + cakeOffset(), rm);
    cocoaLayer = addSprite("tiramisu6_cocoa.png", "cocoaLayer", cakeSprite, centreOf(cakeSprite), 1.f);
    // Uses the ratioMin that onLevelCompleted() later passes as dishScale, so canvas and cake keep
    // their proportion. At ratioMin 1, a cake 400 wide gets 400 * 1.25 = 500, which leaves 50 on
    // each side.
    snapshot.create(this, cakeSprite->getTexture(), rm * kSnapshotMargin);

    std::vector<float> scales(markerPoints().size(), 1.5f);
    // Needs at least kRimMarkers points, or the fill would run past the end of the vector.
    std::fill(scales.begin(), scales.begin() + kRimMarkers, 1.f);
    placementMarker = recipe::DecorationPanel::addPlacementMarkers(cakeSprite, markerPoints(), scales);

    decorationPanel.build(*this, panelConfig());

    // Next leaves at once, without the usual pulse.
    nextButton->setCallback([this](Node* sender) { onLevelCompleted(sender); });
}

recipe::DecorationPanel::Config Tiramisu_Level7::panelConfig() {
    const float rm = ratioMin;
    recipe::DecorationPanel::Config c;
    c.panelPicture = "grid.png";
    c.panelStart = s(-100, 530);
    c.panelIn = s(88, 530);
    c.onTab = [this](Node* sender) { btnAction(sender); };

    struct TabSetting {
        const char* tabPicture;
        const char* kind;
        int items;
        int firstKey;
        int keyedItems;
        float placedScale;
        float innerHeight;
        int firstMarker;
    };
    // Odd items up to the last keyed one are locked, each by the next key.
    const TabSetting settings[DecorationPanel::kTabs] = {
        {"BT_sprinkle.png", "sprinkle", 16, 18, 15, 0.7f, 1650.f, kRimMarkers},
        {"BT_candy.png", "candy", 16, 26, 15, 0.6f, 1650.f, 0},
        {"BT_fruit.png", "fruit", 13, 34, 11, 0.6f, 1350.f, 0},
    };
    const Vec2 ends[DecorationPanel::kTabs] = {s(130, 85), s(385, 85), s(640, 85)};
    // The handler names do not match the lists. By position, FruitChange serves the sprinkles,
    // MeetChange the candy and VegetableChange the fruit, and they pass tab numbers 1 to 3 to
    // itemPressed() where this array counts from 0.
    const std::function<void(Node*)> handlers[DecorationPanel::kTabs] = {
        [this](Node* sender) { FruitChange(sender); },
        [this](Node* sender) { MeetChange(sender); },
        [this](Node* sender) { VegetableChange(sender); },
    };
    for (int t = 0; t < DecorationPanel::kTabs; ++t) {
        const TabSetting& set = settings[t];
        recipe::DecorationTab& tab = c.tabs[std::size_t(t)];
        const std::string kind = set.kind;
        tab.tabPicture = set.tabPicture;
        tab.tabStart = s(150.f + 200.f * float(t), -200);
        tab.tabEnd = ends[t];
        tab.itemCount = set.items;
        tab.itemPattern = kind + "_thumb%d.png";
        tab.placedPattern = kind + "_%d.png";
        tab.unlockKeyTable.assign(std::size_t(set.keyedItems), 0);
        // Every second entry takes a key and the others stay 0. Sprinkles fill i = 0, 2 to 14 with
        // 18 to 25, candy takes 26 to 33 and fruit, ending at i = 10, takes 34 to 39. The ranges
        // touch, so one more locked sprinkle would share key 26 with the first candy. The table is
        // also shorter than the list: 15 entries for 16 items, 11 for 13.
        for (int i = 0, key = set.firstKey; i < set.keyedItems; i += 2) tab.unlockKeyTable[std::size_t(i)] = key++;
        // Item i (from 0) at listTop - 100 (i + 1): the first item 50 below
        // the inner height.
        tab.innerHeight = set.innerHeight;
        // With 16 items the list top is 1700 and the last item lies at 1700 - 1600 = 100; with 13
        // it is 1400 - 1300 = 100 again. A changed item count therefore needs innerHeight moved by
        // 100 per item.
        tab.listTop = set.innerHeight + 50.f;
        tab.placedScale = set.placedScale;
        tab.firstMarker = set.firstMarker;
        tab.onItem = handlers[t];
    }

    // Plate and cake both shift by 115 to the right, from 344 to 459, and the cake keeps its
    // offset, so it stays in place on the plate.
    c.dishMoves = {{plateSprite, s(459, 355)}, {cakeSprite, s(459, 355) + cakeOffset()}};
    c.placementMarkers = placementMarker;
    c.placeSpace = cakeSprite;
    c.placeParent = cakeSprite;
    c.nextAfter = 5;
    c.starsOnNext = false;
    c.hintHand = 6;
    c.hintAnchor = plateSprite;
    c.hintOffset = {-100.f * rm, 180.f * rm};
    c.hintRotation = 180.f;
    c.hintType = 2;
    return c;
}

void Tiramisu_Level7::setOwnInput(bool on) { decorationPanel.setInput(on); }

// No recipe card opens here, so every close signal (exit prompt, video
// offer) only gives input back.
void Tiramisu_Level7::onFirstPopupClosed() { TouchStatus(true); }

void Tiramisu_Level7::onEveryFrame() { decorationPanel.pollLocks(); }

void Tiramisu_Level7::stepTask(int n) {
    if (n == kTabsFlyInTask) {
        decorationPanel.flyIn();
        // The flight is not waited for: the fixed 2 seconds run beside it, so a longer flight
        // needs a longer delay here.
        runAction(act::sequence({act::delay(2.0f), callTouchStatus(true)}));
    }
}

void Tiramisu_Level7::btnAction(Node* sender) { decorationPanel.btnAction(sender); }
void Tiramisu_Level7::FruitChange(Node* sender) { decorationPanel.itemPressed(1, sender); }
void Tiramisu_Level7::MeetChange(Node* sender) { decorationPanel.itemPressed(2, sender); }
void Tiramisu_Level7::VegetableChange(Node* sender) { decorationPanel.itemPressed(3, sender); }

void Tiramisu_Level7::touchBegan() { decorationPanel.place(touchPoint); }

void Tiramisu_Level7::touchEnded() { decorationPanel.touchEnded(); }

// The effects are stopped before the button sound is played, or the stop would cut that sound too.
// The destination and the alert index are set before RingAlertExtra is created, so they are in
// place whenever it reads them. If create() returns null, no loading screen is added but the cake
// is still captured.
void Tiramisu_Level7::onLevelCompleted(Node*) {
    game::stopAllEffects();
    game::playEffect(game::kButtonSound);
    // adTypeIndex stays as the earlier steps left it: the loading screen
    // checks for an interstitial when they asked for it.
    loadingScreenTag = kDestPizzaEatServe;
    TouchStatus(false);
    AlertIndexEx = kLoadingScreen;
    if (RingAlertExtra* loading = RingAlertExtra::create()) addChild(loading, kLoadingZ, kLoadingTag);

    recipe::DishSnapshot::Capture cake;
    // The placed decorations are children of the cake and belong to the captured dish; the plate
    // is a sibling and does not.
    cake.dish = cakeSprite;
    cake.dishScale = ratioMin;
    cake.fileName = recipe::kBakedSnapshotFile;
    cake.previewParent = this;
    cake.previewAt = s(700, 555);
    snapshotPreview = snapshot.capture(cake);
}
