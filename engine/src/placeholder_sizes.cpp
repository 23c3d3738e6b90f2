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
        {"black_screen.png", {768, 1024}},
        {"loading_bg.png", {768, 1024}},
        {"recipe_alert.png", {768, 1024}},
        {"recipe_alert_1.png", {768, 1024}},
        {"recipe_alert_2.png", {768, 1024}},
        {"recipe_alert_3.png", {768, 1024}},
        {"selection_bg.png", {768, 1024}},
        {"splash_bg.png", {768, 1024}},
        {"screen4_bg.png", {768, 1024}},
        {"screen4_bg1.png", {768, 1024}},
        {"screen4_bg_door1.png", {768, 1024}},
    };
    auto it = table.find(name);
    if (it == table.end()) return std::nullopt;
    return it->second;
}

}  // namespace eng
