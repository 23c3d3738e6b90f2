/*
 * Runs a five-turn cycle for each ball, in which a finished drop or roll calls ToolEntry and
 * onToolEntry stages the turn that follows. A touch goes through pickUp, then carryPiece or roll,
 * and ends either in a drop or in one of the release methods; armingTable names the node that must
 * carry armedTag before a touch can start. The ball's stage lives in riceBall's tag, while
 * scoopCount and ballCount run on across the balls. ballToPlate schedules nextBall, which either
 * puts toolIndex back to 0 and enters the cycle again or, once the last ball is made, calls
 * finish.
 */
#include "recipes/arancini/Arancini_Level3.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "app/SceneKit.h"
#include "app/ScreenManager.h"

using namespace eng;
using recipe::armedTag;
using recipe::usedTag;

namespace {

// The carried scoop's picture, which is also the two scoops' first stage.
constexpr const char* kScoopCarried = "AR_screen3_hand_ani_1_1.png";
// The first scoop once it lies in the palm.
constexpr const char* kScoopInPalm = "AR_screen3_hand_ani_1.png";
// Stage n shows entry n - 1: stage 1 is the carried scoop, stage 4 the round ball at entry 3. The
// order therefore has to follow the values kept in riceBall's tag.
constexpr const char* kStagePictures[] = {
    "AR_screen3_hand_ani_1_1.png",
    "AR_screen3_hand_ani_2.png",
    "AR_screen3_hand_ani_3.png",
    "AR_screen3_hand_ani_4.png",
};
constexpr const char* kStageSound = "decoration_tap.mp3";
constexpr const char* kRubSound = "drag.mp3";

// DelayTask numbers of the step's own.
constexpr int kHeapTask = 2;
constexpr int kNextBallTask = 16;

// The order the touch-began handler asks the sources in.
enum Source : int { kRiceSource = 0, kCheeseSource = 1, kRollingSource = 2 };

// Rolling stages: one per stroke once the pause after the last has run out.
constexpr float kRollBlock = 4.5f;
// Together with the 4.5 second block set when the turn begins, this lets the three stages come no
// earlier than 4.5, 7.5 and 10.5 seconds into the rolling turn.
constexpr float kStagePause = 3.f;

recipe::StepParams shapingParams() {
    recipe::StepParams p;
    p.name = "Arancini_Level3";
    // Every position of this step is on the screen or the ratioMin grid.
    p.tableFactor = std::nullopt;
    p.backgroundPicture = "bg.png";
    p.tablePicture = "bg_table.png";
    p.tableAt = {384, 324};
    p.tableAtMin = true;
    p.tableScaledByMin = true;
    // The banner strip stays hidden on this screen; an interstitial may come.
    p.banner = recipe::Banner::Hide;
    p.adManage = true;
    p.loadsInterstitial = true;
    p.hands = recipe::HandScaling::ByMin;
    p.card = recipe::CardOpening::InBuild;
    p.cardPage = 3;
    // The build step opens the card; number 1 would open it too.
    p.cardTask = 1;
    // finish() ends with callTask(15), so the two numbers must stay the same, and the step's own
    // task numbers must keep clear of it.
    p.completionTask = 15;
    p.boardPicture = "ingredients_arancini.png";
    p.guards.home = true;
    p.guards.moreGames = true;
    p.guards.ingredients = true;
    p.guards.next = true;
    p.nextPress = recipe::NextPress::StopPulse;
    p.leave.number = 1;
    p.leave.go = &ScreenManager::onArancini_Level4;
    p.soundGate = 1.5f;
    // A piece let go off the palm flies back; running effects go on.
    p.releaseSounds = false;
    p.sounds = {
        {3, "whoo_came.mp3", false},
        {4, "decoration_tap.mp3", false},
    };
    return p;
}

// The tap hand's two-picture tap, `times` times.
Action* taps(std::uint32_t times) {
    return act::repeat(act::animate({recipe::TapHand::kTapPicture, recipe::TapHand::kRestPicture},
                                    recipe::TapHand::kFrameTime),
                       times);
}

}  // namespace

