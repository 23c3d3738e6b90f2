#include "host/desktop/window_platform.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <thread>

#include "engine/application.h"
#include "engine/audio.h"
#include "engine/director.h"
#include "engine/events.h"
#include "engine/host_link.h"
#include "engine/log.h"
#include "engine/renderer.h"
#include "engine/texture.h"
#include "host/runner.h"

namespace desktop {

namespace {

// The finger device of input pushed through the platform interface.
constexpr SDL_TouchID kPushedTouchDevice = 1;
// The mouse of input pushed through the platform interface.
constexpr Uint32 kPushedMouse = 0x70757368;
constexpr std::int64_t kMouseSource = -1;
constexpr const char* kOneText = "(Ljava/lang/String;)V";

// The name of the renderer's OpenGL when it rasterises on the processor;
// empty for a graphics driver or a renderer of another kind.
std::string softwareOpenGl(SDL_Renderer* renderer) {
    SDL_RendererInfo info{};
    if (SDL_GetRendererInfo(renderer, &info) != 0 || !info.name || std::strncmp(info.name, "opengl", 6) != 0) return {};
    using GetString = const unsigned char* (*)(unsigned int);
    constexpr unsigned int kGlRenderer = 0x1F01;
    auto getString = reinterpret_cast<GetString>(SDL_GL_GetProcAddress("glGetString"));
    const unsigned char* name = getString ? getString(kGlRenderer) : nullptr;
    if (!name) return {};
    const std::string gl(reinterpret_cast<const char*>(name));
    for (const char* software : {"llvmpipe", "softpipe", "Software Rasterizer", "SWR"})
        if (gl.find(software) != std::string::npos) return gl;
    return {};
}

}  // namespace

// The smaller ratio wins, so the whole picture fits. 768x1024 in 1000x1000 gives scale 0.9766, a
// picture 750 wide and x 125, y 0. A zero size returns the default fit, whose scale of 1 keeps
// toView() from dividing by zero.
Fit fitInto(eng::Size game, float areaWidth, float areaHeight) {
    Fit f;
    if (!(game.width > 0 && game.height > 0 && areaWidth > 0 && areaHeight > 0)) return f;
    f.scale = std::min(areaWidth / game.width, areaHeight / game.height);
    f.x = (areaWidth - game.width * f.scale) * 0.5f;
    f.y = (areaHeight - game.height * f.scale) * 0.5f;
    return f;
}

SDL_Rect firstWindow(eng::Size game, SDL_Rect usable, Borders b) {
    const int gameW = std::max(1, int(std::lround(game.width)));
    const int gameH = std::max(1, int(std::lround(game.height)));
    const int areaW = usable.w - b.left - b.right;
    const int areaH = usable.h - b.top - b.bottom;
    if (areaW <= 0 || areaH <= 0) return {int(SDL_WINDOWPOS_CENTERED), int(SDL_WINDOWPOS_CENTERED), gameW, gameH};
    const float scale = std::min(1.f, fitInto(game, float(areaW), float(areaH)).scale);
    // Rounded, but never past the area (a title bar pushed off the display).
    const int w = std::clamp(int(std::lround(game.width * scale)), 1, areaW);
    const int h = std::clamp(int(std::lround(game.height * scale)), 1, areaH);
    return {usable.x + b.left + (areaW - w) / 2, usable.y + b.top + (areaH - h) / 2, w, h};
}

SDL_Point minimumWindow(eng::Size game, SDL_Point first) {
    const float shortSide = std::min(game.width, game.height);
    if (!(shortSide > 0)) return first;
    const float scale = float(kMinimumSide) / shortSide;
    return {std::min(first.x, std::max(1, int(std::lround(game.width * scale)))),
            std::min(first.y, std::max(1, int(std::lround(game.height * scale))))};
}

std::vector<std::uint32_t> iconPicture(int side) {
    // A pizza seen from above: crust, cheese, five slices of sausage. Each
    // pixel is 4 x 4 samples, so the rim is smooth on any side.
    struct Disc {
        float x, y, r;
        std::uint32_t rgb;
    };
    static constexpr Disc kDiscs[] = {
        {0.50f, 0.50f, 0.47f, 0xc8843a}, {0.50f, 0.50f, 0.39f, 0xf6c95a}, {0.36f, 0.34f, 0.08f, 0xb8321f},
        {0.64f, 0.38f, 0.08f, 0xb8321f}, {0.50f, 0.57f, 0.08f, 0xb8321f}, {0.32f, 0.64f, 0.07f, 0xb8321f},
        {0.68f, 0.66f, 0.07f, 0xb8321f},
    };
    std::vector<std::uint32_t> px(std::size_t(std::max(side, 0)) * std::size_t(std::max(side, 0)), 0);
    constexpr int kSub = 4;
    for (int y = 0; y < side; ++y)
        for (int x = 0; x < side; ++x) {
            int covered = 0;
            unsigned r = 0, g = 0, bl = 0;
            for (int sy = 0; sy < kSub; ++sy)
                for (int sx = 0; sx < kSub; ++sx) {
                    const float u = (float(x) + (float(sx) + 0.5f) / kSub) / float(side);
                    const float v = (float(y) + (float(sy) + 0.5f) / kSub) / float(side);
                    std::uint32_t rgb = 0;
                    bool in = false;
                    for (const Disc& d : kDiscs) {
                        if ((u - d.x) * (u - d.x) + (v - d.y) * (v - d.y) <= d.r * d.r) {
                            rgb = d.rgb;  // later discs lie on top
                            in = true;
                        }
                    }
                    if (!in) continue;
                    ++covered;
                    r += (rgb >> 16) & 0xff;
                    g += (rgb >> 8) & 0xff;
                    bl += rgb & 0xff;
                }
            if (covered == 0) continue;
            const auto mean = [covered](unsigned sum) {
                return std::uint32_t((sum + unsigned(covered) / 2) / unsigned(covered));
            };
            const std::uint32_t alpha = std::uint32_t((covered * 255 + kSub * kSub / 2) / (kSub * kSub));
            px[std::size_t(y) * std::size_t(side) + std::size_t(x)] =
                alpha << 24 | mean(r) << 16 | mean(g) << 8 | mean(bl);
        }
    return px;
}

Upload rowsToUpload(std::uint64_t frame, std::optional<std::uint64_t> uploaded, int changedTop, int changedBottom,
                    int height) {
    if (uploaded && *uploaded == frame) return {};
    // The renderer's rows are against the frame before this one only.
    if (!uploaded || *uploaded + 1 != frame) return {0, height};
    const int top = std::clamp(changedTop, 0, height);
    const int bottom = std::clamp(changedBottom, 0, height);
    if (bottom <= top) return {};
    return {top, bottom};
}

WindowPlatform::~WindowPlatform() {
    if (host_ && static_cast<eng::HostLink*>(host_) == &eng::hostLink()) host_->define("showMoreApps", kOneText);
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

    // As large as the game asks for, smaller when the display is smaller;
    // the decorations are known only once the window is shown (refitted then).
    SDL_Rect usable{};
    if (SDL_GetDisplayUsableBounds(0, &usable) != 0) usable = {};
    firstWindow_ = firstWindow(game_, usable, {});
    window_ = SDL_CreateWindow("Cooking game", firstWindow_.x, firstWindow_.y, firstWindow_.w, firstWindow_.h,
                               SDL_WINDOW_RESIZABLE | SDL_WINDOW_HIDDEN);
    if (!window_) {
        std::fprintf(stderr, "play: cannot open a window: %s\n", SDL_GetError());
        return false;
    }
    const SDL_Point least = minimumWindow(game_, {firstWindow_.w, firstWindow_.h});
    SDL_SetWindowMinimumSize(window_, least.x, least.y);
    constexpr int kIconSide = 64;
    std::vector<std::uint32_t> icon = iconPicture(kIconSide);
    if (SDL_Surface* s = SDL_CreateRGBSurfaceWithFormatFrom(icon.data(), kIconSide, kIconSide, 32, kIconSide * 4,
                                                            SDL_PIXELFORMAT_ARGB8888)) {
        SDL_SetWindowIcon(window_, s);
        SDL_FreeSurface(s);
    }
    // The best the machine has (SDL_RENDER_DRIVER chooses another). An
    // OpenGL that draws on the processor (no graphics driver: a virtual
    // machine, a remote or virtual display) costs several times the game's
    // own drawing to show a frame; SDL's software path straight into the
    // window's own pixels costs almost nothing.
    renderer_ = SDL_CreateRenderer(window_, -1, 0);
    if (renderer_ && !SDL_GetHint(SDL_HINT_RENDER_DRIVER)) {
        if (const std::string gl = softwareOpenGl(renderer_); !gl.empty()) {
            SDL_DestroyRenderer(renderer_);
            SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
            renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_SOFTWARE);
            eng::log("play: OpenGL draws in software here (%s): frames go through SDL's software path", gl.c_str());
        }
    }
    if (!renderer_) {
        std::fprintf(stderr, "play: cannot draw into the window: %s\n", SDL_GetError());
        return false;
    }
    SDL_ShowWindow(window_);
    fitUntil_ = std::chrono::steady_clock::now() + std::chrono::seconds(2);
    refitToBorders();

