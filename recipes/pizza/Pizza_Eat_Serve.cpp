/*
 * Runs the closing scene, in which the player taps the finished dish away bite by bite, eating it
 * or serving it to a customer. Once the choice popup closes, customer and dish come in and the
 * dish is frozen into a texture that the bites erase. Enough bites end the meal with a cheer and
 * bring up the again and Next buttons; again resets the count and freezes a whole dish anew.
 * Arrival, again and meal end each switch input off and give it back from an action sequence. The
 * customer's skeleton is replaced along the way, so customerSkeleton must be read afresh, not
 * kept.
 */
#include "recipes/pizza/Pizza_Eat_Serve.h"

#include <array>
#include <string>

#include "app/GameState.h"
#include "app/SceneKit.h"
#include "app/ScreenManager.h"
#include "engine/log.h"
#include "engine/particles.h"
#include "recipes/common/DishSnapshot.h"

using namespace eng;

namespace {

recipe::StepParams servingParams() {
    recipe::StepParams p;
    p.name = "Pizza_Eat_Serve";
    p.tableFactor.reset();
    p.backgroundPicture = "bg.png";
    p.backgroundAt = {384, 512};
    p.tablePicture = "eat_table.png";
    p.tableAt = {384, 273};
    p.banner = recipe::Banner::Show;
    p.adManage = false;
    p.pointingHands = false;
    p.notesAndBoard = false;
    p.backKey = false;
    p.card = recipe::CardOpening::InBuild;
    p.cardMode = kEatOrServeChoice;
    // Number 1 opens the eat-or-serve choice; nothing completes the scene.
    p.cardTask = 1;
    // The same number that onNextLevel passes to Next_Wait; 4 is taken there by the cheer.
    p.leave.number = 1;
    p.leave.go = &ScreenManager::onLastScreen;
    return p;
}

// Eating and serving use different skeletons, so a customer needs two pairs of files, and changing
// from one to the other means building a new node.
struct CustomerFiles {
    const char* prefix;
    const char* eatJson;
    const char* eatAtlas;
    const char* serveJson;
    const char* serveAtlas;
};

// By Customer, 1 to 4.
constexpr std::array<CustomerFiles, 4> kCustomers = {{
    {"Boy1", "diner_boy1_animation.json", "diner_boy1_animation.atlas", "diner_boy1_serve.json",
     "diner_boy1_serve.atlas"},
    {"Girl1", "dinerfood_girl1_eating.json", "dinerfood_girl1_eating.atlas", "dinerfood_girl1_serve.json",
     "dinerfood_girl1_serve.atlas"},
    {"Boy2", "diner_boy2_eating.json", "diner_boy2_eating.atlas", "diner_boy2_serve.json", "diner_boy2_serve.atlas"},
    {"Girl2", "dinerfood_girl2_eating.json", "dinerfood_girl2_eating.atlas", "dinerfood_girl2_serve.json",
     "dinerfood_girl2_serve.atlas"},
}};

// The rest of the game keeps the customer within 1-4; anything else would
// index past the table, so it falls back to the first customer.
const CustomerFiles& customerFiles(int customer) {
    if (customer < kCustomerBoy1 || customer > kCustomerGirl2) return kCustomers[0];
    // Customers count from 1 and the table from 0: customer 3 reads entry 2, Boy2.
    return kCustomers[static_cast<std::size_t>(customer - 1)];
}

// The frozen copy at kRevealZ lies over customer, table and dish, so these show only where it has
// been erased. The spoon and the again button lie above it and are untouched by bites.
constexpr int kCustomerZ = 1;
constexpr int kTableZ = 2;
constexpr int kDishZ = 3;
constexpr int kRevealZ = 10;
constexpr int kSpoonZ = 11;
constexpr int kAgainZ = 14;
constexpr int kBiteParticlesZ = 14;
constexpr int kStampZ = -1;

std::string againPicture(int mode) { return "BT_eat_serve_again_1_" + std::to_string(mode) + ".png"; }

}  // namespace

Scene* Pizza_Eat_Serve::createScene() { return buildScene<Pizza_Eat_Serve>(); }

