// The tap-target mechanism on a small bench step: an appliance picture with
// an invisible tap area (and its own hand) and a two-position switch inside
// it, and a target on the layer with the layer's tap hand as its hint.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/texture.h"
#include "recipes/common/TapTargets.h"
#include "step_fixture.h"

using namespace eng;
using recipetest::armedTag;
using recipetest::usedTag;

namespace {

class TapBench : public RecipeStep {
public:
    static Scene* createScene() { return buildScene<TapBench>(); }

    TapBench() : RecipeStep(benchParams()) {}

    Sprite* appliance = nullptr;
    recipe::TapArea doorArea;
    Sprite* powerSwitch = nullptr;
    Sprite* button = nullptr;
    recipe::TapHand layerHand;

    recipe::TapTarget door;
    recipe::TapTarget power;
    recipe::TapTarget layerButton;

    // What a hit on each target does beyond the common part.
    std::vector<std::string> fired;

protected:
    static recipe::StepParams benchParams() {
        recipe::StepParams p;
        p.name = "TapBench";
        p.backgroundPicture = "bg.png";
        p.card = recipe::CardOpening::None;
        return p;
    }

    void addSprites() override {
        // A scaled, moved picture: its children are tested in its own space.
        appliance = Sprite::create("bench_appliance.png");
        appliance->setName("appliance");
        appliance->setPosition(300, 500);
        appliance->setScale(2.f);
        addChild(appliance, 0);
        doorArea = recipe::TapArea::over(appliance, "bench_door_dummy.png", {40, 30}, "doorArea", "doorHand");
        powerSwitch = Sprite::create("bench_switch.png");
        powerSwitch->setName("powerSwitch");
        powerSwitch->setPosition(80, 80);
        appliance->addChild(powerSwitch, 0);

        button = Sprite::create("bench_button.png");
        button->setName("button");
        button->setPosition(600, 200);
        addChild(button, 0);
        layerHand = recipe::TapHand::onLayer(this, {600, 150}, 1.f, 16, /*looping=*/false);

        door = {doorArea.area, "door.mp3", doorArea.hand.hand, recipe::TapHintForm::AreaHand};
        power = {powerSwitch, "switch.mp3", hintHand(), recipe::TapHintForm::Pointer};
        layerButton = {button, "button_tap.mp3", layerHand.hand, recipe::TapHintForm::LayerHand};
    }
    void onToolEntry(int) override {}
    Action* hintMotion(int type, Node*, Vec2) override {
        return type == 4 ? recipe::TapHand::loop() : nullptr;
    }
    void touchBegan() override {
        if (door.tap(*this)) {
            fired.push_back(recipe::firstUseDone(this) ? "door again" : "door first");
            recipe::markFirstUse(this);
        } else if (power.tap(*this)) {
            fired.push_back(recipe::flipSwitch(powerSwitch) ? "on" : "off");
        } else if (layerButton.tap(*this)) {
            fired.push_back("button");
        }
    }
};

class TapTargets : public StepFixture<TapBench> {
protected:
    void beforeBuild() override {
        auto& cache = TextureCache::instance();
        cache.setPlaceholderSize("bench_appliance.png", {200, 150});
        cache.setPlaceholderSize("bench_door_dummy.png", {40, 30});
        cache.setPlaceholderSize("bench_switch.png", {20, 20});
        cache.setPlaceholderSize("bench_button.png", {50, 50});
    }
    void SetUp() override {
        StepFixture::SetUp();
        step->TouchStatus(true);
        clearTrace();
    }
    // World point of a local point of a node's parent.
    static Vec2 worldOf(const Node* node, Vec2 local) { return node->getParent()->convertToWorldSpace(local); }
    void arm(Node* target) {
        target->setTag(armedTag);
        step->TouchStatus(true);
    }
};

}  // namespace

