/*
 * Draws part of a texture as a node and supplies the actions that swap a sprite's picture or
 * mirror it. A picture name is resolved by TextureCache, and the name overload of setTexture then
 * hands over to the pointer overload, which sets the texture, its rectangle and the content size
 * together. The actions cast their target to Sprite when they run, so on another kind of node they
 * do nothing.
 */
#include "engine/sprite.h"

#include <algorithm>
#include <cmath>

#include "engine/log.h"
#include "engine/renderer.h"
#include "engine/texture.h"

namespace eng {

Sprite* Sprite::create() {
    return createWith(new Sprite);
}

Sprite* Sprite::create(const std::string& nameOrPath) {
    Sprite* s = createWith(new Sprite);
    if (s) {
        s->setTexture(nameOrPath);
        if (!s->texture_) log("sprite: no picture for '%s'; the sprite stays empty", nameOrPath.c_str());
    }
    return s;
}

Sprite* Sprite::createWithTexture(Texture* texture) {
    Sprite* s = createWith(new Sprite);
    if (s) s->setTexture(texture);
    return s;
}

bool Sprite::init() {
    setAnchorPoint({0.5f, 0.5f});
    return true;
}

void Sprite::setTexture(const std::string& nameOrPath, bool keepRect) {
    // An empty name takes the picture away without asking the cache, which would log it.
    Texture* t = nameOrPath.empty() ? nullptr : TextureCache::instance().get(nameOrPath);
    setTexture(t, keepRect);
    // Must follow the call above, which sets picture_ from the texture's key and so clears it when
    // there is no texture. The requested name is kept even then.
    picture_ = nameOrPath;
}

void Sprite::setTexture(Texture* texture, bool keepRect) {
    texture_ = texture;
    picture_ = texture ? texture->key() : std::string();
    if (keepRect) return;
    Size s = texture ? texture->contentSize() : Size{};
    rect_ = Rect({0, 0}, s);
    setContentSize(s);
}

void Sprite::setTextureRect(const Rect& r) {
    rect_ = r;
    setContentSize(r.size);
}

void Sprite::draw(Renderer& renderer, const Affine& nodeToWorld) {
    if (!texture_) return;
    renderer.drawQuad(texture_.get(), rect_, getContentSize(), nodeToWorld, getOpacity(), getColor(), blend_, flipX_,
                      flipY_, getGlobalZOrder());
}

namespace {

class Animate : public TimedAction {
public:
    // The base class is initialised before frames_ takes the list over, so frames.size() still
    // gives the full count here.
    Animate(std::vector<std::string> frames, float delay)
        : TimedAction(double(delay) * double(frames.size())), frames_(std::move(frames)) {}
    void start(Node* target) override {
        TimedAction::start(target);
        // Forgets the last index, so a second run sets its first picture again.
        shown_ = -1;
    }
    void update(float t) override {
        auto* sprite = dynamic_cast<Sprite*>(target_);
        if (!sprite || frames_.empty()) return;
        // With four frames, t = 0.5 gives index 2; t = 1 gives 4, which the clamp brings back to
        // 3.
        auto n = int(frames_.size());
        // Frame i shows from i * delay on; the tolerance keeps float sums of
        // frame times from landing a hair before a boundary.
        int i = std::clamp(int(std::floor(double(t) * n + 1e-4)), 0, n - 1);
        if (i == shown_) return;
        shown_ = i;
        sprite->setTexture(frames_[std::size_t(i)]);
    }

private:
    std::vector<std::string> frames_;
    int shown_ = -1;
};

class Flip : public InstantAction {
public:
    Flip(bool x, bool flipped) : x_(x), flipped_(flipped) {}

protected:
    void fire() override {
        auto* sprite = dynamic_cast<Sprite*>(target_);
        if (!sprite) return;
        if (x_)
            sprite->setFlippedX(flipped_);
        else
            sprite->setFlippedY(flipped_);
    }

private:
    bool x_, flipped_;
};

template <class T>
Action* made(T* a) {
    a->autorelease();
    return a;
}

}  // namespace

namespace act {
Action* animate(const std::vector<std::string>& frames, float delayPerFrame) {
    return made(new Animate(frames, std::max(0.f, delayPerFrame)));
}
Action* flipX(bool flipped) {
    return made(new Flip(true, flipped));
}
Action* flipY(bool flipped) {
    return made(new Flip(false, flipped));
}
}  // namespace act

}  // namespace eng
