/*
 * Plays three turns: separate the eggs, pour the sugar, stir. ToolEntry lands in onToolEntry,
 * which brings in the next tools and ends with HandIndication, and that arms the tool and gives
 * input back. Touches go to the helpers eggs, spoon and stir, which setUpTools and setUpStirring
 * fill in; when a helper reports a drop, touchMoved starts separateEgg or pourSugar. subCount
 * counts the eggs or spoonfuls of a turn, and the last one calls ToolEntry. The end of the
 * stirring calls the completion task instead.
 */
#include "recipes/tiramisu/Tiramisu_Level1.h"

#include <string>

#include "app/SceneKit.h"
#include "app/ScreenManager.h"
#include "recipes/tiramisu/SugarSpoonful.h"

using namespace eng;
using recipe::armedTag;
using recipe::usedTag;

namespace {

recipe::StepParams eggsAndSugarParams() {
    recipe::StepParams p;
    p.name = "Tiramisu_Level1";
    p.tableFactor = 410.f;
    p.backgroundPicture = "bg1.png";
    p.tablePicture = "bg1_table.png";
    p.tableAt = {384, 425};
    p.boardPicture = "ingredients_tiramisu.png";
    p.guards.moreGames = true;
    p.guards.ingredients = true;
    p.card = recipe::CardOpening::AfterBoard;
    p.cardPage = 1;
    p.cardTask = 1;
    p.hintDelay = 0.3f;
    p.completionTask = 15;
    p.leave.number = 1;
    p.leave.go = &ScreenManager::onTiramisu_Level2;
    // The numbers are fixed by their callers: pourSpoonful plays 9, separateEgg 10, and
    // onToolEntry 11 and 12.
    p.sounds = {
        {9, "put_sugar.mp3", true},
        {10, "crack_egg.mp3", false},
        {11, "add egg.mp3", false},
        {12, "add sugar.mp3", false},
    };
    return p;
}

// DelayTask numbers of this step's own.
constexpr int kEggBackInPlace = 6;
constexpr int kGrowWhites = 7;
// Has to equal completionTask in the parameters above, where the number is written out.
constexpr int kCompletion = 15;

}  // namespace

Scene* Tiramisu_Level1::createScene() { return buildScene<Tiramisu_Level1>(); }

Tiramisu_Level1::Tiramisu_Level1() : RecipeStep(eggsAndSugarParams()) {}

Tiramisu_Level1::~Tiramisu_Level1() = default;


// Parents are created before their children, and the two set-up calls come last because they copy
// the sprite pointers into the helpers and tables.
void Tiramisu_Level1::addSprites() {
    const float rm = ratioMin;

    stirProbe = addSprite("detectDiff.png", "stirProbe", this, s(899, 118), 11);
    stirProbe->setScale(2 * ratioX, 2 * ratioY);
    stirProbe->setVisible(false);

    // Shared by the eggs and the sugar spoon; toolIndex decides in touchMoved which of the two
    // helpers is asked.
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
    eggWhiteHeap = addSprite("tiramisu1_egg_white3.png", "eggWhiteHeap", mixingBowl, centreOf(mixingBowl), 0);
    eggWhiteHeap->setScale(0.f);
    // As a child of the whites its scale multiplies with theirs. It shows at its own size because
    // the last egg has brought the whites to 1.0 before sugar is poured.
    sugarHeap = addSprite("tiramisu1_sugar.png", "sugarHeap", eggWhiteHeap, centreOf(eggWhiteHeap), 1);
    sugarHeap->setScale(0.f);

    addEggStation();

    // The ripple deforms only what sits in the grid: the mixture picture,
    // which covers the whites and the sugar once it shows.
    mixtureGrid = GridNode::create();
    mixtureGrid->setName("mixtureGrid");
    // At the bowl's origin, so that centreOf(mixingBowl) is still the right point for the mixture
    // picture inside the grid.
    mixtureGrid->setPosition(0, 0);
    mixingBowl->addChild(mixtureGrid, 8);
    mixtureSprite = addSprite("tiramisu1_bowl_ani2.png", "mixtureSprite", mixtureGrid, centreOf(mixingBowl), 0);
    mixtureSprite->setOpacity(0);

    sugarBowl = addSprite("pizza_sugar_bowl.png", "sugarBowl", this, t(1423, 745), 7);
    sugarBowl->setScale(rm);
    sugarSpoon = addSprite("pizza_spoon.png", "sugarSpoon", this, t(1458, 800), 7);
    sugarSpoon->setScale(rm);
    sugarSpoon->setOpacity(recipe::opacityFull);
    spoonLoad = addSprite("pizza_spoon_sugar.png", "spoonLoad", sugarSpoon, centreOf(sugarSpoon), 7);
    spoonLoad->setOpacity(0);
    sugarStream = ParticleSystem::create("sugar.plist");
    sugarStream->setName("sugarStream");
    sugarStream->setPosition(20, 5);
    // The counterpart of the 15 degree pour angle in pourSpoonful; change the two together.
    sugarStream->setRotation(-15);
    sugarStream->setVisible(false);
    sugarStream->setGlobalZOrder(1);
    sugarSpoon->addChild(sugarStream, 0);

    // Waits far outside the picture. separateEgg uses it for the egg's flight to the separator and
    // parks it far away again afterwards.
    eggProxy = addSprite("tiramisu1_egg1.png", "eggProxy", this, s(3730, 338), 7);
    eggProxy->setScale(rm);

    stirSpoon = addSprite("spoon1.png", "stirSpoon", this, t(1377, 492), 7);
    stirSpoon->setScale(rm);
    stirZone = addSprite("detectDiff.png", "stirZone", this, t(380, 435), 10);
    stirZone->setScale(4.5f * rm, 4.f * rm);
    stirZone->setVisible(false);
    stirZone->setOpacity(70);

    setUpTools();
    setUpStirring();
}

