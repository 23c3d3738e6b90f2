/*
 * Lets the player brush two layers onto the dough and then grate cheese over it. For each layer
 * the first pick of the brush freezes a picture of the dish, shows the new layer beneath it, and
 * the drag erases the picture along the brush's path; finishLayer() clears the rest and calls the
 * next turn. The cheese turn has two drags, grater and then block, after which CheeseAction() runs
 * four strokes by itself and queues number 15. subCount is shared: paintUnder() gets it while
 * painting, and in the cheese turn it tells which of the two drags is due.
 */
#include "recipes/pizza/Pizza_Level3.h"

#include <string>

#include "app/GameState.h"
#include "app/SceneKit.h"
#include "app/ScreenManager.h"
#include "engine/audio.h"

using namespace eng;
using recipe::armedTag;
using recipe::usedTag;

namespace {

// Turns of the step, by toolIndex once the turn has been handed over.
enum Turn : int { kOil = 1, kSauce, kCheese };

// The grater can be picked while its tag is not this, and has it once placed.
constexpr int kGraterArmed = 5;

recipe::StepParams level3Params() {
    recipe::StepParams p;
    p.name = "Pizza_Level3";
    p.tableFactor = 470.f;
    p.backgroundPicture = "bg1.png";
    p.tablePicture = "bg1_table.png";
    p.tableAt = {384, 445};
    p.hands = recipe::HandScaling::ByMin;
    // With no card to wait for, addSprites() starts the first turn itself.
    p.card = recipe::CardOpening::None;
    p.boardPicture = "ingredients_pizza.png";
    p.guards.moreGames = false;
    p.guards.sound = true;
    p.guards.home = true;
    p.guards.ingredients = true;
    p.hintDelay = 0.2f;
    p.completionTask = 15;
    p.burstGlobalZ = 1.f;
    p.releaseSounds = false;
    // completionTask() passes this same number to completionVariantB(); keep the two equal.
    p.leave.number = 3;
    p.leave.go = &ScreenManager::onPizza_Level4;
    p.leave.setsInterstitialCheck = true;
    p.leave.destination = kDestPizzaLevel4;
    p.leave.locksInput = true;
    p.sounds = {
        {3, "gel.mp3", false},
        {11, "apply oil.mp3", false},
        {12, "apply sauce.mp3", false},
        {13, "grater cheese.mp3", false},
    };
    return p;
}

// One grating stroke: how small the piece in the grater gets and where the
// grater goes next.
struct Stroke {
    // Not read for the last stroke, where CheeseAction() removes the piece in a step of its own.
    float pieceScale;
    Vec2 graterTo;  // design units, table position
};
// Each row's target is where the following stroke takes place. The first stroke is made where the
// grater was dropped, at (500, 520), the second at (390, 445), the third at (285, 570) and the
// fourth at (385, 610); the last row then carries the grater away to the right.
constexpr Stroke kStrokes[4] = {
    {0.8f, {390, 445}},
    {0.7f, {285, 570}},
    {0.6f, {385, 610}},
    {0.f, {1168, 630}},
};

}  // namespace

