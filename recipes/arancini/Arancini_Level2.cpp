/*
 * Seasons and mixes the rice in five dragging turns: salt, pepper, cheese, basil and stirring. In
 * the first four, carrying the tool over the plate starts timed actions that reveal a layer on the
 * rice, take the tool away and end in ToolEntry, which leads to onToolEntry for the next turn.
 * Stirring instead advances by one tick per finger move, from stir through DelayTask and stepTask
 * to stirTick, and can be broken off and resumed. carryAnchor holds the spot the current tool
 * returns to, and subCount tells whether the stirring is done.
 */
#include "recipes/arancini/Arancini_Level2.h"

#include <algorithm>
#include <cstdint>

#include "app/SceneKit.h"
#include "app/ScreenManager.h"

using namespace eng;
using recipe::armedTag;
using recipe::usedTag;

namespace {

constexpr const char* kSpoonIdle = "spoon1.png";
constexpr const char* kSpoonOver = "spoon2.png";
constexpr const char* kStirSound = "yogurt.mp3";
constexpr const char* kMixedPicture = "AR_screen2_mix_plate_ani2.png";

// DelayTask numbers of the step's own.
constexpr int kRestingTask = 2;
constexpr int kPouringTask = 5;
constexpr int kStirTask = 11;

// The spoon's probe sits at its bowl, down and to the left of the finger.
constexpr float kSpoonProbeX = -30.f;
constexpr float kSpoonProbeY = -45.f;

recipe::StepParams mixingParams() {
    recipe::StepParams p;
    p.name = "Arancini_Level2";
    p.tableFactor = 394.f;
    p.backgroundPicture = "bg1.png";
    p.tablePicture = "bg1_table.png";
    p.tableAt = {384, 425};
    p.hands = recipe::HandScaling::ByMin;
    p.card = recipe::CardOpening::InBuild;
    p.cardPage = 2;
    p.boardPicture = "ingredients_arancini.png";
    p.guards.home = true;
    p.guards.moreGames = true;
    p.guards.ingredients = true;
    p.guards.next = true;
    p.completionTask = 15;
    p.nextPress = recipe::NextPress::StopPulse;
    p.leave.number = 1;
    p.leave.go = &ScreenManager::onArancini_Level3;
    p.leave.setsInterstitialCheck = true;
    p.leave.destination = kDestAranciniLevel3;
    p.leave.locksInput = true;
    // The bursts go over the shakers and the plate; the winner stars do not.
    p.burstGlobalZ = 1.f;
    // Goes with the stirring sound, which stir asks for through playGated on each finger move over
    // the plate.
    p.soundGate = 1.5f;
    // A tool let go off the plate flies back silently; a running stream goes
    // on sounding.
    p.releaseSounds = false;
    // Keys 101 to 104 are the prompts of the first four turns, in turn order; the stirring turn
    // has none.
    p.sounds = {
        {3, "whoo_came.mp3", false},
        {7, "add_powder.mp3", true},
        {101, "add salt.mp3", false},
        {102, "add peper.mp3", false},
        {103, "add parmesan cheese.mp3", false},
        {104, "add basil 1.mp3", false},
    };
    return p;
}

// One step more transparent, never wrapping round to opaque.
void fadeOneStep(Node* node) {
    const std::uint8_t opacity = node->getOpacity();
    node->setOpacity(opacity > 0 ? std::uint8_t(opacity - 1) : std::uint8_t(0));
}

// The angle is not wrapped here; stirTick resets it where a full turn has to be noticed.
void turnBy(Node* node, float degrees) { node->setRotation(node->getRotation() + degrees); }

// stir and stirTick call this again and again with the same name, so the texture is set only when
// the picture really changes.
void showPicture(Sprite* sprite, const char* picture) {
    if (sprite->pictureName() != picture) sprite->setTexture(picture);
}

}  // namespace

Scene* Arancini_Level2::createScene() { return buildScene<Arancini_Level2>(); }

Arancini_Level2::Arancini_Level2() : RecipeStep(mixingParams()) {}

Arancini_Level2::~Arancini_Level2() = default;


