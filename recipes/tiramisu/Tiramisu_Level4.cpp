/*
 * Builds the dessert in five turns, with toolIndex deciding in each touch handler whether the
 * cream or the biscuit branch runs. A cream turn has two halves split by creamOnTray: while it is
 * 0 the spoon scoops and carries, and after dropCream sets it to 1 the same spoon rubs with the
 * spreading entry at creamCount - 1. A biscuit turn hides a plate biscuit and shows the next tray
 * biscuit, counted by trayLaidIndex. Turns advance through ToolEntry, queued when a layer is
 * spread or its fourth biscuit is laid, while HandIndication arms the targets of the current turn.
 */
#include "recipes/tiramisu/Tiramisu_Level4.h"

#include <string>

#include "app/GameState.h"
#include "app/SceneKit.h"
#include "app/ScreenManager.h"

using namespace eng;
using recipe::armedTag;
using recipe::usedTag;

namespace {

recipe::StepParams layeringParams() {
    recipe::StepParams p;
    p.name = "Tiramisu_Level4";
    p.tableFactor = 370.f;
    p.backgroundPicture = "bg1.png";
    p.tablePicture = "bg1_table.png";
    p.tableAt = {384, 425};
    p.boardPicture = "ingredients_tiramisu.png";
    p.guards.moreGames = true;
    p.guards.ingredients = true;
    // The ingredients board only shows from the notes icon; the build step
    // opens the recipe card itself.
    p.card = recipe::CardOpening::InBuild;
    p.cardPage = 4;
    p.hintDelay = 0.3f;
    p.completionTask = 15;
    // Straight on to the freezer; the interstitial check waits in the globals
    // for the next loading screen.
    p.leave.number = 2;
    p.leave.go = &ScreenManager::onTiramisu_Level5;
    p.leave.setsInterstitialCheck = true;
    p.leave.destination = kDestTiramisuLevel5;
    p.leave.locksInput = true;
    p.soundGate = Tiramisu_Level4::kScrubGate;
    // Number 9 is the one dropCream passes to DelaySound when the spoon starts to pour.
    p.sounds = {{9, "buter.mp3", false}};
    return p;
}

// The plain picture has to come back whenever rubbing stops: on leaving the stir zone, on lifting
// the finger and when the layer is finished.
constexpr const char* kSpoonPicture = "tiramisu4_spoon1.png";
constexpr const char* kSpreadingSpoonPicture = "tiramisu4_spoon2.png";

// How far the bowl's cream has shrunk after the scoop of each cream turn.
float bowlCreamAfterScoop(int turn) {
    // These are absolute scales for scaleTo, not factors on the current size, so the cream goes 1,
    // 0.9, 0.8, 0.7 over turns 1, 3 and 5.
    switch (turn) {
        case 1: return 0.9f;
        case 3: return 0.8f;
        default: return 0.7f;
    }
}

}  // namespace

// Indexed by the order of laying, not by which plate biscuit was taken. Slots 0-3 run down the
// tray at x 190, slots 4-7 run across it at y 190 and hold the biscuits turned by 90 degrees.
const std::array<Vec2, Tiramisu_Level4::kBiscuits> Tiramisu_Level4::traySlotTable = {{
    {190, 280}, {190, 227}, {190, 174}, {190, 118}, {115, 190}, {160, 190}, {210, 190}, {255, 190},
}};

// Indexed by the plate biscuit itself and also used as its home when it is let go. Biscuits 0-3
// form the turned row at y 145, 4-7 the upright column at x 140.
const std::array<Vec2, Tiramisu_Level4::kBiscuits> Tiramisu_Level4::plateSlotTable = {{
    {70, 145}, {120, 145}, {165, 145}, {210, 145}, {140, 211}, {140, 158}, {140, 105}, {140, 56},
}};

Scene* Tiramisu_Level4::createScene() { return buildScene<Tiramisu_Level4>(); }

Tiramisu_Level4::Tiramisu_Level4() : RecipeStep(layeringParams()) {}

Tiramisu_Level4::~Tiramisu_Level4() = default;


// ---- stage -------------------------------------------------------------------

