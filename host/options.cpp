/*
 * Turns command-line text into checked option values for every program that shares these options.
 * The caller passes one option word with a callback that fetches its argument; the text goes
 * through the number and size parsers and lands in Options, and the result says whether the word
 * was used, refused or left to the caller.
 */
#include "host/options.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "engine/asset_source.h"

#include "host/runner.h"

namespace runner {

// The whole text must be used up: "" and "3s" fail, and so do "inf", "nan" and the overflowing
// "1e999". On failure out may still have been overwritten.
bool parseNumber(const char* text, double& out) {
    char* end = nullptr;
    out = std::strtod(text, &end);
    return end && end != text && *end == '\0' && std::isfinite(out);
}

// Splits at the first 'x', so "1x2x3" fails on "2x3". The result is left untouched unless both
// halves pass.
bool parseSize(const std::string& text, eng::Size& out) {
    auto x = text.find('x');
    if (x == std::string::npos) return false;
    double w = 0, h = 0;
    if (!parseNumber(text.substr(0, x).c_str(), w) || !parseNumber(text.substr(x + 1).c_str(), h)) return false;
    if (!(w >= 1 && h >= 1 && w <= 8192 && h <= 8192)) return false;
    out = {float(w), float(h)};
    return true;
}

OptionRead readSharedOption(const std::string& option, const std::function<const char*(const char* what)>& value,
                            Options& o, const char* program) {
    if (option == "--size") {
        if (!parseSize(value("WxH"), o.size)) {
            std::fprintf(stderr, "%s: --size is WIDTHxHEIGHT, e.g. 768x1024\n", program);
            return OptionRead::Bad;
        }
    } else if (option == "--out") {
        o.outDir = value("a directory");
    } else if (option == "--writable") {
        o.writableDir = value("a directory");
    } else if (option == "--assets") {
        // A folder, or a zip archive holding the same files; an archive the
        // game could not read is refused here rather than played as
        // placeholders.
        o.assetsDir = value("a folder or a zip archive");
        // With an error code the test does not throw. A folder or a missing path passes here;
        // Runner::start checks that the path exists.
        std::error_code ec;
        if (std::filesystem::is_regular_file(o.assetsDir, ec)) {
            std::string why;
            if (!eng::zipAssetSource(o.assetsDir, &why)) {
                std::fprintf(stderr, "%s: --assets %s: %s\n", program, o.assetsDir.c_str(), why.c_str());
                return OptionRead::Bad;
            }
        }
    } else if (option == "--online") {
        o.online = true;
    } else if (option == "--full-redraw") {
        o.fullRedraw = true;
    } else {
        return OptionRead::NotShared;
    }
    return OptionRead::Read;
}

}  // namespace runner
