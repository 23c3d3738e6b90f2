// Menus of image items (buttons made of a normal and a selected picture).
#pragma once

#include <functional>
#include <initializer_list>
#include <string>

#include "engine/events.h"
#include "engine/node.h"
#include "engine/sprite.h"

namespace eng {

class TouchClaimListener;

class MenuItemImage : public Node {
public:
    using Callback = std::function<void(Node* sender)>;
    static MenuItemImage* create(const std::string& normal, const std::string& selected, Callback cb);
    void setNormalImage(const std::string& name);
    void setSelectedImage(const std::string& name);
    const std::string& normalImage() const { return normal_; }
    void setCallback(Callback cb) { callback_ = std::move(cb); }
    bool isEnabled() const { return enabled_; }
    void setEnabled(bool on) { enabled_ = on; }
    bool isSelected() const { return selected_; }
    // Fires the call-back as a release over the item would.
    void activate();
    void selected();
    void unselected();
    // Point in world space over the item (its own space, rotation-aware,
    // edges inclusive).
    bool hitTest(Vec2 world) const;
    void draw(Renderer& renderer, const Affine& nodeToWorld) override;
    ~MenuItemImage() override;

private:
    Sprite* normalSprite_ = nullptr;
    Sprite* selectedSprite_ = nullptr;
    std::string normal_, selected_name_;
    Callback callback_;
    bool enabled_ = true;
    bool selected_ = false;
};

// A menu sits at (0, 0); it claims touches that begin on an active item and
// fires the item on release over the same item. Hidden or disabled items
// (or a disabled menu) never react.
class Menu : public Node {
public:
    static Menu* create();
    static Menu* create(std::initializer_list<MenuItemImage*> items);
    void addItem(MenuItemImage* item);
    bool isEnabled() const { return enabled_; }
    void setEnabled(bool on) { enabled_ = on; }
    void onEnter() override;
    bool init() override;
    // The item a touch at `world` would press now (front-most active item).
    MenuItemImage* itemAt(Vec2 world) const;

private:
    bool reachable() const;
    bool enabled_ = true;
    RefPtr<MenuItemImage> active_;
    RefPtr<TouchClaimListener> listener_;
};

}  // namespace eng
