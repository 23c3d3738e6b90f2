#include "host/desktop/window_platform.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "engine/application.h"
#include "engine/audio.h"
#include "engine/director.h"
#include "engine/events.h"
#include "engine/log.h"
#include "engine/renderer.h"
#include "engine/texture.h"
#include "host/runner.h"

namespace desktop {

namespace {

// The finger device of input pushed through the platform interface.
constexpr SDL_TouchID kPushedTouchDevice = 1;
constexpr std::int64_t kMouseSource = -1;

}  // namespace

Fit fitInto(eng::Size game, float areaWidth, float areaHeight) {
    Fit f;
    if (!(game.width > 0 && game.height > 0 && areaWidth > 0 && areaHeight > 0)) return f;
    f.scale = std::min(areaWidth / game.width, areaHeight / game.height);
    f.x = (areaWidth - game.width * f.scale) * 0.5f;
    f.y = (areaHeight - game.height * f.scale) * 0.5f;
    return f;
}

WindowPlatform::~WindowPlatform() {
    if (servicesInstalled_) eng::setPlatformBackend(nullptr);
    if (audio_) eng::Audio::instance().setBackend(nullptr);
    if (texture_) SDL_DestroyTexture(texture_);
    if (renderer_) SDL_DestroyRenderer(renderer_);
    if (window_) SDL_DestroyWindow(window_);
    audio_.reset();
    if (sdlStarted_) SDL_Quit();
}

bool WindowPlatform::open(const runner::Options& options) {
    game_ = options.size;
    // Leaving the window mid-drag must be seen (it cancels the touch), so
    // the mouse is not captured while a button is down.
    SDL_SetHint(SDL_HINT_MOUSE_AUTO_CAPTURE, "0");
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "linear");
    // Real touch screens give finger events; mouse events made from them
    // would be a second touch.
    SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
    SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
    if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
        std::fprintf(stderr, "play: cannot open a window: %s\n", SDL_GetError());
        return false;
    }
    sdlStarted_ = true;

    // As large as the game asks for, smaller when the display is smaller.
    float scale = 1.f;
    SDL_Rect usable{};
    if (SDL_GetDisplayUsableBounds(0, &usable) == 0 && usable.w > 0 && usable.h > 0) {
        scale = std::min(1.f, fitInto(game_, float(usable.w), float(usable.h)).scale);
    }
    const int w = std::max(1, int(std::lround(game_.width * scale)));
    const int h = std::max(1, int(std::lround(game_.height * scale)));
    window_ =
        SDL_CreateWindow("Cooking game", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, w, h, SDL_WINDOW_RESIZABLE);
    if (!window_) {
        std::fprintf(stderr, "play: cannot open a window: %s\n", SDL_GetError());
        return false;
    }
    // The best the machine has (SDL_RENDER_DRIVER chooses another).
    renderer_ = SDL_CreateRenderer(window_, -1, 0);
    if (!renderer_) {
        std::fprintf(stderr, "play: cannot draw into the window: %s\n", SDL_GetError());
        return false;
    }

    // Every frame is drawn: the window shows each one.
    eng::Renderer::instance().attachToDirector(true);
    eng::Renderer::instance().setFullRedraw(options.fullRedraw);

    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        eng::log("sound: no audio, playing silently: %s", SDL_GetError());
    } else {
        audio_ = std::make_unique<SdlAudio>();
        if (audio_->open())
            eng::Audio::instance().setBackend(audio_.get());
        else
            audio_.reset();
    }
    services_.setWindow(window_);
    eng::setPlatformBackend(&services_);
    servicesInstalled_ = true;
    nextFrameAt_ = SDL_GetPerformanceCounter();
    return true;
}

// ---- the frame loop -------------------------------------------------------------

void WindowPlatform::beforeFrame() {
    SDL_Event e;
    while (SDL_PollEvent(&e)) handle(e);
}

void WindowPlatform::afterFrame() {
    // In the background the loop stands still and nothing new is shown.
    if (!background_) draw();
    if (renderer_ && !background_) SDL_RenderPresent(renderer_);
    ++frames_;
    if (settings_.quitAfterFrames != 0 && frames_ >= settings_.quitAfterFrames && !timeUp_) {
        timeUp_ = true;
        eng::director().end();
    }
    if (!settings_.paced) return;
    const std::uint64_t perSecond = SDL_GetPerformanceFrequency();
    nextFrameAt_ += std::uint64_t(double(perSecond) * eng::director().getAnimationInterval());
    const std::uint64_t now = SDL_GetPerformanceCounter();
    if (nextFrameAt_ <= now) {
        // A slow frame: the next one starts now; game time never jumps.
        nextFrameAt_ = now;
        return;
    }
    const std::uint64_t ms = (nextFrameAt_ - now) * 1000 / perSecond;
    if (ms > 1) SDL_Delay(Uint32(ms - 1));
    while (SDL_GetPerformanceCounter() < nextFrameAt_) {
    }
}

