// A small JSON reader for what the engine needs from skeleton files: the
// member names of one object. Input is untrusted: nesting depth and length
// are bounded and every malformed text is refused.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace eng::json {

// Member names of the object at `path` (keys from the top-level object
// down), in file order; nullopt when the text is not valid JSON or the path
// does not name an object.
std::optional<std::vector<std::string>> objectKeys(const std::string& text, const std::vector<std::string>& path);

}  // namespace eng::json
