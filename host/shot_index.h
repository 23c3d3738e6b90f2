// The runner's index.html: every screenshot of a run in order, with the
// scene it shows, the game time it was taken at and the trace lines printed
// since the shot before, so that a whole run can be looked through in a
// browser.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace runner {

class ShotIndex {
public:
    // A trace line as printed ("scene Splash", "sound button.mp3", ...) and
    // the game time of its frame. Runs of a line, or of a pair of lines,
    // that repeat are listed once with their count.
    void traceLine(const std::string& line, double gameTime);
    // A shot written to `file` (a name inside the output directory); the
    // trace lines since the shot before go with it.
    // Returns the shot's place, for unlist().
    std::size_t shot(const std::string& file, const std::string& scene, double gameTime);
    // The shot at `place` is left out of the page (its file could not be
    // written); its trace lines go with the next shot listed.
    void unlist(std::size_t place);
    bool empty() const { return shots_.empty() && pending_.empty(); }
    // The page; the lines after the last shot close it.
    std::string html(const std::string& title) const;
    // Writes <dir>/index.html. False when it cannot be written.
    bool write(const std::string& dir, const std::string& title) const;

private:
    struct Line {
        std::string text;
        double gameTime = 0;
    };
    struct Shot {
        std::string file, scene;
        double gameTime = 0;
        std::vector<Line> lines;
        bool listed = true;
    };
    std::vector<Shot> shots_;
    std::vector<Line> pending_;
};

}  // namespace runner