    // Every frame is drawn: the window shows each one.
    eng::Renderer::instance().attachToDirector(true);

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
    firstFrame_ = eng::director().frameCount();
    nextFrameAt_ = std::chrono::steady_clock::now();
    return true;
}

void WindowPlatform::hostInstalled(eng::FakeHost& host) {
    host_ = &host;
    // More games and Rate: their store pages open as every other link does.
    host.defineWithArgs("showMoreApps", kOneText, [this](const std::vector<std::string>& args) {
        if (!args.empty()) services_.openURL(args.front());
        return true;
    });
}

// Once the window manager has put its decorations around the first window,
// the window and its decorations are made to fit the usable area (unless
// the person has changed the window's size meanwhile).
void WindowPlatform::refitToBorders() {
    if (fitted_ || !window_) return;
    if (std::chrono::steady_clock::now() > fitUntil_) {
        fitted_ = true;
        return;
    }
    Borders b;
    if (SDL_GetWindowBordersSize(window_, &b.top, &b.left, &b.bottom, &b.right) != 0) return;
    if (b.top <= 0 && b.left <= 0 && b.bottom <= 0 && b.right <= 0) return;  // not known yet
    fitted_ = true;
    int w = 0, h = 0;
    SDL_GetWindowSize(window_, &w, &h);
    if (w != firstWindow_.w || h != firstWindow_.h) return;
    SDL_Rect usable{};
    const int display = std::max(0, SDL_GetWindowDisplayIndex(window_));
    if (SDL_GetDisplayUsableBounds(display, &usable) != 0) return;
    const SDL_Rect r = firstWindow(game_, usable, b);
    if (r.w != w || r.h != h) SDL_SetWindowSize(window_, r.w, r.h);
    SDL_SetWindowPosition(window_, r.x, r.y);
}

