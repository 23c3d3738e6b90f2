/*
 * Runs the oven scene in three turns: drag the peel to the oven mouth, wait for the gauge, tap the
 * door. ToolEntry ends a turn and lands in onToolEntry; HandIndication arms the node that
 * armingTable lists for the new turn and gives input back. These calls sit at the end of timed
 * actions, so a sequence cut short would leave the step standing with input off. Three sprites
 * show the pizza, one carried and two in the oven, and they fade into each other or pass on their
 * texture.
 */
#include "recipes/pizza/Pizza_Level5.h"

#include "app/GameState.h"
#include "app/SceneKit.h"
#include "app/ScreenManager.h"
#include "engine/particles.h"
#include "recipes/common/DishSnapshot.h"

using namespace eng;
using recipe::armedTag;
using recipe::usedTag;

namespace {

constexpr const char* kDoorOpen = "screen4_bg_door1.png";
constexpr const char* kDoorClosed = "screen4_bg_door.png";
// Where the bursts on the door go, in the door picture's own space.
constexpr Vec2 kDoorBurst{380.f, 630.f};

recipe::StepParams ovenParams() {
    recipe::StepParams p;
    p.name = "Pizza_Level5";
    p.tableFactor = 0.f;
    p.backgroundPicture = "screen4_bg.png";
    p.backgroundAt = {384, 512};
    p.tablePicture = "";
    p.hands = recipe::HandScaling::ByMin;
    p.card = recipe::CardOpening::InBuild;
    p.cardPage = 4;
    p.boardPicture = "ingredients_pizza.png";
    p.guards.home = true;
    p.guards.moreGames = true;
    p.guards.ingredients = true;
    p.guards.next = true;
    p.hintDelay = 0.3f;
    // takeOut ends its sequence with this same number, which leads to completionTask.
    p.completionTask = 15;
    p.nextPress = recipe::NextPress::StopPulse;
    p.leave.number = 1;
    p.leave.go = &ScreenManager::onPizza_Eat_Serve;
    // The bursts are drawn over everything, the door included.
    p.burstGlobalZ = 1.f;
    // takeOut plays both by number: 8 when the plate slides back in, 3 when the pizza jumps.
    p.sounds = {{3, "whoo_came.mp3", false}, {8, "maker_cake_fly_on_table.mp3", false}};
    return p;
}

// Each call builds a new endless action, so the two flames do not share one.
Action* flameLoop() {
    return act::forever(act::animate({"pizza_fire1.png", "pizza_fire2.png", "pizza_fire3.png", "pizza_fire4.png"}, 0.2f));
}

}  // namespace

Scene* Pizza_Level5::createScene() { return buildScene<Pizza_Level5>(); }

Pizza_Level5::Pizza_Level5() : RecipeStep(ovenParams()) {}

Pizza_Level5::~Pizza_Level5() = default;

Sprite* Pizza_Level5::addSprite(Sprite* sprite, const char* name, Vec2 at, int z) {
    sprite->setName(name);
    sprite->setPosition(at);
    addChild(sprite, z);
    return sprite;
}

void Pizza_Level5::addBackdropExtras() {
    ovenFlameA = addSprite(Sprite::create("pizza_fire1.png"), "ovenFlameA", s(518, 757), 0);
    ovenFlameA->setScale(ratioX, ratioY);
    ovenFlameA->runAction(flameLoop());
    ovenFlameB = addSprite(Sprite::create("pizza_fire1.png"), "ovenFlameB", s(276, 761), 0);
    ovenFlameB->setScale(ratioX, ratioY);
    ovenFlameB->runAction(flameLoop());
    // The oven's front is drawn over the flames.
    ovenFront = addSprite(Sprite::create("screen4_bg1.png"), "ovenFront", s(384, 512), 0);
    ovenFront->setScale(ratioX, ratioY);
}

