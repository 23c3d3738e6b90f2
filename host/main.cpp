// runner run --seconds N | script FILE | play --dish pizza|tiramisu|arancini
//        [--size WxH] [--out DIR] [--writable DIR] [--assets DIR] [--online] [--full-redraw] [--scene NAME]
// runner storm --scene NAME|all --events N --seed S (host/storm.h)
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "engine/resampling.h"
#include "host/autopilot.h"
#include "host/options.h"
#include "host/runner.h"
#include "host/script.h"
#include "host/storm.h"

namespace {

// The caller picks the stream: help that was asked for goes to standard output, and help that
// follows a mistake goes to standard error, so piped output stays free of error text.
void usage(std::FILE* to) {
    std::fprintf(to,
                 "usage: runner run [--seconds N]            launch and idle N seconds (default 3)\n"
                 "       runner script FILE                  play the steps in FILE\n"
                 "       runner play --dish pizza|tiramisu|arancini\n"
                 "                                           autopilot from the title screen\n"
                 "       runner storm --scene NAME|all [--events N] [--seed S]\n"
                 "                                           random input; 'runner storm --help'\n"
                 "       runner --version                    version, compiler, target and kernel\n"
                 "options: --size WxH      visible size (default 768x1024)\n"
                 "         --out DIR       screenshots (PNG) at each scene start and for 'shot'\n"
                 "         --writable DIR  the game's writable directory (default: a fresh temporary one)\n"
                 "         --assets DIR    where the art and sounds are (a folder or a zip archive)\n"
                 "         --online        the host's online check answers true (default: offline)\n"
                 "         --full-redraw   draw every frame in full instead of only what changed\n"
                 "         --timeout S     play: give up after S game seconds (default 1800)\n"
                 "         --scene NAME    go to the scene NAME once launched\n"
                 "script steps: tap X Y | tap NAME | drag X1 Y1 X2 Y2 SECONDS | key [CODE] | wait SECONDS |\n"
                 "              shot NAME | background | foreground\n"
                 "Coordinates are world coordinates: origin bottom-left, one unit per point.\n");
}

// Two macros are needed because # turns its argument into text without expanding it. Passing
// through RUNNER_VERSION_OF first replaces a name such as __GNUC__ by its number, so 13, 2 and 0
// become the literals "13" "." "2" "." "0", which the compiler joins into "13.2.0".
#define RUNNER_STRING(x) #x
#define RUNNER_VERSION_OF(major, minor, patch) RUNNER_STRING(major) "." RUNNER_STRING(minor) "." RUNNER_STRING(patch)

// Compiler, library and target are settled by predefined macros when this file is compiled, so
// they describe the build and not the machine it runs on. The kernel name alone is asked of the
// engine by a call.
void version() {
#if defined(__clang__)
    // Clang has to be tested before GCC, because it defines __GNUC__ as well and would otherwise
    // be reported as GCC.
    const char* compiler = "clang " RUNNER_VERSION_OF(__clang_major__, __clang_minor__, __clang_patchlevel__);
#elif defined(__GNUC__)
    const char* compiler = "GCC " RUNNER_VERSION_OF(__GNUC__, __GNUC_MINOR__, __GNUC_PATCHLEVEL__);
#else
    const char* compiler = "unknown";
#endif
#if defined(_LIBCPP_VERSION)
    // These library macros come from the standard headers, not from the compiler itself, so at
    // least one such header must be included above for the test to work.
    const char* library = "libc++";
#elif defined(__GLIBCXX__)
    const char* library = "libstdc++";
#else
    const char* library = "unknown";
#endif
#if defined(__aarch64__)
    const char* target = "aarch64";
#elif defined(__x86_64__)
    const char* target = "x86_64";
#elif defined(__arm__)
    const char* target = "arm";
#elif defined(__i386__)
    const char* target = "i386";
#else
    const char* target = "unknown";
#endif
    std::printf("runner %s\ncompiler: %s (%s)\ntarget: %s\nkernel: %s\n", RUNNER_VERSION, compiler, library, target,
                eng::resamplingKernel());
}

}  // namespace

