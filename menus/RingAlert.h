// The promotion poster popup: the poster cached in the writable directory
// rises over a dimming backdrop and stays until its close button is pressed.
// The opener learns of the close through RingIndex only.
#pragma once

#include <vector>

#include "engine/events.h"
#include "engine/ref.h"
#include "engine/scene.h"
#include "engine/sprite.h"
#include "engine/ui.h"

class RingAlert : public eng::Layer {
public:
    // Reads "lastPosterWas", "isWebPosterLoadedInCache%d" and the
    // poster file now. When there is nothing to show the popup stays empty
    // and has already signalled its close.
    static RingAlert* create();

    ~RingAlert() override;
    bool init() override;

    void onTouchesBegan(const std::vector<eng::Touch>& touches);
    void onTouchesMoved(const std::vector<eng::Touch>& touches);
    void onTouchesEnded(const std::vector<eng::Touch>& touches);

    void onwebClose(eng::Node* sender);
    void onwebCloseDelay();

    bool isShowingPoster() const { return poster != nullptr; }

    static constexpr int kBackdropOpacity = 145;

private:
    // Nothing to show: the opener unlocks on its next frame.
    void signalClosed();

    float ratioX = 1.f, ratioY = 1.f, ratioMin = 1.f;
    eng::Sprite* poster = nullptr;
    eng::Button* closeButton = nullptr;
    eng::Sprite* backdrop = nullptr;
    eng::RefPtr<eng::MultiTouchListener> touchListener;
    bool closed = false;
};
