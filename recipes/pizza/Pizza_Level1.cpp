/*
 * Runs a bowl scene as a chain of turns, one for each ingredient and a last one for stirring.
 * addSprites creates the nodes, then fills the helper structs that point at them. In each turn
 * onToolEntry slides a tool in and touches go to the helper chosen by toolIndex; for an
 * ingredient, a true result from carry starts the animation that leads to the next ToolEntry.
 * Actions call back into the class through the numbered tasks of stepTask and the numbered sounds
 * of doughParams. Tool, stream and picture layer run as separate actions, so their times must be
 * kept in step by hand.
 */
#include "recipes/pizza/Pizza_Level1.h"

#include <string>

#include "app/SceneKit.h"
#include "app/ScreenManager.h"

using namespace eng;
using recipe::armedTag;

namespace {

// A free function, because the base constructor needs the finished set before any member of this
// class exists.
recipe::StepParams doughParams() {
    recipe::StepParams p;
    p.name = "Pizza_Level1";
    p.tableFactor = 410.f;
    p.backgroundPicture = "bg1.png";
    p.tablePicture = "bg1_table.png";
    p.tableAt = {384, 425};
    p.boardPicture = "ingredients_pizza.png";
    p.guards.moreGames = true;
    p.guards.ingredients = true;
    p.card = recipe::CardOpening::AfterBoard;
    p.cardPage = 1;
    p.cardTask = 1;
    // Must stay equal to the callTask(15) that ends the stirring. stepTask has no case for 15, so
    // nothing in this class reacts to it.
    p.completionTask = 15;
    p.leave.number = 1;
    p.leave.go = &ScreenManager::onPizza_Level2;
    // The first value is the number the animations pass to DelaySound or callSound. The entries
    // marked true (3, 4, 9) are started by the pours, which later send 99; 11 to 16 are the voice
    // lines, in turn order.
    p.sounds = {
        {3, "add_powder.mp3", true},  {4, "pouring_juice.mp3", true}, {9, "put_sugar.mp3", true},
        {11, "Add flour.mp3", false}, {12, "add yeast.mp3", false},   {13, "add salt.mp3", false},
        {14, "add sugar.mp3", false}, {15, "add egg.mp3", false},     {16, "add water.mp3", false},
    };
    return p;
}

// Turns of the step, by toolIndex once the turn has been handed over.
enum Turn : int { kFlour = 1, kYeast, kSalt, kSugar, kEggs, kWater, kStirring };

}  // namespace

Scene* Pizza_Level1::createScene() { return buildScene<Pizza_Level1>(); }

Pizza_Level1::Pizza_Level1() : RecipeStep(doughParams()) {}

Pizza_Level1::~Pizza_Level1() = default;