void Tiramisu_Level4::addSprites() {
    // Serves both kinds of turn: it is the area rubbed with the spoon and the target a carried
    // biscuit must meet. It stays hidden because only its box matters, so changing its scale
    // affects spreading and laying alike.
    stirZone = addSprite("detectDiff.png", "stirZone", this, t(402, 380), 11);
    stirZone->setScale(4.5f * ratioX, 4.f * ratioY);
    stirZone->setVisible(false);
    stirZone->setOpacity(70);

    dropZone = addSprite("detect_hotizontal.png", "dropZone", this, t(405, 500), 11);
    dropZone->setScale(2.f * ratioX, 1.5f * ratioY);
    dropZone->setVisible(false);
    dropZone->setOpacity(50);

    // One probe is shared by the spoon and the biscuits. The spoon uses it with an offset from its
    // centre, the biscuits with none.
    tipProbe = addSprite("detectSpr_img.png", "tipProbe", this, s(502, 394), 11);
    tipProbe->setScale(ratioX, ratioY);
    tipProbe->setVisible(false);
    tipProbe->setOpacity(50);

    // The order matters: the two setup calls copy sprite pointers, so the sprites must exist
    // first, and setUpSpreading reads the probe offset that setUpTools stores in creamTool.
    addTray();
    addTools();
    setUpTools();
    setUpSpreading();
}

void Tiramisu_Level4::addTray() {
    tray = addSprite("tiramisu4_tray.png", "tray", this, t(405, 370), 2);
    tray->setScale(ratioMin);

    // The dessert stacks from the bottom by z-order inside the tray: each
    // cream layer is a blob and its spread layer (each alone in a grid node,
    // so the rubbing ripples only the cream), with a biscuit layer between
    // two cream layers.
    for (int i = 0; i < kCreamLayers; ++i) {
        const std::string number = std::to_string(i + 1);
        blobGrid[i] = GridNode::create();
        blobGrid[i]->setName("creamBlobGrid" + number);
        // Blobs get z 1, 4, 7 and their spread layers 2, 5, 8, which leaves 3 and 6 free for the
        // two biscuit layers.
        tray->addChild(blobGrid[i], 1 + 3 * i);
        creamBlob[i] = addSprite("tiramisu4_tray_1.png", "creamBlob" + number, blobGrid[i], centreOf(tray), 0);
        creamBlob[i]->setOpacity(0);

        layerGrid[i] = GridNode::create();
        layerGrid[i]->setName("spreadLayerGrid" + number);
        tray->addChild(layerGrid[i], 2 + 3 * i);
        // The blob picture is the same for each layer, but the spread pictures differ: i = 0, 1, 2
        // gives numbers 2, 3, 4.
        const std::string picture = "tiramisu4_tray_" + std::to_string(i + 2) + ".png";
        spreadLayer[i] = addSprite(picture.c_str(), "spreadLayer" + number, layerGrid[i], centreOf(tray), 0);
        spreadLayer[i]->setOpacity(0);
    }
    for (int i = 0; i < kBiscuits; ++i) {
        const bool secondLayer = i >= kBiscuitsPerLayer;
        trayBiscuits[i] = addSprite("tiramisu3_biscuit2.png", "trayBiscuits" + std::to_string(i), tray,
                                    traySlotTable[i], secondLayer ? 6 : 3);
        trayBiscuits[i]->setVisible(false);
        if (secondLayer) trayBiscuits[i]->setRotation(90);
    }
}

void Tiramisu_Level4::addTools() {
    // Bowl and spoon start off the left edge and both travel 768 design units in the same time
    // (-618 to 150, -533 to 235), so the spoon keeps its place relative to the bowl while they
    // slide in.
    creamBowl = addSprite("tiramisu4_bowl.png", "creamBowl", this, t(-618, 690), 1);
    creamBowl->setScale(ratioMin);
    bowlCream = addSprite("tiramisu4_bowl1.png", "bowlCream", creamBowl, centreOf(creamBowl), 1);

    creamSpoon = addSprite(kSpoonPicture, "creamSpoon", this, t(-533, 747), 7);
    creamSpoon->setScale(ratioMin);
    creamSpoon->setOpacity(recipe::opacityFull);
    spoonLoad = addSprite("tiramisu4_spoon3.png", "spoonLoad", creamSpoon, centreOf(creamSpoon), 7);
    spoonLoad->setOpacity(0);

    biscuitPlate = addSprite("tiramisu3_plate.png", "biscuitPlate", this, t(1403, 695), 2);
    biscuitPlate->setScale(ratioMin);
    for (int i = 0; i < kBiscuits; ++i) {
        plateBiscuits[i] = addSprite("tiramisu3_biscuit2.png", "plateBiscuits" + std::to_string(i), biscuitPlate,
                                     plateSlotTable[i], 3);
        if (i < kBiscuitsPerLayer) plateBiscuits[i]->setRotation(90);
    }
}