// The number of rows has to match kCoveragePoints: a surplus row does not compile, but a missing
// one is silently filled with a default point that is not on the dough.
const std::array<Vec2, Pizza_Level3::kCoveragePoints> Pizza_Level3::kCoverageDesign = {{
    {391.986877f, 648.774902f}, {454.883362f, 632.801208f}, {503.802856f, 597.858704f},
    {534.751892f, 549.937561f}, {553.720642f, 489.037811f}, {550.725647f, 430.134735f},
    {524.768311f, 369.234955f}, {479.842285f, 333.294098f}, {428.926056f, 303.343384f},
    {359.041077f, 300.348328f}, {293.149506f, 322.312164f}, {248.223465f, 364.243164f},
    {219.271118f, 417.156097f}, {205.294128f, 475.060791f}, {214.279343f, 532.965515f},
    {237.241547f, 581.88501f},  {277.175812f, 618.824219f}, {325.096954f, 592.866943f},
    {377.011505f, 604.847168f}, {432.919495f, 592.866943f}, {478.843903f, 560.919495f},
    {501.806091f, 507.00824f},  {508.794647f, 458.088745f}, {491.82254f, 412.164307f},
    {458.87677f, 381.21524f},   {420.939209f, 358.253021f}, {370.02301f, 348.26944f},
    {326.095276f, 357.2547f},   {285.162659f, 388.203766f}, {263.198822f, 433.129822f},
    {255.211975f, 487.041107f}, {264.197174f, 541.950684f}, {292.151184f, 571.901428f},
    {358.042725f, 566.909668f}, {404.965515f, 563.914551f}, {443.901428f, 539.953979f},
    {460.873535f, 499.021362f}, {460.873535f, 456.092041f}, {435.914551f, 418.154449f},
    {397.97702f, 397.188934f},  {353.050934f, 392.197144f}, {316.111755f, 424.144592f},
    {300.138031f, 471.067383f}, {305.129822f, 520.985229f}, {332.085449f, 545.944153f},
    {344.065735f, 507.00824f},  {386.995087f, 524.978638f}, {424.932648f, 501.018066f},
    {419.940857f, 460.085449f}, {389.990143f, 439.119934f}, {354.049286f, 443.113403f},
    {338.075562f, 478.055878f}, {381.004913f, 484.046021f},
}};

Scene* Pizza_Level3::createScene() { return buildScene<Pizza_Level3>(); }

Pizza_Level3::Pizza_Level3() : RecipeStep(level3Params()) {}

Pizza_Level3::~Pizza_Level3() = default;


void Pizza_Level3::addSprites() {
    const float rm = ratioMin;

    // The eraser sits behind the background: it is seen only through its
    // stamps. The copy covers the dish and everything below it.
    paint.addEraser(this, "pizza_brush_oil.png", 0.9f * rm, 30.f, -50);
    paint.addRevealTexture(this, visibleSize, 10);

    // This step has no more-games link; Next takes its place.
    moreGamesButton->setEnabled(false);
    moreGamesButton->setVisible(false);
    nextButton->setPosition(s(710, 950));

    std::vector<Vec2> points;
    points.reserve(kCoverageDesign.size());
    // x is scaled by ratioX, but y by ratioMin and then shifted by tableOffset. With ratioX 2,
    // ratioMin 1.5 and an offset of 10, a design point (400, 500) lands at (800, 760).
    for (const Vec2& p : kCoverageDesign) {
        points.push_back({static_cast<float>(double(p.x) * double(ratioX)),
                          static_cast<float>(double(p.y) * double(rm) + double(tableOffset))});
    }
    paint.addCoveragePoints(this, "detectSpr_img.png", 1.3f * rm, 11, points, "coveragePoint");

    oilBowl = addSprite("pizza_bowl_oil.png", "oilBowl", this, t(1403, 750), 12);
    oilBowl->setScale(rm);
    sauceBowl = addSprite("pizza_bowl_sauce.png", "sauceBowl", this, t(1403, 750), 12);
    sauceBowl->setScale(rm);

    brush = addSprite("pizza_brush.png", "brush", this, t(1413, 870), 13);
    brush->setRotation(30);
    brush->setScale(0.9f * rm);
    // Both coats are children of the brush and start transparent, so one brush serves both turns;
    // changeTexture() fades in the one that is needed.
    oilCoat = addSprite("pizza_brush_oil.png", "oilCoat", brush, centreOf(brush), 0);
    oilCoat->setOpacity(0);
    sauceCoat = addSprite("pizza_brush_sauce.png", "sauceCoat", brush, centreOf(brush), 0);
    sauceCoat->setOpacity(0);

    cheeseBowl = addSprite("pizza_small_bowl.png", "cheeseBowl", this, t(1403, 750), 12);
    cheeseBowl->setScale(rm);
    cheeseBlock = addSprite("pizza_cheese.png", "cheeseBlock", this, t(1403, 750), 14);
    cheeseBlock->setScale(rm);

    // Far enough out that its 1 s entry shows on screen only at its end.
    grater = addSprite("pizza_cheeze_grater.png", "grater", this, t(58064, 520), 13);
    grater->setScale(rm);
    // {54, 116} is the piece's resting place in the grater's coordinates, and CheeseAction()
    // returns it there after each stroke.
    graterPiece = addSprite("pizza_cheese.png", "graterPiece", grater, {54, 116}, 0);
    graterPiece->setScale(0.9f);
    graterPiece->setVisible(false);

    // The four layers share one place and stay visible once shown, so the cheese builds up. At
    // z-order 12 they lie above the reveal texture (10) and below the grater (13).
    for (int i = 0; i < 4; ++i) {
        const std::string picture = "pizza_dough_cheese" + std::to_string(i + 1) + ".png";
        const std::string name = "cheeseLayer" + std::to_string(i + 1);
        cheeseLayer[i] = addSprite(picture.c_str(), name.c_str(), this, t(384, 470), 12);
        cheeseLayer[i]->setScale(rm);
        cheeseLayer[i]->setVisible(false);
    }

    // At z-order 0 these draw in creation order, after the backdrop.
    doughPlate = addSprite("pizza_dough_plate.png", "doughPlate", this, t(384, 470), 0);
    doughPlate->setScale(rm);
    plainDough = addSprite("pizza_dough1.png", "plainDough", this, t(384, 470), 0);
    plainDough->setScale(rm);
    // Created after the plain dough and before the sauce, because at equal z-order that is what
    // puts the oil between them.
    oilLayer = addSprite("pizza_dough_oil.png", "oilLayer", this, t(384, 470), 0);
    oilLayer->setScale(rm);
    oilLayer->setVisible(false);
    sauceLayer = addSprite("pizza_dough_sauce.png", "sauceLayer", this, t(384, 470), 0);
    sauceLayer->setScale(rm);
    sauceLayer->setVisible(false);

    dropZone = addSprite("detectDiff.png", "dropZone", this, t(550, 520), -10);
    dropZone->setScale(rm);
    tipProbe = addSprite("detectSpr_img.png", "tipProbe", this, s(512, 79), -50);
    tipProbe->setScale(rm);
    tipProbe->setTag(usedTag);

    // The cheese turn has no row, since it needs two hints in succession; onHandIndication() gives
    // them.
    armingTable = {
        {kOil, brush, armedTag, {t(620, 925), 210.f, 3}},
        {kSauce, brush, armedTag, {t(620, 925), 210.f, 3}},
    };

    // The first tool comes on the next action update; there is no card.
    runAction(act::sequence({callToolEntry()}));
}