// Puts a layer exactly on the rice, so mixingPlate and riceLayer must exist before the first call.
// All layers share z 0, which makes the order of the calls the drawing order: the mixture comes
// last and can cover the ingredients.
Sprite* Arancini_Level2::addLayer(const char* picture, const char* name) {
    return addSprite(picture, name, mixingPlate, riceLayer->getPosition(), 0);
}

// The stream is a child of its tool and travels with it. It starts hidden because it is wanted
// only while the tool pours.
ParticleSystem* Arancini_Level2::addStream(const char* file, const char* name, Node* parent, Vec2 at) {
    ParticleSystem* stream = ParticleSystem::create(file);
    stream->setName(name);
    stream->setPosition(at);
    stream->setVisible(false);
    parent->addChild(stream, 0);
    return stream;
}

void Arancini_Level2::addSprites() {
    const float rm = ratioMin;

    dropZone = addSprite("detect_hotizontal.png", "dropZone", this, t(380, 620), 11);
    dropZone->setScale(1.5f * ratioX, 2.f * ratioY);
    dropZone->setVisible(false);
    dropZone->setOpacity(50);

    tipProbe = addSprite("detectSpr_img.png", "tipProbe", this, s(502, 394), 11);
    tipProbe->setScale(1.2f * rm);
    tipProbe->setVisible(false);
    tipProbe->setOpacity(50);

    mixingPlate = addSprite("AR_screen2_mix_plate.png", "mixingPlate", this, t(384, 410), 0);
    mixingPlate->setScale(rm);
    const Size plate = mixingPlate->getContentSize();
    riceLayer = addSprite("AR_screen2_mix_plate_rice.png", "riceLayer", mixingPlate,
                          {plate.width * 0.5f, plate.height * 0.5f + 5.f}, 0);
    saltLayer = addLayer("AR_screen2_mix_plate_salt.png", "saltLayer");
    saltLayer->setOpacity(0);
    pepperLayer = addLayer("AR_screen2_mix_plate_papper.png", "pepperLayer");
    pepperLayer->setOpacity(0);
    cheeseLayer = addLayer("AR_screen2_mix_plate_cheese.png", "cheeseLayer");
    // Hidden rather than transparent, because the cheese appears at once when the topping has slid
    // down, while the other ingredients fade in.
    cheeseLayer->setVisible(false);
    basilLayer = addLayer("AR_screen2_mix_plate_basil.png", "basilLayer");
    basilLayer->setOpacity(0);
    mixtureSprite = addLayer("AR_screen2_mix_plate_ani1.png", "mixtureSprite");
    mixtureSprite->setOpacity(0);

    saltShaker = addSprite("pizza_salt2.png", "saltShaker", this, t(1000, 675), 2);
    saltShaker->setScale(rm);
    saltStream = addStream("sw_salt_d1.plist", "saltStream", saltShaker, {70, 240});
    saltStream->setRotation(-180.f);

    pepperShaker = addSprite("AR_screen2__pepper2.png", "pepperShaker", this, t(1000, 675), 2);
    pepperShaker->setScale(rm);
    pepperStream = addStream("pepper.plist", "pepperStream", pepperShaker, {70, 240});
    pepperStream->setRotation(-180.f);

    cheesePlate = addSprite("AR_screen2_plate.png", "cheesePlate", this, t(1000, 640), 2);
    cheesePlate->setScale(rm);
    plateTopping = addSprite("AR_screen2_plate_cheese.png", "plateTopping", cheesePlate, centreOf(cheesePlate), 0);
    // Only the source of the basil flakes' texture, off screen.
    basilDot = addSprite("AR_screen2_basil_dot.png", "basilDot", this, {-100, -100}, -10);
    basilDot->setScale(0.2f * rm);
    basilParticle = addStream("vaniillaParticle_Rice.plist", "basilParticle", cheesePlate, {125, 110});
    basilParticle->setTexture(basilDot->getTexture());

    stirSpoon = addSprite(kSpoonIdle, "stirSpoon", this, s(1328, 615), 3);
    stirSpoon->setScale(rm);

    // Has to follow the sprites, since the tools and the arming table store their pointers.
    setUpTools();
}