void Tiramisu_Level1::addEggStation() {
    const float rm = ratioMin;
    eggBowl = addSprite("tiramisu1_bowl_small.png", "eggBowl", this, t(1378, 768), 7);
    eggBowl->setScale(rm);

    eggSeparator = addSprite("tiramisu1_egg_devider.png", "eggSeparator", this, t(-403, 640), 3);
    eggSeparator->setScale(rm);
    const Vec2 middle = centreOf(eggSeparator);
    // The front rim draws over the yolks and the cracking egg; the white that
    // runs through draws behind the separator's body.
    separatorFront = addSprite("tiramisu1_egg_devider1.png", "separatorFront", eggSeparator, middle, 2);
    separatorWhite = addSprite("tiramisu1_egg_white1.png", "separatorWhite", eggSeparator, middle, -1);
    separatorWhite->setVisible(false);

    // Entry 0 is filler, so that eggs, yolks and z orders can run from 1 to kEggCount, just as
    // selectedEgg and subCount do.
    const Vec2 eggPlaces[kEggCount + 1] = {{0, 0}, {82, 75}, {117, 138}, {141, 93}};
    for (int n = 1; n <= kEggCount; ++n) {
        const std::string number = std::to_string(n);
        bowlEgg[n] = addSprite("tiramisu1_egg1.png", "bowlEgg" + number, eggBowl, eggPlaces[n], n);
        yolkSprite[n] = addSprite("tiramisu1_egg_yolk" + number + ".png", "yolkSprite" + number, eggSeparator,
                                  middle, 1);
        yolkSprite[n]->setVisible(false);
        crackSprite[n] = addSprite("tiramisu1_egg_ani1.png", "crackSprite" + number, eggSeparator,
                                   middle + Vec2{-20, 120}, 1);
        crackSprite[n]->setVisible(false);
    }
}

void Tiramisu_Level1::setUpTools() {
    eggs.container = eggBowl;
    eggs.armedNode = eggSeparator;
    eggs.eggs = {bowlEgg[1], bowlEgg[2], bowlEgg[3]};
    eggs.proxy = eggProxy;
    eggs.zone = dropZone;
    // Ties a drop to the armed separator: separateEgg marks it used, so the next egg has to wait
    // for HandIndication to arm it again.
    eggs.dropNeedsArmed = true;

    spoon.tool = sugarSpoon;
    spoon.probe = spoonProbe;
    spoon.probeOffset = {-80.f * ratioX, -80.f * ratioMin};
    spoon.zone = dropZone;
    // The same spot appears in onToolEntry, which brings the spoon here, and in pourSpoonful,
    // which returns it here between spoonfuls. Keep all three equal.
    spoon.readySpot = t(690, 800);
    spoon.returnTime = 0.3f;
    spoon.load = spoonLoad;

    armingTable = {
        {kEggTurn, eggSeparator, armedTag, {t(630, 910), 210.f, 2}},
        {kSugarTurn, sugarSpoon, armedTag, {t(650, 900), 210.f, 2}},
        {kStirTurn, stirSpoon, armedTag, {t(335, 660), 210.f, 2}},
    };
    dropHints = {
        {kEggTurn, {t(384, 800), 210.f, 2}},
        {kSugarTurn, {t(384, 670), 210.f, 2}},
    };
    // Serves the stirring turn, which has no row of its own in dropHints.
    defaultDropHint = {t(325, 460), 180.f, 2};
}