Scene* Arancini_Level3::createScene() { return buildScene<Arancini_Level3>(); }

Arancini_Level3::Arancini_Level3() : RecipeStep(shapingParams()) {}

Arancini_Level3::~Arancini_Level3() = default;

std::string Arancini_Level3::heapPicture(int number) {
    return "AR_screen3_plate_rice_" + std::to_string(number) + ".png";
}


void Arancini_Level3::addSprites() {
    const float rm = ratioMin;
    tapHand = recipe::TapHand::onLayer(this, m(444, 202), rm, 16, /*looping=*/false);

    // Hidden marker in the layer's space. carryPiece and roll put it at the touch point and test
    // it against the palm circle, because the carried pieces are children of palmHand and have
    // their positions in that hand's space.
    tipProbe = addSprite("detectSpr_img.png", "tipProbe", this, s(502, 394), 11);
    tipProbe->setScale(rm);
    tipProbe->setVisible(false);
    tipProbe->setOpacity(50);

    addSources();
    addPalmHands();
    progressBar.create(this, 5, s(900, 512), rm);

    // The tests take only the centre from here; carryPiece and roll each build their own circle
    // with the radius they need, 30 for a drop and 200 for rolling, both times ratioMin.
    palmTarget = {m(490, 326), dropRadius()};
    setUpTurns();
}

void Arancini_Level3::addSources() {
    const float rm = ratioMin;
    ricePlate = addSprite("AR_screen3_plate.png", "ricePlate", this, m(-250, 475), 2);
    ricePlate->setScale(rm);
    riceHeap = addSprite("AR_screen3_plate_rice_1.png", "riceHeap", ricePlate, centreOf(ricePlate) + Vec2{0, 18}, 0);

    cheeseBowl = addSprite("AR_screen3_cheese_bowl_back.png", "cheeseBowl", this, m(-250, 287), 2);
    cheeseBowl->setScale(rm);
    bowlCheese = addSprite("AR_screen3_bowl_cheese.png", "bowlCheese", cheeseBowl, {112, 96}, 0);
    // Added after the cheese, so the rim is drawn over it.
    bowlFront = addSprite("AR_screen3_cheese_bowl_frant.png", "bowlFront", cheeseBowl, centreOf(cheeseBowl), 0);

    servingPlate = addSprite("AR_screen3_plate.png", "servingPlate", this, m(1000, 501), 2);
    servingPlate->setScale(0.77f * rm);
    const Vec2 ballSpots[kBalls] = {{115, 194}, {258, 193}, {176, 150}};
    // The balls wait on the plate fully transparent, and ballToPlate fades in one per round. They
    // are children of the plate, so their 1.23 multiplies its 0.77 to about 0.95 of ratioMin, and
    // they grow with the plate when finish() scales it up.
    for (int i = 0; i < kBalls; ++i) {
        const std::string name = "plateBall" + std::to_string(i);
        plateBall[i] = addSprite(kStagePictures[kRoundStage - 1], name.c_str(), servingPlate, ballSpots[i], 0);
        plateBall[i]->setScale(1.23f);
        plateBall[i]->setOpacity(0);
    }
}

// The three palm pieces share z-order 0, so the order in which they are added decides the drawing:
// the cheese covers the first scoop, and riceBall covers both. In the same way rollingHand, added
// to the layer after palmHand with the same z-order, is drawn over the palm and the ball in it.
void Arancini_Level3::addPalmHands() {
    const float rm = ratioMin;
    palmHand = addSprite("AR_screen3_hand_back.png", "palmHand", this, s(486, -600), 2);
    palmHand->setScale(rm);
    palmHand->setAnchorPoint({0.631868f, 0.712568f});
    firstScoop = addSprite(kScoopInPalm, "firstScoop", palmHand, scoopPlace(), 0);
    firstScoop->setVisible(false);
    cheeseCube = addSprite("AR_screen3_cheese_cube_2.png", "cheeseCube", palmHand, cheesePlace(), 0);
    cheeseCube->setVisible(false);
    riceBall = addSprite(kStagePictures[0], "riceBall", palmHand, {112, 116}, 0);
    riceBall->setVisible(false);
    // ballStage() reads this tag, so it must hold a valid stage before the first stroke; nextStage
    // ignores values outside 1 to 3.
    riceBall->setTag(kFirstStage);

    rollingHand = addSprite("AR_screen3_hand_frant.png", "rollingHand", this, s(497, -600), 2);
    rollingHand->setScale(rm);
    rollingHand->setAnchorPoint({0.373626f, 0.675241f});
    rollHint = addSprite("AR_screen3_hand_indication.png", "rollHint", rollingHand, {210, 620}, 0);
    rollHint->setVisible(false);
}