void Pizza_Level3::onFirstPopupClosed() {
    // The build step has handed the first tool over already.
    TouchStatus(true);
}

// Handles type 3, the type of every hint set in this class, and returns null for other types. Both
// moves aim at fixed points, so the bobbing does not drift however long it repeats.
Action* Pizza_Level3::hintMotion(int type, Node*, Vec2 point) {
    if (type != 3) return nullptr;
    // liftHint
    return act::forever(act::sequence({
        act::moveTo(0.5f, {point.x, point.y + 20.f * ratioY}),
        act::moveTo(0.5f, point),
    }));
}

// ---- turns --------------------------------------------------------------------

void Pizza_Level3::onToolEntry(int oldIndex) {
    switch (oldIndex) {
        case 0:
            TouchStatus(false);
            oilBowl->runAction(act::moveTo(1.0f, t(635, 750)));
            // The brush dips at 1.5 s, where the coat starts its 0.5 s fade and the sound plays;
            // it is up again at 2 s with the coat complete, and the hint comes at 2.5 s.
            brush->runAction(act::sequence({
                act::moveTo(1.0f, t(695, 870)),
                act::moveTo(0.5f, t(672, 825)),
                act::call([this] { changeTexture(1); }),
                callSound(3),
                act::moveTo(0.5f, t(695, 870)),
                act::delay(0.5f),
                callHandIndication(),
            }));
            background->runAction(act::sequence({act::delay(1.7f), callSound(11)}));
            break;
        case 1:
            TouchStatus(false);
            // Both layers use the same coverage points, so the marks left by the oil have to go
            // before the sauce is painted.
            paint.resetCoverage(usedTag);
            sauceBowl->runAction(act::moveTo(1.0f, t(635, 750)));
            brush->runAction(act::sequence({
                act::moveTo(1.0f, t(695, 870)),
                act::moveTo(0.5f, t(672, 825)),
                act::call([this] { changeTexture(3); }),
                callSound(3),
                act::moveTo(0.5f, t(695, 870)),
                callHandIndication(),
            }));
            background->runAction(act::sequence({act::delay(1.0f), callSound(12)}));
            break;
        case 2:
            // Starts the turn with the grater drag; the painting turns may have left another value
            // here.
            subCount = 0;
            TouchStatus(false);
            background->runAction(act::sequence({act::delay(0.4f), callSound(13)}));
            cheeseBowl->runAction(act::moveTo(1.0f, t(635, 750)));
            cheeseBlock->runAction(act::moveTo(1.0f, t(635, 750)));
            grater->runAction(act::sequence({act::moveTo(1.0f, t(700, 520)), callHandIndication()}));
            break;
        default:
            break;
    }
}