Pizza_Eat_Serve::Pizza_Eat_Serve() : RecipeStep(servingParams()) {}

Pizza_Eat_Serve::~Pizza_Eat_Serve() = default;

// ---- customers ---------------------------------------------------------------------

int Pizza_Eat_Serve::nextCustomer(int customer) { return customer > 3 ? 1 : customer + 1; }

std::string Pizza_Eat_Serve::animationPrefix(int customer) { return customerFiles(customer).prefix; }

std::string Pizza_Eat_Serve::skeletonJson(int customer, bool eating) {
    const CustomerFiles& files = customerFiles(customer);
    return eating ? files.eatJson : files.serveJson;
}

std::string Pizza_Eat_Serve::skeletonAtlas(int customer, bool eating) {
    const CustomerFiles& files = customerFiles(customer);
    return eating ? files.eatAtlas : files.serveAtlas;
}

bool Pizza_Eat_Serve::eatMode() const { return index_Eat_Serve == kEatMode; }

// Builds the skeleton for the current indexCharachter, so set that first. An earlier skeleton is
// not removed here: callers that replace one must remove it before, or both would stand in the
// scene. No animation is started either.
SkeletonNode* Pizza_Eat_Serve::addCustomer(bool eating, Vec2 at) {
    SkeletonNode* customer = SkeletonNode::create(skeletonJson(indexCharachter, eating),
                                                  skeletonAtlas(indexCharachter, eating), 1.f);
    customer->setName("customerSkeleton");
    customer->setPosition(at);
    customer->setScale(ratioX, ratioY);
    addChild(customer, kCustomerZ);
    customerSkeleton = customer;
    return customer;
}

// Codes 1 and 2 play an animation and clear customerIdle, and a timer then sends 99 to set it
// again. The timers run on the scene and not on the skeleton, so removing the skeleton does not
// cancel them. Code 3 replaces the customer, and unknown codes do nothing.
void Pizza_Eat_Serve::charachterAnimation(int code) {
    switch (code) {
        case 1:
            customerSkeleton->setAnimation(0, prefix() + "_eating", true);
            customerIdle = false;
            runAction(act::sequence({act::delay(5.f), callAnimation(99)}));
            return;
        case 2:
            customerSkeleton->setAnimation(0, prefix() + "_serve", false);
            customerIdle = false;
            // Keeps bites from restarting the animation: after a bite at 0 s, bites at 0.5 s and
            // 1.9 s leave it playing, while one at 2.1 s starts it again.
            runAction(act::sequence({act::delay(2.f), callAnimation(99)}));
            return;
        case 3: {
            // In serveAgain this code is the last step of a sequence running on the very skeleton
            // removed here, so nothing that needs the old customer may follow it there.
            removeChild(customerSkeleton);
            customerSkeleton = nullptr;
            indexCharachter = nextCustomer(indexCharachter);
            SkeletonNode* customer = addCustomer(false, s(-300, 295));
            customer->runAction(act::sequence({
                act::moveTo(1.5f, s(255, 295)),
                act::call([this] { GeneratingRenderTexture(); }),
                callTouchStatus(true),
            }));
            return;
        }
        case 99:
            customerIdle = true;
            return;
        default:
            return;
    }
}

Action* Pizza_Eat_Serve::callAnimation(int code) {
    return act::call([this, code] { charachterAnimation(code); });
}

// ---- building -----------------------------------------------------------------------

Sprite* Pizza_Eat_Serve::addPicture(const std::string& picture, const char* name, Vec2 at, int z) {
    Sprite* sprite = Sprite::create(picture);
    sprite->setName(name);
    sprite->setPosition(at);
    addChild(sprite, z);
    return sprite;
}

