// `runner script FILE`: a plain-text list of steps, one per line ('#' starts
// a comment). Coordinates are world coordinates (origin bottom-left, one unit
// per point of the visible size), times in seconds of game time.
//
//   tap X Y                      press and release at a point
//   tap NAME                     ... at the centre of the node named NAME
//   drag X1 Y1 X2 Y2 SECONDS     press, move over SECONDS, release
//   key [CODE]                   a released key (default: back)
//   wait SECONDS
//   shot NAME                    screenshot <out>/NAME.png (needs --out)
//   background | foreground      the app leaves / comes back to the screen
//
// Coordinates lie within 100000 of 0, times from 0 to 86400 s (a day), key
// codes are whole numbers from 0 to 65535; other numbers are refused.
#pragma once

#include <string>
#include <vector>

namespace runner {

class Runner;

struct ScriptStep {
    int line = 0;
    std::string command;
    std::vector<double> numbers;
    std::string name;
};

// Parses the whole script; on an error returns false with "FILE:LINE: why".
bool parseScript(const std::string& text, const std::string& fileName, std::vector<ScriptStep>& steps,
                 std::string& error);
// Reads and parses the script file; "cannot read FILE" when unreadable.
bool readScript(const std::string& fileName, std::vector<ScriptStep>& steps, std::string& error);
// Runs the steps; returns the exit code.
int runScript(Runner& runner, const std::vector<ScriptStep>& steps);

}  // namespace runner