// Nodes with the same z are drawn in the order of their creation, so the order of these blocks is
// part of the picture: oven pizzas, door, plate, peel, carried pizza, gauge. doorTapArea and
// tipProbe stay hidden and serve as hit shapes.
void Pizza_Level5::addSprites() {
    const float rm = ratioMin;

    doorTapArea = addSprite(Sprite::create("detectDiff.png"), "doorTapArea", s(194, 580), 11);
    doorTapArea->setScale(2.f * ratioX, 2.5f * ratioY);
    doorTapArea->setOpacity(50);
    doorTapArea->setVisible(false);

    tipProbe = addSprite(Sprite::create("detectSpr_img.png"), "tipProbe", s(502, 394), 11);
    tipProbe->setScale(ratioX, ratioY);
    tipProbe->setVisible(false);

    // The snapshots already carry ratioMin in their pixel size: plain factors.
    ovenPizzaRaw = addSprite(recipe::loadSnapshot(recipe::kRawSnapshotFile), "ovenPizzaRaw", s(273, 525), 0);
    ovenPizzaRaw->setScale(0.5f, 0.3f);
    ovenPizzaRaw->setOpacity(0);
    ovenPizzaRaw->setVisible(false);

    ovenPizzaBaked = addSprite(recipe::loadSnapshot(recipe::kBakedSnapshotFile), "ovenPizzaBaked", s(273, 525), 0);
    ovenPizzaBaked->setScale(0.5f, 0.3f);
    ovenPizzaBaked->setOpacity(0);

    // Drawn after the oven pizzas: the door covers them where it is opaque.
    ovenDoor = addSprite(Sprite::create(kDoorOpen), "ovenDoor", s(384, 512), 0);
    ovenDoor->setScale(ratioX, ratioY);

    doughPlate = addSprite(Sprite::create("pizza_dough_plate.png"), "doughPlate", s(287, 319), 0);
    doughPlate->setScale(0.8f * rm, 0.5f * rm);

    peel = addSprite(Sprite::create("screen4_pizza_spoon.png"), "peel", s(1100, 225), 0);
    peel->setScale(rm);

    // Drawn after the peel, so it lies on it.
    carriedPizza = addSprite(recipe::loadSnapshot(recipe::kRawSnapshotFile), "carriedPizza", s(287, 319), 0);
    carriedPizza->setScale(0.8f, 0.5f);

    // Created after every other z-0 node, so drawn over them.
    progressBar.create(this, 0, {-100.f * ratioX, 512.f * rm}, rm);

    // touchMoved tests this circle against tipProbe, which it keeps at the finger. dropIntoOven
    // snaps the peel to the same centre, so the two points belong together.
    ovenMouth.centre = s(462, 475);
    ovenMouth.radius = 50.f * rm;

    // Built after the sprites because it stores their pointers. The peel's hand starts from (483,
    // 225), where bringPeel stops the peel, and adds 190 scaled by rm like the peel's picture. The
    // bake turn has no row, as there is nothing to touch in it.
    armingTable = {
        {kPeelTurn, peel, armedTag, {{483.f * ratioX + 190.f * rm, 225.f * ratioY}}},
        {kDoorTurn, ovenDoor, armedTag, {s(194, 690)}},
    };
    // Points at where the pizza ends up, not the peel: at ratio 1 a peel at (462, 475) holds the
    // pizza at 462 - 196 = 266 and 475 + 94 = 569.
    dropHints = {{kPeelTurn, {s(265, 570)}}};
}

// ---- turns -----------------------------------------------------------------------

void Pizza_Level5::onToolEntry(int oldIndex) {
    // oldIndex is the turn just finished, so 0 starts the peel turn, 1 the bake and 2 the door,
    // which only has to be armed.
    switch (oldIndex) {
        case 0:
            bringPeel();
            break;
        case 1:
            bake();
            break;
        case 2:
            HandIndication();
            break;
        default:
            break;
    }
}

