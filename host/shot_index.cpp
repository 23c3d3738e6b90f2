#include "host/shot_index.h"

#include <cstdio>

#include "engine/files.h"

namespace runner {

namespace {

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

void appendLines(std::string& page, const std::vector<std::string>& lines) {
    if (lines.empty()) return;
    page += "<pre>";
    for (const std::string& line : lines) page += escaped(line) + "\n";
    page += "</pre>\n";
}

}  // namespace

void ShotIndex::traceLine(const std::string& line) {
    pending_.push_back(line);
}

void ShotIndex::shot(const std::string& file, const std::string& scene, double gameTime) {
    shots_.push_back({file, scene, gameTime, std::move(pending_)});
    pending_.clear();
}

std::string ShotIndex::html(const std::string& title) const {
    std::string page =
        "<!DOCTYPE html>\n<html><head><meta charset=\"utf-8\"><title>" + escaped(title) +
        "</title>\n<style>body{font-family:sans-serif;margin:1em}section{border-top:1px solid #999;padding:.5em 0}"
        "img{max-width:384px;border:1px solid #444;float:left;margin-right:1em}pre{font-size:12px;overflow:auto}"
        "section::after{content:\"\";display:block;clear:both}</style></head><body>\n<h1>" +
        escaped(title) + "</h1>\n";
    int number = 0;
    for (const Shot& s : shots_) {
        char time[32];
        std::snprintf(time, sizeof time, "%.2f", s.gameTime);
        const std::string id = "shot" + std::to_string(++number);
        page += "<section id=\"" + id + "\"><h2><a href=\"#" + id + "\">" + std::to_string(number) + ". " +
                escaped(s.file) + "</a></h2>\n<p>scene " + escaped(s.scene) + ", game time " + time +
                " s</p>\n<a href=\"" + escaped(s.file) + "\"><img src=\"" + escaped(s.file) +
                "\" loading=\"lazy\" alt=\"" + escaped(s.file) + "\"></a>\n";
        appendLines(page, s.lines);
        page += "</section>\n";
    }
    if (!pending_.empty()) {
        page += "<section><h2>after the last shot</h2>\n";
        appendLines(page, pending_);
        page += "</section>\n";
    }
    page += "</body></html>\n";
    return page;
}

bool ShotIndex::write(const std::string& dir, const std::string& title) const {
    return eng::Files::writeAtomic(eng::Files::join(dir, "index.html"), html(title));
}

}  // namespace runner