void Tiramisu_Level4::setUpTools() {
    creamTool.tool = creamSpoon;
    creamTool.probe = tipProbe;
    creamTool.probeOffset = {-120.f * ratioX, -105.f * ratioMin};
    creamTool.zone = dropZone;
    creamTool.readySpot = t(235, 747);
    creamTool.returnTime = 0.3f;
    creamTool.load = spoonLoad;

    // The upright biscuits (4-7) make the first layer and are asked first.
    biscuits.pieces.assign(plateBiscuits.begin(), plateBiscuits.end());
    biscuits.searchOrder = {4, 5, 6, 7, 0, 1, 2, 3};
    biscuits.probe = tipProbe;
    biscuits.probeOffset = {0, 0};

    // Fills the arming and drop hint tables before the first turn. It must follow the creation of
    // the spoon, whose pointer is stored in the rows.
    setCreamOnTray(0);
}

void Tiramisu_Level4::setUpSpreading() {
    for (int i = 0; i < kCreamLayers; ++i) {
        recipe::PacedIncrements& spread = spreading[i];
        spread.tool = creamSpoon;
        spread.area = stirZone;
        spread.probe = tipProbe;
        spread.probeOffset = creamTool.probeOffset;
        spread.timerNode = background;
        spread.period = kSpreadPeriod;
        spread.property = recipe::opacityProperty();
        // Each unit thins the blob by 10 and thickens the layer by 10; the
        // unit that finds the blob below 31 ends the spreading.
        spread.stages = {{
            .worked = creamBlob[i],
            .grid = blobGrid[i],
            .startValue = 255.f,
            .tick = -10.0,
            .threshold = 30.0,
            .thresholdBeforeUnit = true,
            .counterpart = spreadLayer[i],
            .counterpartGrid = layerGrid[i],
        }};
        spread.ripple = {5.f, 20, 15, 10, 10.f};
        spread.sound = "scrubber.mp3";
        // Runs on contact changes between the spoon's probe and the stir zone. Leaving the zone
        // silences every effect, not just the scrubbing sound.
        spread.onContact = [this](bool onArea) {
            if (onArea) {
                hintHand()->setVisible(false);
                creamSpoon->setTexture(kSpreadingSpoonPicture);
            } else {
                creamSpoon->setTexture(kSpoonPicture);
                game::stopAllEffects();
            }
        };
        spread.onComplete = [this] { finishSpreading(); };
        // The turn advances only after the spoon is back at its resting spot, the same point as
        // creamTool.readySpot, so the next cream turn finds it there.
        spread.onLeave = [this] {
            creamSpoon->runAction(act::sequence({act::moveTo(0.5f, t(235, 747)), callToolEntry()}));
        };
    }
}

// Change creamOnTray through this method only: the hint tables hold copies of the positions chosen
// here, and writing the field alone would leave the hand pointing at the bowl while the cream
// waits on the tray, or the reverse.
void Tiramisu_Level4::setCreamOnTray(int value) {
    creamOnTray = value;
    const Hint atRest = creamOnTray ? Hint{t(550, 530), 210.f, 2} : Hint{t(235, 850), 210.f, 2};
    const Hint carried = creamOnTray ? Hint{t(405, 560), 210.f, 1} : Hint{t(405, 520), 210.f, 2};
    const Hint overPlate{t(635, 900), 230.f, 2};
    // The biscuit rows carry no sprite because four biscuits are armed at once, which
    // onHandIndication does itself.
    armingTable = {
        {1, creamSpoon, armedTag, atRest}, {2, nullptr, armedTag, overPlate}, {3, creamSpoon, armedTag, atRest},
        {4, nullptr, armedTag, overPlate}, {5, creamSpoon, armedTag, atRest},
    };
    dropHints = {
        {1, carried}, {2, {t(405, 520), 210.f, 2}}, {3, carried}, {4, {t(384, 750), 210.f, 2}}, {5, carried},
    };
}

// Repeats the hint of the biscuit turns between two biscuits of one layer, without arming
// anything.
void Tiramisu_Level4::biscuitHint() { ArrowMove(hintHand(), t(635, 900), 230.f, 2); }

// ---- turns -------------------------------------------------------------------

