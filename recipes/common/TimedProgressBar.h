// A vertical gauge beside a kitchen appliance that works by itself (an oven
// bakes, a pot boils): the frame slides in from the screen edge, the bar
// fills from the bottom while the frame rests, the frame slides out and hides,
// then the step's follow-ups run. It shows progress only: nothing the player
// does speeds it up, stops it or fails it.
//
// The step fixes every value of a run (points, times, the fills); a run may
// fill in one go or in several short stages one after another.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "engine/action.h"
#include "engine/geometry.h"
#include "engine/node.h"
#include "engine/progress.h"
#include "engine/sprite.h"

namespace recipe {

class TimedProgressBar {
public:
    struct Look {
        std::string framePicture = "progress_bar.png";
        std::string fillPicture = "progress_bar1.png";
    };

    // One timed fill from `from` to `to` percent, linear in time.
    struct Fill {
        float from = 0.f;
        float to = 100.f;
        float time = 5.f;
    };

    struct Run {
        eng::Vec2 restPoint;
        eng::Vec2 exitPoint;
        float slideIn = 1.f;
        // Wait before the first fill, counted from the start of the run.
        float fillDelay = 1.f;
        // Run one after another once the delay is over.
        std::vector<Fill> fills{Fill{}};
        // How long the frame rests before it slides out.
        float hold = 5.f;
        float slideOut = 0.5f;
        // Call-back steps run in order right after the frame hides.
        std::vector<std::function<void()>> followUps;
    };

    // Builds the frame (hidden at `startPoint`, scale `scale`, centred) as a
    // child of `parent` at `z`, with the fill (bar type, only the height
    // changes, growing from the bottom edge, 0 %) at the frame's centre.
    // Nothing runs yet.
    void create(eng::Node* parent, int z, eng::Vec2 startPoint, float scale, const Look& look);
    void create(eng::Node* parent, int z, eng::Vec2 startPoint, float scale) {
        create(parent, z, startPoint, scale, Look{});
    }

    // Starts both sequences in the same frame: on the fill [delay, fills...];
    // on the frame [show, slide in, hold, slide out, hide, follow-ups...].
    // The fill is not reset: it stays where the last fill left it.
    void run(const Run& run);

    // The fill's part of a run alone: [delay, fills...] on the fill.
    void runFills(float delay, const std::vector<Fill>& fills);
    // Sets the fill at once (stopping a fill in progress).
    void setFill(float percent);
    float fillPercent() const;

    eng::Sprite* frame() const { return frame_; }
    eng::ProgressTimer* fill() const { return fill_; }

    // When a run with these values leaves the frame hidden at its exit point:
    // slide in, hold, slide out.
    static float duration(const Run& run) { return run.slideIn + run.hold + run.slideOut; }

private:
    eng::Sprite* frame_ = nullptr;
    eng::ProgressTimer* fill_ = nullptr;
};

}  // namespace recipe
