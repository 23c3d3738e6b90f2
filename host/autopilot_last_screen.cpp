// Autopilot driver of the final screen: the end of a dish's road. It shares
// the screenshot, as a player proud of the dish would, and ends the run.
#include <algorithm>
#include <string>

#include "engine/log.h"
#include "engine/node.h"
#include "host/autopilot.h"
#include "host/step_driver.h"

namespace {

using runner::traced;

runner::DriverResult playLastScreen(runner::Pilot& pilot) {
    pilot.settle();
    // The poster check runs 0.8 s in; let it pass before pressing anything.
    pilot.wait(1.0);
    // A cached promotion poster comes up over the screen and keeps its
    // buttons locked: close it first, as a player would.
    if (eng::Node* poster = pilot.find("RingAlert")) {
        eng::Node* close = poster->findDescendant("closeButton");
        if (!close) pilot.fail("the poster popup has no close button");
        pilot.shot("LastScreen_poster");
        pilot.tap(runner::Pilot::worldCenter(close));
        pilot.require([&pilot] { return pilot.find("RingAlert") == nullptr; }, 2, "the poster popup to close");
        // The screen's per-frame check gives the buttons back.
        pilot.frames(1);
    }
    pilot.shot("LastScreen");
    pilot.tap("shareButton");
    pilot.require([] { return traced("file", "RenderedImage.jpg"); }, 2, "the screenshot RenderedImage.jpg");
    pilot.require([] { return traced("host", "ShareImageJNI"); }, 2, "the share call to the host");
    return runner::DriverResult::Finished;
}

const runner::SceneDriverRegistration lastScreen("LastScreen", playLastScreen);

}  // namespace
