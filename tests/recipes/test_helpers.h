// Small checks the recipe tests share: closeness of two points, how many
// times the game asked the host for one method, the node-state marks, the
// snapshot files, the dialog overlay's z-orders, the praise voices, one row
// of a step's stage-as-built table, and the frames at which a step's events
// first happen.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cmath>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "engine/geometry.h"
#include "engine/log.h"
#include "engine/node.h"
#include "engine/sprite.h"

namespace recipetest {

inline void expectNear(eng::Vec2 actual, eng::Vec2 expected, const std::string& what, float tolerance = 1e-3f) {
    EXPECT_NEAR(actual.x, expected.x, tolerance) << what;
    EXPECT_NEAR(actual.y, expected.y, tolerance) << what;
}

// A host call is traced as its method name, alone or followed by its
// arguments in brackets or after a space.
inline long hostCalls(const std::string& method) {
    long n = 0;
    for (const std::string& call : eng::trace::of("host")) {
        n += call == method || call.rfind(method + "(", 0) == 0 || call.rfind(method + " ", 0) == 0;
    }
    return n;
}

// The marks the steps keep on their nodes: a tool that may be used now has
// tag 10, one that has fired 9; a cracked egg's own picture in its container
// carries 10, and so does a scene layer whose tap target was used once; a
// sprite at opacity 254 instead of 255 carries one bit of state.
inline constexpr int armedTag = 10;
inline constexpr int usedTag = 9;
inline constexpr int crackedEggTag = 10;
inline constexpr int firstUseDoneTag = 10;
inline constexpr std::uint8_t opacityMark = 254;
inline constexpr std::uint8_t opacityFull = 255;

// The dish snapshots in the writable directory: the raw topped pizza and the
// finished dish the serving scene shows.
inline constexpr const char* kRawSnapshotFile = "GeneratedRenderTexture.png";
inline constexpr const char* kBakedSnapshotFile = "GeneratedRenderTexture_Baked.png";

// Where a recipe step puts the dialog overlay: the recipe card (and the
// serving scene's eat-or-serve choice) at 55, the exit prompt, the video
// offer and the loading screen at 101.
inline constexpr int kCardZ = 55;
inline constexpr int kPromptZ = 101;

// The nine praise voices, in the order a random draw indexes them.
inline constexpr std::array<const char*, 9> kPraiseVoices = {
    "awesome.mp3",  "fabuslous.mp3",  "fantastic.mp3",    "have_so_much_funn.mp3", "impressive.mp3",
    "nicework.mp3", "perfect-04.mp3", "thank_kindly.mp3", "woderful.mp3",
};

inline bool isPraise(const std::string& file) {
    return std::find(kPraiseVoices.begin(), kPraiseVoices.end(), file) != kPraiseVoices.end();
}

inline long praiseCount(const std::vector<std::string>& sounds) {
    return std::count_if(sounds.begin(), sounds.end(), [](const std::string& s) { return isPraise(s); });
}

// One sprite of a stage-as-built table, in screen units (design values
// already times the screen's ratios).
struct Placed {
    const char* name;
    const char* picture;
    const char* parent;  // "" : the step layer
    eng::Vec2 at;        // in the parent's space; {} with `centred`: a centre the test names
    float scaleX, scaleY;
    int z;
    bool visible;
    int opacity;
    float rotation = 0.f;
    bool centred = false;
};

// The sprite as its row says: picture, parent (`layer` for the step layer),
// place `at` (the row's, or the centre the test worked out), scale, rotation,
// visibility and opacity. The z-order is left to the caller: some sprites
// sit alone in a grid that carries it.
inline void expectPlaced(const eng::Sprite* sprite, const Placed& want, eng::Vec2 at, const std::string& layer) {
    SCOPED_TRACE(want.name);
    ASSERT_NE(sprite, nullptr);
    EXPECT_EQ(sprite->pictureName(), want.picture);
    ASSERT_NE(sprite->getParent(), nullptr);
    EXPECT_EQ(sprite->getParent()->getName(), *want.parent ? want.parent : layer);
    EXPECT_NEAR(sprite->getPosition().x, at.x, 1e-3);
    EXPECT_NEAR(sprite->getPosition().y, at.y, 1e-3);
    EXPECT_FLOAT_EQ(sprite->getScaleX(), want.scaleX);
    EXPECT_FLOAT_EQ(sprite->getScaleY(), want.scaleY);
    EXPECT_FLOAT_EQ(sprite->getRotation(), want.rotation);
    EXPECT_EQ(sprite->isVisible(), want.visible);
    EXPECT_EQ(int(sprite->getOpacity()), want.opacity);
}

// Where a looping hint hand stands and how far it swings: the middle and
// half the spread of its places over `frames` frames (a bob or sway leg ends
// on a frame, so the extremes are met exactly). The hand is left as it runs.
struct HintSpot {
    eng::Vec2 centre;
    eng::Vec2 swing;
    float rotation;
};
inline HintSpot hintSpot(const eng::Node* hand, const std::function<void()>& frame, int frames = 80) {
    eng::Vec2 low = hand->getPosition(), high = low;
    for (int i = 0; i < frames; ++i) {
        frame();
        const eng::Vec2 at = hand->getPosition();
        low = {std::min(low.x, at.x), std::min(low.y, at.y)};
        high = {std::max(high.x, at.x), std::max(high.y, at.y)};
    }
    return {(low + high) * 0.5f, (high - low) * 0.5f, hand->getRotation()};
}

// The hint as a row says: its place, rotation (NaN: not checked) and kind (a
// bob swings 10 up and down, a sway 60*ratioX to the sides).
inline void expectHint(const HintSpot& got, eng::Vec2 at, float rotation, bool sway, float ratioX,
                       const std::string& what) {
    SCOPED_TRACE(what);
    EXPECT_NEAR(got.centre.x, at.x, 0.05f);
    EXPECT_NEAR(got.centre.y, at.y, 0.05f);
    if (!std::isnan(rotation)) {
        EXPECT_FLOAT_EQ(got.rotation, rotation);
    }
    EXPECT_NEAR(got.swing.x, sway ? 60.f * ratioX : 0.f, 0.05f);
    EXPECT_NEAR(got.swing.y, sway ? 0.f : 10.f, 0.05f);
}

// The frame at which each event first holds while `frame` runs one frame at
// a time (the first frame run is 1), for at most `limit` frames; -1 for an
// event that never held. The events are tested in their order after each
// frame; one that counts only after another (a spoon upright again after its
// tilt) keeps that state itself.
inline std::vector<int> firstFrames(const std::vector<std::function<bool()>>& events,
                                    const std::function<void()>& frame, int limit) {
    std::vector<int> first(events.size(), -1);
    for (int n = 1; n <= limit; ++n) {
        frame();
        bool all = true;
        for (std::size_t i = 0; i < events.size(); ++i) {
            if (first[i] < 0 && events[i]()) first[i] = n;
            all = all && first[i] >= 0;
        }
        if (all) break;
    }
    return first;
}

// How long a node's slide to `to` takes, in frames: from the first frame it
// moves to the frame it stands there (a slide of d seconds takes d * 60
// frames). Gives -1 when it does not start or arrive within `limit` frames.
inline int slideFrames(const eng::Node* node, eng::Vec2 to, const std::function<void()>& frame, int limit = 600) {
    const eng::Vec2 from = node->getPosition();
    const auto at = [node](eng::Vec2 p) {
        return std::abs(node->getPositionX() - p.x) < 0.01f && std::abs(node->getPositionY() - p.y) < 0.01f;
    };
    int n = 0;
    while (at(from) && n < limit) {
        frame();
        ++n;
    }
    if (at(from)) return -1;
    int moving = 1;
    while (!at(to) && n < limit) {
        frame();
        ++n;
        ++moving;
    }
    return at(to) ? moving : -1;
}

// One turn's pointing hand: where it bobs (t() of the point) at the armed
// tool, and over the target, turned, once the tool is carried.
struct TurnHint {
    int turn;
    eng::Vec2 armed;
    eng::Vec2 carried;
    float carriedRotation;
};

// A step's clock frame by frame: the frames counted, every sound with the
// frame it came in, and the frame the background took up a voice's delay
// (began an action while it had none).
struct VoiceClock {
    const eng::Node* background;
    std::function<void()> frame;  // runs one frame
    int frames = 0, delayed = -1;
    std::vector<std::pair<std::string, int>> voices = {};

    void tick() {
        const auto before = eng::trace::of("sound").size();
        const bool idle = background->getNumberOfRunningActions() == 0;
        frame();
        ++frames;
        if (idle && background->getNumberOfRunningActions() > 0) delayed = frames;
        const auto sounds = eng::trace::of("sound");
        for (std::size_t i = before; i < sounds.size(); ++i) voices.push_back({sounds[i], frames});
    }
    // Forgets the voices and the delay, for the next tool.
    void restart() {
        voices.clear();
        delayed = -1;
    }
    // Frames from the delay's start to `file`'s first voice; -1: not heard.
    int voiceDelay(const std::string& file) const {
        for (const auto& [played, at] : voices) {
            if (played == file) return at - delayed;
        }
        return -1;
    }
};

}  // namespace recipetest