// Parents are created before their children, and many positions depend on the parent's size
// through centreOf. Tools start far to the right of the bowl, which stands at x 384, and wait
// there until their turn.
void Pizza_Level1::addSprites() {
    const float rm = ratioMin;

    // One hidden probe serves three turns: flour, water and stirring. Changing its scale therefore
    // shifts the point of contact in all three.
    flourProbe = addSprite("detectDiff.png", "flourProbe", this, s(899, 118), 11);
    flourProbe->setScale(2 * ratioX, 2 * ratioY);
    flourProbe->setVisible(false);

    // Shared by every ingredient turn as the place to deliver to; only stirring has a zone of its
    // own.
    dropZone = addSprite("detect_hotizontal.png", "dropZone", this, t(380, 650), 11);
    dropZone->setScale(1.5f * ratioX, 1.5f * ratioY);
    dropZone->setVisible(false);
    dropZone->setOpacity(50);

    spoonProbe = addSprite("detectSpr_img.png", "spoonProbe", this, s(502, 394), 11);
    spoonProbe->setScale(ratioX, ratioY);
    spoonProbe->setVisible(false);
    spoonProbe->setOpacity(50);

    mixingBowl = addSprite("pizza_bowl.png", "mixingBowl", this, t(384, 410), 2);
    mixingBowl->setScale(rm);

    // Layers start fully transparent and are faded in by their pours. Yeast, salt, sugar, eggs and
    // water hang on the flour, not on the bowl, so their positions are in the flour picture's
    // space.
    flourLayer = addSprite("pizza_bowl_flour.png", "flourLayer", mixingBowl, centreOf(mixingBowl), 0);
    flourLayer->setOpacity(0);
    yeastLayer = addSprite("pizza_bowl_yeast.png", "yeastLayer", flourLayer, centreOf(flourLayer), 0);
    yeastLayer->setOpacity(0);
    saltLayer = addSprite("pizza_bowl_salt.png", "saltLayer", flourLayer, centreOf(flourLayer), 0);
    saltLayer->setOpacity(0);
    sugarLayer = addSprite("pizza_bowl_sugar.png", "sugarLayer", flourLayer, centreOf(flourLayer), 0);
    sugarLayer->setOpacity(0);
    // Node names count from 1 and the array from 0, so "crackedEgg1" is crackedEgg[0]. These
    // sprites are hidden rather than faded, since crackEgg shows them at once.
    for (int i = 0; i < 2; ++i) {
        const std::string name = "crackedEgg" + std::to_string(i + 1);
        crackedEgg[i] = addSprite("pizza_egg_ani1.png", name.c_str(), flourLayer, eggSlot[i], 0);
        crackedEgg[i]->setVisible(false);
    }
    waterLayer = addSprite("pizza_bowl_water.png", "waterLayer", flourLayer, centreOf(flourLayer), 0);
    waterLayer->setOpacity(0);

    // The ripple deforms only what sits in the grid: the mixture picture.
    mixGrid = GridNode::create();
    mixGrid->setName("mixGrid");
    // Order 8 puts the grid above the flour layer, which sits at 0 in the same bowl, so the
    // mixture picture covers the raw ingredients.
    mixingBowl->addChild(mixGrid, 8);
    mixPicture = addSprite("pizza_bowl_ani1.png", "mixPicture", mixGrid, centreOf(mixingBowl), 0);
    mixPicture->setOpacity(0);

    flourBag = addSprite("pizza_flour.png", "flourBag", this, t(1388, 802), 7);
    flourBag->setScale(rm);
    // The stream is a child of the bag, so it follows the bag as it moves and tilts. It stays
    // hidden until pourFlour runs a stream sequence on it.
    flourStream = ParticleSystem::create("pourFlour.plist");
    flourStream->setName("flourStream");
    flourStream->setPosition(5, 300);
    flourStream->setRotation(50);
    flourStream->setVisible(false);
    flourStream->setGlobalZOrder(1);
    flourBag->addChild(flourStream);

    yeastBowl = addSprite("pizza_yeast_bowl.png", "yeastBowl", this, t(1376, 767), 7);
    yeastBowl->setScale(rm);

    saltShaker = addSprite("pizza_salt2.png", "saltShaker", this, t(1393, 763), 7);
    saltShaker->setScale(0.9f * rm);
    saltStream = ParticleSystem::create("sw_salt_d1.plist");
    saltStream->setName("saltStream");
    saltStream->setPosition(70, 240);
    saltStream->setScale(0.9f);
    saltStream->setRotation(-180);
    saltStream->setVisible(false);
    saltShaker->addChild(saltStream);

    sugarBowl = addSprite("pizza_sugar_bowl.png", "sugarBowl", this, t(1423, 745), 7);
    sugarBowl->setScale(rm);

    // One spoon is used for both yeast and sugar. It carries a load picture and a stream for each,
    // and the turn decides which pair is used.
    measuringSpoon = addSprite("pizza_spoon.png", "measuringSpoon", this, t(1458, 800), 7);
    measuringSpoon->setScale(rm);
    sugarLoad = addSprite("pizza_spoon_sugar.png", "sugarLoad", measuringSpoon, centreOf(measuringSpoon), 7);
    sugarLoad->setOpacity(0);
    yeastLoad = addSprite("pizza_spoon_yeast.png", "yeastLoad", measuringSpoon, centreOf(measuringSpoon), 7);
    yeastLoad->setOpacity(0);

    // Only the source of the yeast stream's texture, behind the background.
    yeastDot = addSprite("pizza_yeast_dot.png", "yeastDot", this, {0, 0}, -10);
    yeastDot->setScale(rm);
    yeastStream = ParticleSystem::create("pepper_d.plist");
    yeastStream->setName("yeastStream");
    yeastStream->setTexture(yeastDot->getTexture());
    yeastStream->setPosition(20, 5);
    yeastStream->setScale(1.f, 0.6f);
    yeastStream->setRotation(30);
    yeastStream->setVisible(false);
    yeastStream->setGlobalZOrder(1);
    measuringSpoon->addChild(yeastStream);
    sugarStream = ParticleSystem::create("sugar.plist");
    sugarStream->setName("sugarStream");
    sugarStream->setPosition(20, 5);
    sugarStream->setRotation(-15);
    sugarStream->setVisible(false);
    sugarStream->setGlobalZOrder(1);
    measuringSpoon->addChild(sugarStream);

    eggBowl = addSprite("pizza_small_bowl.png", "eggBowl", this, t(1378, 768), 7);
    eggBowl->setScale(rm);
    const Vec2 eggPlaces[2] = {{70, 95}, {150, 95}};
    for (int i = 0; i < 2; ++i) {
        const std::string name = "bowlEgg" + std::to_string(i + 1);
        bowlEgg[i] = addSprite("pizza_egg_bowl.png", name.c_str(), eggBowl, eggPlaces[i], 7);
        bowlEgg[i]->setScale(0.8f);
        bowlEgg[i]->setRotation(20);
    }
    // Order 10 draws the front of the bowl over the eggs at 7, so they look as if they lie inside
    // it.
    eggBowlFront = addSprite("pizza_small_bowl1.png", "eggBowlFront", eggBowl, centreOf(eggBowl), 10);
    // The proxy egg is parked far to the side while no egg is being carried; crackEgg sends it off
    // again after a delivery.
    eggProxy = addSprite("pizza_egg_bowl.png", "eggProxy", this, s(3730, 338), 7);
    eggProxy->setScale(rm);

    waterJug = addSprite("pizza_water_jug.png", "waterJug", this, t(1377, 763), 7);
    waterJug->setScale(0.85f * rm);
    waterStream = ParticleSystem::create("waterjug.plist");
    waterStream->setName("waterStream");
    waterStream->setPosition(3, 275);
    waterStream->setRotation(60);
    waterStream->setVisible(false);
    waterJug->addChild(waterStream);

    stirSpoon = addSprite("spoon1.png", "stirSpoon", this, t(1377, 492), 7);
    stirSpoon->setScale(rm);
    stirZone = addSprite("detectDiff.png", "stirZone", this, t(380, 435), 10);
    stirZone->setScale(4.5f * rm, 4.f * rm);
    stirZone->setVisible(false);
    stirZone->setOpacity(70);

    // Both calls must come last: the helpers copy the sprite pointers, and would keep null for any
    // sprite created after them.
    setUpTools();
    setUpStirring();
}

