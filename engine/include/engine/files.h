// The writable directory, asset search paths and safe path joining.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace eng {

class Files {
public:
    static Files& instance();

    // Always ends with a separator. Creates the directory when missing.
    // Until the host or the runner sets one it is empty (and the settings
    // store is not persisted). Thread-safe.
    void setWritablePath(const std::string& dir);
    std::string getWritablePath() const;

    void setAssetPaths(const std::vector<std::string>& dirs);
    void addAssetPath(const std::string& dir);
    const std::vector<std::string>& assetPaths() const;
    // Full path of an asset found on the search path, or nullopt.
    std::optional<std::string> findAsset(const std::string& name) const;

    // dir + name with exactly one separator between them.
    static std::string join(const std::string& dir, const std::string& name);
    // For names that come from outside the program: nullopt when the name is
    // empty, absolute, or would leave `dir` ("..", separators).
    static std::optional<std::string> joinInside(const std::string& dir, const std::string& name);
    // A single path component: not empty, not "." or "..", no separators.
    static bool isPlainName(const std::string& name);
    static bool exists(const std::string& path);
    static bool isAbsolute(const std::string& path);
    // Reads a whole file; nullopt when unreadable.
    static std::optional<std::string> readAll(const std::string& path);
    // Atomic write: temporary file in the same directory, then rename.
    static bool writeAtomic(const std::string& path, const std::string& data);

    // Tests: called between the complete write of the temporary file and the
    // rename; returning false abandons the write there, as a process killed
    // at that moment would. Empty function removes the hook.
    using BeforeRenameHook = std::function<bool(const std::string& tempPath, const std::string& finalPath)>;
    static void setBeforeRenameHook(BeforeRenameHook hook);

private:
    Files() = default;
};

}  // namespace eng