Pizza_Eat_Serve::DishLayout Pizza_Eat_Serve::dishLayout() const {
    // rx and ry place things on the stretched screen, while the gap between plate and dish uses
    // rm, the scale of the plate picture. With rx 1, ry 1.2 and rm 1 the tiramisu plate lies at y
    // 324 and its cake at 402. Both start left of the screen at a negative x.
    const float rx = ratioX, ry = ratioY, rm = ratioMin;
    switch (FoodIndex) {
        case kDishTiramisu:
            return {"tiramisu6_plate.png",
                    kServingSnapshot,
                    true,
                    "tiramisu6_cake.png",
                    {1.f, 1.f},
                    {-400 * rx, 270 * ry},
                    {-400 * rx, 270 * ry + 78 * rm},
                    {339 * rx, 270 * ry},
                    {339 * rx + 45 * rm, 270 * ry + 78 * rm}};
        // This dish is an ordinary picture, so the fallback may be null: addSprites reads it only
        // for snapshots.
        case kDishArancini:
            return {"AR_screen7_plate.png",
                    "AR_screen7_food.png",
                    false,
                    nullptr,
                    {rm, rm},
                    {-400 * rx, 270 * ry},
                    {-400 * rx, 270 * ry + 78 * rm},
                    {384 * rx, 308 * ry},
                    {384 * rx + rm, 308 * ry + 34 * rm}};
        // An unknown FoodIndex is served as the pizza.
        case kDishPizza:
        default:
            return {"pizza_eat_plate.png",
                    kServingSnapshot,
                    true,
                    "pizza_baked_ready.png",
                    {1.f, 0.6f},
                    {-400 * rx, 333 * ry},
                    {-400 * rx, 333 * ry + 10 * rm},
                    {384 * rx, 330 * ry},
                    {384 * rx + 5 * rm, 330 * ry + 10 * rm}};
    }
}

void Pizza_Eat_Serve::addSprites() {
    // The customer stands between the background and the table.
    table->setLocalZOrder(kTableZ);

    againButton = addPicture(againPicture(index_Eat_Serve), "againButton", {visibleSize.width / 2.f, 1200 * ratioY},
                             kAgainZ);
    againButton->setScale(ratioMin);
    againButton->setVisible(false);

    const DishLayout layout = dishLayout();
    plate = addPicture(layout.platePicture, "plate", layout.plateStart, kDishZ);
    plate->setScale(ratioMin);
    plate->setVisible(false);
    if (layout.fromSnapshot) {
        dish = recipe::loadSnapshot(layout.dishPicture);
        // A dish that cannot be read would leave nothing to bite and the
        // scene without a way on; its plain base stands in for it.
        const Size size = dish->getContentSize();
        if (size.width <= 0.f || size.height <= 0.f) dish = Sprite::create(layout.fallbackPicture);
        dish->setName("dish");
        dish->setPosition(layout.dishStart);
        addChild(dish, kDishZ);
    } else {
        dish = addPicture(layout.dishPicture, "dish", layout.dishStart, kDishZ);
    }
    dish->setScale(layout.dishScale.x, layout.dishScale.y);
    dish->setVisible(false);
    if (FoodIndex == kDishArancini) {
        // Other dishes leave spoon null, which slideDishIn checks. It starts transparent because
        // it is faded in at its resting place instead of sliding with the plate.
        spoon = addPicture("AR_screen7_spoon1.png", "spoon", layout.dishStart, kSpoonZ);
        spoon->setScale(ratioMin);
        spoon->setOpacity(0);
    }

    eraser.addEraser(this, "eating.png", 2.f * ratioMin, 0.f, kStampZ);
    eraserSprite = eraser.eraserSprite;
    revealTexture = eraser.addRevealTexture(this, visibleSize, kRevealZ);
    topCrop = addPicture("bursh_Screen_Crop.png", "topCrop", {384 * ratioX, visibleSize.height - 255 * ratioY},
                         kStampZ);
    topCrop->setScale(ratioX, ratioY);
    // With the eraser blend, drawing this picture takes pixels out of the frozen copy instead of
    // adding any.
    topCrop->setBlendFunc(BlendFunc::eraser());
    // Bites are taps: each stamp is carried out with the frame's drawing.
    eraser.flushEachStamp = false;

    // Next only comes with the end of a meal, whatever isDebug says, and its
    // press is this scene's own.
    nextButton->setVisible(false);
    // The two flags mean different things: enabled marks the meal as over, while visible means the
    // button is on screen and stops further bites.
    nextButton->setEnabled(false);
    nextButton->setCallback([this](Node* sender) { onNextLevel(sender); });
}

