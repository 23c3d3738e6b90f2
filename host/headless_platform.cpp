// The window-less backend: the runner's screen is the renderer's screen
// buffer, drawn only when a picture is asked for; input goes to the game's
// dispatcher at once; sound, dialogs and links are only recorded.
#include "engine/application.h"
#include "engine/director.h"
#include "engine/renderer.h"
#include "host/platform.h"
#include "host/runner.h"

namespace runner {

namespace {

class HeadlessPlatform : public Platform {
public:
    bool open(const Options&) override {
        // Render-texture work is carried out every frame; the screen is drawn
        // only when a screenshot asks for it.
        eng::Renderer::instance().attachToDirector(false);
        return true;
    }
    void beforeFrame() override {}
    void afterFrame() override {}

    void press(eng::Vec2 view, int id) override { eng::director().dispatcher().touchesBegan({{id, view}}); }
    void move(eng::Vec2 view, int id) override { eng::director().dispatcher().touchesMoved({{id, view}}); }
    void release(eng::Vec2 view, int id) override { eng::director().dispatcher().touchesEnded({{id, view}}); }
    void key(int keyCode) override { eng::director().dispatcher().keyReleased(keyCode); }
    void background() override { eng::enterBackground(); }
    void foreground() override { eng::enterForeground(); }

    eng::Image* picture() override { return eng::Renderer::instance().screenshot(); }
};

}  // namespace

std::unique_ptr<Platform> headlessPlatform() {
    return std::make_unique<HeadlessPlatform>();
}

}  // namespace runner