// Called twice in the cheese turn, first for the grater and, once that is placed and subCount is
// 1, for the block. The brush turns take their hints from armingTable and leave at once.
void Pizza_Level3::onHandIndication() {
    if (toolIndex != kCheese) return;
    if (subCount == 0) {
        ArrowMove(hintHand(), t(700, 650), 210.f, 3);
        grater->setTag(kGraterArmed);
    } else if (subCount == 1) {
        ArrowMove(hintHand(), t(620, 800), 210.f, 3);
        cheeseBlock->setTag(armedTag);
    }
}

// 1 fades in the oil coat, 2 removes it at once and 3 fades in the sauce coat; other numbers do
// nothing.
void Pizza_Level3::changeTexture(int n) {
    switch (n) {
        case 1:
            oilCoat->runAction(act::fadeTo(0.5f, 255));
            break;
        case 2:
            oilCoat->setOpacity(0);
            break;
        case 3:
            sauceCoat->runAction(act::fadeTo(0.5f, 255));
            break;
        default:
            break;
    }
}

// Undoes the z-order of 20 that the brush gets when picked.
void Pizza_Level3::changeOrder(int n) {
    if (n == 1) brush->setLocalZOrder(13);
}

// ---- the painted layers ------------------------------------------------------------

void Pizza_Level3::GeneratingRenderTexture() {
    // Listed from back to front. The layer about to be painted must not be in the list, or it
    // would show before it is brushed on; for the sauce the finished oil is added, so that the
    // picture matches what is on screen.
    std::vector<Node*> copyList{background, table, doughPlate, plainDough};
    if (toolIndex == kSauce) copyList.push_back(oilLayer);
    paint.capture(copyList);
}

void Pizza_Level3::drawTextureRendering() { paint.stamp(); }

void Pizza_Level3::stopPaintSound() { Audio::instance().stopEffect(static_cast<int>(dragSoundId)); }

void Pizza_Level3::paintMove() {
    // The stamp lands where the finger was one event ago: the first move
    // after a pick stamps at the park position and changes nothing.
    drawTextureRendering();
    brush->setPosition(touchPoint);
    paint.moveEraser(touchPoint);
    // The probe is set off from the finger, further down for the oil than for the sauce. With all
    // ratios 1 and a touch at (400, 600), it stands at (360, 460) for the oil and (360, 570) for
    // the sauce.
    const Vec2 offset = toolIndex == kOil ? Vec2{-40.f * ratioX, -140.f * ratioMin} : Vec2{-40.f * ratioX, -30.f * ratioY};
    tipProbe->setPosition(touchPoint + offset);

    // Sound and hiding of the hint wait until the probe meets a coverage point, so dragging beside
    // the dough stays silent. The cooldown keeps the sound from restarting with every move event.
    if (recipe::cooldownIdle(background) && paint.probeMeetsAny(tipProbe)) {
        hintHand()->setVisible(false);
        recipe::startCooldown(background, kPaintSoundGate);
        dragSoundId = static_cast<unsigned>(game::playEffect("drag.mp3"));
    }

    paint.paintUnder(tipProbe, subCount, [this] { finishLayer(); });
}

