/*
 * Plays one recipe step as five turns: the player carries sugar, mascarpone and a small bowl to
 * the mixing bowl and stirs twice. onToolEntry brings in the tools for the coming turn, and the
 * touch handlers pass the finger to the mechanism that toolIndex selects. A delivery or a finished
 * stirring then starts timed sequences that lead to the next tool entry, or to task 15 after the
 * last stirring. Sprites have to exist before the mechanisms are set up, because those keep plain
 * pointers to them. Nodes that act together run separate sequences kept in step by matching
 * durations alone.
 */
#include "recipes/tiramisu/Tiramisu_Level2.h"

#include "app/GameState.h"
#include "app/SceneKit.h"
#include "app/ScreenManager.h"
#include "recipes/tiramisu/SugarSpoonful.h"

using namespace eng;
using recipe::armedTag;

namespace {

recipe::StepParams creamParams() {
    recipe::StepParams p;
    p.name = "Tiramisu_Level2";
    p.tableFactor = 410.f;
    p.backgroundPicture = "bg1.png";
    p.tablePicture = "bg1_table.png";
    p.tableAt = {384, 425};
    p.boardPicture = "ingredients_tiramisu.png";
    p.guards.moreGames = true;
    p.guards.ingredients = true;
    // The ingredients board only shows from the notes icon; the build step
    // opens the recipe card itself.
    p.card = recipe::CardOpening::InBuild;
    p.cardPage = 2;
    p.hintDelay = 0.3f;
    // Must stay equal to the task number that leaveAfterStirring(true) sends, since the step's end
    // is reported through it.
    p.completionTask = 15;
    // Straight on to the next step: the values stay in the globals for the
    // loading screen that comes after the next one.
    p.leave.number = 2;
    p.leave.go = &ScreenManager::onTiramisu_Level3;
    p.leave.setsInterstitialCheck = true;
    p.leave.destination = kDestTiramisuLevel3;
    p.leave.locksInput = true;
    // Keyed by the numbers the sequences send: onToolEntry asks for 12 and 13 as the tools come
    // in, and deliverMascarpone for 4 when its pour starts. Renumbering a row means changing its
    // callers too.
    p.sounds = {
        {4, "buter.mp3", false},
        {9, "put_sugar.mp3", true},
        {12, "add sugar.mp3", false},
        {13, "add mascarpone cheese.mp3", false},
    };
    return p;
}

}  // namespace

Scene* Tiramisu_Level2::createScene() {
    return buildScene<Tiramisu_Level2>();
}

Tiramisu_Level2::Tiramisu_Level2() : RecipeStep(creamParams()) {}

Tiramisu_Level2::~Tiramisu_Level2() = default;


// ---- stage -------------------------------------------------------------------

void Tiramisu_Level2::addSprites() {
    // The probes and zones are hidden sprites that serve as hit areas, so their position and scale
    // decide where a tool counts as being over the bowl, not how anything looks.
    stirProbe = addSprite("detectDiff.png", "stirProbe", this, s(899, 118), 11);
    stirProbe->setScale(2 * ratioX, 2 * ratioY);
    stirProbe->setVisible(false);

    dropZone = addSprite("detect_hotizontal.png", "dropZone", this, t(380, 650), 11);
    dropZone->setScale(1.5f * ratioX, 1.5f * ratioY);
    dropZone->setVisible(false);
    dropZone->setOpacity(50);

    spoonProbe = addSprite("detectSpr_img.png", "spoonProbe", this, s(502, 394), 11);
    spoonProbe->setScale(ratioX, ratioY);
    spoonProbe->setVisible(false);
    spoonProbe->setOpacity(50);

    addContainers();
    addTools();

    stirZone = addSprite("detectDiff.png", "stirZone", this, t(380, 435), 10);
    stirZone->setScale(4.5f * ratioMin, 4.f * ratioMin);
    stirZone->setVisible(false);
    stirZone->setOpacity(70);

    // Both calls come last because they copy sprite pointers into the mechanisms and tables. Run
    // before addTools or before stirZone is made, they would store null.
    setUpTools();
    setUpStirring();
}

