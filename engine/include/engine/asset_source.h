// Where the game's assets come from: a folder (a desktop install), a zip
// archive (the art packed in one file, as a phone's package holds it), or
// bytes held in memory (tests, fuzzing). A phone's build adds one over its
// platform's asset manager. The file layer (engine/files.h) keeps an ordered
// list of sources and asks them in turn.
//
// A source hands out a locator for each asset it holds: a file path for a
// folder, "<archive>!/<entry>" for an archive entry. Files::read takes either,
// so every asset read, from any source, is bounded the same way: the size is
// checked against the kind's cap before anything is read, and never more
// than the cap is read.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "engine/files.h"

namespace eng {

class AssetSource {
public:
    virtual ~AssetSource() = default;
    // The folder (with a trailing separator) or the archive's path, as the
    // source was opened; for logs and Files::assetPaths.
    virtual const std::string& where() const = 0;
    // The locator of `name`, a confined asset name (Files::isConfinedName),
    // when this source holds it.
    virtual std::optional<std::string> locate(const std::string& name) const = 0;
    // Whether `locator` is one this source handed out and reads itself.
    // Folders answer false: their locators are plain file paths.
    virtual bool owns(const std::string& locator) const = 0;
    // Bounded read of one of this source's own locators (Files::read calls it
    // for locators the source owns). Refusals but Missing are logged.
    virtual ReadResult read(const std::string& locator, std::size_t cap) const = 0;
};

// A zip archive is opened only when it is a regular file of at most this
// size (a phone package's art is a fraction of it) with at most
// kAssetArchiveMaxEntries entries.
inline constexpr std::uint64_t kAssetArchiveCap = std::uint64_t(1) << 30;
inline constexpr std::uint64_t kAssetArchiveMaxEntries = 200000;

// A folder, read through the file system; it need not exist yet.
std::shared_ptr<AssetSource> folderAssetSource(const std::string& dir);
// A zip archive through libzip: its directory is read and checked once, at
// opening. Entries whose names are not confined are left out (logged); an
// archive that is not a regular file, is over the cap, or is not a sound zip
// archive is refused: null, with the reason logged and put in `why`.
std::shared_ptr<AssetSource> zipAssetSource(const std::string& path, std::string* why = nullptr,
                                            std::uint64_t archiveCap = kAssetArchiveCap);
// Named byte strings; `where` names the source in locators and logs.
std::shared_ptr<AssetSource> memoryAssetSource(const std::string& where, std::map<std::string, std::string> entries);
// A regular file opens as an archive; anything else (a folder, a path not
// there yet) as a folder. Null, as zipAssetSource, for an unusable archive.
std::shared_ptr<AssetSource> openAssetSource(const std::string& path, std::string* why = nullptr);

}  // namespace eng
