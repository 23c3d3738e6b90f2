/*
 * Runs the rolling part of the recipe as a chain of turns, each started by onToolEntry() from the
 * index of the turn before. Dusting and dough drop play by themselves and end in callToolEntry();
 * the pin and plate turns end their entrance in callHandIndication() and then wait for the player.
 * The touch handlers choose by toolIndex between two helpers, rolling and doughToPlate, which
 * addSprites() fills beforehand. Four sprites take over from one another as the dough, so their
 * places and scales have to agree. The landing on the plate queues number 15, which opens the next
 * page.
 */
#include "recipes/pizza/Pizza_Level2.h"

#include "app/GameState.h"
#include "app/SceneKit.h"
#include "app/ScreenManager.h"

using namespace eng;
using recipe::armedTag;

namespace {

recipe::StepParams rollingParams() {
    recipe::StepParams p;
    p.name = "Pizza_Level2";
    p.tableFactor = 0.f;
    p.backgroundPicture = "bg1.png";
    p.tablePicture = "bg1_table.png";
    p.tableAt = {384, 445};
    p.hands = recipe::HandScaling::ByMin;
    p.card = recipe::CardOpening::InBuild;
    p.cardPage = 2;
    p.boardPicture = "ingredients_pizza.png";
    p.guards.moreGames = true;
    p.guards.ingredients = true;
    // Number 15 is the page turn to the next step once the dough has landed
    // (completionTask below); no number opens a card.
    p.completionTask = 15;
    // The Next button only answers with isDebug set: a developer's shortcut
    // straight into the tiramisu's freezer step.
    p.leave.number = 1;
    p.leave.go = &ScreenManager::onTiramisu_Level5;
    p.leave.setsInterstitialCheck = true;
    p.leave.destination = kDestTiramisuLevel5;
    p.leave.locksInput = true;
    p.burstGlobalZ = 1.f;
    p.soundGate = 2.5f;
    // Releases here neither stop with the return sound nor hide the hint.
    p.releaseSounds = false;
    // The first value is the number that callSound() is given: dropDough() asks for 3 and
    // dustFlour() for 7.
    p.sounds = {{3, "whoo_came.mp3", false}, {7, "add_powder.mp3", true}};
    return p;
}

}  // namespace

Scene* Pizza_Level2::createScene() { return buildScene<Pizza_Level2>(); }

Pizza_Level2::Pizza_Level2() : RecipeStep(rollingParams()) {}

Pizza_Level2::~Pizza_Level2() = default;


// The position goes to the sprite and only the z-order to the grid, which stays at the parent's
// origin. The sprite's bounding box can therefore be read in the parent's coordinates, as
// touchBegan() does with the rolled dough. The grid comes back through the reference because
// ripples run on it, while moves and scaling run on the returned sprite.
Sprite* Pizza_Level2::addInGrid(const char* picture, const char* name, Node* parent, Vec2 at, int z,
                                GridNode*& grid, const char* gridName) {
    // Alone in its grid node, so a ripple deforms this picture only.
    grid = GridNode::create();
    grid->setName(gridName);
    parent->addChild(grid, z);
    return addSprite(picture, name, grid, at, 0);
}