void Tiramisu_Level1::setUpStirring() {
    stir.spoon = stirSpoon;
    stir.probe = stirProbe;
    stir.probeOffset = {-135.f * ratioX, -115.f * ratioMin};
    stir.zone = stirZone;
    stir.gateNode = mixingBowl;
    stir.gatePeriod = 1.0f;
    stir.sound = "yogurt.mp3";
    stir.grid = mixtureGrid;
    stir.ripple = {5.f, 5, 7, 5, 5.f};
    stir.timerNode = background;
    stir.period = 3.5f;
    // The sugar sits on the whites, so it turns with them.
    stir.turning = {{mixtureSprite, 10.f, true}, {eggWhiteHeap, 10.f, false}};
    stir.stopOffZone = {mixtureSprite};
    stir.finalStage = kFinalStage;
    stir.mixture = mixtureSprite;
    // Stage 2 needs no entry, because mixtureSprite is created with tiramisu1_bowl_ani2.png and
    // onStirStage makes it visible at that stage.
    stir.stagePictures = {
        {3, "tiramisu1_bowl_ani3.png"}, {4, "tiramisu1_bowl_ani4.png"}, {5, "tiramisu1_bowl_ani5.png"}};
    stir.onStage = [this](int reached) { onStirStage(reached); };
    // The burst shows at 0.2 s, the spoon rises until 0.7 s and is off to the right at 1.2 s; only
    // then does the task complete the step.
    stir.onFinished = [this] {
        stirSpoon->runAction(act::sequence({
            act::delay(0.2f),
            callParticle(1, mixingBowl, centreOf(mixingBowl)),
            act::moveTo(0.5f, t(384, 750)),
            act::moveTo(0.5f, t(1152, 750)),
            callTask(kCompletion),
        }));
    };
}

void Tiramisu_Level1::onStirStage(int reached) {
    // The first stroke only starts the period; the mixture shows from the
    // second.
    if (reached == 2) {
        eggWhiteHeap->setOpacity(0);
        mixtureSprite->setOpacity(255);
    }
}

// ---- turns -------------------------------------------------------------------

