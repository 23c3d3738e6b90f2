/*
 * Builds the advertising strip and decides on a repeating timer what it displays. Setup creates
 * the backdrop, three stacked house banners, a transparent tap area and a badge, then registers
 * touch handling and the periodic check. That check chooses between no banner, the host's network
 * banner and the house banners, and counts ticks toward the next turn. The count and rotation live
 * in globals, so they carry over from one strip to the next. The badge's opacity also tells the
 * touch handler whether house banners are on.
 */
#include "app/MyAds.h"

#include <algorithm>
#include <new>
#include <string>

#include "app/AdmobHelper.h"
#include "app/GameConfig.h"
#include "app/GameState.h"
#include "app/SceneKit.h"
#include "engine/director.h"
#include "engine/events.h"
#include "engine/platform.h"
#include "engine/sprite.h"

namespace {

// Where the strip sits, by orientation and banner location, in design units
// of the orientation's canvas.
eng::Vec2 stripPosition(float ratioX, float ratioY) {
    // The x values are half the canvas width, 512 of 1024 or 384 of 768, which centres the strip.
    // In portrait with a bottom banner and both ratios at 2, the result is (768, 100).
    if (isLandscape()) return isBannerTop() ? eng::Vec2{512 * ratioX, 717 * ratioY} : eng::Vec2{512 * ratioX, 50 * ratioY};
    return isBannerTop() ? eng::Vec2{384 * ratioX, 973 * ratioY} : eng::Vec2{384 * ratioX, 50 * ratioY};
}

// Rotation of the house banners: WhichGame before -> (WhichGame after,
// BannerNo). An out-of-range state starts the cycle again.
void advanceRotation() {
    // Starting from WhichGame 0, successive calls select banners 2, 3, 1 and then 2 again. State 3
    // takes the default branch, which closes the cycle.
    switch (WhichGame) {
        case 1: WhichGame = 2; BannerNo = 3; break;
        case 2: WhichGame = 3; BannerNo = 1; break;
        default: WhichGame = 1; BannerNo = 2; break;
    }
}

}  // namespace

MyAds* MyAds::create() { return createWith(new (std::nothrow) MyAds); }

MyAds* MyAds::addTo(eng::Node* parent) {
    MyAds* strip = create();
    // A null parent leaves the new strip unattached, yet it is still returned.
    if (strip && parent) parent->addChild(strip, kZOrder, kTag);
    return strip;
}

// The check and the touch handler use the sprites without null tests, so a sprite that can't be
// created ends setup before either is registered.
bool MyAds::init() {
    if (!eng::Layer::init()) return false;
    setName("MyAds");

    const eng::Size visible = eng::director().getVisibleSize();
    if (isLandscape()) {
        ratioX = visible.width / 1024;
        ratioY = visible.height / 768;
    } else {
        ratioX = visible.width / 768;
        ratioY = visible.height * (1.0f / 1024);
    }
    ratioMin = std::min(ratioX, ratioY);
    ratioAvg = (ratioX + ratioY) * 0.5f;

    stripBackdrop_ = eng::Sprite::create(isLandscape() ? "block_landscape.png" : "block_portraint.png");
    if (!stripBackdrop_) return false;
    stripBackdrop_->setName("stripBackdrop");
    // The backdrop stretches separately on each axis, while the banners and tap area use the
    // smaller ratio on both axes to keep their proportions.
    stripBackdrop_->setScale(ratioX, ratioY);
    addChild(stripBackdrop_);
    const eng::Vec2 at = stripPosition(ratioX, ratioY);
    stripBackdrop_->setPosition(at);

    for (int i = 0; i < 3; ++i) {
        const int number = i + 1;
        auto* banner = eng::Sprite::create("banner_ad_" + std::to_string(number) + ".png");
        if (!banner) return false;
        banner->setName("houseBanners" + std::to_string(number));
        banner->setPosition(at);
        banner->setScale(ratioMin);
        addChild(banner);
        houseBanners_[i] = banner;
    }

    bannerTapArea_ = eng::Sprite::create("banner_touch.png");
    if (!bannerTapArea_) return false;
    bannerTapArea_->setName("bannerTapArea");
    bannerTapArea_->setPosition(at);
    bannerTapArea_->setScale(ratioMin);
    addChild(bannerTapArea_);
    bannerTapArea_->setOpacity(0);

    getItBadge_ = eng::Sprite::create("BT_get_it.png");
    if (!getItBadge_) return false;
    getItBadge_->setName("getItBadge");
    // As a child of the tap area, the badge is placed in that sprite's own coordinates rather than
    // the strip's.
    getItBadge_->setPosition(630, 42);
    bannerTapArea_->addChild(getItBadge_);

    // Nothing shows until the first check; the banners stay visible (only
    // transparent) so that all three stack until the first turn.
    stripBackdrop_->setVisible(false);
    getItBadge_->setOpacity(0);
    setHouseBannersOpacity(0);

    auto* listener = eng::MultiTouchListener::create();
    listener->onBegan = [this](const std::vector<eng::Touch>& touches) { onTouchesBegan(touches); };
    listener->onMoved = [this](const std::vector<eng::Touch>& touches) { recordTouch(touches); };
    listener->onEnded = [this](const std::vector<eng::Touch>& touches) { recordTouch(touches); };
    eng::director().dispatcher().add(listener, this);

    schedule([this](float) { checkAds(); }, kCheckInterval, "checkAds");
    return true;
}