void Tiramisu_Level4::onToolEntry(int oldIndex) {
    // oldIndex is the turn just finished, so case 0 prepares turn 1 and case 1 brings the plate in
    // for turn 2. After turns 2 to 4 the next tool is already on stage and can be armed at once.
    switch (oldIndex) {
        case 0:
            TouchStatus(false);
            creamBowl->runAction(act::sequence({act::moveTo(0.75f, t(150, 690)), callHandIndication()}));
            creamSpoon->runAction(act::moveTo(0.75f, t(235, 747)));
            break;
        case 1:
            TouchStatus(false);
            biscuitPlate->runAction(act::sequence({act::moveTo(0.75f, t(635, 695)), callHandIndication()}));
            break;
        case 2:
        case 3:
        case 4:
            HandIndication();
            break;
        case 5:
            requestCompletion();
            break;
        default:
            break;
    }
}

void Tiramisu_Level4::onHandIndication() {
    // This arms all four biscuits of the layer, including ones already laid, so it must run just
    // once per biscuit turn. That is why laying and releasing a biscuit show the hint directly
    // instead of calling HandIndication.
    if (!isBiscuitTurn(toolIndex)) return;
    // Turn 2 lays the upright biscuits, turn 4 the crossed ones.
    const int first = toolIndex == 2 ? kBiscuitsPerLayer : 0;
    for (int i = first; i < first + kBiscuitsPerLayer; ++i) plateBiscuits[i]->setTag(armedTag);
}

// ---- touches -------------------------------------------------------------------

void Tiramisu_Level4::touchBegan() {
    if (isCreamTurn(toolIndex)) {
        // Read before the tap, because a scooping tap changes the loaded state. A tap on a loaded
        // spoon merely picks it up and must not shrink the bowl's cream again.
        const bool scoops = !creamTool.loaded();
        if (creamTool.tap(*this) && scoops) {
            bowlCream->runAction(act::sequence({act::delay(0.5f), act::scaleTo(0.5f, bowlCreamAfterScoop(toolIndex))}));
        }
    } else if (isBiscuitTurn(toolIndex)) {
        pickBiscuit();
    }
}

void Tiramisu_Level4::touchMoved() {
    if (dragging != 1) return;
    if (isCreamTurn(toolIndex)) {
        if (creamOnTray == 0) {
            if (creamTool.carry(*this)) {
                dropCream();
            } else {
                creamSpoon->setTexture(kSpoonPicture);
                game::stopAllEffects();
            }
        } else if (creamCount >= 1 && creamCount <= kCreamLayers) {
            // Cream turns 1, 3 and 5 work entries 0, 1 and 2. The range check above keeps the
            // index inside the array.
            spreading[creamCount - 1].move(*this);
        }
    } else if (isBiscuitTurn(toolIndex)) {
        if (selectedBiscuit < 0) return;
        biscuits.follow(*this, selectedBiscuit);
        // The tag test keeps a biscuit that is already used from being laid a second time by
        // further moves of the same touch.
        if (biscuits.meets(selectedBiscuit, stirZone) && plateBiscuits[selectedBiscuit]->getTag() == armedTag) {
            layBiscuit();
        }
    }
}

void Tiramisu_Level4::touchEnded() {
    if (dragging == 1) {
        if (isCreamTurn(toolIndex)) {
            releaseSpoon();
        } else if (isBiscuitTurn(toolIndex) && selectedBiscuit >= 0) {
            releaseBiscuit();
        }
    }
    // Cleared last, since releaseBiscuit still needs the index to find the biscuit and its home
    // slot.
    selectedBiscuit = -1;
}

// ---- cream -------------------------------------------------------------------

void Tiramisu_Level4::dropCream() {
    // The spoon is taken over: used, input off, not carried, hint hidden. It
    // keeps its loaded mark until the cream is spread, so the next touch on it
    // picks it up instead of scooping.
    onFeedBackSound();
    // Raised before the blob is fetched below: the first drop makes it 1 and uses blob 0. It is
    // not lowered after spreading, so it keeps naming the current layer.
    creamCount += 1;
    spoonLoad->runAction(act::sequence({act::delay(0.4f), act::fadeTo(3.0f, 0)}));
    spoonLoad->runAction(act::sequence({act::delay(0.5f), act::fadeTo(1.5f, 0)}));
    creamBlob[creamCount - 1]->runAction(recipe::fadeInSequence(0.5f, 1.5f));
    // Must come before the pour ends, because its finish callback runs HandIndication, which
    // should then point at the spoon beside the tray. The turn number does not change here.
    setCreamOnTray(1);
    const Vec2 besideTray = t(525, 460);
    creamSpoon->runAction(recipe::pourSequence({
        .pourPoint = besideTray,
        .moveTime = 0.25f,
        .angle = 15.f,
        .tiltTime = 0.25f,
        .startPour = [this] { DelaySound(9); },
        .pourTime = 1.5f,
        .tiltBackTime = 0.25f,
        // The spoon stays beside the tray for a moment.
        .home = besideTray,
        .homeTime = 0.25f,
        .pause = 0.f,
        .leaveTo = besideTray,
        .leaveTime = -1.f,
        .burst = [this] { DelayParticle(1, tray, centreOf(tray)); },
        .finish = [this] { HandIndication(); },
    }));
}