void Arancini_Level3::setUpTurns() {
    // The rice heap and the cheese are tested in their containers' space; the
    // cheese's box counts, the bowl's tag arms it.
    sources.pieces = {riceHeap, bowlCheese, rollingHand};
    // pieceAt hands back an index into pieces, which touchBegan and pickUp compare with the Source
    // values. The order of pieces and the enum must change together.
    sources.searchOrder = {kRiceSource, kCheeseSource, kRollingSource};

    const Hint fromSource{{0, 0}, 0.f, kDragDemo};
    armingTable = {
        {kFirstScoopTurn, riceHeap, armedTag, fromSource, tapHand.hand},
        {kCheeseTurn, cheeseBowl, armedTag, fromSource, tapHand.hand},
        {kSecondScoopTurn, riceHeap, armedTag, fromSource, tapHand.hand},
        {kRollTurn, rollingHand, armedTag, {{210, 620}, 0.f, kTurnHint}, rollHint},
    };
}

// Builds the endless motion for this step's own hint types. The point passed in is not used: the
// drag demo works out its start from toolIndex and the plate or bowl's current position, which is
// why the hints in armingTable can carry {0, 0}.
Action* Arancini_Level3::hintMotion(int type, Node* sprite, Vec2) {
    const float rm = ratioMin;
    switch (type) {
        case kDragDemo: {
            Vec2 start;
            if (toolIndex == kFirstScoopTurn || toolIndex == kSecondScoopTurn) {
                start = ricePlate->getPosition() + Vec2{20.f * rm, 25.f * rm};
            } else if (toolIndex == kCheeseTurn) {
                start = cheeseBowl->getPosition() + Vec2{25.f * rm, 0.f};
            }
            // The demo fades the hand to 100 near the end of a round, so one cut off there would
            // leave it dim; full opacity is put back before the new loop starts.
            sprite->setOpacity(255);
            return act::forever(act::sequence({
                act::place(start),
                act::show(),
                taps(2),
                act::moveTo(1.f, m(530, 316)),
                taps(2),
                act::fadeTo(0.5f, 100),
                act::hide(),
                act::fadeTo(0.f, 255),
                act::delay(0.5f),
            }));
        }
        case kBlink:
            return act::forever(act::sequence({act::show(), act::delay(0.6f), act::hide(), act::delay(0.25f)}));
        case kTurnHint:
            return act::forever(act::rotateBy(4.f, 360.f));
        default:
            return nullptr;
    }
}

// ---- turns -------------------------------------------------------------------------

void Arancini_Level3::onToolEntry(int oldIndex) {
    // The value is the turn just finished, while toolIndex already names the new one: case 0
    // brings in the first scoop's turn, case 3 the rolling turn, and case 4 sends the ball to the
    // plate.
    switch (oldIndex) {
        case 0:
            TouchStatus(false);
            if (ballCount > 0) {
                // Everything is still in place from the ball before.
                HandIndication();
                break;
            }
            // The entrances follow one another through their delays: rice plate from 0 to 0.75 s,
            // cheese bowl to 1.5 s, palm to 2.25 s. Only the palm's sequence calls HandIndication,
            // so it has to be the last to finish.
            ricePlate->runAction(act::sequence({callSound(3), act::moveTo(0.75f, m(190, 475))}));
            cheeseBowl->runAction(
                act::sequence({act::delay(0.75f), callSound(3), act::moveTo(0.75f, m(122, 287))}));
            palmHand->runAction(act::sequence(
                {act::delay(1.5f), callSound(3), act::moveTo(0.75f, m(486, 319)), callHandIndication()}));
            break;
        case 1:
        case 2:
            HandIndication();
            break;
        case 3:
            rollingHand->runAction(act::sequence({act::show(), act::moveTo(1.5f, m(497, 312)), callHandIndication()}));
            progressBar.frame()->runAction(act::sequence({act::show(), act::moveTo(1.f, s(668, 512))}));
            progressBar.setFill(0.f);
            // No rolling stage while the hand rises and settles.
            recipe::startCooldown(background, kRollBlock);
            break;
        case 4:
            ballToPlate();
            break;
        default:
            break;
    }
}

