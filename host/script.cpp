/*
 * Turns script text into checked steps and plays them. parseScript cuts each line into words,
 * checks their number and ranges by command and appends one ScriptStep; readScript only puts a
 * file's text in front of it. runScript then hands the steps to a Pilot and the Runner in order,
 * and indexes their numbers without a check of its own, so it must get steps that parseScript
 * made.
 */
#include "host/script.h"

#include <cmath>
#include <cstdio>
#include <optional>
#include <sstream>

#include "engine/events.h"
#include "engine/files.h"
#include "host/autopilot.h"
#include "host/runner.h"

namespace runner {

namespace {

bool number(const std::string& word, double& out) {
    // Reading a number that fills the word sets eofbit but not failbit, so "12" passes while "12x"
    // stops at the x and is refused.
    std::istringstream in(word);
    in >> out;
    return in && in.eof() && std::isfinite(out);
}

// What a script may ask for: places near the screen, times up to a day of
// game time, key codes that are codes. Past these a number is a mistake
// (and frame counts would overflow).
constexpr double kMaxCoordinate = 100000;
constexpr double kMaxSeconds = 86400;
constexpr double kMaxKeyCode = 65535;

bool coordinate(double v) {
    return std::fabs(v) <= kMaxCoordinate;
}
bool seconds(double v) {
    return v >= 0 && v <= kMaxSeconds;
}

}  // namespace

bool parseScript(const std::string& text, const std::string& fileName, std::vector<ScriptStep>& steps,
                 std::string& error) {
    std::istringstream in(text);
    std::string line;
    int lineNo = 0;
    while (std::getline(in, line)) {
        ++lineNo;
        // A '#' cuts the line wherever it stands, inside a word too: "shot a#b" becomes "shot a".
        if (auto hash = line.find('#'); hash != std::string::npos) line.erase(hash);
        std::istringstream words(line);
        std::vector<std::string> w;
        for (std::string word; words >> word;) w.push_back(word);
        if (w.empty()) continue;

        ScriptStep step;
        step.line = lineNo;
        step.command = w[0];
        // Sets the message and returns false, so that a check can fail with one return statement.
        // Steps of earlier lines stay in `steps`.
        auto bad = [&](const std::string& why) {
            error = fileName + ":" + std::to_string(lineNo) + ": " + why;
            return false;
        };
        // Exactly `count` words must follow the command, all of them numbers. They are stored as
        // they are read; a half-filled step is never appended, as a false return leads to an error
        // first.
        auto numbers = [&](std::size_t count) {
            if (w.size() != count + 1) return false;
            for (std::size_t i = 1; i < w.size(); ++i) {
                double v = 0;
                if (!number(w[i], v)) return false;
                step.numbers.push_back(v);
            }
            return true;
        };
        const std::string& c = step.command;
        const std::string places = " (each within " + std::to_string(int(kMaxCoordinate)) + " of 0)";
        const std::string times = " (0 to " + std::to_string(int(kMaxSeconds)) + ")";
        if (c == "tap") {
            // One word that is no number is a node name. "tap 5" is neither a name nor a point:
            // numbers(2) finds one word instead of two and refuses it.
            double unused = 0;
            if (w.size() == 2 && !number(w[1], unused))
                step.name = w[1];
            else if (!numbers(2))
                return bad("tap takes X Y or a node name");
            else if (!coordinate(step.numbers[0]) || !coordinate(step.numbers[1]))
                return bad("tap takes X Y" + places);
        } else if (c == "drag") {
            if (!numbers(5)) return bad("drag takes X1 Y1 X2 Y2 SECONDS");
            for (int i = 0; i < 4; ++i)
                if (!coordinate(step.numbers[std::size_t(i)])) return bad("drag takes X1 Y1 X2 Y2" + places);
            if (!seconds(step.numbers[4])) return bad("drag takes SECONDS" + times);
        } else if (c == "key") {
            // Without a code the back key is stored, so runScript finds n[0] filled either way.
            if (w.size() == 1)
                step.numbers.push_back(eng::kKeyBack);
            else if (!numbers(1) || !(step.numbers[0] >= 0 && step.numbers[0] <= kMaxKeyCode) ||
                     step.numbers[0] != std::floor(step.numbers[0]))
                return bad("key takes an optional key code (a whole number, 0 to " + std::to_string(int(kMaxKeyCode)) +
                           ")");
        } else if (c == "wait") {
            if (!numbers(1) || !seconds(step.numbers[0])) return bad("wait takes SECONDS" + times);
        } else if (c == "shot") {
            if (w.size() != 2) return bad("shot takes one NAME");
            step.name = w[1];
        } else if (c == "background" || c == "foreground") {
            if (w.size() != 1) return bad(c + " takes nothing");
        } else {
            return bad("unknown step '" + c + "'");
        }
        steps.push_back(std::move(step));
    }
    return true;
}

bool readScript(const std::string& fileName, std::vector<ScriptStep>& steps, std::string& error) {
    const std::optional<std::string> text = eng::Files::readAll(fileName);
    if (!text) {
        error = "cannot read " + fileName;
        return false;
    }
    return parseScript(*text, fileName, steps, error);
}

// Plays until the first step that throws Stuck. A shot that fails is only counted, and the steps
// go on.
int runScript(Runner& runner, const std::vector<ScriptStep>& steps) {
    Pilot pilot(runner, "");
    int failures = 0;
    for (const ScriptStep& s : steps) {
        const auto& n = s.numbers;
        try {
            if (s.command == "tap") {
                if (!s.name.empty())
                    pilot.tap(s.name);
                else
                    pilot.tap(eng::Vec2{float(n[0]), float(n[1])});
            } else if (s.command == "drag") {
                pilot.drag(eng::Vec2{float(n[0]), float(n[1])}, eng::Vec2{float(n[2]), float(n[3])}, n[4]);
            } else if (s.command == "key") {
                pilot.key(int(n[0]));
            } else if (s.command == "wait") {
                pilot.wait(n[0]);
            } else if (s.command == "shot") {
                if (!runner.shot(s.name)) ++failures;
            } else if (s.command == "background") {
                runner.background();
            } else if (s.command == "foreground") {
                runner.foreground();
            }
        } catch (const Stuck& e) {
            // A Stuck after the game has left its main loop is the script's end, not a failure:
            // the remaining steps are dropped and just the failed shots decide the exit code.
            if (runner.ended()) {
                std::fprintf(stderr, "runner: the game ended its main loop at line %d\n", s.line);
                return failures + runner.finishShots() ? kExitFailed : kExitOk;
            }
            std::fprintf(stderr, "runner: line %d (%s): %s\n", s.line, s.command.c_str(), e.what());
            return kExitFailed;
        }
    }
    // The count from finishShots() joins the shots refused above, so one bad picture is enough for
    // kExitFailed.
    failures += runner.finishShots();
    runner.progress(true);
    return failures ? kExitFailed : kExitOk;
}

}  // namespace runner