void Pizza_Level2::addSprites() {
    const float rm = ratioMin;

    tipProbe = addSprite("detectSpr_img.png", "tipProbe", this, s(502, 394), 11);
    tipProbe->setScale(ratioX, ratioY);
    tipProbe->setVisible(false);

    // Starts transparent: dustFlour() fades it in to 255, rolling's hand-over thins it to 150 and
    // the end of the rolling clears it to 0.
    tableFlour = addSprite("pizza_table_flour.png", "tableFlour", this, s(375, 490), 0);
    tableFlour->setScale(rm);
    tableFlour->setOpacity(0);

    flourBag = addSprite("pizza_flour1.png", "flourBag", this, s(998, 792), 0);
    flourBag->setScale(rm);
    // A child of the bag, so it follows the bag's moves and tilt without actions of its own; its
    // position is in the bag's coordinates.
    flourStream = ParticleSystem::create("pourFlour.plist");
    flourStream->setName("flourStream");
    flourStream->setPosition(31, 312);
    flourStream->setScale(0.8f);
    flourStream->setRotation(60);
    flourStream->setVisible(false);
    flourBag->addChild(flourStream);

    bowl = addSprite("pizza_bowl.png", "bowl", this, {-544.f * ratioX, 656.f * rm + tableOffset}, 2);
    bowl->setScale(0.6f * rm);
    bowlDough = addSprite("pizza_dough.png", "bowlDough", bowl, centreOf(bowl), 0);

    // Drawn at 0.6 of ratioMin like bowlDough, which gets the same factor from its parent bowl, so
    // the size does not jump when one replaces the other.
    stageOneDough = addInGrid("pizza_dough.png", "stageOneDough", this, s(405, 450), 0, stageOneGrid, "stageOneGrid");
    stageOneDough->setScale(0.6f * rm);
    stageOneDough->setVisible(false);

    rollingPin = addSprite("roller_pin.png", "rollingPin", this, s(384, -500), 5);
    rollingPin->setScale(rm);

    plate = addSprite("pizza_dough_plate.png", "plate", this, s(-363, 430), 0);
    plate->setScale(0.75f * rm);
    // As a child of the plate it moves and grows with it: 0.75 of ratioMin at the landing, full
    // ratioMin at the end of landOnPlate().
    plateDough = addInGrid("pizza_dough1.png", "plateDough", plate, centreOf(plate), 2, plateGrid, "plateGrid");
    plateDough->setVisible(false);

    rolledDough = addInGrid("pizza_dough1.png", "rolledDough", this, s(405, 450), 2, rolledGrid, "rolledGrid");
    rolledDough->setScale(0.7f * rm);
    rolledDough->setVisible(false);

    // Behind the background: the area is never seen.
    dropZone = addSprite("web_close.png", "dropZone", this, s(270, 550), -10);
    dropZone->setScale(rm);

    // Has to follow the sprites and grids above, since it reads their members, which are null
    // until then.
    setUpRolling();

    doughToPlate.tool = rolledDough;
    doughToPlate.probe = tipProbe;
    doughToPlate.probeOffset = {0, 0};
    doughToPlate.zone = plate;

    armingTable = {
        {kRolling, rollingPin, armedTag, {s(384, 320)}},
        {kToPlate, rolledDough, armedTag, {s(590, 880)}},
    };
    dropHints = {{kToPlate, {s(230, 600)}}};
}

// Gives the rolling helper its sprites, its two dough stages and the three callbacks through which
// it changes this scene. touchMoved() and touchEnded() then only forward the drag to it.
void Pizza_Level2::setUpRolling() {
    const double rm = double(ratioMin);
    rolling.tool = rollingPin;
    rolling.area = dropZone;
    rolling.timerNode = background;
    rolling.period = 0.2f;
    // The third value of each row repeats the scale that addSprites() gives the sprite, 0.6 and
    // 0.7 of ratioMin; change both places together.
    rolling.stages = {
        {stageOneDough, stageOneGrid, 0.6f * ratioMin, rm * 0.05, rm * 0.85},
        {rolledDough, rolledGrid, 0.7f * ratioMin, rm * 0.05, rm * 0.95},
    };
    rolling.property = recipe::scaleProperty();
    rolling.ripple = {60.f, 50, 30, 50, 20.f};
    rolling.sound = "roll_dough.mp3";
    rolling.onHandOver = [this](int) { tableFlour->setOpacity(150); };
    rolling.onComplete = [this] {
        onFeedBackSound();
        DelayParticle(1, this, centreOf(this));
        // Sets the finished size outright, so it does not depend on the scale that the last stroke
        // left.
        rolledDough->setScale(ratioMin);
        tableFlour->setOpacity(0);
    };
    rolling.onLeave = [this] {
        // The next turn starts only when the pin has left the screen; without callToolEntry() here
        // the plate would not come in.
        rollingPin->runAction(act::sequence({act::moveTo(1.f, s(384, -500)), callToolEntry()}));
    };
}

// ---- turns -------------------------------------------------------------------

void Pizza_Level2::onToolEntry(int oldIndex) {
    // oldIndex is the turn just finished, one less than the Turn value being entered: case 2
    // starts kRolling (3) and case 3 starts kToPlate (4).
    switch (oldIndex) {
        case 0:
            dustFlour();
            break;
        case 1:
            dropDough();
            break;
        case 2:
            // The same resting place is passed to rolling.release() in touchEnded(), so a released
            // pin returns to where it came in.
            rollingPin->runAction(act::sequence({act::moveTo(1.f, s(384, 250)), callHandIndication()}));
            break;
        case 3:
            TouchStatus(false);
            rolledDough->runAction(
                act::spawn({act::moveTo(0.5f, s(590, 675)), act::scaleTo(0.5f, 0.7f * ratioMin)}));
            // Waits out the dough's 0.5 s move, then takes 0.5 s itself, so the hint comes after 1
            // s, with both in place.
            plate->runAction(act::sequence({
                act::delay(0.5f),
                act::moveTo(0.5f, s(220, 390)),
                callHandIndication(),
            }));
            break;
        default:
            break;
    }
}

