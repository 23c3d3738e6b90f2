#include "host/options.h"

#include <cstdlib>

namespace runner {

bool parseNumber(const char* text, double& out) {
    char* end = nullptr;
    out = std::strtod(text, &end);
    return end && end != text && *end == '\0';
}

bool parseSize(const std::string& text, eng::Size& out) {
    auto x = text.find('x');
    if (x == std::string::npos) return false;
    double w = 0, h = 0;
    if (!parseNumber(text.substr(0, x).c_str(), w) || !parseNumber(text.substr(x + 1).c_str(), h)) return false;
    if (!(w >= 1 && h >= 1 && w <= 8192 && h <= 8192)) return false;
    out = {float(w), float(h)};
    return true;
}

}  // namespace runner