// Builds a new action on each call, so that finishLayer() and touchEnded() can each put one into
// their own sequence.
Action* Pizza_Level3::brushBack() {
    return act::spawn({act::moveTo(0.5f, t(695, 870)), act::scaleTo(0.5f, 0.9f * ratioMin)});
}

void Pizza_Level3::finishLayer() {
    stopPaintSound();
    // Whatever was not painted shows painted too.
    paint.clearAll();
    // The finger is usually still down here. With dragging at 0, its further moves and its release
    // are ignored and cannot start a second return of the brush.
    dragging = 0;
    TouchStatus(false);
    paint.park();
    brush->runAction(act::sequence({
        brushBack(),
        act::call([this] { changeOrder(1); }),
        callParticle(1, doughPlate, centreOf(doughPlate)),
        act::moveTo(0.5f, t(1463, 870)),
        callToolEntry(),
    }));
    // Has to be chosen now, while toolIndex still names the painted layer; callToolEntry() above
    // runs only at the end of the brush's sequence.
    Sprite* bowl = toolIndex == kOil ? oilBowl : sauceBowl;
    bowl->runAction(act::sequence({
        act::delay(0.5f),
        act::moveTo(0.5f, t(1403, 750)),
        act::call([this] { changeTexture(2); }),
    }));
}

// ---- the cheese --------------------------------------------------------------------

void Pizza_Level3::moveGraterOrCheese() {
    // subCount says which item follows the finger, while the tags decide which drop test can
    // succeed.
    if (subCount == 0) {
        grater->setPosition(touchPoint);
    } else if (subCount == 1) {
        cheeseBlock->setPosition(touchPoint);
    }
    // Both tests in every event: a cheese block already over the zone's new
    // place drops in the same event that places the grater.
    if (grater->getBoundingBox().intersectsRect(dropZone->getBoundingBox()) && grater->getTag() != armedTag) {
        dragging = 0;
        TouchStatus(false);
        onFeedBackSound();
        subCount = 1;
        // For the grater armedTag means placed: it fails both this test and the pick test in
        // touchBegan() from now on.
        grater->setTag(armedTag);
        cheeseBlock->setTag(armedTag);
        hintHand()->setVisible(false);
        grater->setPosition(t(500, 520));
        // The zone moves with the grater, so the block has to be dropped on the grater itself.
        dropZone->setPosition(t(500, 520));
        runAction(act::sequence({callHandIndication()}));
    }
    if (cheeseBlock->getBoundingBox().intersectsRect(dropZone->getBoundingBox()) &&
        cheeseBlock->getTag() == armedTag) {
        dragging = 0;
        TouchStatus(false);
        hintHand()->setVisible(false);
        // Taken out of both the drop test and the pick test, so the strokes are started only once;
        // graterPiece now stands for the block.
        cheeseBlock->setTag(usedTag);
        cheeseBlock->setVisible(false);
        graterPiece->setVisible(true);
        cheeseBowl->runAction(act::moveTo(0.5f, t(1403, 750)));
        runAction(act::sequence({act::delay(0.5f), act::call([this] { CheeseAction(); })}));
    }
}

// Calls itself through the grater's sequence. In a stroke the piece slides down for 0.7 s, its
// cheese layer appears, and the grater moves on from 0.8 s to 1.5 s and rests until 2.7 s, when
// the next stroke begins. The layers thus appear at about 0.7, 3.4, 6.1 and 8.8 s, and number 15
// follows at about 9.6 s.
void Pizza_Level3::CheeseAction() {
    const int n = cheeseStroke;
    // Only the cheese drop and the first three strokes start a stroke; a
    // fifth has no cheese layer to show.
    if (n < 0 || n >= 4) return;
    cheeseStroke = n + 1;
    const Stroke& row = kStrokes[n];
    const bool last = n == 3;

    Action* down = act::spawn({
        act::moveTo(0.7f, {58, 49}),
        last ? act::delay(0.f) : act::scaleTo(0.4f, row.pieceScale),
        act::call([] { game::playEffect("buter.mp3"); }),
    });
    if (last) {
        graterPiece->runAction(act::sequence({down, act::scaleTo(0.f, 0.f), act::moveTo(0.3f, {54, 116})}));
        grater->runAction(act::sequence({
            act::delay(0.8f),
            callParticle(1, doughPlate, centreOf(doughPlate)),
            act::moveTo(0.7f, t(row.graterTo.x, row.graterTo.y)),
            callTask(15),
        }));
    } else {
        graterPiece->runAction(act::sequence({down, act::moveTo(0.3f, {54, 116})}));
        grater->runAction(act::sequence({
            act::delay(0.8f),
            act::moveTo(0.7f, t(row.graterTo.x, row.graterTo.y)),
            act::delay(1.2f),
            act::call([this] { CheeseAction(); }),
        }));
    }
    // The delay equals the piece's way down; change the two together.
    cheeseLayer[n]->runAction(act::sequence({act::delay(0.7f), act::show()}));
}