void Arancini_Level3::stepTask(int n) {
    if (n == kHeapTask) {
        // Runs when a scoop let go has flown back, and puts its rice on the heap again. The turn
        // is checked because the task arrives half a second after the release.
        if (toolIndex == kFirstScoopTurn || toolIndex == kSecondScoopTurn) {
            riceHeap->setTexture(heapPicture(scoopCount + 1));
        }
    } else if (n == kNextBallTask) {
        nextBall();
    }
}

void Arancini_Level3::completionTask() {
    // Input has been off since the last ball left the palm.
    completionVariantB(3, background, centreOf(background), false);
}

// ---- touches -------------------------------------------------------------------------

Sprite* Arancini_Level3::carriedPiece() const {
    switch (toolIndex) {
        case kFirstScoopTurn: return firstScoop;
        case kCheeseTurn: return cheeseCube;
        case kSecondScoopTurn: return riceBall;
        default: return nullptr;
    }
}

Sprite* Arancini_Level3::turnSource() const { return toolIndex == kCheeseTurn ? cheeseBowl : riceHeap; }

void Arancini_Level3::touchBegan() {
    const int source = sources.pieceAt(*this, [this](int index) {
        switch (index) {
            case kRiceSource: return riceHeap->getTag() == armedTag;
            case kCheeseSource: return cheeseBowl->getTag() == armedTag;
            case kRollingSource: return rollingHand->getTag() == armedTag;
            default: return false;
        }
    });
    if (source >= 0) pickUp(source);
}

// Starts a carry from the source that was hit. The rolling hand is moved itself, whereas a rice or
// cheese pick-up leaves the source in place and shows a separate piece under the finger.
void Arancini_Level3::pickUp(int source) {
    game::playEffect("tool_pick_up.mp3");
    hintHand()->setVisible(false);
    dragging = 1;
    if (source == kRollingSource) {
        carryAnchor = rollingHand->getPosition();
        rollHint->setVisible(false);
        return;
    }
    Sprite* piece = source == kRiceSource ? (toolIndex == kFirstScoopTurn ? firstScoop : riceBall) : cheeseCube;
    // scoopCount + 1 is the heap at rest and + 2 the heap with one more scoop missing. The first
    // pick-up shows picture 2; the sixth, with scoopCount at 5, shows picture 7, the last one
    // there is.
    if (source == kRiceSource) riceHeap->setTexture(heapPicture(scoopCount + 2));
    // The touch is in the layer's space and the piece is a child of palmHand, so the point goes
    // through world space. The result is also kept as carryAnchor, which sends a piece let go back
    // to the spot where it was lifted.
    const Vec2 at = palmHand->convertToNodeSpace(convertToWorldSpace(touchPoint));
    piece->setPosition(at);
    carryAnchor = at;
    piece->setVisible(true);
    if (source == kRiceSource) piece->setTexture(kScoopCarried);
    ArrowMove(tapHand.hand, m(530, 316), 0.f, kBlink);
}

void Arancini_Level3::touchMoved() {
    if (dragging != 1) return;
    if (toolIndex == kRollTurn) {
        roll();
    } else if (carriedPiece()) {
        carryPiece();
    }
}