// Input stays off until the peel stands still. pickPeel stores the position it finds as the return
// point, and a pick during the slide would store a point halfway.
void Pizza_Level5::bringPeel() {
    TouchStatus(false);
    peel->runAction(act::sequence({act::delay(1.f), act::moveTo(1.f, s(483, 225)), callHandIndication()}));
}

recipe::TimedProgressBar::Run Pizza_Level5::bakeRun() {
    recipe::TimedProgressBar::Run run;
    run.restPoint = {100.f * ratioX, 512.f * ratioY};
    run.exitPoint = {-100.f * ratioX, 512.f * ratioY};
    run.slideIn = 1.f;
    run.fillDelay = 1.f;
    run.fills = {{0.f, 100.f, 5.f}};
    run.hold = 5.f;
    run.slideOut = 0.5f;
    // ToolEntry comes last because it ends the bake turn and arms the door; burst and sound are
    // started before the player can act.
    run.followUps = {
        [this] { DelayParticle(1, ovenDoor, kDoorBurst); },
        [this] { onFeedBackSound(); },
        [this] { ToolEntry(); },
    };
    return run;
}

void Pizza_Level5::bake() {
    // By now the faded pizza has followed the peel out to the right. If the flag stayed set,
    // onEveryFrame would keep putting carriedPizza on the peel and undo the position and the jump
    // that takeOut gives it.
    carryFlag = false;
    TouchStatus(false);
    ovenDoor->setTexture(kDoorClosed);
    DelayParticle(1, ovenDoor, kDoorBurst);
    progressBar.run(bakeRun());
}

void Pizza_Level5::completionTask() {
    // Input has been off since the door tap.
    completionVariantB(3, background, {0.f, 0.f}, false);
}

void Pizza_Level5::onEveryFrame() {
    // The pizza follows the peel also when the peel moves by itself.
    if (carryFlag) carriedPizza->setPosition(pizzaOnPeel(peel->getPosition()));
}

// ---- touches ------------------------------------------------------------------------

void Pizza_Level5::touchBegan() {
    // The tags keep each branch to its own turn, since the peel is armed in the first and the door
    // in the third. The door is hit through the hidden doorTapArea, not through the box of its own
    // picture.
    if (peel->getBoundingBox().containsPoint(touchPoint) && dragging == 0 && peel->getTag() == armedTag) {
        pickPeel();
    } else if (doorTapArea->getBoundingBox().containsPoint(touchPoint) && dragging == 0 &&
               ovenDoor->getTag() == armedTag) {
        takeOut();
    }
}

void Pizza_Level5::pickPeel() {
    game::playEffect("tool_pick_up.mp3");
    hintHand()->setVisible(false);
    dragging = 1;
    if (toolIndex == kPeelTurn) {
        const Hint& hint = dropHints.at(kPeelTurn);
        ArrowMove(hintHand(), hint.at, hint.rotation, hint.type);
    }
    // Input is off while touchEnded sends the peel back, so this reads a peel at rest and repeated
    // tries do not shift its home.
    peelHome = peel->getPosition();
}

void Pizza_Level5::touchMoved() {
    if (dragging != 1 || toolIndex != kPeelTurn) return;
    // Stays set after a release, so the pizza also rides along on the way home. At ratio 1 a peel
    // back at (483, 225) puts it at 483 - 196 = 287 and 225 + 94 = 319, exactly where it first lay
    // on the plate.
    carryFlag = true;
    peel->setPosition(touchPoint);
    carriedPizza->setPosition(pizzaOnPeel(touchPoint));
    tipProbe->setPosition(touchPoint);
    if (ovenMouth.hit(tipProbe) && peel->getTag() == armedTag) dropIntoOven();
}

void Pizza_Level5::touchEnded() {
    // dropIntoOven clears dragging, so lifting the finger after a successful drop ends here and
    // does not call the peel back.
    if (dragging != 1) return;
    dragging = 0;
    TouchStatus(false);
    if (toolIndex != kPeelTurn) return;
    // Effects already playing go on, and the hand keeps pointing at the
    // oven until the hint moves it; the pizza stays on the peel.
    game::playEffect("tool_back_to_place.mp3");
    peel->runAction(act::sequence({act::moveTo(0.3f, peelHome), callHandIndication()}));
}

