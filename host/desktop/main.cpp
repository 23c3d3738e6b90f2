// play [--size WxH] [--assets DIR] [--writable DIR | --fresh] [--online]
//      [--seconds S] [--shot FILE] [--out DIR] [--trace] [--fast] [--full-redraw]
//      [--script FILE | --autopilot --dish DISH]
//
// The game in a window: the same game, engine and fixed clock as the
// runner's, on the windowed backend of the platform layer.
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "engine/director.h"
#include "engine/texture.h"
#include "host/autopilot.h"
#include "host/desktop/data_folder.h"
#include "host/desktop/window_platform.h"
#include "host/options.h"
#include "host/runner.h"
#include "host/script.h"

namespace {

// Longer runs are a mistake (and would not fit the frame counter's arithmetic).
constexpr double kMaxSeconds = 1e6;

// The stream is a parameter because requested help goes to standard output, while the help after
// an unknown option goes to standard error.
void usage(std::FILE* to) {
    std::fprintf(to,
                 "usage: play [options]                      the title screen in a window, to play by hand\n"
                 "       play --autopilot --dish pizza|tiramisu|arancini\n"
                 "                                           the dish plays itself in the window\n"
                 "       play --script FILE                  the runner's script steps as window events\n"
                 "options: --size WxH      the game's size (default 768x1024), scaled to fit the display\n"
                 "         --assets DIR    where the art and sounds are (a folder or a zip archive)\n"
                 "         --writable DIR  the game's writable folder (default: $XDG_DATA_HOME/cooking-game,\n"
                 "                         else ~/.local/share/cooking-game; with --autopilot or --script\n"
                 "                         a fresh temporary one)\n"
                 "         --fresh         a first launch: a fresh temporary writable folder\n"
                 "         --online        the host's online check answers true (default: offline)\n"
                 "         --seconds S     quit after S seconds of game time (the clock stops while paused)\n"
                 "         --shot FILE     save the window's last picture as a PNG when quitting\n"
                 "         --out DIR       screenshots of the autopilot and of script 'shot' steps\n"
                 "         --timeout S     autopilot: give up after S game seconds (default 1800)\n"
                 "         --trace         the whole trace on standard output (default: scene changes)\n"
                 "         --fast          frames as fast as the machine draws them (no pacing)\n"
                 "         --full-redraw   draw every frame in full instead of only what changed\n"
                 "keys: Escape or Backspace is the back key; F11 or Alt+Enter toggles full screen;\n"
                 "      the mouse is a finger.\n");
}

}  // namespace

