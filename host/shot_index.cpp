/*
 * Gathers trace lines and shots during a run and renders them as one HTML page. traceLine() puts
 * lines in pending_, and shot() moves them into the new shot, so a line belongs to the first shot
 * taken after it. html() changes no state, numbers the listed shots afresh and hands the lines of
 * unlisted ones on to the next section.
 */
#include "host/shot_index.h"

#include <cstdio>

#include "engine/files.h"

namespace runner {

namespace {

// Works character by character, so the & of an inserted entity is not escaped again. The quote
// matters because the results also go into href, src and alt attributes.
std::string escaped(const std::string& text) {
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        switch (c) {
            case '&': out += "&amp;"; break;
            case '<': out += "&lt;"; break;
            case '>': out += "&gt;"; break;
            case '"': out += "&quot;"; break;
            default: out += c;
        }
    }
    return out;
}

std::string seconds(double s) {
    char text[32];
    std::snprintf(text, sizeof text, "%.2f", s);
    return text;
}

// How many times lines[at, at + length) follows itself from `at` on.
template <class Lines>
std::size_t repeats(const Lines& lines, std::size_t at, std::size_t length) {
    // Only texts are compared, not times, and `length` must be at least 1 for the loop to end. For
    // A B A B A with length 2 from 0, the second block matches, a third would need 6 lines, and
    // the result is 2.
    std::size_t n = 1;
    while (at + (n + 1) * length <= lines.size()) {
        for (std::size_t k = 0; k < length; ++k) {
            if (lines[at + n * length + k].text != lines[at + k].text) return n;
        }
        ++n;
    }
    return n;
}

// A template, as ShotIndex::Line is private and cannot be named here.
template <class Lines>
void appendLines(std::string& page, const Lines& lines) {
    if (lines.empty()) return;
    page += "<pre>";
    for (std::size_t i = 0; i < lines.size();) {
        // A line, or a pair of lines, repeating: once, with the count.
        std::size_t length = 1, times = repeats(lines, i, 1);
        // Pairs are tried only when the single line does not repeat, so A A A A is listed as 4
        // times A, not as 2 pairs.
        if (times == 1 && i + 1 < lines.size()) {
            const std::size_t pairs = repeats(lines, i, 2);
            if (pairs > 1) {
                length = 2;
                times = pairs;
            }
        }
        page += seconds(lines[i].gameTime) + " s  " + escaped(lines[i].text);
        for (std::size_t k = 1; k < length; ++k) page += " | " + escaped(lines[i + k].text);
        // A B A B A B gives length 2, times 3 and end 6: lines[5] holds the time shown as the
        // last.
        const std::size_t end = i + times * length;
        if (times > 1)
            page += "  (" + std::to_string(times) + " times, to " + seconds(lines[end - 1].gameTime) + " s)";
        page += "\n";
        i = end;
    }
    page += "</pre>\n";
}

}  // namespace

void ShotIndex::traceLine(const std::string& line, double gameTime) {
    pending_.push_back({line, gameTime});
}

std::size_t ShotIndex::shot(const std::string& file, const std::string& scene, double gameTime) {
    shots_.push_back({file, scene, gameTime, std::move(pending_), true});
    // A moved-from vector has no promised content, so it is emptied before it collects again.
    pending_.clear();
    return shots_.size() - 1;
}

void ShotIndex::unlist(std::size_t place) {
    if (place < shots_.size()) shots_[place].listed = false;
}

std::string ShotIndex::html(const std::string& title) const {
    std::string page =
        "<!DOCTYPE html>\n<html><head><meta charset=\"utf-8\"><title>" + escaped(title) +
        "</title>\n<style>body{font-family:sans-serif;margin:1em}section{border-top:1px solid #999;padding:.5em 0}"
        "img{max-width:384px;border:1px solid #444;float:left;margin-right:1em}pre{font-size:12px;overflow:auto}"
        "section::after{content:\"\";display:block;clear:both}</style></head><body>\n<h1>" +
        escaped(title) + "</h1>\n";
    int number = 0;
    // The lines of shots left out, for the next one listed.
    std::vector<Line> carried;
    for (const Shot& s : shots_) {
        if (!s.listed) {
            carried.insert(carried.end(), s.lines.begin(), s.lines.end());
            continue;
        }
        const std::string time = seconds(s.gameTime);
        const std::string id = "shot" + std::to_string(++number);
        page += "<section id=\"" + id + "\"><h2><a href=\"#" + id + "\">" + std::to_string(number) + ". " +
                escaped(s.file) + "</a></h2>\n<p>scene " + escaped(s.scene) + ", game time " + time +
                " s</p>\n<a href=\"" + escaped(s.file) + "\"><img src=\"" + escaped(s.file) +
                "\" loading=\"lazy\" alt=\"" + escaped(s.file) + "\"></a>\n";
        if (carried.empty()) {
            appendLines(page, s.lines);
        } else {
            // The carried lines are older, so they come first.
            carried.insert(carried.end(), s.lines.begin(), s.lines.end());
            appendLines(page, carried);
            carried.clear();
        }
        page += "</section>\n";
    }
    // Lines of unlisted shots at the end have no later shot to go to; they close the page with the
    // pending ones.
    carried.insert(carried.end(), pending_.begin(), pending_.end());
    if (!carried.empty()) {
        page += "<section><h2>after the last shot</h2>\n";
        appendLines(page, carried);
        page += "</section>\n";
    }
    page += "</body></html>\n";
    return page;
}

bool ShotIndex::write(const std::string& dir, const std::string& title) const {
    return eng::Files::writeAtomic(eng::Files::join(dir, "index.html"), html(title));
}

}  // namespace runner