void Arancini_Level2::setUpTools() {
    const float rm = ratioMin;
    // The shakers and the plate are tested through the probe right under the
    // finger; each goes back to where it was picked up.
    for (recipe::DragTool* tool : {&saltTool, &pepperTool, &plateTool, &spoonTool}) {
        tool->probe = tipProbe;
        tool->zone = dropZone;
        tool->returnTime = 0.5f;
    }
    saltTool.tool = saltShaker;
    saltTool.heldPicture = "pizza_salt1.png";
    saltTool.restingTask = kRestingTask;
    pepperTool.tool = pepperShaker;
    pepperTool.heldPicture = "AR_screen2__pepper1.png";
    pepperTool.restingTask = kRestingTask;
    plateTool.tool = cheesePlate;
    spoonTool.tool = stirSpoon;
    // Scaled by the same factor as the spoon, so the probe stays on the same part of its picture
    // at any screen size.
    spoonTool.probeOffset = {kSpoonProbeX * rm, kSpoonProbeY * rm};
    // Must stay below the loop, which has just given all four tools 0.5.
    spoonTool.returnTime = 0.75f;

    const Hint overShaker{t(650, 850), 210.f, 2};
    // The two parts of x scale differently: the place on the table goes with ratioX, the offset
    // from the tool with ratioMin, like the tool's picture. With ratioX 1.2 and ratioMin 1, x is
    // 615 * 1.2 - 20 = 718.
    const Hint overPlate{{615.f * ratioX - 20.f * rm, 780.f * rm + tableOffset}, 180.f, 2};
    const Hint overSpoon{{560.f * ratioX + 85.f * rm, 785.f * rm + tableOffset}, 180.f, 2};
    // The plate and the spoon are armed as they come in (onToolEntry).
    armingTable = {
        {kSaltTurn, saltShaker, armedTag, overShaker},
        {kPepperTurn, pepperShaker, armedTag, overShaker},
        {kParmesanTurn, nullptr, armedTag, overPlate},
        {kBasilTurn, nullptr, armedTag, overPlate},
        {kStirTurn, nullptr, armedTag, overSpoon},
    };
    defaultDropHint = {t(380, 650), 180.f, 2};
}

// Null outside the salt and pepper turns. stepTask uses that to ignore the shaker tasks in other
// turns, while shake does not test for it and may be called only in these two.
Sprite* Arancini_Level2::turnShaker() const {
    if (toolIndex == kSaltTurn) return saltShaker;
    if (toolIndex == kPepperTurn) return pepperShaker;
    return nullptr;
}

// Cheese and basil arrive on the same plate, so two turns share one tool. Outside the five turns
// the result is null and touchEnded does nothing with it.
const recipe::DragTool* Arancini_Level2::turnTool() const {
    switch (toolIndex) {
        case kSaltTurn: return &saltTool;
        case kPepperTurn: return &pepperTool;
        case kParmesanTurn:
        case kBasilTurn: return &plateTool;
        case kStirTurn: return &spoonTool;
        default: return nullptr;
    }
}

// ---- turns -------------------------------------------------------------------------

void Arancini_Level2::onToolEntry(int oldIndex) {
    auto voice = [this](int n) { background->runAction(act::sequence({act::delay(0.25f), callSound(n)})); };
    // The case is the number of the turn just finished, so case 2, after the pepper, brings in the
    // cheese.
    switch (oldIndex) {
        case 0:
            TouchStatus(false);
            voice(101);
            saltShaker->runAction(act::sequence({act::moveTo(0.75f, t(660, 675)), callHandIndication()}));
            break;
        case 1:
            voice(102);
            pepperShaker->runAction(act::sequence({act::moveTo(0.75f, t(660, 675)), callHandIndication()}));
            break;
        case 2:
            voice(103);
            cheesePlate->setTag(armedTag);
            cheesePlate->runAction(act::sequence({act::moveTo(0.7f, t(615, 640)), callHandIndication()}));
            break;
        case 3:
            voice(104);
            // The same plate comes back with the basil on it.
            plateTopping->setTexture("AR_screen2_plate_basil.png");
            // tipParmesan left the topping moved to {136, -147} and hidden, so place and
            // visibility are restored here. Its scale was already set back to 1 at the end of that
            // slide.
            plateTopping->setPosition(centreOf(cheesePlate));
            plateTopping->setVisible(true);
            cheesePlate->setTag(armedTag);
            cheesePlate->runAction(act::sequence({act::moveTo(0.7f, t(615, 640)), callHandIndication()}));
            break;
        case 4:
            stirSpoon->setTag(armedTag);
            stirSpoon->runAction(act::sequence({act::moveTo(0.7f, t(560, 615)), callHandIndication()}));
            break;
        case 5:
            requestCompletion();
            break;
        default:
            break;
    }
}

