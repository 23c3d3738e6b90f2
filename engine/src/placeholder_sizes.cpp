// The art is not part of this tree. Pictures that the scenes lay out as
// layers of the 768 x 1024 design canvas get placeholders of the layer's
// size, so that a scene rendered without its art still stacks its layers the
// way the art does (what stands behind a layer is hidden by it, what stands
// in front shows):
// - full-screen pictures (backgrounds, the oven's front and door, dimmers,
//   the recipe-done cards) are canvas-sized;
// - full-width pictures are canvas-wide and as high as their place makes
//   them: the tables stand on the bottom edge and reach twice the height of
//   their centre (of the centres the scenes use, the highest), the serving
//   scene's top crop hangs from the top edge and reaches twice as far down as
//   its centre lies.
// Every other picture falls back to the cache's default size (64 x 64).
#include "placeholder_sizes.h"

#include <map>

namespace eng {

std::optional<Size> builtInPlaceholderSize(const std::string& name) {
    static const std::map<std::string, Size> table = {
        // full screen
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
        {"screen4_bg_door.png", {768, 1024}},
        {"screen4_bg_door1.png", {768, 1024}},
        // tables: centres at 445 (bg1_table), 324 (bg_table), 273 (eat_table)
        // and 175 (splash_table)
        {"bg1_table.png", {768, 890}},
        {"bg_table.png", {768, 648}},
        {"eat_table.png", {768, 546}},
        {"splash_table.png", {768, 350}},
        // the serving scene's top crop: centre 255 below the top edge
        {"bursh_Screen_Crop.png", {768, 510}},
    };
    auto it = table.find(name);
    if (it == table.end()) return std::nullopt;
    return it->second;
}

}  // namespace eng