void Pizza_Level1::setUpTools() {
    const Vec2 noOffset{0, 0};

    flourTool.tool = flourBag;
    flourTool.probe = flourProbe;
    flourTool.probeOffset = noOffset;
    flourTool.zone = dropZone;
    // The same spot is written in three places: here, in onToolEntry where the tool arrives, and
    // as .home in its pour. Change them together or the tool will jump between resting places.
    // This holds for the spoon, salt and water too.
    flourTool.readySpot = t(652, 750);
    flourTool.returnTime = 0.3f;
    flourTool.heldPicture = "pizza_flour1.png";
    // The task that puts the resting picture back, since heldPicture replaces it during the drag.
    // The spoon and the eggs have no held picture and so need no such task.
    flourTool.restingTask = 2;

    yeastSpoon.tool = measuringSpoon;
    yeastSpoon.probe = spoonProbe;
    yeastSpoon.probeOffset = {-80.f * ratioX, -80.f * ratioMin};
    yeastSpoon.zone = dropZone;
    yeastSpoon.armedValue = armedTag;
    yeastSpoon.readySpot = t(690, 800);
    yeastSpoon.returnTime = 0.3f;
    yeastSpoon.load = yeastLoad;

    // The same spoon again, told apart from the yeast turn by its tag.
    sugarSpoon = yeastSpoon;
    // Has to match the tag in the sugar row of armingTable. touchBegan offers each touch to both
    // spoon helpers, and since they share one node only this value separates them.
    sugarSpoon.armedValue = 20;
    sugarSpoon.load = sugarLoad;

    saltTool.tool = saltShaker;
    saltTool.zone = dropZone;
    saltTool.readySpot = t(660, 725);
    saltTool.returnTime = 0.5f;
    saltTool.heldPicture = "pizza_salt1.png";
    saltTool.restingTask = 2;

    eggs.container = eggBowl;
    eggs.armedNode = eggBowl;
    eggs.eggs = {bowlEgg[0], bowlEgg[1]};
    eggs.proxy = eggProxy;
    eggs.zone = dropZone;
    eggs.dropNeedsArmed = false;

    waterTool.tool = waterJug;
    waterTool.probe = flourProbe;
    waterTool.probeOffset = noOffset;
    waterTool.zone = dropZone;
    waterTool.readySpot = t(655, 750);
    waterTool.returnTime = 0.5f;
    waterTool.heldPicture = "pizza_water_jug1.png";
    waterTool.restingTask = 2;

    // One row per turn, with the node to arm and the tag it gets. For the spoons the tag must
    // equal the helper's armedValue.
    armingTable = {
        {kFlour, flourBag, armedTag, {t(620, 950)}},  {kYeast, measuringSpoon, armedTag, {t(650, 900)}},
        {kSalt, saltShaker, armedTag, {t(650, 900)}}, {kSugar, measuringSpoon, 20, {t(650, 900)}},
        {kEggs, eggBowl, armedTag, {t(650, 900)}},    {kWater, waterJug, armedTag, {t(620, 950)}},
        {kStirring, stirSpoon, armedTag, {t(335, 660)}},
    };
    // The drop hint for turns without an entry in dropHints. Stirring has its own, because its
    // target is the inside of the bowl and not the space above it.
    defaultDropHint = {t(384, 700), 210.f, 2};
    dropHints = {{kStirring, {t(325, 460), 180.f, 2}}};
}