// Arguments are checked in full, and a script is read, before the Runner is built, so a mistake on
// the command line costs no launch and leaves no temporary directory. The exit code tells the
// cases apart: usage for bad arguments, failed for a start that did not work, otherwise what the
// mode returned.
int main(int argc, char** argv) {
    using namespace runner;
    Options o;
    if (argc < 2) {
        usage(stderr);
        return kExitUsage;
    }
    o.mode = argv[1];
    if (o.mode == "-h" || o.mode == "--help" || o.mode == "help") {
        usage(stdout);
        return kExitOk;
    }
    if (o.mode == "--version") {
        version();
        return kExitOk;
    }
    // Storm gets the whole argument list, mode word included, and none of the option handling
    // below applies to it.
    if (o.mode == "storm") return stormMain(argc, argv);
    if (o.mode != "run" && o.mode != "script" && o.mode != "play") {
        std::fprintf(stderr, "runner: unknown mode '%s'\n", o.mode.c_str());
        usage(stderr);
        return kExitUsage;
    }
    int i = 2;
    if (o.mode == "script") {
        // The file must come directly after the mode word. A leading '-' is taken for an option,
        // so "script --out d steps.txt" is refused here.
        if (argc < 3 || argv[2][0] == '-') {
            std::fprintf(stderr, "runner: script needs a FILE\n");
            return kExitUsage;
        }
        o.scriptFile = argv[2];
        i = 3;
    }
    for (; i < argc; ++i) {
        std::string a = argv[i];
        // Hands out the argument after the current option and moves i onto it, so the loop's own
        // ++i then steps past both. A missing argument ends the process from inside the lambda; no
        // Runner exists yet, so no clean-up is skipped.
        auto value = [&](const char* what) -> const char* {
            if (i + 1 >= argc) {
                std::fprintf(stderr, "runner: %s needs %s\n", a.c_str(), what);
                std::exit(kExitUsage);
            }
            return argv[++i];
        };
        // Shared options are tried first; only NotShared falls through to the runner's own options
        // below.
        const OptionRead shared = readSharedOption(a, value, o, "runner");
        if (shared == OptionRead::Bad) return kExitUsage;
        if (shared == OptionRead::Read) continue;
        // The mode is part of the condition, so --seconds given to play or script ends in the
        // unknown-option branch instead of being silently ignored.
        if (a == "--seconds" && o.mode == "run") {
            // Zero is accepted and means launching without running further frames, whereas
            // --timeout below must be above zero.
            if (!parseNumber(value("a number of seconds"), o.seconds) || o.seconds < 0) {
                std::fprintf(stderr, "runner: --seconds needs a number of seconds, not negative\n");
                return kExitUsage;
            }
        } else if (a == "--dish" && o.mode == "play") {
            o.dish = value("pizza, tiramisu or arancini");
            if (o.dish != "pizza" && o.dish != "tiramisu" && o.dish != "arancini") {
                std::fprintf(stderr, "runner: --dish is pizza, tiramisu or arancini, not '%s'\n", o.dish.c_str());
                return kExitUsage;
            }
        } else if (a == "--timeout" && o.mode == "play") {
            if (!parseNumber(value("a number of seconds"), o.playTimeout) || o.playTimeout <= 0) {
                std::fprintf(stderr, "runner: --timeout needs a positive number of seconds\n");
                return kExitUsage;
            }
        } else if (a == "--scene") {
            // Any of the three modes may start at a named scene; the name is only tried once the
            // game has launched.
            o.startScene = value("a scene name");
        } else {
            std::fprintf(stderr, "runner: unknown option '%s' for %s\n", a.c_str(), o.mode.c_str());
            usage(stderr);
            return kExitUsage;
        }
    }
    // Checked after the loop because --dish may stand anywhere among the options.
    if (o.mode == "play" && o.dish.empty()) {
        std::fprintf(stderr, "runner: play needs --dish pizza|tiramisu|arancini\n");
        return kExitUsage;
    }

    std::vector<ScriptStep> steps;
    if (o.mode == "script") {
        std::string error;
        if (!readScript(o.scriptFile, steps, error)) {
            std::fprintf(stderr, "runner: %s\n", error.c_str());
            return kExitUsage;
        }
    }

    // The Runner lives until main returns, and its destructor finishes the screenshots and writes
    // their index. Leaving through std::exit from here on would skip that.
    Runner r(o);
    if (!r.start()) return kExitFailed;
    if (!o.startScene.empty() && !startAtScene(r, o.startScene)) return kExitUsage;
    int code = kExitOk;
    if (o.mode == "run") {
        r.runFor(o.seconds);
        // Forced, so a run too short to reach a regular progress line still reports where it
        // stopped.
        r.progress(true);
        if (r.ended()) std::fprintf(stderr, "runner: the game ended its main loop\n");
    } else if (o.mode == "script") {
        code = runScript(r, steps);
    } else {
        code = play(r, o.dish);
    }
    return code;
}