// All sequences start together and are matched by their delays. The carried pizza fades out while
// the raw one fades in over 0.5 s; the baked one then fades in until 5.5 s. The peel backs out
// from 0.5 s, shows the burst at 1 s, is away at 2 s and calls ToolEntry at 3 s, so the door
// closes while the pizza is still browning.
void Pizza_Level5::dropIntoOven() {
    TouchStatus(false);
    // With dragging at zero, further moves of the same finger are ignored and cannot drop the
    // pizza a second time.
    dragging = 0;
    onFeedBackSound();
    hintHand()->setVisible(false);
    peel->setTag(usedTag);
    peel->setPosition(s(462, 475));

    carriedPizza->runAction(act::fadeTo(0.5f, 0));
    ovenPizzaRaw->runAction(act::sequence({act::show(), act::fadeTo(0.5f, 255)}));
    ovenPizzaBaked->runAction(act::sequence({act::delay(0.5f), act::show(), act::fadeTo(5.f, 255)}));
    doughPlate->runAction(
        act::sequence({act::delay(1.f), act::moveTo(0.5f, {-300.f * ratioX, doughPlate->getPositionY()})}));
    peel->runAction(act::sequence({
        act::delay(0.5f),
        act::moveTo(0.5f, s(462, 350)),
        callParticle(1, ovenPizzaRaw, centreOf(ovenPizzaRaw)),
        act::moveTo(0.5f, s(483, 225)),
        act::moveTo(0.5f, s(1108, 225)),
        act::delay(1.f),
        callToolEntry(),
    }));
}

// The plate sets off at 1 s and arrives at 2 s, just as the pizza begins its jump of 1 s to the
// same point, (384, 319). Burst and feedback follow at 3 s, and task 15 at 3.5 s.
void Pizza_Level5::takeOut() {
    game::playEffect("tool_pick_up.mp3");
    hintHand()->setVisible(false);
    TouchStatus(false);
    ovenDoor->setTexture(kDoorOpen);
    ovenDoor->setTag(usedTag);
    ovenPizzaRaw->setVisible(false);
    ovenPizzaBaked->setVisible(false);

    // The baked picture moves onto carriedPizza at the same point and scale,
    // so nothing jumps.
    carriedPizza->setOpacity(255);
    carriedPizza->setTexture(ovenPizzaBaked->getTexture());
    carriedPizza->setScale(ovenPizzaBaked->getScaleX(), ovenPizzaBaked->getScaleY());
    carriedPizza->setPosition(ovenPizzaBaked->getPosition());
    ParticleSystem* steam = ParticleSystem::create("kouqi.plist");
    steam->setName("steam");
    steam->setPosition(centreOf(carriedPizza));
    steam->setScale(1.5f);
    // As a child of the pizza the steam follows its jump and scaling, and its position is counted
    // in the pizza's own space.
    carriedPizza->addChild(steam);

    doughPlate->runAction(act::sequence({act::delay(1.f), callSound(8), act::moveTo(1.f, s(384, 319))}));
    // During the jump the pizza grows from the oven's 0.5 by 0.3 back to 0.8 by 0.5, the factors
    // it had on the plate at the start.
    carriedPizza->runAction(act::sequence({
        act::delay(2.f),
        callSound(3),
        act::spawn({act::jumpTo(1.f, s(384, 319), 100.f * ratioX, 1), act::scaleTo(1.f, 0.8f, 0.5f)}),
        act::call([this] { DelayParticle(1, carriedPizza, centreOf(carriedPizza)); }),
        act::call([this] { onFeedBackSound(); }),
        act::delay(0.5f),
        callTask(15),
    }));
}