// Connects the spoon, the ripple grid and the stage pictures. Nothing here moves by itself:
// touchMoved feeds stir, and stir reports back through the two callbacks set below.
void Pizza_Level1::setUpStirring() {
    stir.spoon = stirSpoon;
    stir.probe = flourProbe;
    stir.probeOffset = {-135.f * ratioX, -115.f * ratioMin};
    stir.zone = stirZone;
    stir.gateNode = mixingBowl;
    stir.gatePeriod = 1.0f;
    stir.grid = mixGrid;
    stir.timerNode = background;
    stir.period = 3.0f;
    // The flour carries every uncooked layer and the eggs, so turning it
    // turns the whole mixture; it is hidden once the dough picture shows.
    stir.turning = {{mixPicture, 5.f, true}, {flourLayer, 5.f, false}};
    // Must be the last stage that has a picture below. Stage 2 reveals the first mixture picture
    // through onStirStage, and from stage 3 the file number is one less than the stage: stage 3
    // shows ani2, stage 6 shows ani5.
    stir.finalStage = 6;
    stir.mixture = mixPicture;
    stir.stagePictures = {
        {3, "pizza_bowl_ani2.png"}, {4, "pizza_bowl_ani3.png"}, {5, "pizza_bowl_ani4.png"}, {6, "pizza_bowl_ani5.png"}};
    stir.onStage = [this](int reached) { onStirStage(reached); };
    stir.onFinished = [this] {
        // The spoon rises to y 750 before it moves right, so it is lifted out of the bowl first.
        // Delay and moves add up to 0.2 + 0.5 + 0.5 = 1.2 seconds before task 15 is called.
        stirSpoon->runAction(act::sequence({
            act::delay(0.2f),
            callParticle(1, mixingBowl, centreOf(mixingBowl)),
            act::moveTo(0.5f, t(384, 750)),
            act::moveTo(0.5f, t(1152, 750)),
            callTask(15),
        }));
    };
}

void Pizza_Level1::onStirStage(int reached) {
    // The dough picture takes over from the uncooked layers.
    if (reached == 2) {
        // Hiding the flour also hides its children, the other layers and the eggs. Both changes
        // happen in one call, so there is no moment with an empty bowl.
        flourLayer->setVisible(false);
        mixPicture->setOpacity(255);
    }
}

// ---- turns -------------------------------------------------------------------

void Pizza_Level1::toolIn(Node* tool, Vec2 readySpot, int voice) {
    // Touch goes off before the slide, so the tool can't be grabbed on its way. callHandIndication
    // follows the move in the same sequence and so waits until the tool is at its ready spot.
    TouchStatus(false);
    // The voice runs on the background, independent of the tool's own sequence, and starts while
    // the tool is still sliding.
    background->runAction(act::sequence({act::delay(0.2f), callSound(voice)}));
    tool->runAction(act::sequence({act::moveTo(0.75f, readySpot), callHandIndication()}));
}