void Tiramisu_Level2::addContainers() {
    mixingBowl = addSprite("tiramisu2_bowl.png", "mixingBowl", this, t(384, 410), 2);
    mixingBowl->setScale(ratioMin);

    // The heaps ride on the contents, so turning the contents turns them.
    bowlContents = addSprite("tiramisu2_bowl1.png", "bowlContents", mixingBowl, centreOf(mixingBowl), 0);
    // Both heaps start unseen by different means, matching how they appear: the sugar heap has
    // scale 0, while the mascarpone heap has full size but opacity 0 and is faded in by
    // deliverMascarpone.
    sugarHeap = addSprite("tiramisu1_sugar.png", "sugarHeap", bowlContents, centreOf(bowlContents), 1);
    sugarHeap->setScale(0.f);
    mascarponeHeap =
        addSprite("tiramisu2_cheeze.png", "mascarponeHeap", bowlContents, centreOf(bowlContents) + Vec2(20, 40), 1);
    mascarponeHeap->setOpacity(0);

    // The ripple deforms only what sits in the grid: the mixture, drawn over
    // the contents and their heaps.
    mixtureGrid = GridNode::create();
    mixtureGrid->setName("mixtureGrid");
    // With the grid at the bowl's origin, the two share coordinates, so centreOf(mixingBowl) is
    // also the right place for the mixture inside the grid.
    mixtureGrid->setPosition(0, 0);
    mixingBowl->addChild(mixtureGrid, 8);
    mixtureSprite = addSprite("tiramisu2_bowl_ani1.png", "mixtureSprite", mixtureGrid, centreOf(mixingBowl), 0);
    mixtureSprite->setOpacity(0);
    // As a child of the mixture, the layer turns with it and lies inside the rippling grid. It
    // starts at scale 0 and pourMixture grows it to 0.8.
    pouredLayer = addSprite("tiramisu1_bowl_ani5.png", "pouredLayer", mixtureSprite, centreOf(mixtureSprite), 1);
    pouredLayer->setScale(0.f);
}

void Tiramisu_Level2::addTools() {
    const float rm = ratioMin;

    // The tools wait outside the table, which is 768 design units wide. The sugar bowl's x of
    // 1423, for instance, is one full width to the right of the 655 it slides to in onToolEntry.
    // The tub and its spoon share the sugar tools' waiting places because their turns never
    // overlap.
    sugarBowl = addSprite("pizza_sugar_bowl.png", "sugarBowl", this, t(1423, 745), 7);
    sugarBowl->setScale(rm);
    sugarSpoon = addSprite("pizza_spoon.png", "sugarSpoon", this, t(1458, 800), 7);
    sugarSpoon->setScale(rm);
    spoonLoad = addSprite("pizza_spoon_sugar.png", "spoonLoad", sugarSpoon, centreOf(sugarSpoon), 7);
    spoonLoad->setOpacity(0);
    sugarStream = ParticleSystem::create("sugar.plist");
    sugarStream->setName("sugarStream");
    sugarStream->setPosition(20, 5);
    sugarStream->setRotation(-15);
    sugarStream->setVisible(false);
    sugarStream->setGlobalZOrder(1);
    sugarSpoon->addChild(sugarStream, 0);

    mascarponeTub = addSprite("tiramisu2_cheeze1.png", "mascarponeTub", this, t(1423, 745), 7);
    mascarponeTub->setScale(rm);
    tubCream = addSprite("tiramisu2_cheeze2.png", "tubCream", mascarponeTub, centreOf(mascarponeTub), 0);
    tubOverlay = addSprite("tiramisu2_cheeze3.png", "tubOverlay", mascarponeTub, centreOf(mascarponeTub), 1);
    mascarponeSpoon = addSprite("tiramisu4_spoon1.png", "mascarponeSpoon", this, t(1458, 800), 7);
    mascarponeSpoon->setScale(rm);
    mascarponeLoad = addSprite("tiramisu1_spoon3.png", "mascarponeLoad", mascarponeSpoon, centreOf(mascarponeSpoon), 7);
    mascarponeLoad->setOpacity(0);

    stirSpoon = addSprite("spoon1.png", "stirSpoon", this, t(1377, 492), 7);
    stirSpoon->setScale(rm);

    pourBowl = addSprite("pizza_bowl.png", "pourBowl", this, t(-598, 700), 7);
    pourBowl->setScale(0.45f * rm);
    pourBowlContents = addSprite("tiramisu1_bowl_ani5.png", "pourBowlContents", pourBowl, centreOf(pourBowl), 7);
    // The stream hangs from the small bowl and turns with it. Its own -60 degrees cancel the 60
    // the bowl tilts by in pourMixture, so the stream keeps its drawn direction while it is shown.
    pourStream = addSprite("tiramisu1_bowl_ani5.png", "pourStream", pourBowl, {553, 194}, 7);
    pourStream->setScale(1.55f);
    pourStream->setRotation(-60);
    pourStream->setVisible(false);
    // The stream runs unseen from the start; the pour only shows it.
    pourStream->runAction(act::forever(act::animate({"tiramisu2_ani1.png", "tiramisu2_ani2.png"}, 0.2f)));
}