// ---- the choice and the arrival ---------------------------------------------------------

void Pizza_Eat_Serve::stepTask(int n) {
    if (n == 2) game::playEffect("maker_cake_fly_on_table.mp3");
}

void Pizza_Eat_Serve::onFirstPopupClosed() {
    TouchStatus(false);
    servingStarted = true;
    // The button was built before the player chose, so its picture is set again for the mode now
    // in force.
    againButton->setTexture(againPicture(index_Eat_Serve));

    const bool eating = eatMode();
    // The skeleton must exist before charachterAnimation(1), which uses it without a null check.
    addCustomer(eating, s(-300, 295));
    if (eating) charachterAnimation(1);

    runAction(act::sequence({act::delay(0.5f), callTask(2)}));
    slideDishIn();

    // The 2 s delay matches the slide of plate and dish; an earlier capture would freeze the dish
    // halfway. Input comes back at 2 + 0.1 + 1.5 = 3.6 s, when the customer has arrived.
    customerSkeleton->runAction(act::sequence({
        act::delay(2.f),
        act::call([this] { GeneratingRenderTexture(); }),
        act::delay(0.1f),
        act::moveTo(1.5f, s(255, 295)),
        callTouchStatus(true),
    }));
}

void Pizza_Eat_Serve::slideDishIn() {
    const DishLayout layout = dishLayout();
    plate->setVisible(true);
    dish->setVisible(true);
    plate->runAction(act::moveTo(2.f, layout.plateRest));
    dish->runAction(act::moveTo(2.f, layout.dishRest));
    if (spoon) {
        spoon->setPosition({384 * ratioX, 308 * ratioY + 37 * ratioMin});
        spoon->runAction(act::sequence({act::delay(2.f), act::fadeTo(0.5f, 255)}));
    }
}

void Pizza_Eat_Serve::GeneratingRenderTexture() {
    // An earlier capture has hidden the dish, and a hidden one would be missing from the new copy.
    dish->setVisible(true);
    // Background, table and plate go into the copy but also stay visible beneath it. A bite
    // therefore uncovers the same plate without the dish.
    eraser.capture({background, table, plate, dish});
    // The frozen copy stands in for the dish from now on.
    dish->setVisible(false);
    // The upper part of the screen is cut out of the copy, so the live
    // background and the customer show there.
    eraser.stampWith(topCrop);
}

// ---- bites, again and the end of a meal ---------------------------------------------------

void Pizza_Eat_Serve::touchBegan() {
    // The real dish is hidden by now, but its box still marks where a tap counts as a bite.
    if (dish->getBoundingBox().containsPoint(touchPoint) && !nextButton->isVisible()) {
        takeBite();
    } else if (againButton->getBoundingBox().containsPoint(touchPoint) && againButton->isVisible()) {
        serveAgain();
    }
    // Checked after the tap is handled, so the bite that reaches the limit ends the meal itself.
    // endMeal enables Next at once, which keeps it from running twice for one meal.
    if (biteCount >= kBitesPerMeal && !nextButton->isEnabled()) endMeal();
}

void Pizza_Eat_Serve::takeBite() {
    game::playEffect("eat_sound_effect.mp3");
    ++biteCount;
    eraser.moveEraser(touchPoint);
    eraser.stamp();
    ParticleSystem* crumbs = ParticleSystem::create("biting.plist");
    crumbs->setName("biteParticles");
    crumbs->setPosition(touchPoint);
    addChild(crumbs, kBiteParticlesZ);
    // Only serving has an animation per bite; when eating, the loop started by code 1 goes on by
    // itself.
    if (!eatMode() && customerIdle) charachterAnimation(2);
}