// oldIndex is the turn that has just ended, so each case sets up the following one: 0 brings the
// flour, 2 the salt. The voice number is oldIndex + 11, for example 13 for the salt.
void Pizza_Level1::onToolEntry(int oldIndex) {
    switch (oldIndex) {
        case 0:
            toolIn(flourBag, t(652, 750), 11);
            break;
        case 1:
            toolIn(yeastBowl, t(655, 745), 12);
            // The spoon takes the same 0.75 seconds as the bowl beside it. Only the bowl's
            // sequence ends in the hand indication, so a slower spoon would still be moving when
            // the hand appears.
            measuringSpoon->runAction(act::moveTo(0.75f, t(690, 800)));
            break;
        case 2:
            toolIn(saltShaker, t(660, 725), 13);
            break;
        case 3:
            toolIn(sugarBowl, t(655, 745), 14);
            measuringSpoon->runAction(act::moveTo(0.75f, t(690, 800)));
            break;
        case 4:
            toolIn(eggBowl, t(650, 740), 15);
            break;
        case 5:
            // The egg turn has no leaving move of its own, so the bowl is sent away here. The
            // jug's delay of 0.5 seconds equals the bowl's travel time, so the one is gone before
            // the other comes in.
            eggBowl->runAction(act::moveTo(0.5f, t(1418, 740)));
            TouchStatus(false);
            waterJug->runAction(
                act::sequence({act::delay(0.5f), act::moveTo(0.75f, t(655, 750)), callHandIndication()}));
            background->runAction(act::sequence({act::delay(0.7f), callSound(16)}));
            break;
        case 6:
            // Input is still off from the water pour.
            stirZone->setPosition(t(384, 410));
            // The spoon comes in at y 750 and only then sinks to 650, so it enters the bowl from
            // above and not through its side.
            stirSpoon->runAction(act::sequence({
                act::moveTo(0.7f, t(380, 750)),
                act::moveTo(0.7f, t(380, 650)),
                callHandIndication(),
            }));
            break;
        default:
            break;
    }
}

// The numbers are a private agreement with the callTask and DelayTask calls in the sequences and
// with restingTask. A number without a case is ignored here.
void Pizza_Level1::stepTask(int n) {
    switch (n) {
        case 2:
            // The resting picture back after a return.
            if (toolIndex == kFlour) flourBag->setTexture("pizza_flour.png");
            // Three tools share task 2, so toolIndex selects the sprite. pourWater calls it before
            // its ToolEntry, while toolIndex is still kWater; after the handover no test would
            // match and the held picture would stay.
            if (toolIndex == kSalt) saltShaker->setTexture("pizza_salt2.png");
            if (toolIndex == kWater) waterJug->setTexture("pizza_water_jug.png");
            break;
        // selectedEgg counts from 1 and must be 1 or 2 here, as 0 would index before the array. It
        // is read again at tasks 3 and 4, so it must keep naming the same egg until crackEgg's
        // sequence is over.
        case 3:
            crackedEgg[selectedEgg - 1]->setTexture("pizza_egg_ani2.png");
            break;
        case 4:
            crackAnimation();
            break;
        // Tasks 5 and 6 are the pouring and held pictures of the shaker, called in turn by
        // shakeSequence; 7 and 8 do the same for the jug.
        case 5:
            saltShaker->setTexture("pizza_salt3.png");
            break;
        case 6:
            saltShaker->setTexture("pizza_salt1.png");
            break;
        case 7:
            waterJug->setTexture("pizza_water_jug2.png");
            break;
        case 8:
            waterJug->setTexture("pizza_water_jug1.png");
            break;
        case 10:
            game::playEffect("crack_egg.mp3");
            break;
        default:
            break;
    }
}

// ---- touches -------------------------------------------------------------------

void Pizza_Level1::touchBegan() {
    // Fixed order; the first armed tool under the finger acts.
    static_cast<void>(flourTool.pick(*this) || yeastSpoon.tap(*this) || saltTool.pick(*this) ||
                      sugarSpoon.tap(*this) || waterTool.pick(*this) || stir.pick(*this));
    // The eggs are tested on their own; a tool just picked blocks them.
    eggs.pick(*this);
}