// ---- the frame loop -------------------------------------------------------------

void WindowPlatform::beforeFrame() {
    SDL_Event e;
    while (SDL_PollEvent(&e)) handle(e);
    if (!fitted_) refitToBorders();
}

void WindowPlatform::afterFrame() {
    if (!hidden_) show();
    if (settings_.quitAfterFrames != 0 && !timeUp_ &&
        eng::director().frameCount() - firstFrame_ >= settings_.quitAfterFrames) {
        timeUp_ = true;
        eng::director().end();
    }
    pace();
}

// Sleeps to the next frame's time. Events wake the wait and are handled at
// once (they would be at the start of the next frame anyway); the last
// millisecond or two, which an event wait cannot time, is slept precisely.
void WindowPlatform::pace() {
    if (!settings_.paced) return;
    using Clock = std::chrono::steady_clock;
    nextFrameAt_ += std::chrono::duration_cast<Clock::duration>(
        std::chrono::duration<double>(eng::director().getAnimationInterval()));
    Clock::time_point now = Clock::now();
    if (nextFrameAt_ <= now) {
        // A slow frame: the next one starts now; game time never jumps.
        nextFrameAt_ = now;
        return;
    }
    while (now < nextFrameAt_) {
        const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(nextFrameAt_ - now).count();
        if (ms < 2) {
            std::this_thread::sleep_until(nextFrameAt_);
            return;
        }
        SDL_Event e;
        if (SDL_WaitEventTimeout(&e, int(ms - 1)) == 1) {
            handle(e);
            while (SDL_PollEvent(&e)) handle(e);
        }
        now = Clock::now();
    }
}

Fit WindowPlatform::outputFit() const {
    int w = 0, h = 0;
    if (renderer_) SDL_GetRendererOutputSize(renderer_, &w, &h);
    return fitInto(game_, float(w), float(h));
}

