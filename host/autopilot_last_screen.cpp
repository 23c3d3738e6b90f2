// Autopilot driver of the final screen: the end of a dish's road. It shares
// the screenshot, as a player proud of the dish would, and ends the run.
#include <algorithm>
#include <string>

#include "engine/log.h"
#include "host/autopilot.h"
#include "host/step_driver.h"

namespace {

using runner::traced;

runner::DriverResult playLastScreen(runner::Pilot& pilot) {
    pilot.settle();
    // The poster check runs 0.8 s in; let it pass before pressing anything.
    pilot.wait(1.0);
    pilot.shot("LastScreen");
    pilot.tap("shareButton");
    pilot.require([] { return traced("file", "RenderedImage.jpg"); }, 2, "the screenshot RenderedImage.jpg");
    pilot.require([] { return traced("host", "ShareImageJNI"); }, 2, "the share call to the host");
    return runner::DriverResult::Finished;
}

const runner::SceneDriverRegistration lastScreen("LastScreen", playLastScreen);

}  // namespace