// While carry returns false the turn stays a plain drag; true starts the pour. Stirring has no
// such result, as its progress arrives through onStage and onFinished.
void Pizza_Level1::touchMoved() {
    if (dragging != 1) return;
    switch (toolIndex) {
        case kFlour:
            if (flourTool.carry(*this)) pourFlour();
            break;
        case kYeast:
            if (yeastSpoon.carry(*this)) pourSpoon(yeastSpoon, t(395, 700), yeastStream, yeastLayer, yeastBowl);
            break;
        case kSalt:
            if (saltTool.carry(*this)) shakeSalt();
            break;
        case kSugar:
            if (sugarSpoon.carry(*this)) pourSpoon(sugarSpoon, t(595, 685), sugarStream, sugarLayer, sugarBowl);
            break;
        case kEggs:
            if (eggs.carry(*this)) crackEgg();
            break;
        case kWater:
            if (waterTool.carry(*this)) pourWater();
            break;
        case kStirring:
            stir.move(*this);
            break;
        default:
            break;
    }
}

void Pizza_Level1::touchEnded() {
    if (dragging != 1) return;
    switch (toolIndex) {
        case kFlour:
            flourTool.release(*this);
            break;
        case kYeast:
            yeastSpoon.release(*this);
            break;
        case kSalt:
            saltTool.release(*this);
            break;
        case kSugar:
            sugarSpoon.release(*this);
            break;
        case kEggs:
            // The bowl's current position is passed as the place to return to, so an egg let go
            // too early goes back to where the bowl stands now.
            eggs.release(*this, eggBowl->getPosition(), 0.5f, m(3830, 4870));
            break;
        case kWater:
            waterTool.release(*this);
            break;
        case kStirring:
            stir.release(*this, t(384, 650), 0.5f);
            break;
        default:
            break;
    }
}

// ---- action sequences ------------------------------------------------------------

Action* Pizza_Level1::flourBurst() { return callParticle(1, flourLayer, centreOf(flourLayer)); }

// Bag, stream and layer run side by side. Moving and tilting take 0.3 + 0.2 = 0.5 seconds, which
// is the delay given to the stream and the fade, and all three use 4.0 seconds of pouring. Change
// one of these times and the others must follow.
void Pizza_Level1::pourFlour() {
    flourBag->runAction(recipe::pourSequence({
        .pourPoint = t(640, 680),
        .moveTime = 0.3f,
        .angle = -50.f,
        .tiltTime = 0.2f,
        .startPour = [this] { DelaySound(3); },
        .pourTime = 4.0f,
        .endPour = [this] { DelaySound(99); },
        .tiltBackTime = 0.2f,
        .home = t(652, 750),
        .homeTime = 0.5f,
        .pause = 0.2f,
        .leaveTo = t(1420, 750),
        .leaveTime = 0.3f,
        .burst = [this] { DelayParticle(1, flourLayer, centreOf(flourLayer)); },
        .finish = [this] { ToolEntry(); },
    }));
    flourStream->runAction(recipe::streamSequence(0.5f, 4.0f));
    flourLayer->runAction(recipe::fadeInSequence(0.5f, 4.0f));
}

// Serves both the yeast and the sugar turn. The arguments choose stream, layer and bowl, while the
// moving node is the shared measuringSpoon. Moving and tilting take 0.2 + 0.2 = 0.4 seconds, the
// delay used for stream and layer.
void Pizza_Level1::pourSpoon(const recipe::ScoopSpoon& spoon, Vec2 pourPoint, ParticleSystem* stream, Sprite* layer,
                             Sprite* bowl) {
    spoon.deliver();
    measuringSpoon->runAction(recipe::pourSequence({
        .pourPoint = pourPoint,
        .moveTime = 0.2f,
        .angle = 15.f,
        .tiltTime = 0.2f,
        .startPour = [this] { DelaySound(9); },
        .pourTime = 3.0f,
        .endPour = [this] { DelaySound(99); },
        .tiltBackTime = 0.2f,
        .home = t(690, 800),
        .homeTime = 0.5f,
        .pause = 0.2f,
        .leaveTo = t(1458, 800),
        .leaveTime = 0.5f,
        .burst = [this] { DelayParticle(1, flourLayer, centreOf(flourLayer)); },
        .finish = [this] { ToolEntry(); },
    }));
    stream->runAction(recipe::streamSequence(0.4f, 3.0f));
    layer->runAction(recipe::fadeInSequence(0.4f, 3.0f));
    // The bowl leaves together with the spoon: 0.2 + 0.2 + 3.0 + 0.2 + 0.5 + 0.2 = 4.3 seconds
    // pass before the spoon's own leaving move, and both then take 0.5.
    bowl->runAction(act::sequence({act::delay(4.3f), act::moveTo(0.5f, t(1423, 745))}));
}

