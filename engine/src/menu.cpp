/*
 * Implements picture buttons and the menu that turns touches into button presses. The menu's
 * listener picks the topmost item under a new touch and holds it in active_ until the touch ends
 * or is cancelled; moves in between only switch its highlight. On release the item's call-back
 * runs if the finger is still over it. Items know nothing of touches: they offer a hit test, a
 * highlight flag and activate().
 */
#include "engine/menu.h"

#include <algorithm>

#include "draw_util.h"
#include "engine/director.h"
#include "engine/events.h"

namespace eng {

// ---- MenuItemImage -------------------------------------------------------------

MenuItemImage* MenuItemImage::create(const std::string& normal, const std::string& selected, Callback cb) {
    auto* item = new MenuItemImage;
    item->setAnchorPoint({0.5f, 0.5f});
    item->callback_ = std::move(cb);
    item->setNormalImage(normal);
    item->setSelectedImage(selected);
    item->autorelease();
    return item;
}

MenuItemImage::~MenuItemImage() {
    releasePicture(normalSprite_);
    releasePicture(selectedSprite_);
}

// The item takes its size from this picture, and so its touch area too; with no picture the size
// is empty. The selected picture never changes it, so the area stays the same while highlighted.
void MenuItemImage::setNormalImage(const std::string& name) {
    releasePicture(normalSprite_);
    normal_ = name;
    normalSprite_ = retainedPicture(name);
    setContentSize(normalSprite_ ? normalSprite_->getContentSize() : Size{});
}

void MenuItemImage::setSelectedImage(const std::string& name) {
    releasePicture(selectedSprite_);
    selected_name_ = name;
    selectedSprite_ = retainedPicture(name);
}

// The call-back may remove the item from its menu, so `keep` holds it alive until the call
// returns.
void MenuItemImage::activate() {
    if (!enabled_ || !callback_) return;
    RefPtr<MenuItemImage> keep(this);
    Callback cb = callback_;  // the call-back may replace itself
    cb(this);
}

void MenuItemImage::selected() {
    selected_ = true;
}
void MenuItemImage::unselected() {
    selected_ = false;
}

// Works in the item's own space, so rotation and scale of the item and its ancestors are taken
// into account.
bool MenuItemImage::hitTest(Vec2 world) const {
    Vec2 local = convertToNodeSpace(world);
    Size s = getContentSize();
    return Rect(0, 0, s.width, s.height).containsPoint(local);
}

void MenuItemImage::draw(Renderer& renderer, const Affine& nodeToWorld) {
    const Sprite* picture = (selected_ && selectedSprite_) ? selectedSprite_ : normalSprite_;
    drawMemberPicture(renderer, *this, picture, nodeToWorld, {0, 0});
}

// ---- Menu ------------------------------------------------------------------------

Menu* Menu::create() {
    return createWith(new Menu);
}

Menu* Menu::create(std::initializer_list<MenuItemImage*> items) {
    Menu* m = create();
    if (m)
        for (MenuItemImage* item : items) m->addItem(item);
    return m;
}

bool Menu::init() {
    setAnchorPoint({0, 0});
    setPosition(0, 0);
    setContentSize(director().getVisibleSize());
    listener_ = TouchClaimListener::create();
    // Returning false leaves the touch unclaimed. active_ holds a reference, so the item outlives
    // its removal from the menu in mid-touch.
    listener_->onBegan = [this](const Touch& t) {
        active_ = RefPtr<MenuItemImage>();
        if (!reachable()) return false;
        MenuItemImage* item = itemAt(t.location);
        if (!item) return false;
        active_ = item;
        item->selected();
        return true;
    };
    // Sliding off the item drops the highlight and sliding back restores it; the touch never
    // passes to a neighbouring item.
    listener_->onMoved = [this](const Touch& t) {
        if (!active_) return;
        bool over = reachable() && active_->isVisible() && active_->isEnabled() && active_->hitTest(t.location);
        if (over && !active_->isSelected())
            active_->selected();
        else if (!over && active_->isSelected())
            active_->unselected();
    };
    // active_ is emptied before the call-back runs, and nothing of the menu is used after
    // activate(), since the call-back may tear the menu down.
    listener_->onEnded = [this](const Touch& t) {
        RefPtr<MenuItemImage> item = active_;
        active_ = RefPtr<MenuItemImage>();
        if (!item) return;
        item->unselected();
        // Only the item the touch began on fires, and only if it (and this
        // menu) can still react where the finger lifts.
        if (item->getParent() == this && reachable() && item->isVisible() && item->isEnabled() &&
            item->hitTest(t.location))
            item->activate();
    };
    listener_->onCancelled = [this](const Touch&) {
        if (active_) active_->unselected();
        active_ = RefPtr<MenuItemImage>();
    };
    return true;
}

void Menu::onEnter() {
    Node::onEnter();
    // onEnter() runs again when a menu is put back into a running tree, and one detached without
    // cleanup may still be registered, so the check prevents a second entry.
    if (listener_ && !listener_->isRegistered()) director().dispatcher().add(listener_.get(), this);
}

void Menu::addItem(MenuItemImage* item) {
    if (item) addChild(item);
}

// One hidden ancestor is enough to block the menu, as it hides the whole subtree.
bool Menu::reachable() const {
    if (!enabled_) return false;
    for (const Node* n = this; n; n = n->getParent())
        if (!n->isVisible()) return false;
    return true;
}

MenuItemImage* Menu::itemAt(Vec2 world) const {
    if (!reachable()) return nullptr;
    std::vector<Node*> kids = sortedChildren();
    // Goes backwards through the draw order, so where items overlap the one drawn last, on top,
    // gets the touch.
    for (auto it = kids.rbegin(); it != kids.rend(); ++it) {
        auto* item = dynamic_cast<MenuItemImage*>(*it);
        if (item && item->isVisible() && item->isEnabled() && item->hitTest(world)) return item;
    }
    return nullptr;
}

}  // namespace eng
