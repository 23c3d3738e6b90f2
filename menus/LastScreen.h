// The final screen: the recipe-done card of the dish just made, four pulsing
// buttons (more games, home, share, rate), the screenshot handed to the host
// for sharing, and the cached promotion poster 0.8 s after entry.
#pragma once

#include <memory>
#include <vector>

#include "engine/events.h"
#include "engine/menu.h"
#include "engine/ref.h"
#include "engine/scene.h"

class LastScreen : public eng::Layer {
public:
    static eng::Scene* createScene();

    bool init() override;

    void onTouchesBegan(const std::vector<eng::Touch>& touches);
    void onTouchesMoved(const std::vector<eng::Touch>& touches);
    void onTouchesEnded(const std::vector<eng::Touch>& touches);
    // The back key does nothing here (no key listener is registered).
    void onKeyReleased(int keyCode);

    void addMenuItem();
    void onMoreGame(eng::Node* sender);
    void onHome(eng::Node* sender);
    void onFacebook(eng::Node* sender);
    void onRate(eng::Node* sender);
    void DelayTask(int task);
    void GenerateImage();
    void enableShare();
    void CallIntertial();
    void checkSchedule(float dt);

    static constexpr const char* kScreenshotFile = "RenderedImage.jpg";
    static constexpr float kPosterCheckDelay = 0.8f;
    static constexpr float kShareDelay = 0.01f;
    static constexpr int kMenuZ = 15;
    static constexpr int kPosterZ = 102;
    static constexpr int kPosterTag = 102;

private:
    void press(eng::Node* item, int task);
    void setInput(bool on);

    float ratioX = 1.f, ratioY = 1.f, ratioAvg = 1.f, ratioMin = 1.f;

    eng::Menu* menu = nullptr;
    eng::MenuItemImage* homeButton = nullptr;
    eng::MenuItemImage* moreGamesButton = nullptr;
    eng::MenuItemImage* shareButton = nullptr;
    eng::MenuItemImage* rateButton = nullptr;

    eng::RefPtr<eng::MultiTouchListener> touchListener;
    // Set by the renderer once the latest Share's screenshot is written;
    // shared with the save, which may outlive this layer.
    std::shared_ptr<bool> screenshotWritten;
};