void Arancini_Level3::carryPiece() {
    Sprite* piece = carriedPiece();
    piece->setPosition(palmHand->convertToNodeSpace(convertToWorldSpace(touchPoint)));
    tipProbe->setPosition(touchPoint);
    Sprite* source = turnSource();
    const recipe::CircleTarget drop{palmTarget.centre, dropRadius()};
    if (!drop.hit(tipProbe) || source->getTag() != armedTag) return;
    // These lines end the carry at the first hit. With dragging at 0, further moves are ignored
    // and touchEnded does not send the piece back while it is gliding into place.
    source->setTag(usedTag);
    tapHand.takeAway();
    dragging = 0;
    TouchStatus(false);
    if (toolIndex == kFirstScoopTurn) firstScoop->setTexture(kScoopInPalm);
    dropPiece(piece);
}

// Lets the piece glide to its place in the palm and hands over to the next turn only on arrival.
// Rice drops also advance scoopCount at once, so the heap picture chosen at the pick-up becomes
// the resting one: picture 2 is then scoopCount 1 plus 1.
void Arancini_Level3::dropPiece(Sprite* piece) {
    const bool cheese = piece == cheeseCube;
    piece->runAction(act::sequence({
        act::moveTo(0.75f, cheese ? cheesePlace() : scoopPlace()),
        callParticle(1, piece, centreOf(piece)),
        act::call([this] { onFeedBackSound(); }),
        callToolEntry(),
    }));
    if (cheese) return;
    ++scoopCount;
    // The second scoop covers the cheese.
    if (toolIndex == kSecondScoopTurn) cheeseCube->runAction(act::sequence({act::delay(0.75f), act::hide()}));
}

void Arancini_Level3::roll() {
    if (touchPoint.y <= rollCeiling()) {
        rollingHand->setPosition(touchPoint);
        tipProbe->setPosition(touchPoint);
    }
    // Above the line the probe's last place is tested.
    const recipe::CircleTarget rubbing{palmTarget.centre, rollRadius()};
    // The rubbing sound is asked for on any stroke within reach of the palm, even while the
    // cooldown holds back the next stage or the ball is already round.
    if (!rubbing.hit(tipProbe) || rollingHand->getTag() != armedTag) return;
    playGated(kRubSound);
    if (!recipe::cooldownIdle(background)) return;
    recipe::startCooldown(background, kStagePause);
    nextStage();
}

// Moves the ball on by one stage. From stage 1 the tag becomes 2, the picture entry 1 and the
// gauge runs from 0 to 33; from stage 3 the tag becomes 4, the picture entry 3 and the gauge runs
// to 100. At stage 4 it returns at once, so rubbing on changes nothing.
void Arancini_Level3::nextStage() {
    const int stage = ballStage();
    if (stage < kFirstStage || stage >= kRoundStage) return;
    // The gauge's thirds: 0-33, 34-66, 66-100.
    static constexpr float kFrom[] = {0.f, 34.f, 66.f};
    static constexpr float kTo[] = {33.f, 66.f, 100.f};
    if (stage == kFirstStage) firstScoop->setVisible(false);  // the two scoops are one ball now
    if (stage == kRoundStage - 1) DelayParticle(1, riceBall, centreOf(riceBall));
    riceBall->setTag(stage + 1);
    riceBall->setTexture(kStagePictures[stage]);
    game::playEffect(kStageSound);
    progressBar.runFills(0.f, {{kFrom[stage - 1], kTo[stage - 1], 0.5f}});
}

void Arancini_Level3::touchEnded() {
    if (dragging != 1) return;
    game::playEffect("tool_back_to_place.mp3");
    releaseCommon();
    if (toolIndex == kRollTurn) {
        releaseRollingHand();
    } else {
        releasePiece();
    }
}

void Arancini_Level3::releasePiece() {
    Sprite* piece = carriedPiece();
    if (!piece) return;
    // The heap is refilled only after the piece has arrived and been hidden, so the rice is not
    // seen in both places. Cheese skips that task because its bowl never changed picture.
    std::vector<Action*> back = {act::moveTo(0.5f, carryAnchor), act::hide()};
    if (piece != cheeseCube) back.push_back(callTask(kHeapTask));
    back.push_back(callHandIndication());
    piece->runAction(act::sequence(back));
}