Fit WindowPlatform::outputFit() const {
    int w = 0, h = 0;
    if (renderer_) SDL_GetRendererOutputSize(renderer_, &w, &h);
    return fitInto(game_, float(w), float(h));
}

// The renderer's screen uploaded and drawn into the window's back buffer.
void WindowPlatform::draw() {
    if (!renderer_) return;
    eng::Image* frame = eng::Renderer::instance().screenshot();
    if (!frame || frame->width() == 0 || frame->height() == 0) return;
    if (!texture_ || textureW_ != frame->width() || textureH_ != frame->height()) {
        if (texture_) SDL_DestroyTexture(texture_);
        texture_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_RGBA32, SDL_TEXTUREACCESS_STREAMING, frame->width(),
                                     frame->height());
        if (!texture_) {
            eng::log("play: cannot make the window's picture: %s", SDL_GetError());
            return;
        }
        textureW_ = frame->width();
        textureH_ = frame->height();
        SDL_SetTextureBlendMode(texture_, SDL_BLENDMODE_NONE);
    }
    SDL_UpdateTexture(texture_, nullptr, frame->pixels().data(), frame->width() * 4);
    SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
    SDL_RenderClear(renderer_);
    const Fit f = outputFit();
    const SDL_Rect dst{int(std::lround(f.x)), int(std::lround(f.y)), int(std::lround(game_.width * f.scale)),
                       int(std::lround(game_.height * f.scale))};
    SDL_RenderCopy(renderer_, texture_, nullptr, &dst);
}

eng::Image* WindowPlatform::picture() {
    if (!renderer_) return nullptr;
    draw();
    const Fit f = outputFit();
    const SDL_Rect area{int(std::lround(f.x)), int(std::lround(f.y)), int(std::lround(game_.width * f.scale)),
                        int(std::lround(game_.height * f.scale))};
    eng::Image* img = eng::Image::create(area.w, area.h);
    if (!img) return nullptr;
    if (SDL_RenderReadPixels(renderer_, &area, SDL_PIXELFORMAT_RGBA32, img->pixels().data(), area.w * 4) != 0) {
        eng::log("play: cannot read the window back: %s", SDL_GetError());
        return nullptr;
    }
    return img;
}

// ---- input ----------------------------------------------------------------------

eng::Vec2 WindowPlatform::toView(float windowX, float windowY) const {
    int w = 0, h = 0;
    if (window_) SDL_GetWindowSize(window_, &w, &h);
    const Fit f = fitInto(game_, float(w), float(h));
    return {(windowX - f.x) / f.scale, (windowY - f.y) / f.scale};
}

eng::Vec2 WindowPlatform::toWindow(eng::Vec2 view) const {
    int w = 0, h = 0;
    if (window_) SDL_GetWindowSize(window_, &w, &h);
    const Fit f = fitInto(game_, float(w), float(h));
    return {f.x + view.x * f.scale, f.y + view.y * f.scale};
}

void WindowPlatform::touch(int phase, Source source, eng::Vec2 view) {
    auto& d = eng::director().dispatcher();
    auto it = touches_.find(source);
    if (phase == kBegan) {
        if (it != touches_.end()) return;  // already down
        // The lowest id no other finger holds, as a phone numbers its touches.
        int id = 0;
        while (std::any_of(touches_.begin(), touches_.end(), [id](const auto& t) { return t.second.first == id; }))
            ++id;
        touches_[source] = {id, view};
        d.touchesBegan({{id, view}});
        return;
    }
    if (it == touches_.end()) return;  // not down (a press outside the window)
    const int id = it->second.first;
    if (phase == kMoved) {
        it->second.second = view;
        d.touchesMoved({{id, view}});
        return;
    }
    touches_.erase(it);
    if (phase == kEnded)
        d.touchesEnded({{id, view}});
    else
        d.touchesCancelled({{id, view}});
}

void WindowPlatform::cancelTouches() {
    while (!touches_.empty()) {
        auto [source, t] = *touches_.begin();
        touch(kCancelled, source, t.second);
    }
}

void WindowPlatform::enterBackground() {
    cancelTouches();
    if (background_) return;
    background_ = true;
    eng::enterBackground();
}

void WindowPlatform::enterForeground() {
    if (!background_) return;
    background_ = false;
    eng::enterForeground();
}

