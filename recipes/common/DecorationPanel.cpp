/*
 * Builds a sliding panel with tabs and a scrolling list of items, and turns taps on a dish into
 * decorations of the chosen item. btnAction slides the panel in, fills a tab's list on first use
 * and sets ToppingCategory; itemPressed stores a selection per tab, and place combines the two to
 * pick the picture. build must come before flyIn, the taps and place, since it stores the step and
 * the sprites they use. Tabs and items are counted from 1, their arrays from 0.
 */
#include "recipes/common/DecorationPanel.h"

#include <algorithm>
#include <utility>

#include "app/GameState.h"
#include "app/SceneKit.h"
#include "engine/action.h"
#include "engine/settings.h"
#include "menus/RingAlertExtra.h"
#include "recipes/common/RecipeStep.h"

using namespace eng;

namespace recipe {

namespace {

// Key 0 marks an item that needs no unlocking; other keys are looked up in the saved settings.
bool unlocked(int key) { return key == 0 || Settings::instance().getBool(keys::playVideo(key)); }

}  // namespace

// Replaces the first %d and no other, without padding: "item%d.png" with 7 gives "item7.png". A
// pattern without %d comes back unchanged.
std::string DecorationPanel::picture(const std::string& pattern, int n) const {
    std::string name = pattern;
    const std::size_t at = name.find("%d");
    if (at != std::string::npos) name.replace(at, 2, std::to_string(n));
    return name;
}

// The markers are hidden hit boxes, measured in parent's space, so parent should be the node whose
// space place() converts to. A scale missing from a shorter scales list counts as 1.
std::vector<Node*> DecorationPanel::addPlacementMarkers(Node* parent, const std::vector<Vec2>& points,
                                                       const std::vector<float>& scales, const std::string& picture,
                                                       int z) {
    std::vector<Node*> markers;
    markers.reserve(points.size());
    for (std::size_t i = 0; i < points.size(); ++i) {
        Sprite* marker = Sprite::create(picture);
        marker->setName("placementMarker" + std::to_string(i));
        marker->setPosition(points[i]);
        marker->setScale(i < scales.size() ? scales[i] : 1.f);
        marker->setVisible(false);
        parent->addChild(marker, z);
        markers.push_back(marker);
    }
    return markers;
}

void DecorationPanel::build(RecipeStep& step, Config config) {
    // Kept as a plain pointer, and the buttons' listeners capture this: the step and this panel
    // must stay at their addresses as long as the buttons can be tapped.
    step_ = &step;
    config_ = std::move(config);

    panel = Sprite::create(config_.panelPicture);
    panel->setName("panel");
    panel->setPosition(config_.panelStart);
    panel->setScale(step.ratioMin);
    // 0 means not yet slid in; btnAction sets 1.
    panel->setTag(0);
    step.addChild(panel, 0);

    for (int t = 0; t < kTabs; ++t) {
        const DecorationTab& tab = config_.tabs[std::size_t(t)];
        Button* button = Button::create(tab.tabPicture);
        button->setName("tabButtons" + std::to_string(t + 1));
        button->setTag(t + 1);
        button->setScale(step.ratioMin);
        button->setPosition(tab.tabStart);
        button->addClickListener([this](Node* sender) {
            if (config_.onTab) {
                config_.onTab(sender);
            } else {
                btnAction(sender);
            }
        });
        step.addChild(button, 0);
        tabButtons[std::size_t(t)] = button;
    }

    const Size panelSize = panel->getContentSize();
    itemList = ScrollView::create(ScrollDirection::Vertical);
    itemList->setName("itemList");
    itemList->setPosition(config_.listAt);
    // Art smaller than the cut leaves an empty view rather than a negative one.
    itemList->setViewSize({panelSize.width, std::max(0.f, panelSize.height - config_.listHeightCut)});
    itemList->setBounceEnabled(true);
    itemList->setScrollBarEnabled(false);
    itemList->setTouchEnabled(true);
    itemList->setInnerContainerSize({panelSize.width, config_.tabs[0].innerHeight});
    panel->addChild(itemList, kListZ);

    // The other tabs' items are made on their first press, in btnAction.
    buildItems(1);
    // Until the first tab press lays them out, the first tab's items wait
    // together at its first slot.
    const DecorationTab& first = config_.tabs[0];
    for (Button* button : itemButtons[0]) button->setPosition(config_.itemX, first.listTop - config_.itemHeight);
}

void DecorationPanel::buildItems(int tab) {
    const std::size_t t = std::size_t(tab - 1);
    const DecorationTab& cfg = config_.tabs[t];
    const float width = panel->getContentSize().width;
    // Both arrays get itemCount places, so item n is at n - 1 in each; a null lock means the item
    // needs no key.
    itemButtons[t].assign(std::size_t(cfg.itemCount), nullptr);
    lockIcons[t].assign(std::size_t(cfg.itemCount), nullptr);
    for (int n = 1; n <= cfg.itemCount; ++n) {
        Button* button = Button::create(picture(cfg.itemPattern, n));
        const std::string suffix = std::to_string(tab) + "_" + std::to_string(n);
        button->setName("itemButtons" + suffix);
        button->setTag(n);
        button->setContentSize({width, config_.itemHeight});
        button->addClickListener([this, tab](Node* sender) {
            const DecorationTab& owner = config_.tabs[std::size_t(tab - 1)];
            if (owner.onItem) {
                owner.onItem(sender);
            } else {
                itemPressed(tab, sender);
            }
        });
        itemList->addItem(button, kListZ);
        itemButtons[t][std::size_t(n - 1)] = button;

        if (cfg.keyOf(n) == 0) continue;
        // Each lock sits on the very item its key unlocks.
        Button* lockIcon = Button::create(config_.lockPicture);
        lockIcon->setName("lockIcon" + suffix);
        // Keeps the icon from taking the tap meant for the item beneath it.
        lockIcon->setTouchEnabled(false);
        lockIcon->setPosition(config_.lockAt);
        button->addChild(lockIcon, kLockZ);
        lockIcons[t][std::size_t(n - 1)] = lockIcon;
    }
}

// Tab index t sets off after 0.5 * t seconds and travels for 0.5 s, so index 2 arrives at 1.5 s.
// The click timer runs beside this and stops itself after three clicks, whatever kTabs is.
void DecorationPanel::flyIn() {
    clicks_ = 0;
    step_->schedule([this](float) { buttonclick(); }, 0.5f, "buttonclick");
    for (int t = 0; t < kTabs; ++t) {
        tabButtons[std::size_t(t)]->runAction(act::sequence({
            act::delay(0.5f * float(t)),
            act::moveTo(0.5f, config_.tabs[std::size_t(t)].tabEnd),
        }));
    }
}

void DecorationPanel::buttonclick() {
    ++clicks_;
    if (clicks_ >= 3) step_->unschedule("buttonclick");
    game::playEffect(game::kButtonSound);
}

void DecorationPanel::btnAction(Node* tabButton) {
    game::playEffect(game::kButtonSound);
    const int tab = tabButton->getTag();
    if (tab < 1 || tab > kTabs) return;

    // The tag keeps a second press from starting the slide again while the panel is still left of
    // 0.
    if (panel->getPositionX() < 0.f && panel->getTag() == 0) {
        panel->runAction(act::moveTo(config_.slideTime, config_.panelIn));
        panel->setTag(1);
        for (const DishMove& move : config_.dishMoves) {
            if (move.node) move.node->runAction(act::moveTo(config_.slideTime, move.to));
        }
    }

    ToppingCategory = tab;
    const std::size_t t = std::size_t(tab - 1);
    if (!listBuilt[t]) {
        listBuilt[t] = true;
        // build has already filled the first tab, so the check keeps its items from being made
        // twice.
        if (itemButtons[t].empty()) buildItems(tab);
    }

    // The tabs share one list, so the items made so far are hidden and disabled before layOut
    // brings back those of this tab.
    for (const auto& buttons : itemButtons) {
        for (Button* button : buttons) {
            button->setVisible(false);
            button->setEnabled(false);
        }
    }
    layOut(tab);
}

void DecorationPanel::layOut(int tab) {
    const std::size_t t = std::size_t(tab - 1);
    const DecorationTab& cfg = config_.tabs[t];
    itemList->setInnerContainerSize({panel->getContentSize().width, cfg.innerHeight});
    for (std::size_t i = 0; i < itemButtons[t].size(); ++i) {
        Button* button = itemButtons[t][i];
        // Slots run downwards from listTop: with listTop 600 and itemHeight 100 the first three
        // items sit at 500, 400 and 300.
        button->setPosition(config_.itemX, cfg.listTop - config_.itemHeight * float(i + 1));
        button->setVisible(true);
        button->setEnabled(true);
    }
}

void DecorationPanel::itemPressed(int tab, Node* button) {
    game::playEffect(game::kButtonSound);
    if (tab < 1 || tab > kTabs) return;
    const std::size_t t = std::size_t(tab - 1);
    const int n = button->getTag();
    const int key = config_.tabs[t].keyOf(n);

    // Stopping the tab's other animations first leaves one pulsing item, the selected one. Without
    // a hintAnchor the hint's offset counts from the origin.
    if (unlocked(key)) {
        itemSelection[t] = n;
        for (Button* other : itemButtons[t]) other->stopAllActions();
        button->runAction(act::forever(act::sequence({act::scaleTo(0.2f, 0.85f), act::scaleTo(0.2f, 1.0f)})));
        const Vec2 anchor = config_.hintAnchor ? config_.hintAnchor->getPosition() : Vec2{};
        step_->ArrowMove(step_->handPointer[std::size_t(config_.hintHand)],
                         {anchor.x + config_.hintOffset.x, anchor.y + config_.hintOffset.y}, config_.hintRotation,
                         config_.hintType);
        return;
    }

    // Locked: offer the video. The selection stays; after a reward the
    // player taps the item again.
    requestVideoItemIndex = key;
    step_->TouchStatus(false);
    AlertIndexEx = kVideoOffer;
    if (RingAlertExtra* offer = RingAlertExtra::create()) step_->addChild(offer, kPromptZ);
}

// Hides the lock of an item whose key has been saved meanwhile. This affects the picture alone, as
// itemPressed asks the settings itself.
void DecorationPanel::pollLocks() {
    for (int t = 0; t < kTabs; ++t) {
        // The first tab's locks exist from the build; the others once built.
        if (t > 0 && !listBuilt[std::size_t(t)]) continue;
        const DecorationTab& cfg = config_.tabs[std::size_t(t)];
        const auto& locks = lockIcons[std::size_t(t)];
        for (std::size_t i = 0; i < locks.size(); ++i) {
            if (locks[i] && locks[i]->isVisible() && unlocked(cfg.keyOf(int(i) + 1))) locks[i]->setVisible(false);
        }
    }
}

bool DecorationPanel::markerHit(Vec2 local) const {
    const int from = ToppingCategory >= 1 && ToppingCategory <= kTabs
                         ? config_.tabs[std::size_t(ToppingCategory - 1)].firstMarker
                         : 0;
    // A tab can skip the markers before its firstMarker: with 4, markers 0 to 3 do not count. max
    // stops a negative start from turning into a huge index.
    for (std::size_t i = std::size_t(std::max(0, from)); i < config_.placementMarkers.size(); ++i) {
        const Node* marker = config_.placementMarkers[i];
        if (marker && marker->getBoundingBox().containsPoint(local)) return true;
    }
    return false;
}

bool DecorationPanel::place(Vec2 layerPoint) {
    if (config_.blockingBoard && config_.blockingBoard->isVisible()) return false;
    const Vec2 world = step_->convertToWorldSpace(layerPoint);
    Node* space = config_.placeSpace ? config_.placeSpace : step_;
    const Vec2 local = space->convertToNodeSpace(world);

    // Without markers the placementArea decides, tested with the layer point. With markers, a
    // first hit sets placeArmed, and after that taps outside the markers are accepted too.
    if (config_.placementMarkers.empty()) {
        if (!config_.placementArea || !config_.placementArea->getBoundingBox().containsPoint(layerPoint)) return false;
    } else if (markerHit(local)) {
        placeArmed = true;
    } else if (!placeArmed) {
        return false;
    }

    game::playEffect(game::kButtonSound);
    // Tested before this tap's decoration is counted: with nextAfter 3, Next appears on the tap
    // that finds three already placed.
    if (!nextShown && placedCount == config_.nextAfter) {
        MenuItemImage* next = step_->nextButton;
        next->setVisible(true);
        next->setEnabled(true);
        if (config_.starsOnNext) step_->DelayParticle(2, next, RecipeStep::centreOf(next));
        nextShown = true;
    }
    step_->handPointer[std::size_t(config_.hintHand)]->setVisible(false);

    // Next and the hint have been dealt with by now, so a tap that ends here can still have
    // revealed Next.
    if (panel->getPositionX() <= 0.f) return false;
    if (ToppingCategory < 1 || ToppingCategory > kTabs) return false;
    const std::size_t t = std::size_t(ToppingCategory - 1);
    const DecorationTab& cfg = config_.tabs[t];
    const int n = itemSelection[t];

    Sprite* decoration = Sprite::create(picture(cfg.placedPattern.empty() ? cfg.itemPattern : cfg.placedPattern, n));
    decoration->setName("placed" + std::to_string(placedCount));
    decoration->setPosition(local);
    Node* parent = config_.placeParent ? config_.placeParent : space;
    parent->addChild(decoration, 0);

    Sprite* twin = nullptr;
    if (!cfg.twinPattern.empty() && config_.twinParent) {
        twin = Sprite::create(picture(cfg.twinPattern, n));
        twin->setName("twin" + std::to_string(placedCount));
        twin->setPosition(local);
        config_.twinParent->addChild(twin, 0);
    }

    decoration->setScale(0.f);
    // Grows from 0 while making one full turn, so the decoration ends upright.
    decoration->runAction(act::spawn({act::scaleTo(0.1f, cfg.placedScale), act::rotateBy(0.1f, 360.f)}));
    placed.push_back(decoration);
    // Pushed even when null, so that placed and twins keep the same index for the same tap.
    twins.push_back(twin);
    ++placedCount;
    return true;
}

void DecorationPanel::setInput(bool on) {
    if (itemList) {
        itemList->setEnabled(on);
        itemList->setTouchEnabled(on);
    }
    for (Button* tab : tabButtons) {
        if (tab) tab->setTouchEnabled(on);
    }
}

// A missing list or tab counts as off, so the answer is true just when each part that setInput
// switches exists and is on.
bool DecorationPanel::inputOn() const {
    if (!itemList || !itemList->isEnabled() || !itemList->isTouchEnabled()) return false;
    return std::all_of(tabButtons.begin(), tabButtons.end(), [](const Button* b) { return b && b->isTouchEnabled(); });
}

Button* DecorationPanel::item(int tab, int n) const {
    if (tab < 1 || tab > kTabs) return nullptr;
    const auto& buttons = itemButtons[std::size_t(tab - 1)];
    return n >= 1 && n <= int(buttons.size()) ? buttons[std::size_t(n - 1)] : nullptr;
}

// Null means that the item does not exist yet or that it has no key; a lock hidden by pollLocks is
// still returned.
Button* DecorationPanel::lock(int tab, int n) const {
    if (tab < 1 || tab > kTabs) return nullptr;
    const auto& locks = lockIcons[std::size_t(tab - 1)];
    return n >= 1 && n <= int(locks.size()) ? locks[std::size_t(n - 1)] : nullptr;
}

}  // namespace recipe
