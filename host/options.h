// Option values shared by the runner and the desktop host.
#pragma once

#include <functional>
#include <string>

#include "engine/geometry.h"

namespace runner {

struct Options;

// A whole, finite number.
bool parseNumber(const char* text, double& out);
// "WxH", each 1..8192.
bool parseSize(const std::string& text, eng::Size& out);

enum class OptionRead {
    NotShared,  // none of the options below: the host's own, or unknown
    Read,
    Bad,  // reported on standard error as "PROGRAM: ..."
};
// The options every host reads the same way: --size WxH, --out DIR,
// --writable DIR, --assets DIR|ZIP (an archive that cannot be read is
// refused), --online, --full-redraw. `value(what)` hands out the
// option's argument.
OptionRead readSharedOption(const std::string& option, const std::function<const char*(const char* what)>& value,
                            Options& o, const char* program);

}  // namespace runner