// Gives the three carried tools their hit areas and resting places. They can share one probe and
// one zone because each belongs to a different turn. Each readySpot repeats the place onToolEntry
// slides that tool to, so the two must be changed together or a released tool would come to rest
// somewhere else.
void Tiramisu_Level2::setUpTools() {
    const Vec2 spoonOffset{-80.f * ratioX, -80.f * ratioMin};

    sugarTool.tool = sugarSpoon;
    sugarTool.probe = spoonProbe;
    sugarTool.probeOffset = spoonOffset;
    sugarTool.zone = dropZone;
    sugarTool.readySpot = t(690, 800);
    sugarTool.returnTime = 0.3f;
    sugarTool.load = spoonLoad;

    mascarponeTool.tool = mascarponeSpoon;
    mascarponeTool.probe = spoonProbe;
    mascarponeTool.probeOffset = spoonOffset;
    mascarponeTool.zone = dropZone;
    mascarponeTool.readySpot = t(720, 845);
    mascarponeTool.returnTime = 0.3f;
    mascarponeTool.load = mascarponeLoad;

    // The small bowl is tested with the probe right under the finger.
    pourTool.tool = pourBowl;
    pourTool.probe = spoonProbe;
    pourTool.probeOffset = {0, 0};
    pourTool.zone = dropZone;
    pourTool.readySpot = t(180, 700);
    pourTool.returnTime = 0.3f;

    // One row per turn, pairing the turn with the tool it uses and the hint that points at it.
    // stirSpoon has two rows because it is used in turns 3 and 5.
    armingTable = {
        {kSugarTurn, sugarSpoon, armedTag, {t(650, 900), 210.f, 2}},
        {kMascarponeTurn, mascarponeSpoon, armedTag, {t(650, 900), 210.f, 2}},
        {kFirstStirTurn, stirSpoon, armedTag, {t(335, 660), 210.f, 2}},
        {kPourTurn, pourBowl, armedTag, {t(180, 900), 210.f, 2}},
        {kSecondStirTurn, stirSpoon, armedTag, {t(335, 660), 210.f, 2}},
    };
    // Hints for a tool already in hand: they point at the bowl, where the tool has to go, rather
    // than at the tool.
    dropHints = {
        {kSugarTurn, {t(384, 800), 210.f, 2}},      {kMascarponeTurn, {t(384, 670), 210.f, 2}},
        {kFirstStirTurn, {t(325, 460), 180.f, 2}},  {kPourTurn, {t(384, 750), 210.f, 2}},
        {kSecondStirTurn, {t(325, 460), 180.f, 2}},
    };
}