void Arancini_Level2::stepTask(int n) {
    // Comes before the shaker lookup, because the stirring turn has no shaker and the tick would
    // be dropped by the null test.
    if (n == kStirTask) {
        stirTick();
        return;
    }
    Sprite* shaker = turnShaker();
    if (!shaker) return;
    const bool salt = shaker == saltShaker;
    if (n == kRestingTask) {
        shaker->setTexture(salt ? "pizza_salt2.png" : "AR_screen2__pepper2.png");
    } else if (n == kPouringTask) {
        shaker->setTexture(salt ? "pizza_salt3.png" : "AR_screen2__pepper3.png");
    }
}

void Arancini_Level2::completionTask() {
    // Input has been off since the spoon was let go.
    completionVariantB(3, background, centreOf(background), false);
}

// ---- touches -------------------------------------------------------------------------

void Arancini_Level2::touchBegan() {
    // A second finger cannot pick up the tool the first one carries (its
    // carry spot would become the middle of the table).
    if (dragging != 0) return;
    recipe::DragTool* picked = nullptr;
    if (saltTool.pick(*this)) {
        picked = &saltTool;
    } else if (pepperTool.pick(*this)) {
        picked = &pepperTool;
    } else if (plateTool.pick(*this)) {
        picked = &plateTool;
    }
    // The pour sequences bring the tool home to carryAnchor, while readySpot belongs to the tool
    // itself. Setting both from one position makes a finished pour and a broken-off drag end at
    // the same place.
    if (picked) {
        carryAnchor = picked->tool->getPosition();
        picked->readySpot = carryAnchor;
    }
    // Tried only when none of the other tools took the touch.
    if (dragging == 0 && spoonTool.pick(*this)) {
        carryAnchor = stirSpoon->getPosition();
        spoonTool.readySpot = carryAnchor;
        // While stirring the whole plate is the zone.
        dropZone->setPosition(mixingPlate->getPosition());
        // The scale factor for the height goes from 2 to 12, so strokes high and low over the
        // plate count too. The old shape is not restored, as no later turn drags a tool.
        dropZone->setScale(ratioMin, 12.f * ratioMin);
    }
}

void Arancini_Level2::touchMoved() {
    if (dragging != 1) return;
    // In the first four turns a true result from carry hands the tool over to a timed sequence.
    // The spoon stays under the finger instead, and stir runs on each move.
    switch (toolIndex) {
        case kSaltTurn:
            if (saltTool.carry(*this)) shake(t(615, 690), saltStream, saltLayer);
            break;
        case kPepperTurn:
            if (pepperTool.carry(*this)) shake(t(640, 690), pepperStream, pepperLayer);
            break;
        case kParmesanTurn:
            if (plateTool.carry(*this)) tipParmesan();
            break;
        case kBasilTurn:
            if (plateTool.carry(*this)) tipBasil();
            break;
        case kStirTurn:
            stir();
            break;
        default:
            break;
    }
}

void Arancini_Level2::touchEnded() {
    if (dragging != 1) return;
    if (toolIndex == kStirTurn) {
        releaseSpoon();
    } else if (const recipe::DragTool* tool = turnTool()) {
        tool->release(*this);
    }
}

// ---- drops -------------------------------------------------------------------------------

