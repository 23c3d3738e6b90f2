#include "menus/RingAlert.h"

#include <new>
#include <string>

#include "app/GameState.h"
#include "app/SceneKit.h"
#include "engine/action.h"
#include "engine/director.h"
#include "engine/files.h"
#include "engine/settings.h"
#include "engine/texture.h"

namespace {

// Design-canvas geometry of one orientation; positions are multiplied by the
// ratios, the close button sits in the poster's own coordinates.
struct PosterGeometry {
    const char* placeholder;
    eng::Vec2 centre;    // backdrop centre and the poster's rest point
    eng::Vec2 start;     // below the screen
    eng::Vec2 overshoot; // after 0.4 s
    eng::Vec2 swing;     // after 0.6 s
    eng::Vec2 closeAt;
};
constexpr PosterGeometry kPortraitGeometry{"web_posterPortrait.png", {384, 512}, {384, -1500}, {384, 552}, {384, 472},
                                   {655, 885}};
constexpr PosterGeometry kLandscapeGeometry{"web_poster1.png", {512, 384}, {512, -1500}, {512, 414}, {512, 354},
                                            {885, 655}};

// The cached poster comes from outside the game: anything that does not
// decode into a picture of a sane size is treated as absent.
eng::RefPtr<eng::Texture> loadPoster(int n) {
    const std::string path = eng::Files::join(eng::Files::instance().getWritablePath(), keys::webPosterFile(n));
    if (!eng::Files::exists(path)) return {};
    eng::RefPtr<eng::Texture> picture(eng::Texture::fromFile(path));
    if (!picture || picture->pixelsWide() <= 0 || picture->pixelsHigh() <= 0) return {};
    return picture;
}

}  // namespace

RingAlert* RingAlert::create() {
    auto* popup = new (std::nothrow) RingAlert();
    if (popup == nullptr) return nullptr;
    popup->setName("RingAlert");
    if (popup->init()) {
        popup->autorelease();
        return popup;
    }
    delete popup;
    return nullptr;
}

RingAlert::~RingAlert() {
    if (touchListener && touchListener->getNode() == this) eng::director().dispatcher().remove(touchListener.get());
}

void RingAlert::signalClosed() {
    RingIndex = kPopupClosed;
    AlertIndex = kNoPoster;
}

bool RingAlert::init() {
    if (!eng::Layer::init()) return false;
    const game::Ratios r = game::currentRatios();
    ratioX = r.x;
    ratioY = r.y;
    ratioMin = r.min;

    eng::TextureCache::instance().removeUnused();

    auto& settings = eng::Settings::instance();
    const int n = settings.getInt(keys::kLastPosterWas);
    if (n < 1 || !settings.getBool(keys::webPosterLoaded(n))) {
        signalClosed();
        return true;
    }
    // Decoded before anything is built, so a bad file leaves nothing behind.
    eng::RefPtr<eng::Texture> picture = loadPoster(n);
    if (!picture) {
        signalClosed();
        return true;
    }

    const PosterGeometry& g = isLandscape() ? kLandscapeGeometry : kPortraitGeometry;
    auto scaled = [this](eng::Vec2 p) { return eng::Vec2{p.x * ratioX, p.y * ratioY}; };

    poster = eng::Sprite::create(g.placeholder);
    poster->setName("poster");
    poster->setPosition(scaled(g.start));
    poster->setScale(ratioMin);
    addChild(poster, 0);
    poster->setVisible(false);

    closeButton = eng::Button::create("web_close.png");
    closeButton->setName("closeButton");
    closeButton->setZoomScale(0.01f);
    closeButton->addClickListener([this](eng::Node* sender) { onwebClose(sender); });
    closeButton->setPosition(g.closeAt);
    poster->addChild(closeButton);

    touchListener = eng::MultiTouchListener::create();
    touchListener->onBegan = [this](const std::vector<eng::Touch>& t) { onTouchesBegan(t); };
    touchListener->onMoved = [this](const std::vector<eng::Touch>& t) { onTouchesMoved(t); };
    touchListener->onEnded = [this](const std::vector<eng::Touch>& t) { onTouchesEnded(t); };
    eng::director().dispatcher().add(touchListener.get(), this);

    // The whole cached picture is stretched over the placeholder's size, so
    // the close button keeps its place on the poster whatever the picture's
    // pixel size.
    const eng::Size posterSize = poster->getContentSize();
    poster->setTexture(picture.get());
    poster->setContentSize(posterSize);
    poster->setVisible(true);

    backdrop = eng::Sprite::create("black_screen.png");
    backdrop->setName("backdrop");
    backdrop->setScale(ratioX, ratioY);
    addChild(backdrop, -1);
    backdrop->setOpacity(0);
    backdrop->runAction(eng::act::fadeTo(1.0f, kBackdropOpacity));
    backdrop->setPosition(scaled(g.centre));

    using namespace eng::act;
    poster->setPosition(scaled(g.start));
    poster->runAction(sequence({moveTo(0.4f, scaled(g.overshoot)), moveTo(0.2f, scaled(g.swing)),
                                moveTo(0.2f, scaled(g.centre))}));
    return true;
}

void RingAlert::onwebClose(eng::Node* /*sender*/) {
    game::playEffect(game::kButtonSound);
    touchListener->setEnabled(false);
    using namespace eng::act;
    poster->runAction(
        sequence({scaleTo(0.3f, ratioMin), scaleTo(0.3f, 0.f), call([this] { onwebCloseDelay(); })}));
}

void RingAlert::onwebCloseDelay() {
    if (closed) return;
    closed = true;
    RingIndex = kPopupClosed;
    AlertIndex = kNoPoster;
    removeFromParent(true);
}

void RingAlert::onTouchesBegan(const std::vector<eng::Touch>& /*touches*/) {}
void RingAlert::onTouchesMoved(const std::vector<eng::Touch>& /*touches*/) {}
void RingAlert::onTouchesEnded(const std::vector<eng::Touch>& /*touches*/) {}