void MyAds::setHouseBannersOpacity(std::uint8_t opacity) {
    for (auto* banner : houseBanners_) banner->setOpacity(opacity);
}

void MyAds::checkAds() {
    // Tested first, so a screen that wants no banner overrides both the connection and the host's
    // flag.
    if (AdManage) {
        stripBackdrop_->setVisible(false);
        getItBadge_->setOpacity(0);
        setHouseBannersOpacity(0);
        AdmobHelper::hideAd();
        return;
    }
    stripBackdrop_->setVisible(true);
    const bool online = AdmobHelper::isInternetConnected();
    // IsBannerShow is true when the host has no network banner, hence the negation.
    if (online && !IsBannerShow) {
        AdmobHelper::showAd();
        getItBadge_->setOpacity(0);
        setHouseBannersOpacity(0);
        return;
    }
    AdmobHelper::hideAd();
    setHouseBannersOpacity(255);
    getItBadge_->setOpacity(255);
    // Only ticks that show house banners count: 60 of them at 0.1 s make 6 s. Time spent in the
    // other two states pauses the count without clearing it.
    if (++BannerSec >= kTicksPerTurn) {
        BannerSec = 0;
        turnHouseBanner();
    }
}

void MyAds::turnHouseBanner() {
    advanceRotation();
    // Turning changes visibility, while the periodic check changes opacity; a banner is seen only
    // when both allow it.
    for (auto* banner : houseBanners_) banner->setVisible(false);
    // The rotation has just set BannerNo to 1, 2 or 3, so the index stays within 0 to 2.
    houseBanners_[BannerNo - 1]->setVisible(true);
}

void MyAds::recordTouch(const std::vector<eng::Touch>& touches) {
    // Converted to the strip's own space because the tap area's bounding box is expressed there.
    // An empty list keeps the previous point.
    if (!touches.empty()) touchPoint_ = convertToNodeSpace(touches.front().location);
}

void MyAds::onTouchesBegan(const std::vector<eng::Touch>& touches) {
    // Without this return, an empty event would test the point left by an earlier touch.
    if (touches.empty()) return;
    recordTouch(touches);
    if (!bannerTapArea_->getBoundingBox().containsPoint(touchPoint_) || getItBadge_->getOpacity() == 0) return;
    game::playEffect(game::kButtonSound);
    // Before the first turn BannerNo is 0, so a tap plays the sound but opens no page. Banner 2
    // uses index 1.
    if (BannerNo >= 1 && BannerNo <= 3) eng::openURL(config::kSiblingStoreUrls[BannerNo - 1]);
}