TEST_F(TapTargets, AnAreaAtOpacityZeroShowsItsHandAndTapsOnlyByBoxAndTag) {
    Sprite* area = step->doorArea.area;
    Sprite* hand = step->doorArea.hand.hand;
    EXPECT_EQ(area->getParent(), step->appliance);
    EXPECT_EQ(area->getLocalZOrder(), 8);
    EXPECT_EQ(int(area->getOpacity()), 0);
    EXPECT_EQ(hand->getParent(), area);
    EXPECT_EQ(hand->getPosition(), RecipeStep::centreOf(area));
    EXPECT_EQ(int(hand->getOpacity()), 0);
    // The hand loops from the start, unseen.
    EXPECT_EQ(hand->getNumberOfRunningActions(), 1u);

    step->doorArea.hand.showInArea();
    EXPECT_EQ(int(hand->getOpacity()), 255);
    EXPECT_EQ(int(area->getOpacity()), 0);

    // The area's box lies in the appliance's space: (20..60, 15..45) there,
    // which the appliance's scale doubles on screen.
    const Vec2 inside = worldOf(area, {58, 43});
    const Vec2 outside = worldOf(area, {62, 43});
    tap(inside);
    EXPECT_TRUE(traced("sound").empty()) << "not armed yet";

    arm(area);
    tap(outside);
    EXPECT_TRUE(step->fired.empty());
    EXPECT_EQ(area->getTag(), armedTag);
    // Before its first use the layer has the engine's default tag.
    ASSERT_FALSE(recipe::firstUseDone(step));
    tap(inside);
    EXPECT_EQ(step->fired, std::vector<std::string>{"door first"});
    // The first use is kept in the step layer's own tag.
    EXPECT_EQ(step->getTag(), recipetest::firstUseDoneTag);
    EXPECT_EQ(traced("sound"), std::vector<std::string>{"door.mp3"});
    EXPECT_EQ(area->getTag(), usedTag);
    EXPECT_FALSE(step->inputEnabled());
    // The hint goes by opacity; the hand keeps tapping unseen.
    EXPECT_EQ(int(hand->getOpacity()), 0);
    EXPECT_TRUE(hand->isVisible());
    EXPECT_EQ(hand->getNumberOfRunningActions(), 1u);

    // Hidden hand or not, the armed area catches the next tap.
    arm(area);
    tap(inside);
    EXPECT_EQ(step->fired, (std::vector<std::string>{"door first", "door again"}));
}

TEST_F(TapTargets, ASecondTapOnATargetThatHasJustFiredDoesNothing) {
    arm(step->button);
    tapNode(step->button);
    ASSERT_EQ(step->fired.size(), 1u);
    // Input is off: the tap does not even reach the step.
    tapNode(step->button);
    // With input back the used tag still refuses it.
    step->TouchStatus(true);
    tapNode(step->button);
    EXPECT_EQ(step->fired.size(), 1u);
    EXPECT_EQ(traced("sound"), std::vector<std::string>{"button_tap.mp3"});
}

TEST_F(TapTargets, TheSwitchKeepsItsPositionInItsOpacity) {
    Sprite* sw = step->powerSwitch;
    EXPECT_FALSE(recipe::switchIsOn(sw));
    const Vec2 at = worldOf(sw, sw->getPosition());
    arm(sw);
    step->hintHand()->setVisible(true);
    tap(at);
    EXPECT_EQ(int(sw->getOpacity()), 254);
    EXPECT_TRUE(recipe::switchIsOn(sw));
    EXPECT_FALSE(step->hintHand()->isVisible());
    arm(sw);
    step->hintHand()->setVisible(true);
    tap(at);
    EXPECT_EQ(step->fired, (std::vector<std::string>{"on", "off"}));
    // Switched off, it keeps 254.
    EXPECT_EQ(int(sw->getOpacity()), 254);
    // A pointer hint is only hidden.
    EXPECT_FALSE(step->hintHand()->isVisible());
}

TEST_F(TapTargets, TheLayerHandIsStillAfterATapAndLoopsAfreshAtTheNextHint) {
    Sprite* hand = step->layerHand.hand;
    EXPECT_FALSE(hand->isVisible());
    EXPECT_EQ(hand->getNumberOfRunningActions(), 0u);
    step->ArrowMove(hand, {610, 160}, 15.f, 4);
    EXPECT_TRUE(hand->isVisible());
    EXPECT_EQ(hand->getPosition(), Vec2(610, 160));
    EXPECT_FLOAT_EQ(hand->getRotation(), 15.f);
    wait(0.1);
    EXPECT_EQ(hand->pictureName(), "Indication_Hand_Anim_2.png");
    wait(0.2);
    EXPECT_EQ(hand->pictureName(), "Indication_Hand_Anim_1.png");

    arm(step->button);
    tapNode(step->button);
    EXPECT_FALSE(hand->isVisible());
    EXPECT_EQ(hand->getNumberOfRunningActions(), 0u);
    const std::string still = hand->pictureName();
    wait(0.5);
    EXPECT_EQ(hand->pictureName(), still);

    // The next hint starts the loop again from its first picture.
    step->ArrowMove(hand, {620, 170}, 0.f, 4);
    EXPECT_TRUE(hand->isVisible());
    EXPECT_EQ(hand->getNumberOfRunningActions(), 1u);
    wait(0.1);
    EXPECT_EQ(hand->pictureName(), "Indication_Hand_Anim_2.png");
}

TEST_F(TapTargets, HitTestsIgnoreVisibilityAndOpacity) {
    struct Case {
        const char* what;
        bool visible;
        std::uint8_t opacity;
    };
    const Case cases[] = {{"shown", true, 255}, {"hidden", false, 255}, {"transparent", true, 0}, {"both", false, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        step->fired.clear();
        step->button->setVisible(c.visible);
        step->button->setOpacity(c.opacity);
        arm(step->button);
        tap(step->button->getPosition());
        EXPECT_EQ(step->fired, std::vector<std::string>{"button"});
    }
}