void Tiramisu_Level2::setUpStirring() {
    firstStir.spoon = stirSpoon;
    firstStir.probe = stirProbe;
    firstStir.probeOffset = {-135.f * ratioX, -115.f * ratioMin};
    firstStir.zone = stirZone;
    firstStir.gateNode = mixingBowl;
    firstStir.gatePeriod = 1.0f;
    firstStir.grid = mixtureGrid;
    firstStir.timerNode = background;
    firstStir.period = kStirPeriod;
    firstStir.stopOffZone = {mixtureSprite};

    // Copied at this point so that both stirrings get the settings above. A shared setting added
    // below this line would reach the first stirring alone.
    secondStir = firstStir;

    // First stirring: the contents turn with the mixture, carrying the sugar
    // and mascarpone heaps round.
    firstStir.turning = {{mixtureSprite, 5.f, true}, {bowlContents, 5.f, false}};
    firstStir.finalStage = kFirstStirStages;
    firstStir.mixture = mixtureSprite;
    // The mixture is created with the first of these pictures and becomes visible at stage 2, so
    // stage 3 keeps the same look and the visible changes come at stages 4 and 5.
    firstStir.stagePictures = {
        {3, "tiramisu2_bowl_ani1.png"}, {4, "tiramisu2_bowl_ani2.png"}, {5, "tiramisu2_bowl_ani3.png"}};
    firstStir.onStage = [this](int reached) { onFirstStirStage(reached); };
    firstStir.onFinished = [this] { leaveAfterStirring(false); };

    // Second stirring: the contents stay; the mascarpone heap is set just
    // ahead of the mixture.
    secondStir.turning = {{mixtureSprite, 5.f, true}};
    // The angle is taken from the mixture on each stroke instead of being added up, so the two
    // cannot drift apart: with the mixture at 40 degrees the heap is set to 45. The contents' own
    // angle, left from the first stirring, comes on top, as the heap is their child.
    secondStir.onStroke = [this] { mascarponeHeap->setRotation(mixtureSprite->getRotation() + 5.f); };
    secondStir.finalStage = kSecondStirStages;
    secondStir.mixture = mixtureSprite;
    secondStir.stagePictures = {{1, "tiramisu2_bowl_ani4.png"},
                                {2, "tiramisu2_bowl_ani5.png"},
                                {3, "tiramisu2_bowl_ani6.png"},
                                {4, "tiramisu2_bowl_ani7.png"}};
    secondStir.onStage = [this](int reached) { onSecondStirStage(reached); };
    secondStir.onFinished = [this] { leaveAfterStirring(true); };
}

void Tiramisu_Level2::onFirstStirStage(int reached) {
    // Stage 1 only starts the period; the mixture shows from stage 2.
    if (reached == 2) {
        // The contents are made transparent but stay in place as a node, because pourMixture still
        // uses them for its particle burst.
        bowlContents->setOpacity(0);
        mixtureSprite->setOpacity(255);
    }
}

void Tiramisu_Level2::onSecondStirStage(int reached) {
    // The poured layer gives way to the mixture at the first stage.
    if (reached == 1) {
        // The layer lies above the mixture as its child, so left visible it would cover the stage
        // pictures that now change beneath it.
        pouredLayer->setVisible(false);
        mixtureSprite->setOpacity(255);
    }
}

// Shared ending of both stirrings. The spoon waits 0.2 s, then leaves in two moves of 0.5 s, the
// second taking it one table width to the right, from 384 to 1152. After these 1.2 s the first
// stirring hands over to the pouring turn, while the last one sends the completion task.
void Tiramisu_Level2::leaveAfterStirring(bool last) {
    stirSpoon->runAction(act::sequence({
        act::delay(0.2f),
        callParticle(1, mixingBowl, centreOf(mixingBowl)),
        act::moveTo(0.5f, t(384, 750)),
        act::moveTo(0.5f, t(1152, 750)),
        last ? callTask(15) : callToolEntry(),
    }));
}

// ---- turns -------------------------------------------------------------------