void Arancini_Level2::shake(Vec2 pourPoint, ParticleSystem* stream, Sprite* layer) {
    Sprite* shaker = turnShaker();
    // In the order listed, the shaker is over the plate at 0.5 s, turned at 1 s, jumps from 1.1 to
    // 2.1 s and holds until 3.6 s. The stream runs from 1.6 to 3 s, inside that time. Both picture
    // tasks look the shaker up by toolIndex, so ToolEntry has to be the last call.
    shaker->runAction(recipe::shakeSequence({
        .at = pourPoint,
        .moveTime = 0.5f,
        .angle = -120.f,
        .turnTime = 0.5f,
        .pouring = [this] { DelayTask(kPouringTask); },
        .settle = 0.1f,
        .jumpTime = 1.f,
        .jumpHeight = 15.f,
        .jumps = 2,
        .hold = 1.5f,
        .held = [this] { DelayTask(kRestingTask); },
        .home = carryAnchor,
        .homeTime = 1.f,
        .turnBackTime = 0.5f,
        .burst = [this] { DelayParticle(1, mixingPlate, centreOf(mixingPlate)); },
        .pause = 0.5f,
        .leaveTo = offTable(),
        .leaveTime = 0.5f,
        .finish = [this] { ToolEntry(); },
    }));
    stream->runAction(recipe::streamSequence(
        1.6f, 1.4f, [this] { DelaySound(7); }, [this] { DelaySound(99); }));
    // Fully visible at 1.7 + 1 = 2.7 s, shortly before the stream stops at 3 s.
    layer->runAction(recipe::fadeInSequence(1.7f, 1.f));
}

void Arancini_Level2::tipParmesan() {
    // The plate waits at the pouring point from 0.5 to 2 s, exactly as long as the topping's
    // slide, and ToolEntry follows at 3.5 s. By then the topping is hidden and back at scale 1,
    // which the basil turn needs when it uses the same sprite again.
    cheesePlate->runAction(act::sequence({
        act::moveTo(0.5f, t(375, 691)),
        act::delay(1.5f),
        act::moveTo(0.5f, carryAnchor),
        act::delay(0.5f),
        act::moveTo(0.5f, offTable()),
        callToolEntry(),
    }));
    // The cheese slides off the plate onto the rice.
    plateTopping->runAction(act::sequence({
        act::delay(0.5f),
        callSound(3),
        act::spawn({act::moveTo(1.5f, {136.f, -147.f}), act::scaleTo(1.5f, 1.2f)}),
        act::hide(),
        act::call([this] { plateTopping->setScale(1.f); }),
    }));
    // The wait equals the topping's 0.5 s delay plus its 1.5 s slide, so the layer on the rice
    // appears as the sliding cheese is hidden. Change these times together.
    cheeseLayer->runAction(act::sequence({
        act::delay(2.f),
        act::show(),
        callParticle(1, mixingPlate, centreOf(mixingPlate)),
    }));
}

void Arancini_Level2::tipBasil() {
    const float rm = ratioMin;
    // Squashing the plate to 0.85 of its height makes it look tipped. It stays so from 0.75 to
    // 3.25 s, and the flakes, the shrinking topping and the basil layer all run within that time,
    // from 0.75 to 2.75 s.
    cheesePlate->runAction(recipe::tipSequence({
        .at = t(395, 705),
        .moveTime = 0.75f,
        .tippedScale = {rm, 0.85f * rm},
        .hold = 2.5f,
        .restScale = rm,
        .restTime = 0.5f,
        .home = carryAnchor,
        .homeTime = 0.5f,
        .leaveTo = offTable(),
        .leaveTime = 0.5f,
        .finish = [this] { ToolEntry(); },
    }));
    plateTopping->runAction(act::sequence({act::delay(0.75f), act::scaleTo(2.f, 0.8f)}));
    basilLayer->runAction(recipe::fadeInSequence(0.75f, 2.f));
    basilParticle->runAction(recipe::streamSequence(
        0.75f, 2.f, [this] { DelaySound(7); }, [this] { DelaySound(99); }));
}

// ---- stirring ------------------------------------------------------------------------------

