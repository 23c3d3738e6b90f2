// Sizes of the placeholders drawn for pictures missing from the assets.
#pragma once

#include <optional>
#include <string>

#include "engine/geometry.h"

namespace eng {

std::optional<Size> builtInPlaceholderSize(const std::string& name);

}  // namespace eng