void Tiramisu_Level2::bringStirSpoon() {
    // Input is still off from the delivery before.
    stirZone->setPosition(t(384, 410));
    // The hand indication closes the sequence so that the spoon has stopped, after 1.4 s, before
    // the player is invited to take it.
    stirSpoon->runAction(act::sequence({
        act::moveTo(0.7f, t(380, 750)),
        act::moveTo(0.7f, t(380, 650)),
        callHandIndication(),
    }));
}

// oldIndex is the turn just finished, so case n prepares turn n + 1: case 0 brings the sugar, and
// cases 2 and 4 bring the spoon for turns 3 and 5. Where tools slide in, input goes off first and
// the hand indication ends the slide. Tools arriving as a pair use the same 0.75 s, so both are in
// place by then.
void Tiramisu_Level2::onToolEntry(int oldIndex) {
    mixStage = 0;
    switch (oldIndex) {
        case 0:
            TouchStatus(false);
            sugarBowl->runAction(act::sequence({act::moveTo(0.75f, t(655, 745)), callHandIndication()}));
            sugarSpoon->runAction(act::moveTo(0.75f, t(690, 800)));
            background->runAction(act::sequence({act::delay(0.2f), callSound(12)}));
            break;
        case 1:
            TouchStatus(false);
            mascarponeTub->runAction(act::sequence({act::moveTo(0.75f, t(620, 680)), callHandIndication()}));
            mascarponeSpoon->runAction(act::moveTo(0.75f, t(720, 845)));
            background->runAction(act::sequence({act::delay(0.2f), callSound(13)}));
            break;
        case 2:
        case 4:
            bringStirSpoon();
            break;
        case 3:
            TouchStatus(false);
            pourBowl->runAction(act::sequence({act::moveTo(0.75f, t(180, 700)), callHandIndication()}));
            break;
        default:
            break;
    }
}

// ---- touches -------------------------------------------------------------------

void Tiramisu_Level2::touchBegan() {
    // Fixed order; the first armed tool under the finger acts.
    if (sugarTool.tap(*this)) return;
    // Read before the tap, because the tap itself can fill the spoon. Asked afterwards, the test
    // could not tell taking a spoonful from picking up a spoon already full, and the cream would
    // not shrink at the right tap.
    const bool scoopsCream = !mascarponeTool.loaded();
    if (mascarponeTool.tap(*this)) {
        // Taking the spoonful leaves a dent in the tub's cream.
        if (scoopsCream) tubCream->runAction(act::sequence({act::delay(0.5f), act::scaleTo(0.5f, 0.8f)}));
        return;
    }
    // Also serves the second stirring, which uses the same spoon and probe. From the next move on,
    // toolIndex decides which of the two stirrings gets the touch.
    if (firstStir.pick(*this)) return;
    pourTool.pick(*this);
}

void Tiramisu_Level2::touchMoved() {
    if (dragging != 1) return;
    switch (toolIndex) {
        case kSugarTurn:
            // carry() moves the tool and also reports by its result when the delivery is due, so
            // the pouring starts from a move, without waiting for the finger to lift.
            if (sugarTool.carry(*this)) pourSugar();
            break;
        case kMascarponeTurn:
            if (mascarponeTool.carry(*this)) deliverMascarpone();
            break;
        case kFirstStirTurn:
            firstStir.move(*this);
            break;
        case kPourTurn:
            if (pourTool.carry(*this)) pourMixture();
            break;
        case kSecondStirTurn:
            secondStir.move(*this);
            break;
        default:
            break;
    }
}

void Tiramisu_Level2::touchEnded() {
    if (dragging != 1) return;
    switch (toolIndex) {
        case kSugarTurn:
            sugarTool.release(*this);
            break;
        case kMascarponeTurn:
            mascarponeTool.release(*this);
            break;
        case kFirstStirTurn:
            // StagedStir is given no resting place in setUpStirring, so the spot and time for the
            // spoon's way back are passed here.
            firstStir.release(*this, t(384, 650), 0.5f);
            break;
        case kPourTurn:
            pourTool.release(*this);
            break;
        case kSecondStirTurn:
            secondStir.release(*this, t(384, 650), 0.5f);
            break;
        default:
            break;
    }
}