void Arancini_Level3::releaseRollingHand() {
    if (ballStage() < kRoundStage) {
        // The stage reached and the gauge stay; rolling goes on from there.
        rollingHand->runAction(act::sequence({act::moveTo(0.75f, m(497, 312)), callHandIndication()}));
        return;
    }
    // The turn ends on the release, not when the ball becomes round. The used tag keeps the hand
    // from being picked up while it sinks off the screen, and ToolEntry follows once it is hidden.
    rollingHand->setTag(usedTag);
    rollingHand->runAction(act::sequence({
        act::moveTo(1.f, {carryAnchor.x, -600.f * ratioY}),
        callParticle(1, riceBall, centreOf(riceBall)),
        act::call([this] { onFeedBackSound(); }),
        act::hide(),
        callToolEntry(),
    }));
    progressBar.frame()->runAction(act::moveTo(1.f, s(900, 512)));
}

// ---- the balls -------------------------------------------------------------------------

void Arancini_Level3::ballToPlate() {
    if (ballCount < 0 || ballCount >= kBalls) return;
    const bool last = ballCount == kBalls - 1;
    // The sequences below share one clock. The palm arrives at 2.75 s, the ball in it fades out
    // while its copy on the plate fades in until 3.75 s, and the copy's hop ends at 6.25 s with
    // the next-ball task. The plate leaves at 7 s, except after the last ball, when it stays for
    // finish().
    std::vector<Action*> plate = {act::moveTo(0.75f, m(617, 501)), act::delay(6.25f)};
    if (!last) plate.push_back(act::moveTo(0.5f, m(1000, 501)));
    servingPlate->runAction(act::sequence(plate));

    palmHand->runAction(act::sequence({
        act::delay(0.75f),
        act::moveTo(2.f, m(436, 569)),
        act::delay(1.f),
        act::moveTo(0.5f, m(486, 319)),
    }));
    riceBall->runAction(act::sequence({act::delay(2.75f), act::fadeTo(1.f, 0)}));

    Sprite* ball = plateBall[ballCount];
    ball->runAction(act::sequence({
        act::delay(2.75f),
        act::fadeTo(1.f, 255),
        act::delay(1.5f),
        callParticle(1, servingPlate, centreOf(servingPlate)),
        act::call([this] { onFeedBackSound(); }),
        act::jumpTo(1.f, ball->getPosition(), 100.f, 2),
        callTask(kNextBallTask),
    }));
    ++ballCount;
}

// ballCount was already raised by ballToPlate, so 3 means that the last ball is on the plate.
// Otherwise riceBall gets back its first stage, hidden and opaque again after its fade, and
// toolIndex 0 makes ToolEntry begin a new round without the entrances.
void Arancini_Level3::nextBall() {
    if (ballCount >= kBalls) {
        finish();
        return;
    }
    riceBall->setTag(kFirstStage);
    riceBall->setVisible(false);
    riceBall->setOpacity(255);
    toolIndex = 0;
    ToolEntry();
}

void Arancini_Level3::finish() {
    const float rm = ratioMin;
    ricePlate->runAction(act::moveTo(0.5f, m(-250, 475)));
    cheeseBowl->runAction(act::sequence({act::delay(0.5f), act::moveTo(0.75f, m(-250, 287))}));
    palmHand->runAction(act::moveTo(0.5f, s(486, -600)));
    // The serving plate may still be in the closing delay of ballToPlate's sequence, which moves
    // nothing and so does not disturb this jump. Completion is called at 1.5 s, after the cheese
    // bowl has left at 1.25 s.
    servingPlate->runAction(act::sequence({
        act::delay(0.5f),
        callSound(4),
        act::spawn({act::jumpTo(1.f, m(384, 401), 150.f * rm, 1), act::scaleTo(1.f, rm)}),
        callParticle(1, servingPlate, centreOf(servingPlate)),
        callTask(15),
    }));
}