// Three sequences run side by side and are matched by time alone. The bag is tilted at 1.5 s, the
// stream and the table flour start at 1.6 s, the flour is fully visible at 5.6 s, and number 2
// ends the stream at 6 s, before the bag tilts back. The next turn starts at 8 s. A changed
// duration in one sequence has to be carried over to the others.
void Pizza_Level2::dustFlour() {
    TouchStatus(false);
    flourBag->runAction(act::sequence({
        act::moveTo(1.f, s(571, 718)),
        act::rotateTo(0.5f, -60.f),
        callSound(7),
        act::moveTo(1.5f, s(384, 718)),
        act::moveTo(1.5f, s(713, 792)),
        act::moveTo(1.5f, s(398, 792)),
        callTask(2),
        callSound(99),
        act::rotateTo(0.5f, 0.f),
        act::moveTo(1.f, s(571, 718)),
        act::moveTo(0.5f, s(1339, 718)),
        callToolEntry(),
    }));
    flourStream->runAction(act::sequence({act::delay(1.6f), act::show()}));
    tableFlour->runAction(act::sequence({act::delay(1.6f), act::fadeTo(4.f, 255)}));
}

// The bowl arrives at 0.5 s and its dough jumps out until 1.5 s. At that moment bowlDough hides,
// stageOneDough appears and the bowl starts to leave; the pin's turn begins at 2 s.
void Pizza_Level2::dropDough() {
    // Input stays off from the dusting.
    bowl->runAction(act::sequence({
        act::moveTo(0.5f, s(170, 656)),
        act::delay(1.f),
        act::moveTo(0.5f, s(-598, 656)),
    }));
    bowlDough->runAction(act::sequence({
        act::delay(0.5f),
        callSound(3),
        act::jumpTo(1.f, {568, -40}, 100, 1),
        act::hide(),
    }));
    stageOneDough->runAction(act::sequence({
        act::delay(1.5f),
        act::show(),
        act::delay(0.5f),
        callToolEntry(),
    }));
}

void Pizza_Level2::stepTask(int n) {
    // Number 2 comes from the bag's sequence in dustFlour(), just before the bag is turned
    // upright.
    if (n == 2) flourStream->setVisible(false);
}

// Reached through number 15, the last action of landOnPlate(), 1.5 s after the landing.
void Pizza_Level2::completionTask() { ScreenManager::onPizza_Level3(); }

// ---- touches -------------------------------------------------------------------

void Pizza_Level2::pickUp() {
    game::playEffect("tool_pick_up.mp3");
    hintHand()->setVisible(false);
    dragging = 1;
    // Only the dough gets a hint where it must go; the pin's place is plain.
    const auto hint = dropHints.find(toolIndex);
    if (hint != dropHints.end()) ArrowMove(hintHand(), hint->second.at, hint->second.rotation, hint->second.type);
}

void Pizza_Level2::touchBegan() {
    // The tags keep the turns apart: a sprite that is on screen but not armed yet, or already
    // used, cannot be picked.
    if (rollingPin->getBoundingBox().containsPoint(touchPoint) && dragging == 0 && rollingPin->getTag() == armedTag) {
        pickUp();
    } else if (rolledDough->getBoundingBox().containsPoint(touchPoint) && rolledDough->getTag() == armedTag) {
        pickUp();
    }
}

void Pizza_Level2::touchMoved() {
    if (dragging != 1) return;
    if (toolIndex == kRolling) {
        rolling.move(*this);
    } else if (toolIndex == kToPlate) {
        if (doughToPlate.carry(*this)) landOnPlate();
    }
}

void Pizza_Level2::landOnPlate() {
    // carry() has taken the dough over: used, nothing carried, input off,
    // hint hidden.
    onFeedBackSound();
    // Both changes happen in one call, so the dough seems to pass from the hand to the plate
    // without a gap.
    rolledDough->setVisible(false);
    plateDough->setVisible(true);
    plateGrid->runAction(act::waves3D(0.5f, 50, 30, 50, 10.f));
    // The 0.5 s pause lets the ripple finish before the plate jumps to the middle and grows.
    plate->runAction(act::sequence({
        act::delay(0.5f),
        act::spawn({act::jumpTo(1.f, s(384, 470), 100.f * ratioMin, 1), act::scaleTo(1.f, ratioMin)}),
        callParticle(1, plate, centreOf(plate)),
        callTask(15),
    }));
}

void Pizza_Level2::touchEnded() {
    if (dragging != 1) return;
    // Leaves before the common part below: the end of a pin drag is handed to release() as a
    // whole, with the resting place and a 0.3 s return.
    if (toolIndex == kRolling) {
        rolling.release(*this, s(384, 250), 0.3f);
        return;
    }
    // Input goes off before the dough slides back, so it cannot be caught on the way; the hint
    // follows on arrival, at the place and scale the turn began with.
    TouchStatus(false);
    dragging = 0;
    game::stopAllEffects();
    if (toolIndex == kToPlate) {
        rolledDough->runAction(act::sequence({
            act::spawn({act::moveTo(0.3f, s(590, 675)), act::scaleTo(0.3f, 0.7f * ratioMin)}),
            callHandIndication(),
        }));
    }
}