// ---- action sequences ------------------------------------------------------------

void Tiramisu_Level2::pourSugar() {
    onFeedBackSound();
    subCount += 1;
    // Counted before the test: the first spoonful gives 1 >= 2, false, and the second 2 >= 2,
    // true, so the second is passed on as the last.
    const bool last = subCount >= kSpoonfuls;
    sugarTool.deliver();
    tiramisu::pourSpoonful(*this, {sugarSpoon, sugarStream, sugarHeap, sugarBowl, bowlContents}, last);
}

void Tiramisu_Level2::deliverMascarpone() {
    subCount += 1;
    mascarponeTool.deliver();
    onFeedBackSound();
    // A single spoonful completes this turn, so the finish step calls ToolEntry without checking a
    // count. The home spot equals the tool's readySpot.
    mascarponeSpoon->runAction(recipe::pourSequence({
        .pourPoint = t(515, 530),
        .moveTime = 0.25f,
        .angle = 15.f,
        .tiltTime = 0.25f,
        .startPour = [this] { DelaySound(4); },
        .pourTime = 1.5f,
        .tiltBackTime = 0.25f,
        .home = t(720, 845),
        .homeTime = 0.5f,
        .pause = 0.25f,
        .leaveTo = t(1488, 845),
        .leaveTime = 0.5f,
        .burst = [this] { DelayParticle(1, bowlContents, centreOf(bowlContents)); },
        .finish = [this] { ToolEntry(); },
    }));
    // The 0.5 s wait is the spoon's move plus tilt (0.25 + 0.25), and the 1.5 s fade equals its
    // pourTime, so the heap appears while the spoon pours.
    mascarponeHeap->runAction(recipe::fadeInSequence(0.5f, 1.5f));
    // The spoon needs 0.25 + 0.25 + 1.5 + 0.25 + 0.5 + 0.25 = 3.0 s before it leaves, so tub and
    // spoon slide out together. Changing any of those times means changing this delay.
    mascarponeTub->runAction(act::sequence({act::delay(3.0f), act::moveTo(0.5f, t(1423, 745))}));
}

void Tiramisu_Level2::pourMixture() {
    onFeedBackSound();
    subCount += 1;
    const float rm = ratioMin;
    // The bowl tilts for 1 s, holds for 3 s and rights itself for 1 s. With the pause and the way
    // out, the next turn is called after 5.75 s. The lower height scale of 0.35 flattens the bowl
    // during the tilt, and the return restores 0.45.
    pourBowl->runAction(act::sequence({
        act::spawn(
            {act::moveTo(1.0f, t(235, 630)), act::rotateTo(1.0f, 60.f), act::scaleTo(1.0f, 0.45f * rm, 0.35f * rm)}),
        act::delay(3.0f),
        act::spawn({act::moveTo(1.0f, t(180, 700)), act::rotateTo(1.0f, 0.f), act::scaleTo(1.0f, 0.45f * rm)}),
        act::delay(0.25f),
        act::moveTo(0.5f, t(-588, 700)),
        callParticle(1, bowlContents, centreOf(bowlContents)),
        callToolEntry(),
    }));
    // The small bowl's mixture slides out over its rim as it empties.
    const Vec2 emptiedAt = pourBowlContents->getPosition() + Vec2(200, -25);
    pourBowlContents->runAction(act::sequence({
        act::delay(1.0f),
        act::spawn({act::moveTo(3.0f, emptiedAt), act::scaleTo(3.0f, 0.f)}),
    }));
    // Stream, emptying contents and growing layer share the same 1 s wait and 3 s run, which is
    // exactly the time the bowl is held tilted. A new length has to go into all of them and into
    // the bowl's delay.
    pourStream->runAction(recipe::streamSequence(1.0f, 3.0f));
    pouredLayer->runAction(act::sequence({act::delay(1.0f), act::scaleTo(3.0f, 0.8f)}));
}