void Arancini_Level2::stir() {
    // The spoon follows the finger off the plate as well, but only a move with the probe in the
    // zone plays the sound and makes a tick. Leaving the zone changes the spoon's picture and
    // keeps the progress.
    spoonTool.follow(touchPoint);
    if (!spoonTool.reachesZone()) {
        showPicture(stirSpoon, kSpoonIdle);
        return;
    }
    showPicture(stirSpoon, kSpoonOver);
    hintHand()->setVisible(false);
    playGated(kStirSound);
    // No cooldown: every stroke over the plate is one tick.
    DelayTask(kStirTask);
    // stirTick has just counted the deciding turn. Replacing 1 with kStirred makes the burst
    // happen once and lets releaseSpoon see that the stirring is complete.
    if (subCount == 1) {
        subCount = kStirred;
        DelayParticle(1, mixingPlate, centreOf(mixingPlate));
    }
}

void Arancini_Level2::stirTick() {
    // The rice's full turns are counted on its tag, which starts untagged
    // (-1): the first turn only brings it to 0, every later one counts once
    // the mixture is opaque.
    turnBy(riceLayer, 2.f);
    // At 2 degrees a tick, tick 180 gives exactly 360, which does not pass the test, so a turn
    // takes 181 ticks. The first turn lifts the tag from -1 to 0; the second, at tick 362, lifts
    // it to 1 and finds the mixture opaque, so subCount becomes 1.
    if (riceLayer->getRotation() > 360.f) {
        riceLayer->setRotation(0.f);
        riceLayer->setTag(riceLayer->getTag() + 1);
        if (riceLayer->getTag() == 1) {
            riceLayer->setTag(0);
            if (mixtureSprite->getOpacity() == 255) subCount += 1;
        }
    }

    Sprite* ingredients[] = {riceLayer, saltLayer, pepperLayer, cheeseLayer, basilLayer};
    // The rice's opacity steers all five layers. From 255 it is down to 30 after 225 ticks, and
    // tick 226 clears every layer at once. The mixture on top has long been opaque by then, so the
    // jump does not show.
    if (riceLayer->getOpacity() < 31) {
        for (Sprite* layer : ingredients) layer->setOpacity(0);
    } else {
        for (Sprite* layer : ingredients) fadeOneStep(layer);
    }

    turnBy(saltLayer, 2.f);
    turnBy(pepperLayer, 2.f);

    turnBy(cheeseLayer, 3.f);
    turnBy(basilLayer, 3.f);
    // The mixture is kept 3 degrees ahead of the basil, so it turns at the same speed. Cheese and
    // basil start at 0 and gain 3 each tick, which lets the one test below reset all three: 120
    // ticks give 360, and tick 121 goes past it.
    mixtureSprite->setRotation(basilLayer->getRotation() + 3.f);
    if (cheeseLayer->getRotation() > 360.f) {
        cheeseLayer->setRotation(0.f);
        basilLayer->setRotation(0.f);
        mixtureSprite->setRotation(0.f);
    }

    const std::uint8_t mixture = mixtureSprite->getOpacity();
    // Adding 2 to at most 229 cannot overflow the byte. From 0 the opacity reaches 230 after 115
    // ticks, and tick 116 sets it to 255, the exact value the turn count above waits for.
    mixtureSprite->setOpacity(mixture > 229 ? std::uint8_t(255) : std::uint8_t(mixture + 2));

    // Tests for at least 1, not for equality, because stir raises subCount to kStirred right after
    // and further ticks may still follow before the finger lifts.
    if (subCount >= 1) showPicture(mixtureSprite, kMixedPicture);
}

void Arancini_Level2::releaseSpoon() {
    // The spoon does not go through DragTool's release, because letting go has two outcomes here:
    // a return with a new hint, or the end of the turn.
    releaseCommon();
    showPicture(stirSpoon, kSpoonIdle);
    if (subCount < kStirred) {
        // The stirring so far stays; the next pick-up goes on from it.
        stirSpoon->runAction(act::sequence({act::moveTo(0.75f, carryAnchor), callHandIndication()}));
        return;
    }
    // Retagged before it moves, so it no longer carries the armed tag on its way out. The two
    // moves take 1.5 s, and then ToolEntry leads to the completion.
    stirSpoon->setTag(usedTag);
    stirSpoon->runAction(act::sequence({
        act::moveTo(0.75f, carryAnchor),
        act::moveTo(0.75f, offTable()),
        callToolEntry(),
    }));
}