// Runs in a fixed order: read the options, refuse combinations that clash, load the script, choose
// the writable folder, then build the window and runner and draw frames. Everything the user can
// get wrong on the command line is settled before a window is made. The exit code starts as
// success and is changed by the script, the autopilot, the time limit or a failed last picture.
int main(int argc, char** argv) {
    using namespace runner;
    Options o;
    o.mode = "window";
    double seconds = 0;
    bool autopilot = false, fresh = false, trace = false, fast = false;
    std::string shotFile;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        // Fetches the argument after the current option and moves i onto it, so the loop's own
        // increment then steps past both: with "--seconds 5" at index 1 it returns argv[2] and the
        // loop goes on at 3. When nothing follows, it ends the process, so callers never get a
        // null pointer. It must be called once per option, as each call consumes an argument.
        auto value = [&](const char* what) -> const char* {
            if (i + 1 >= argc) {
                std::fprintf(stderr, "play: %s needs %s\n", a.c_str(), what);
                std::exit(kExitUsage);
            }
            return argv[++i];
        };
        // The shared reader goes first and may consume a value through the same lambda. Only an
        // option it neither read nor refused reaches the chain below.
        const OptionRead shared = readSharedOption(a, value, o, "play");
        if (shared == OptionRead::Bad) return kExitUsage;
        if (shared == OptionRead::Read) continue;
        if (a == "-h" || a == "--help") {
            usage(stdout);
            return kExitOk;
        } else if (a == "--seconds") {
            // Writing the test as !(seconds > 0) refuses NaN as well as zero and negatives. Zero
            // is thereby left free to mean that no limit was given.
            if (!parseNumber(value("a number of seconds"), seconds) || !(seconds > 0) || seconds > kMaxSeconds) {
                std::fprintf(stderr, "play: --seconds needs a positive number of seconds (at most %g)\n", kMaxSeconds);
                return kExitUsage;
            }
        } else if (a == "--timeout") {
            if (!parseNumber(value("a number of seconds"), o.playTimeout) || !(o.playTimeout > 0)) {
                std::fprintf(stderr, "play: --timeout needs a positive number of seconds\n");
                return kExitUsage;
            }
        } else if (a == "--dish") {
            o.dish = value("pizza, tiramisu or arancini");
            if (o.dish != "pizza" && o.dish != "tiramisu" && o.dish != "arancini") {
                std::fprintf(stderr, "play: --dish is pizza, tiramisu or arancini, not '%s'\n", o.dish.c_str());
                return kExitUsage;
            }
        } else if (a == "--autopilot") {
            autopilot = true;
        } else if (a == "--script") {
            o.scriptFile = value("a FILE");
        } else if (a == "--shot") {
            shotFile = value("a FILE");
        } else if (a == "--fresh") {
            fresh = true;
        } else if (a == "--trace") {
            trace = true;
        } else if (a == "--fast") {
            fast = true;
        } else {
            std::fprintf(stderr, "play: unknown option '%s'\n", a.c_str());
            usage(stderr);
            return kExitUsage;
        }
    }
    // Combinations are checked after the loop because the options may come in either order:
    // "--dish pizza --autopilot" is as good as the reverse. A check made while reading would
    // refuse the first form.
    if (autopilot && o.dish.empty()) {
        std::fprintf(stderr, "play: --autopilot needs --dish pizza|tiramisu|arancini\n");
        return kExitUsage;
    }
    if (!autopilot && !o.dish.empty()) {
        std::fprintf(stderr, "play: --dish goes with --autopilot\n");
        return kExitUsage;
    }
    if (autopilot && !o.scriptFile.empty()) {
        std::fprintf(stderr, "play: --script and --autopilot do not go together\n");
        return kExitUsage;
    }
    if (fresh && !o.writableDir.empty()) {
        std::fprintf(stderr, "play: --fresh and --writable do not go together\n");
        return kExitUsage;
    }
    std::vector<ScriptStep> steps;
    if (!o.scriptFile.empty()) {
        std::string error;
        // The whole script is read before the window exists, so an unreadable one ends the run as
        // wrong use instead of failing halfway through.
        if (!readScript(o.scriptFile, steps, error)) {
            std::fprintf(stderr, "play: %s\n", error.c_str());
            return kExitUsage;
        }
        o.mode = "script";
    }
    if (autopilot) o.mode = "autopilot";
    // Played by hand, the game keeps its settings and first-visit counters
    // from one launch to the next; the autopilot and scripts replay the
    // runner's runs, which are first launches.
    if (o.writableDir.empty() && !fresh && !autopilot && o.scriptFile.empty()) {
        const std::string folder = desktop::dataFolder(std::getenv("XDG_DATA_HOME"), desktop::homeFolder());
        std::string error;
        // Having no home is not fatal: writableDir stays empty and the game still starts, without
        // keeping its files. A known folder that cannot be made does end the program, so that
        // settings are not lost unnoticed.
        if (folder.empty()) {
            std::fprintf(stderr, "play: no home folder to keep the game's files in; this is a first launch\n");
        } else if (!desktop::makeDataFolder(folder, error)) {
            std::fprintf(stderr, "play: %s\n", error.c_str());
            return kExitFailed;
        } else {
            o.writableDir = folder;
        }
    }
    o.traceAll = trace;

    desktop::WindowPlatform::Settings settings;
    settings.paced = !fast;
    if (seconds > 0) {
        // Turns seconds into whole frames, rounding up so that the run is not cut short: at an
        // interval of 1/60 s, 0.5 s gives 30 frames and 0.51 s gives 31. Taking off 1e-6 stops a
        // quotient such as 30.0000000001, a mere floating-point error, from adding a frame.
        // Without --seconds the setting keeps its default.
        settings.quitAfterFrames = std::uint64_t(std::ceil(seconds / eng::director().getAnimationInterval() - 1e-6));
    }
    auto owned = std::make_unique<desktop::WindowPlatform>(settings);
    // The reference is taken before the move, after which owned is null. The object itself stays
    // at the same address, and the code after the run still asks it for the time limit and the
    // last picture, so the runner must live until then.
    desktop::WindowPlatform& window = *owned;
    Runner r(o, std::move(owned));
    if (!r.start()) return kExitFailed;

    int code = kExitOk;
    // Scripts and the autopilot return their own exit code, while play by hand just draws frames
    // until the runner ends and keeps the success code.
    if (!steps.empty()) {
        code = runScript(r, steps);
    } else if (autopilot) {
        code = play(r, o.dish);
        // The dish is done; the window stays for the person watching.
        while (code == kExitOk && !r.ended()) r.frame();
    } else {
        while (!r.ended()) r.frame();
    }
    // Reaching the limit can cut a script or the autopilot short, which they may report as a
    // failure. Only that code is turned into success, and only if the runner has ended; other
    // codes pass through unchanged.
    if (window.timeUp()) {
        std::fprintf(stderr, "play: %g s of game time are up\n", seconds);
        // The time limit, not the game, ended the run.
        if (code == kExitFailed && r.ended()) code = kExitOk;
    }
    r.progress(true);
    if (!shotFile.empty()) {
        // The picture may be null, which counts as a failed write. Since this comes after the time
        // limit is dealt with, a picture that cannot be saved makes even an otherwise successful
        // run fail.
        eng::Image* last = window.picture();
        // Opaque like every screenshot of the runner: written without alpha.
        if (!last || !last->savePng(shotFile, false)) {
            std::fprintf(stderr, "play: cannot write %s\n", shotFile.c_str());
            code = kExitFailed;
        } else {
            std::fprintf(stderr, "play: last picture in %s\n", shotFile.c_str());
        }
    }
    return code;
}