bool WindowPlatform::upload() {
    auto& renderer = eng::Renderer::instance();
    const eng::Renderer::ScreenPixels px = renderer.screenPixels();
    if (!px.data || px.width <= 0 || px.height <= 0) return false;
    if (!texture_ || textureW_ != px.width || textureH_ != px.height) {
        if (texture_) SDL_DestroyTexture(texture_);
        uploadedFrame_.reset();
        textureW_ = textureH_ = 0;
        // The screen is opaque, so its premultiplied words are the straight
        // ARGB the texture takes: no conversion.
        texture_ =
            SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING, px.width, px.height);
        if (!texture_) {
            eng::log("play: cannot make the window's picture: %s", SDL_GetError());
            return false;
        }
        textureW_ = px.width;
        textureH_ = px.height;
        SDL_SetTextureBlendMode(texture_, SDL_BLENDMODE_NONE);
        SDL_GetTextureScaleMode(texture_, &scaleMode_);
    }
    const std::uint64_t frame = eng::director().frameCount();
    const eng::Renderer::ChangedRows changed = renderer.changedRows();
    const Upload rows = rowsToUpload(frame, uploadedFrame_, changed.top, changed.bottom, px.height);
    uploadedFrame_ = frame;
    if (rows.bottom <= rows.top) return false;
    const SDL_Rect area{0, rows.top, px.width, rows.bottom - rows.top};
    if (SDL_UpdateTexture(texture_, &area, px.data + std::size_t(rows.top) * std::size_t(px.width), px.width * 4) !=
        0) {
        eng::log("play: cannot update the window's picture: %s", SDL_GetError());
        uploadedFrame_.reset();
        return false;
    }
    rowsUploaded_ += std::uint64_t(rows.bottom - rows.top);
    return true;
}

bool WindowPlatform::composite() {
    if (!renderer_ || !texture_) return false;
    int outW = 0, outH = 0;
    SDL_GetRendererOutputSize(renderer_, &outW, &outH);
    const Fit f = fitInto(game_, float(outW), float(outH));
    const SDL_Rect dst{int(std::lround(f.x)), int(std::lround(f.y)), int(std::lround(game_.width * f.scale)),
                       int(std::lround(game_.height * f.scale))};
    // Bars beside the picture only where it leaves room for them.
    if (dst.x > 0 || dst.y > 0 || dst.w < outW || dst.h < outH) {
        SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
        SDL_RenderClear(renderer_);
    }
    // Pixel for pixel, a texel is a pixel: no filtering (the cheaper draw
    // on a renderer that samples in software).
    const SDL_ScaleMode mode = dst.w == textureW_ && dst.h == textureH_ ? SDL_ScaleModeNearest : SDL_ScaleModeLinear;
    if (mode != scaleMode_ && SDL_SetTextureScaleMode(texture_, mode) == 0) scaleMode_ = mode;
    SDL_RenderCopy(renderer_, texture_, nullptr, &dst);
    return true;
}

// A new picture only when the frame changed something or the window lost
// what it showed.
void WindowPlatform::show() {
    if (!renderer_) return;
    const bool changed = upload();
    if (!changed && !repaint_) return;
    if (!composite()) return;
    SDL_RenderPresent(renderer_);
    repaint_ = false;
    ++presents_;
}

eng::Image* WindowPlatform::picture() {
    if (!renderer_) return nullptr;
    upload();
    if (!composite()) return nullptr;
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
    // A point in the bars gives a place outside the game: with x 125 and scale 0.9766, window x 25
    // becomes about -102.
    return {(windowX - f.x) / f.scale, (windowY - f.y) / f.scale};
}

eng::Vec2 WindowPlatform::toWindow(eng::Vec2 view) const {
    int w = 0, h = 0;
    if (window_) SDL_GetWindowSize(window_, &w, &h);
    const Fit f = fitInto(game_, float(w), float(h));
    return {f.x + view.x * f.scale, f.y + view.y * f.scale};
}