void Pizza_Level3::completionTask() {
    // Input is off already, from the cheese drop.
    completionVariantB(3, background, {0, 0}, false);
}

// ---- touches ----------------------------------------------------------------------

void Pizza_Level3::pickUp(Node* item, int z, Hint dropHint) {
    // Rewritten at each pick, because grater and block share one turn but have different targets.
    // It is stored before ToolTapCommon() so that the entry is current when the common pick
    // handling runs.
    dropHints[toolIndex] = dropHint;
    ToolTapCommon();
    item->setLocalZOrder(z);
}

void Pizza_Level3::touchBegan() {
    if (dragging != 0) return;
    if (brush->getBoundingBox().containsPoint(touchPoint)) {
        // No tag test: the brush can be picked whenever it is in reach.
        pickUp(brush, 20, {t(384, 775), 210.f, 3});
        // Captured once per layer. A second capture on a later pick would cover the parts already
        // painted, as the frozen picture would be whole again.
        if (toolIndex == kOil && !oilCaptured) {
            oilCaptured = true;
            GeneratingRenderTexture();
            oilLayer->setVisible(true);
        } else if (toolIndex == kSauce && !sauceCaptured) {
            sauceCaptured = true;
            GeneratingRenderTexture();
            sauceLayer->setVisible(true);
        }
        return;
    }
    // The picked item goes to z-order 14, with the other one at 13 and the bowl at 12, so whatever
    // is dragged passes in front.
    if (grater->getBoundingBox().containsPoint(touchPoint) && grater->getTag() != armedTag) {
        pickUp(grater, 14, {t(500, 700), 210.f, 3});
        cheeseBowl->setLocalZOrder(12);
        cheeseBlock->setLocalZOrder(13);
        return;
    }
    if (cheeseBlock->getBoundingBox().containsPoint(touchPoint) && cheeseBlock->getTag() == armedTag) {
        pickUp(cheeseBlock, 14, {t(500, 650), 210.f, 3});
        cheeseBowl->setLocalZOrder(12);
        grater->setLocalZOrder(13);
    }
}

void Pizza_Level3::touchMoved() {
    if (dragging != 1) return;
    if (toolIndex == kOil || toolIndex == kSauce) {
        paintMove();
    } else if (toolIndex == kCheese) {
        moveGraterOrCheese();
    }
}

void Pizza_Level3::touchEnded() {
    if (dragging != 1) return;
    dragging = 0;
    TouchStatus(false);
    if (toolIndex == kOil || toolIndex == kSauce) {
        // The area erased and the points painted so far stay.
        stopPaintSound();
        // The eraser is put away with the brush, so the next pick does not start erasing from
        // where this drag ended.
        paint.park();
        brush->runAction(act::sequence({
            brushBack(),
            act::call([this] { changeOrder(1); }),
            callHandIndication(),
        }));
    } else if (toolIndex == kCheese && subCount == 0) {
        // Each item returns to the place where its turn brought it in, and the hint for the same
        // drag is given again, since subCount has not changed.
        grater->runAction(act::sequence({act::moveTo(0.5f, t(700, 520)), callHandIndication()}));
    } else if (toolIndex == kCheese && subCount == 1) {
        cheeseBlock->runAction(act::sequence({act::moveTo(0.5f, t(635, 750)), callHandIndication()}));
    }
}