void Tiramisu_Level1::onToolEntry(int oldIndex) {
    // oldIndex is the turn just finished, so 0 brings in the egg tools, 1 the sugar and 2 the
    // stirring spoon.
    switch (oldIndex) {
        case 0:
            TouchStatus(false);
            // Only the separator's arrival hands over: a second hint from the
            // bowl's, 0.05 s later, would unlock input a second time, under an
            // egg let go (or a prompt opened) in between.
            eggBowl->runAction(act::moveTo(0.75f, t(650, 740)));
            eggSeparator->runAction(act::sequence({act::moveTo(0.7f, t(397, 640)), callHandIndication()}));
            background->runAction(act::sequence({act::delay(0.2f), callSound(11)}));
            break;
        case 1:
            TouchStatus(false);
            // Bowl and spoon both travel for 0.75 s, so the one HandIndication after the bowl's
            // move finds both in place.
            sugarBowl->runAction(act::sequence({act::moveTo(0.75f, t(655, 745)), callHandIndication()}));
            sugarSpoon->runAction(act::moveTo(0.75f, t(690, 800)));
            background->runAction(act::sequence({act::delay(0.2f), callSound(12)}));
            break;
        // The stir zone is first moved to (384, 410), the place of mixingBowl, so that stirring is
        // measured around the bowl itself.
        case 2:
            // Input is still off from the last spoonful.
            stirZone->setPosition(t(384, 410));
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

void Tiramisu_Level1::stepTask(int n) {
    switch (n) {
        case kEggBackInPlace:
            // An egg's resting z is its own number, 1 to 3, and touchBegan raised it to 4.
            bowlEgg[selectedEgg]->setLocalZOrder(selectedEgg);
            break;
        case kGrowWhites:
            // Each egg brings the whites to a fixed size, 0.4, 0.7 and then 1.0. This runs 1.4 s
            // after the drop, and the count still belongs to that egg, because the next one can be
            // picked only after the HandIndication at 2.9 s. The range check guards the array
            // index.
            if (subCount >= 1 && subCount <= kEggCount) {
                static constexpr float kHeap[kEggCount + 1] = {0.f, 0.4f, 0.7f, 1.0f};
                eggWhiteHeap->runAction(act::scaleTo(1.5f, kHeap[subCount]));
            }
            break;
        default:
            break;
    }
}

// ---- touches -------------------------------------------------------------------

void Tiramisu_Level1::touchBegan() {
    // The eggs are children of eggBowl, so the touch is converted into the bowl's space before the
    // egg helper is asked.
    eggTouchPoint = eggBowl->convertToNodeSpace(convertToWorldSpace(touchPoint));
    // Only one tool is armed at a time, so the order only fixes who is asked.
    if (eggs.pick(*this)) {
        // Lifted over its neighbours until it is back in place.
        bowlEgg[selectedEgg]->setLocalZOrder(4);
        return;
    }
    // The || stops at the first helper that takes the touch, so stir is asked only when spoon
    // declines. The result itself is not needed.
    static_cast<void>(spoon.tap(*this) || stir.pick(*this));
}

void Tiramisu_Level1::touchMoved() {
    if (dragging != 1) return;
    switch (toolIndex) {
        case kEggTurn:
            // A true result reports the drop; until then carry just keeps the egg with the finger.
            if (eggs.carry(*this)) separateEgg();
            break;
        case kSugarTurn:
            if (spoon.carry(*this)) pourSugar();
            break;
        case kStirTurn:
            stir.move(*this);
            break;
        default:
            break;
    }
}

void Tiramisu_Level1::touchEnded() {
    if (dragging != 1) return;
    switch (toolIndex) {
        case kEggTurn:
            // The z order is put back before HandIndication allows another pick, because
            // kEggBackInPlace goes by selectedEgg, which the next pick changes.
            eggs.release(*this, t(648, 776), 0.5f, m(3830, 4870), [this] {
                DelayTask(kEggBackInPlace);
                HandIndication();
            });
            break;
        case kSugarTurn:
            spoon.release(*this);
            break;
        case kStirTurn:
            stir.release(*this, t(384, 650), 0.5f);
            break;
        default:
            break;
    }
}

// ---- action sequences ------------------------------------------------------------

void Tiramisu_Level1::separateEgg() {
    // The egg flies for 1 s and is then parked as the crack picture takes its place. Yolk, running
    // white and growing heap start at 1.4 s, and white and heap finish together at 2.9 s.
    eggSeparator->setTag(usedTag);
    eggProxy->setPosition(s(454, 574));
    subCount += 1;
    const int k = subCount;
    const bool last = k >= kEggCount;

    eggProxy->runAction(act::sequence({
        act::jumpTo(0.5f, t(460, 680), 100.f * ratioMin, 1),
        act::moveTo(0.5f, t(370, 864)),
        act::moveTo(0.f, m(3830, 4870)),
    }));
    // The crack picture goes by the egg that was picked, the yolk by how many have been dropped.
    // If egg 3 is taken first, crackSprite[3] plays but yolkSprite[1] appears, so the yolks fill
    // the separator in order.
    crackSprite[selectedEgg]->runAction(act::sequence({
        act::delay(1.0f),
        act::show(),
        callSound(10),
        act::animate({"tiramisu1_egg_ani2.png", "tiramisu1_egg_ani3.png"}, 0.2f),
        act::hide(),
    }));
    yolkSprite[k]->runAction(act::sequence({act::delay(1.4f), act::show()}));
    // The opacity goes back to 255 only after the hide, so the reset is not seen and the next
    // egg's white starts opaque. Only an egg that is not the last gives input back here.
    separatorWhite->runAction(act::sequence({
        act::delay(1.4f),
        act::show(),
        act::fadeTo(1.5f, 0),
        act::hide(),
        act::fadeTo(0.f, 255),
        last ? callParticle(1, eggWhiteHeap, centreOf(eggWhiteHeap)) : callHandIndication(),
    }));
    eggWhiteHeap->runAction(act::sequence({act::delay(1.4f), callTask(kGrowWhites)}));
    // The white is gone by 2.9 s, so the burst has time to show before the separator leaves at 4.6
    // s, taking the yolks along as its children. ToolEntry follows at 5.1 s, and input stays off
    // until the sugar has arrived.
    if (last) {
        eggSeparator->runAction(
            act::sequence({act::delay(4.6f), act::moveTo(0.5f, t(1165, 640)), callToolEntry()}));
        eggBowl->runAction(act::sequence({act::delay(4.6f), act::moveTo(0.5f, t(1418, 740))}));
    }
}

void Tiramisu_Level1::pourSugar() {
    // The count has to start this turn at zero. If it still held the three eggs, the first
    // spoonful would already pass for the last.
    subCount += 1;
    const int j = subCount;
    const bool last = j >= kSpoonfuls;
    spoon.deliver();
    // The braces fill SugarPour by position: spoon, stream, heap, sugar bowl, landing node. The
    // last four are all plain Node pointers, so two swapped entries would still compile.
    tiramisu::pourSpoonful(*this, {sugarSpoon, sugarStream, sugarHeap, sugarBowl, eggWhiteHeap}, last);
}