// Mouse and fingers both pass through here, and touches_ holds the ones that are down. Moves and
// ends without an entry are dropped, so the game gets them only for a touch it saw begin.
void WindowPlatform::touch(int phase, Source source, eng::Vec2 view) {
    auto& d = eng::director().dispatcher();
    auto it = touches_.find(source);
    if (phase == kBegan) {
        if (it != touches_.end()) return;  // already down
        // The lowest id no other finger holds, as a phone numbers its touches.
        int id = 0;
        // With ids 0 and 2 held, the new touch gets 1.
        while (std::any_of(touches_.begin(), touches_.end(), [id](const auto& t) { return t.second.first == id; }))
            ++id;
        touches_[source] = {id, view};
        d.touchesBegan({{id, view}});
        return;
    }
    if (it == touches_.end()) return;  // not down (a press outside the window)
    const int id = it->second.first;
    if (phase == kMoved) {
        // The last place is kept because a cancel brings no position of its own.
        it->second.second = view;
        d.touchesMoved({{id, view}});
        return;
    }
    // The entry goes before the game is told, so its id is free and a handler that leads back here
    // cannot end the same touch twice. The iterator is dead from here on; id was copied above.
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
    // Touches are cancelled first, before the engine is told, and also on a repeated call.
    // Minimising can send both MINIMIZED and FOCUS_LOST; the flag below lets the engine hear of it
    // once.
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
                  e.button.which == kPushedMouse ? pushedPlace() : toView(float(e.button.x), float(e.button.y)));
            break;
        case SDL_MOUSEMOTION:
            if (e.motion.which == kPushedMouse) {
                touch(kMoved, {kMouseSource, 0}, pushedPlace());
                break;
            }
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
            const eng::Vec2 view = e.tfinger.touchId == kPushedTouchDevice
                                       ? pushedPlace()
                                       : toView(e.tfinger.x * float(w), e.tfinger.y * float(h));
            const int phase = e.type == SDL_FINGERDOWN ? kBegan : e.type == SDL_FINGERUP ? kEnded : kMoved;
            touch(phase, {std::int64_t(e.tfinger.touchId), std::int64_t(e.tfinger.fingerId)}, view);
            break;
        }
        case SDL_KEYDOWN: {
            if (e.key.repeat) break;
            const SDL_Keycode sym = e.key.keysym.sym;
            const bool enter = sym == SDLK_RETURN || sym == SDLK_KP_ENTER;
            if (sym == SDLK_F11 || (enter && (e.key.keysym.mod & KMOD_ALT))) toggleFullscreen();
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
                    hidden_ = true;
                    enterBackground();
                    break;
                case SDL_WINDOWEVENT_HIDDEN:
                    hidden_ = true;
                    break;
                case SDL_WINDOWEVENT_FOCUS_LOST:
                    enterBackground();
                    break;
                case SDL_WINDOWEVENT_RESTORED:
                    hidden_ = false;
                    repaint_ = true;
                    enterForeground();
                    break;
                case SDL_WINDOWEVENT_FOCUS_GAINED:
                    enterForeground();
                    break;
                case SDL_WINDOWEVENT_SHOWN:
                case SDL_WINDOWEVENT_MAXIMIZED:
                    hidden_ = false;
                    repaint_ = true;
                    break;
                // The window's picture was lost or is at another size: the
                // last frame is shown again (also while the game is paused).
                case SDL_WINDOWEVENT_EXPOSED:
                case SDL_WINDOWEVENT_SIZE_CHANGED:
                    repaint_ = true;
                    break;
                case SDL_WINDOWEVENT_CLOSE:
                    eng::director().end();
                    break;
                default:
                    break;
            }
            break;
        case SDL_RENDER_TARGETS_RESET:
            uploadedFrame_.reset();
            repaint_ = true;
            break;
        case SDL_RENDER_DEVICE_RESET:
            // The texture is gone with the device: made again at the next frame.
            if (texture_) SDL_DestroyTexture(texture_);
            texture_ = nullptr;
            uploadedFrame_.reset();
            repaint_ = true;
            break;
        default:
            break;
    }
}

void WindowPlatform::toggleFullscreen() {
    if (!window_) return;
    // The person chose the window's size: no refit to the decorations.
    fitted_ = true;
    const bool full = (SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN) != 0;
    if (SDL_SetWindowFullscreen(window_, full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP) != 0)
        eng::log("play: cannot %s full screen: %s", full ? "leave" : "go", SDL_GetError());
    repaint_ = true;
}

// ---- input given through the interface: into the window's event queue ------------

bool WindowPlatform::push(SDL_Event event) {
    if (SDL_PushEvent(&event) == 1) return true;
    eng::log("play: an event was lost: %s", SDL_GetError());
    return false;
}

// The event's own place is whole window pixels; the game gets the place as
// given (the autopilot's taps land where they do in the headless runner).
eng::Vec2 WindowPlatform::pushedPlace() {
    if (pushedPlaces_.empty()) return {};
    const eng::Vec2 at = pushedPlaces_.front();
    pushedPlaces_.pop_front();
    return at;
}

// Touch id 0 is the mouse; others are fingers of one touch device.
void WindowPlatform::pushPointer(int phase, eng::Vec2 view, int id) {
    const eng::Vec2 at = toWindow(view);
    SDL_Event e{};
    if (id == 0) {
        if (phase == kMoved) {
            e.type = SDL_MOUSEMOTION;
            e.motion.which = kPushedMouse;
            e.motion.windowID = SDL_GetWindowID(window_);
            e.motion.state = SDL_BUTTON_LMASK;
            e.motion.x = int(std::lround(at.x));
            e.motion.y = int(std::lround(at.y));
        } else {
            e.type = phase == kBegan ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
            e.button.which = kPushedMouse;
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
    pushedPlaces_.push_back(view);
    if (!push(e)) pushedPlaces_.pop_back();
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
    // A whole keystroke is pushed, though handle() acts only on the KEYUP.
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
    // Handled at the next beforeFrame(), where enterBackground() first cancels open touches.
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
