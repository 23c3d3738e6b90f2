// The writable directory, asset search paths, safe path joining and the one
// way files are read.
//
// Every file the game reads may come from outside it (downloaded posters, the
// settings file, asset files a modder or a broken install left), so reading
// is bounded: only regular files are opened (without blocking, so a FIFO or a
// device cannot hang the game), the size is checked against the cap of the
// file's kind before anything is read, and never more than the cap is read.
// Asset names are confined to the asset folders. Assets come from a list of
// sources (folders, zip archives: engine/asset_source.h) read the same way.
#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace eng {

class AssetSource;

// What a file holds; each kind has its own size cap (see Files::capFor).
enum class FileKind {
    Picture,       // PNG or JPEG
    Plist,         // particle property lists
    SkeletonJson,  // skeleton JSON
    Atlas,         // texture atlas text
    Settings,      // the settings store
    Other,         // anything else
};

enum class ReadStatus {
    Ok,
    Missing,     // no such file (or a path component is missing)
    NotRegular,  // a FIFO, device, socket or directory
    TooLarge,    // larger than the cap of its kind
    Unreadable,  // permissions, I/O error
};

struct ReadResult {
    ReadStatus status = ReadStatus::Missing;
    std::string data;    // the whole file when status is Ok
    std::string reason;  // for logs, when status is not Ok
    explicit operator bool() const { return status == ReadStatus::Ok; }
};

class Files {
public:
    static Files& instance();

    // Always ends with a separator. Creates the directory when missing.
    // Until the host or the runner sets one it is empty (and the settings
    // store is not persisted). Thread-safe.
    void setWritablePath(const std::string& dir);
    std::string getWritablePath() const;

    // The asset search list, first match wins. Each path opens as its
    // source (openAssetSource: a zip archive for a regular file, a folder
    // otherwise); an unusable archive is logged and left out. assetPaths()
    // gives where each source of the list is (AssetSource::where: folders
    // with a trailing separator), so a left-out archive is not among them.
    void setAssetPaths(const std::vector<std::string>& paths);
    void addAssetPath(const std::string& path);
    const std::vector<std::string>& assetPaths() const;
    // The same list from sources made by the caller (a phone's asset
    // manager, bytes in memory).
    void setAssetSources(const std::vector<std::shared_ptr<AssetSource>>& sources);
    void addAssetSource(std::shared_ptr<AssetSource> source);
    // The locator of an asset found in the sources (a file path, or
    // "<archive>!/<entry>"; read() reads either), or nullopt. Names that are
    // not confined (see isConfinedName) are refused with a log line.
    std::optional<std::string> findAsset(const std::string& name) const;
    // Finds and reads an asset (findAsset, then read with the kind's cap).
    ReadResult readAsset(const std::string& name, FileKind kind) const;
    // The asset name of `name` in the folder of the asset `besideAsset` (an
    // atlas page beside its atlas): nullopt when `name` is not confined.
    static std::optional<std::string> assetBeside(const std::string& besideAsset, const std::string& name);

    // dir + name with exactly one separator between them.
    static std::string join(const std::string& dir, const std::string& name);
    // For names that come from outside the program: nullopt when the name is
    // empty, absolute, or would leave `dir` ("..", separators).
    static std::optional<std::string> joinInside(const std::string& dir, const std::string& name);
    // A single path component: not empty, not "." or "..", no separators.
    static bool isPlainName(const std::string& name);
    // An asset name that stays inside the asset folders: relative, not
    // empty, no ".." component, no backslash or NUL.
    static bool isConfinedName(const std::string& name);
    static bool exists(const std::string& path);
    static bool isAbsolute(const std::string& path);

    // Size caps per kind, in bytes: the one place they are chosen.
    static std::size_t capFor(FileKind kind);
    // The kind a file name suggests (by extension; "settings.ini" is the
    // settings file); Other when nothing matches.
    static FileKind kindOf(const std::string& path);
    // Bounded read of a whole file (see the top of this header), or of an
    // asset source's locator through its source. Every refusal but Missing
    // is logged.
    static ReadResult read(const std::string& path, FileKind kind);
    static ReadResult read(const std::string& path, std::size_t cap);
    // read(path, kindOf(path)); nullopt when it was not read.
    static std::optional<std::string> readAll(const std::string& path);
    // Atomic write: temporary file in the same directory, then rename.
    static bool writeAtomic(const std::string& path, const std::string& data);
    // The temporary file of writeAtomic(path) is path + kTempInfix + a
    // suffix of its own; one a killed process left behind keeps that name.
    static constexpr const char* kTempInfix = ".tmp-";

    // Tests: called between the complete write of the temporary file and the
    // rename; returning false abandons the write there, as a process killed
    // at that moment would. Empty function removes the hook.
    using BeforeRenameHook = std::function<bool(const std::string& tempPath, const std::string& finalPath)>;
    static void setBeforeRenameHook(BeforeRenameHook hook);

private:
    Files() = default;
};

}  // namespace eng
