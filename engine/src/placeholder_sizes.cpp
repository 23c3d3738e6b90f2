// The art is not part of this tree. Pictures that the scenes stretch over the
// whole design canvas get a canvas-sized placeholder, so that a scene rendered
// without its art still shows its layout; every other picture falls back to
// the cache's default size.
#include "placeholder_sizes.h"

#include <map>

namespace eng {

std::optional<Size> builtInPlaceholderSize(const std::string& name) {
    static const std::map<std::string, Size> table = {
        {"bg.png", {768, 1024}},
        {"bg1.png", {768, 1024}},
        {"loading_bg.png", {768, 1024}},
        {"recipe_alert.png", {768, 1024}},
        {"screen4_bg.png", {768, 1024}},
        {"screen4_bg1.png", {768, 1024}},
        {"screen4_bg_door1.png", {768, 1024}},
    };
    auto it = table.find(name);
    if (it == table.end()) return std::nullopt;
    return it->second;
}

}  // namespace eng