void WindowPlatform::handle(const SDL_Event& e) {
    switch (e.type) {
        case SDL_QUIT:
            eng::director().end();
            break;
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP:
            if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT) break;
            touch(e.type == SDL_MOUSEBUTTONDOWN ? kBegan : kEnded, {kMouseSource, 0},
                  toView(float(e.button.x), float(e.button.y)));
            break;
        case SDL_MOUSEMOTION:
            // Moving over the window without the button is no touch.
            if (e.motion.which == SDL_TOUCH_MOUSEID || !(e.motion.state & SDL_BUTTON_LMASK)) break;
            touch(kMoved, {kMouseSource, 0}, toView(float(e.motion.x), float(e.motion.y)));
            break;
        case SDL_FINGERDOWN:
        case SDL_FINGERMOTION:
        case SDL_FINGERUP: {
            // Finger places are fractions of the window.
            int w = 0, h = 0;
            SDL_GetWindowSize(window_, &w, &h);
            const eng::Vec2 view = toView(e.tfinger.x * float(w), e.tfinger.y * float(h));
            const int phase = e.type == SDL_FINGERDOWN ? kBegan : e.type == SDL_FINGERUP ? kEnded : kMoved;
            touch(phase, {std::int64_t(e.tfinger.touchId), std::int64_t(e.tfinger.fingerId)}, view);
            break;
        }
        case SDL_KEYUP:
            switch (e.key.keysym.sym) {
                case SDLK_ESCAPE:
                case SDLK_BACKSPACE:
                case SDLK_AC_BACK:
                    eng::director().dispatcher().keyReleased(eng::kKeyBack);
                    break;
                default:
                    break;
            }
            break;
        case SDL_WINDOWEVENT:
            switch (e.window.event) {
                case SDL_WINDOWEVENT_LEAVE: {
                    auto it = touches_.find({kMouseSource, 0});
                    if (it != touches_.end()) touch(kCancelled, it->first, it->second.second);
                    break;
                }
                case SDL_WINDOWEVENT_MINIMIZED:
                case SDL_WINDOWEVENT_FOCUS_LOST:
                    enterBackground();
                    break;
                case SDL_WINDOWEVENT_RESTORED:
                case SDL_WINDOWEVENT_FOCUS_GAINED:
                    enterForeground();
                    break;
                case SDL_WINDOWEVENT_CLOSE:
                    eng::director().end();
                    break;
                default:
                    break;
            }
            break;
        default:
            break;
    }
}

// ---- input given through the interface: into the window's event queue ------------

void WindowPlatform::push(SDL_Event event) {
    if (SDL_PushEvent(&event) < 0) eng::log("play: an event was lost: %s", SDL_GetError());
}

// Touch id 0 is the mouse; others are fingers of one touch device.
void WindowPlatform::pushPointer(int phase, eng::Vec2 view, int id) {
    const eng::Vec2 at = toWindow(view);
    SDL_Event e{};
    if (id == 0) {
        if (phase == kMoved) {
            e.type = SDL_MOUSEMOTION;
            e.motion.windowID = SDL_GetWindowID(window_);
            e.motion.state = SDL_BUTTON_LMASK;
            e.motion.x = int(std::lround(at.x));
            e.motion.y = int(std::lround(at.y));
        } else {
            e.type = phase == kBegan ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
            e.button.windowID = SDL_GetWindowID(window_);
            e.button.button = SDL_BUTTON_LEFT;
            e.button.state = phase == kBegan ? SDL_PRESSED : SDL_RELEASED;
            e.button.clicks = 1;
            e.button.x = int(std::lround(at.x));
            e.button.y = int(std::lround(at.y));
        }
    } else {
        int w = 1, h = 1;
        SDL_GetWindowSize(window_, &w, &h);
        e.type = phase == kBegan ? SDL_FINGERDOWN : phase == kMoved ? SDL_FINGERMOTION : SDL_FINGERUP;
        e.tfinger.touchId = kPushedTouchDevice;
        e.tfinger.fingerId = id;
        e.tfinger.x = at.x / float(w);
        e.tfinger.y = at.y / float(h);
        e.tfinger.pressure = phase == kEnded ? 0.f : 1.f;
        e.tfinger.windowID = SDL_GetWindowID(window_);
    }
    push(e);
}

void WindowPlatform::press(eng::Vec2 view, int id) {
    pushPointer(kBegan, view, id);
}

void WindowPlatform::move(eng::Vec2 view, int id) {
    pushPointer(kMoved, view, id);
}

void WindowPlatform::release(eng::Vec2 view, int id) {
    pushPointer(kEnded, view, id);
}

void WindowPlatform::key(int keyCode) {
    if (keyCode != eng::kKeyBack) {
        // No key of the window stands for it.
        eng::director().dispatcher().keyReleased(keyCode);
        return;
    }
    for (Uint32 type : {Uint32(SDL_KEYDOWN), Uint32(SDL_KEYUP)}) {
        SDL_Event e{};
        e.type = type;
        e.key.windowID = SDL_GetWindowID(window_);
        e.key.state = type == SDL_KEYDOWN ? SDL_PRESSED : SDL_RELEASED;
        e.key.keysym.scancode = SDL_SCANCODE_ESCAPE;
        e.key.keysym.sym = SDLK_ESCAPE;
        push(e);
    }
}

void WindowPlatform::background() {
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.windowID = SDL_GetWindowID(window_);
    e.window.event = SDL_WINDOWEVENT_MINIMIZED;
    push(e);
}

void WindowPlatform::foreground() {
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.windowID = SDL_GetWindowID(window_);
    e.window.event = SDL_WINDOWEVENT_RESTORED;
    push(e);
}

}  // namespace desktop
