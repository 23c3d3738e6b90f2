// Option values shared by the runner and the desktop host.
#pragma once

#include <string>

#include "engine/geometry.h"

namespace runner {

// A whole, finite number.
bool parseNumber(const char* text, double& out);
// "WxH", each 1..8192.
bool parseSize(const std::string& text, eng::Size& out);

}  // namespace runner