void Tiramisu_Level4::finishSpreading() {
    const int layer = creamCount - 1;
    creamSpoon->setOpacity(recipe::opacityFull);
    creamSpoon->setTag(usedTag);
    // The rubbing stops short of the end values: from 255 the blob is at 25 after 23 units, and
    // the next unit finds it below 31. Setting both opacities here removes the remaining trace and
    // makes the layer fully opaque.
    creamBlob[layer]->setOpacity(0);
    spreadLayer[layer]->setOpacity(255);
    onFeedBackSound();
    setCreamOnTray(0);
    creamSpoon->setTexture(kSpoonPicture);
    DelayParticle(1, tray, centreOf(tray));
    TouchStatus(false);
}

void Tiramisu_Level4::releaseSpoon() {
    // Before the drop the spoon tool handles the release. Afterwards the spoon returns beside the
    // tray rather than to the bowl, and HandIndication arms it there so the rubbing can be taken
    // up again.
    if (creamOnTray == 0) {
        creamTool.release(*this);
        return;
    }
    releaseCommon();
    if (creamCount >= 1 && creamCount <= kCreamLayers) spreading[creamCount - 1].stopRipples();
    creamSpoon->setTexture(kSpoonPicture);
    creamSpoon->runAction(act::sequence({act::moveTo(0.3f, t(525, 460)), callHandIndication()}));
}

// ---- biscuits -------------------------------------------------------------------

void Tiramisu_Level4::pickBiscuit() {
    // One biscuit at a time: a second finger picks nothing while one is carried.
    if (dragging != 0) return;
    const int index = biscuits.pick(*this, [this](int i) { return plateBiscuits[i]->getTag() == armedTag; });
    if (index < 0) return;
    selectedBiscuit = index;
    // Raises the carried biscuit above its neighbours. Picking 5 puts 0-3 at z 1, the other
    // uprights at 2 and biscuit 5 at 3. When a crossed one is picked, the uprights are already
    // laid and hidden, so their order can stay.
    for (int i = 0; i < kBiscuitsPerLayer; ++i) plateBiscuits[i]->setLocalZOrder(1);
    if (index >= kBiscuitsPerLayer) {
        for (int i = kBiscuitsPerLayer; i < kBiscuits; ++i) plateBiscuits[i]->setLocalZOrder(2);
    }
    plateBiscuits[index]->setLocalZOrder(3);
}

void Tiramisu_Level4::layBiscuit() {
    // trayLaidIndex starts at -1 and ends at 7, so this stops an index of 8 from reaching the tray
    // array.
    if (trayLaidIndex + 1 >= kBiscuits) return;
    recipe::PieceCarry::land(*this, true);
    onFeedBackSound();
    Sprite* laid = plateBiscuits[selectedBiscuit];
    laid->setTag(usedTag);
    trayLaidIndex += 1;
    // The plate biscuit never moves into the tray: it vanishes and the next tray biscuit appears
    // in its fixed slot. Taking plate biscuit 6 first still shows tray biscuit 0.
    laid->setVisible(false);
    trayBiscuits[trayLaidIndex]->setVisible(true);
    // True at index 3 and 7, the last biscuit of each layer. Both advance the turn, and 7 also
    // sends the empty plate off stage.
    if (trayLaidIndex % kBiscuitsPerLayer == kBiscuitsPerLayer - 1) {
        runAction(act::sequence({act::delay(0.2f), callToolEntry()}));
        if (trayLaidIndex == kBiscuits - 1) biscuitPlate->runAction(act::moveTo(0.5f, t(1403, 695)));
    } else {
        runAction(act::sequence({act::delay(0.2f), act::call([this] { biscuitHint(); }), callTouchStatus(true)}));
    }
}

void Tiramisu_Level4::releaseBiscuit() {
    releaseCommon();
    // The biscuit is a child of the plate, so its home slot is given in the plate's own space,
    // without t(). It keeps its armed tag and can be picked again once input is back on.
    plateBiscuits[selectedBiscuit]->runAction(act::sequence({
        act::moveTo(0.3f, plateSlotTable[selectedBiscuit]),
        act::call([this] { biscuitHint(); }),
        callTouchStatus(true),
    }));
}