// The shaker changes pictures through tasks 5 and 6 where the other pours tilt by an angle. The
// next turn starts only in finish, after the shaker has left.
void Pizza_Level1::shakeSalt() {
    saltShaker->runAction(recipe::shakeSequence({
        .at = t(560, 765),
        .pouring = [this] { DelayTask(5); },
        .held = [this] { DelayTask(6); },
        .home = t(660, 725),
        .homeTime = 1.0f,
        .turnBackTime = 0.5f,
        .burst = [this] { DelayParticle(1, flourLayer, centreOf(flourLayer)); },
        .pause = 0.5f,
        .leaveTo = t(1428, 725),
        .leaveTime = 0.5f,
        .finish = [this] { ToolEntry(); },
    }));
    // The sound is tied to the stream and not to the shaker's moves, so it starts and stops with
    // the visible salt. The stream spans 1.6 to 3.0 seconds, and the layer's fade, 1.7 to 2.7,
    // lies within it.
    saltStream->runAction(recipe::streamSequence(
        1.6f, 1.4f, [this] { DelaySound(3); }, [this] { DelaySound(99); }));
    saltLayer->runAction(recipe::fadeInSequence(1.7f, 1.0f));
}

void Pizza_Level1::crackEgg() {
    Sprite* egg = crackedEgg[selectedEgg - 1];
    egg->setVisible(true);
    // The proxy is moved away in the same call that shows the cracked-egg sprite, so the egg in
    // hand and the one in the bowl are not seen together.
    eggProxy->setPosition(5222.f * ratioX, 6950.f * ratioY);
    // The points are in the flour layer's space. The egg goes to (20, 130), hops 70 high on the
    // spot, changes to its cracked picture and then moves to its own slot. The sound comes just
    // before task 4, which opens the shell.
    egg->runAction(act::sequence({
        act::delay(0.1f),
        act::moveTo(0.3f, {20, 130}),
        act::jumpTo(0.5f, {20, 130}, 70, 1),
        callTask(3),
        act::delay(0.2f),
        act::moveTo(0.5f, eggSlot[selectedEgg - 1]),
        callTask(10),
        callTask(4),
    }));
}

void Pizza_Level1::crackAnimation() {
    // The turn ends by this count and not by selectedEgg, so the eggs can be taken in either
    // order. It has to be 0 when the egg turn begins.
    subCount += 1;
    Sprite* egg = crackedEgg[selectedEgg - 1];
    // The second egg ends the turn; after the first the bowl is armed again.
    Action* then = subCount > 1 ? act::sequence({flourBurst(), callToolEntry()}) : callHandIndication();
    egg->runAction(act::sequence({act::animate({"pizza_egg_ani3.png", "pizza_egg_ani4.png"}, 0.2f), then}));
}

// The jug tilts for 0.5 seconds and pours for 5.7, ending at 6.2. The stream starts later, at 1.2,
// but runs for 5.0 and so stops at the same moment.
void Pizza_Level1::pourWater() {
    waterJug->runAction(recipe::pourSequence({
        .pourPoint = t(500, 700),
        .moveTime = 0.f,
        .angle = -60.f,
        .tiltTime = 0.5f,
        .startPour = [this] { DelayTask(7); },
        .pourTime = 5.7f,
        .tiltBackTime = 0.2f,
        .afterTilt = [this] { DelayTask(8); },
        .home = t(655, 750),
        .homeTime = 0.5f,
        .atHome = [this] { DelayTask(2); },
        .leaveTo = t(1423, 750),
        .leaveTime = 0.5f,
        .finish = [this] { ToolEntry(); },
    }));
    waterStream->runAction(recipe::streamSequence(
        1.2f, 5.0f, [this] { DelaySound(4); }, [this] { DelaySound(99); }));
    // This sequence also fires the burst, as the jug's pour sets none. It comes at 1.2 + 5.0 + 0.2
    // = 6.4 seconds, shortly after the water has reached full opacity.
    waterLayer->runAction(act::sequence({
        act::delay(1.2f),
        act::fadeTo(5.0f, 255),
        act::delay(0.2f),
        callParticle(1, mixingBowl, centreOf(mixingBowl)),
    }));
}