// Three squeezes of 0.25 s and a move of 1 s make 1.75 s; serveAgain times the customer's exit by
// this.
Action* Pizza_Eat_Serve::againButtonLeaves() {
    const float rm = ratioMin;
    return act::sequence({
        act::scaleTo(0.25f, 0.9f * rm, rm),
        act::scaleTo(0.25f, rm, 0.9f * rm),
        act::scaleTo(0.25f, rm),
        act::moveTo(1.f, s(384, 1200)),
        act::hide(),
    });
}

void Pizza_Eat_Serve::serveAgain() {
    game::playEffect(game::kButtonSound);
    TouchStatus(false);
    // The bobbing from endMeal never ends by itself and would pull against the move away.
    againButton->stopAllActions();
    if (eatMode()) {
        // The cheer has left the eating skeleton in place, so the eating loop can start on it
        // without building a new one.
        charachterAnimation(1);
        againButton->runAction(act::sequence({
            againButtonLeaves(),
            act::call([this] { GeneratingRenderTexture(); }),
            callTouchStatus(true),
        }));
    } else {
        againButton->runAction(againButtonLeaves());
        // 0.75 + 1 s brings the customer out just as the button has left. Code 3 then walks the
        // next one in for 1.5 s, freezes a new dish and gives input back, about 3.25 s after the
        // tap.
        customerSkeleton->runAction(act::sequence({
            act::delay(0.75f),
            act::moveTo(1.f, s(768, 295)),
            act::place(s(-300, 295)),
            callAnimation(3),
        }));
    }
    nextButton->setEnabled(false);
    nextButton->setVisible(false);
    // touchBegan compares the count right after this method returns. With Next already disabled,
    // the old count would end the new meal at once.
    biteCount = 0;
}

void Pizza_Eat_Serve::endMeal() {
    TouchStatus(false);
    const float bobX = 384 * ratioX;
    // The cheer comes at 0.25 s, the button shows at 4.25 s and input returns at 5.25 s, once it
    // is in place. The bobbing takes 2 s a round and its count is the largest 32-bit value,
    // practically endless, so it must stay last: no step after it would be reached.
    againButton->runAction(act::sequence({
        act::delay(0.25f),
        act::call([this] { Next_Wait(4); }),
        act::delay(4.f),
        act::show(),
        act::moveTo(1.f, s(384, 355)),
        callTouchStatus(true),
        act::repeat(act::sequence({
                        act::moveTo(0.5f, {bobX, 340 * ratioY}),
                        act::moveTo(0.5f, {bobX, 355 * ratioY}),
                        act::moveTo(0.5f, {bobX, 370 * ratioY}),
                        act::moveTo(0.5f, {bobX, 355 * ratioY}),
                    }),
                    4294967295u),
    }));
    nextButton->setEnabled(true);
    // Next appears at 4.25 s, together with the again button.
    nextButton->runAction(act::sequence({act::delay(4.25f), act::show()}));
}

void Pizza_Eat_Serve::Next_Wait(int n) {
    if (n != 4) {
        RecipeStep::Next_Wait(n);
        return;
    }
    // The cheer: whichever skeleton came, the happy customer is the eating one.
    game::playEffect("cheer.mp3");
    // The position is read before the removal, so the happy skeleton appears exactly where the old
    // one stood.
    const Vec2 at = customerSkeleton->getPosition();
    removeChild(customerSkeleton);
    customerSkeleton = nullptr;
    addCustomer(true, at)->setAnimation(0, prefix() + "_happy", false);
}

void Pizza_Eat_Serve::onNextLevel(Node*) {
    game::stopAllEffects();
    game::playEffect(game::kButtonSound);
    TouchStatus(false);
    // Only the index moves on; the customer on screen stays while the button fades.
    indexCharachter = nextCustomer(indexCharachter);
    nextButton->stopAllActions();
    // After 0.2 + 0.2 + 0.5 = 0.9 s, number 1 goes through this class's Next_Wait to the base
    // class. Input stays off, so a second press cannot start this again.
    nextButton->runAction(act::sequence({
        act::scaleTo(0.2f, 0.9f * ratioMin),
        act::scaleTo(0.2f, ratioMin),
        act::fadeTo(0.5f, 0),
        act::call([this] { Next_Wait(1); }),
    }));
}
