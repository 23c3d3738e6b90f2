/*
 * Opens places that assets can be read from, a folder, a zip archive or a map in memory, behind
 * one interface. A reader first asks locate() to turn an asset name into a locator, then hands
 * that locator to read() with a size cap. Folder locators are plain paths that go through Files,
 * while the other two write theirs as where, "!/" and the entry name. Zip and memory entries are
 * indexed under their canonical names when the source is built, and looked up under the same form.
 * Failures come back as a status with a reason, not as exceptions.
 */
#include "engine/asset_source.h"

#include <sys/stat.h>
#include <zip.h>

#include <mutex>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "bounded_open.h"
#include "engine/log.h"

namespace eng {
namespace {

// An entry name as a folder would resolve it: empty and "." components
// dropped. Nullopt when the name is not confined (absolute, a ".."
// component, a backslash or NUL) or names nothing (a folder entry).
std::optional<std::string> canonicalName(const std::string& name) {
    // Confinement is checked on the raw name, before any component is dropped, so the loop below
    // need not deal with "..".
    if (!Files::isConfinedName(name)) return std::nullopt;
    std::string out;
    std::size_t start = 0;
    // Running up to and including size() lets the last component through when no slash follows it.
    // For "a//./b" the parts are "a", "", "." and "b", which gives "a/b".
    while (start <= name.size()) {
        std::size_t end = name.find('/', start);
        if (end == std::string::npos) end = name.size();
        std::string_view part(name.data() + start, end - start);
        if (!part.empty() && part != ".") {
            if (!out.empty()) out.push_back('/');
            out.append(part);
        }
        start = end + 1;
    }
    // The test for an empty result comes first because back() must not be called on an empty name.
    // The trailing slash has to be looked for in the original name, since the loop has already
    // dropped it from the result.
    if (out.empty() || name.back() == '/') return std::nullopt;
    return out;
}

// Builds the result of a failed read. A missing entry is not logged, only reported through the
// status; the other refusals leave a log line.
ReadResult refusal(const std::string& locator, ReadStatus status, std::string why) {
    ReadResult result;
    result.status = status;
    result.reason = std::move(why);
    if (status != ReadStatus::Missing) log("files: not reading %s: %s", locator.c_str(), result.reason.c_str());
    return result;
}

// ---- folder ------------------------------------------------------------------

class FolderSource final : public AssetSource {
public:
    explicit FolderSource(std::string dir) : dir_(std::move(dir)) {
        // An empty folder stays empty; adding the slash would turn it into the root of the file
        // system.
        if (!dir_.empty() && dir_.back() != '/') dir_.push_back('/');
    }
    const std::string& where() const override { return dir_; }
    std::optional<std::string> locate(const std::string& name) const override {
        std::string full = Files::join(dir_, name);
        if (Files::exists(full)) return full;
        return std::nullopt;
    }
    // A folder's locator is an ordinary path with no prefix to recognise it by, so this source
    // claims none.
    bool owns(const std::string&) const override { return false; }
    ReadResult read(const std::string& locator, std::size_t cap) const override { return Files::read(locator, cap); }

private:
    std::string dir_;
};

// ---- entries under a prefix (zip and memory share the locator form) ------------

class PrefixedSource : public AssetSource {
public:
    // The prefix is built from the member, not from the parameter, which has been moved from by
    // then. This relies on where_ being declared before prefix_.
    explicit PrefixedSource(std::string where) : where_(std::move(where)), prefix_(where_ + "!/") {}
    const std::string& where() const override { return where_; }
    bool owns(const std::string& locator) const override {
        // The locator must be longer than the prefix, so a bare "pack.zip!/" with no entry name is
        // not owned.
        return locator.size() > prefix_.size() && locator.compare(0, prefix_.size(), prefix_) == 0;
    }

protected:
    std::string locatorOf(const std::string& entry) const { return prefix_ + entry; }
    // Expects a locator that owns() accepts. The prefix is cut off by length without being
    // compared, and substr throws when the locator is shorter than that.
    std::string entryOf(const std::string& locator) const { return locator.substr(prefix_.size()); }

private:
    std::string where_;
    std::string prefix_;
};

// ---- zip -----------------------------------------------------------------------

class ZipSource final : public PrefixedSource {
public:
    // Takes over the open archive, which must not be discarded by the caller afterwards. The index
    // does not change after this, so lookups in it need no lock.
    ZipSource(std::string path, zip_t* archive, std::unordered_map<std::string, zip_uint64_t> index)
        : PrefixedSource(std::move(path)), archive_(archive), index_(std::move(index)) {}
    ~ZipSource() override { zip_discard(archive_); }
    ZipSource(const ZipSource&) = delete;
    ZipSource& operator=(const ZipSource&) = delete;

    std::optional<std::string> locate(const std::string& name) const override {
        std::optional<std::string> entry = canonicalName(name);
        if (!entry || !index_.count(*entry)) return std::nullopt;
        return locatorOf(*entry);
    }

    // Reads a whole entry or refuses it; a partial one is never returned. The size in the
    // directory is checked against the cap before the buffer is allocated, and the bytes delivered
    // are then checked against that size.
    ReadResult read(const std::string& locator, std::size_t cap) const override {
        auto it = index_.find(entryOf(locator));
        if (it == index_.end()) return refusal(locator, ReadStatus::Missing, "no such entry");
        // libzip's archive handle is not safe for two threads at once.
        std::lock_guard lock(mutex_);
        zip_stat_t st;
        zip_stat_init(&st);
        if (zip_stat_index(archive_, it->second, 0, &st) != 0 || !(st.valid & ZIP_STAT_SIZE))
            return refusal(locator, ReadStatus::Unreadable, std::string("no size in the archive's directory: ") +
                                                                zip_strerror(archive_));
        if (st.size > cap) return refusal(locator, ReadStatus::TooLarge, overTheCap(st.size, cap));
        zip_file_t* file = zip_fopen_index(archive_, it->second, 0);
        if (!file) return refusal(locator, ReadStatus::Unreadable, zip_strerror(archive_));
        // Closes the entry on every return below. It is declared after the lock and so destroyed
        // before it, which keeps zip_fclose under the mutex too.
        struct Closer {
            zip_file_t* f;
            ~Closer() { zip_fclose(f); }
        } closer{file};
        // One byte past the stated size, to notice an entry longer than the
        // directory says; never more than cap + 1 in all.
        ReadResult result;
        // With a stated size of 100 the buffer holds 101 bytes: 101 read means the entry is too
        // long, 40 means it was cut short, and exactly 100 is accepted.
        result.data.resize(std::size_t(st.size) + 1);
        std::size_t got = 0;
        // zip_fread may deliver less than asked for, so reading goes on until the buffer is full
        // or the entry ends.
        while (got < result.data.size()) {
            zip_int64_t n = zip_fread(file, result.data.data() + got, result.data.size() - got);
            if (n < 0) return refusal(locator, ReadStatus::Unreadable, zip_file_strerror(file));
            if (n == 0) break;
            got += std::size_t(n);
        }
        if (got > st.size)
            return refusal(locator, ReadStatus::Unreadable, "longer than the archive's directory says (" +
                                                                std::to_string(st.size) + " bytes)");
        if (got < st.size)
            return refusal(locator, ReadStatus::Unreadable, "ends after " + std::to_string(got) + " of " +
                                                                std::to_string(st.size) + " bytes");
        // Cuts off the extra byte that was there to detect an overlong entry.
        result.data.resize(got);
        result.status = ReadStatus::Ok;
        return result;
    }

private:
    zip_t* archive_;
    std::unordered_map<std::string, zip_uint64_t> index_;
    mutable std::mutex mutex_;
};

// ---- memory --------------------------------------------------------------------

class MemorySource final : public PrefixedSource {
public:
    MemorySource(std::string where, std::map<std::string, std::string> entries)
        : PrefixedSource("mem:" + std::move(where)), entries_(std::move(entries)) {}
    std::optional<std::string> locate(const std::string& name) const override {
        std::optional<std::string> entry = canonicalName(name);
        if (!entry || !entries_.count(*entry)) return std::nullopt;
        return locatorOf(*entry);
    }
    // Gives the caller a copy of the entry, so the source can be read again. The cap is checked
    // before copying.
    ReadResult read(const std::string& locator, std::size_t cap) const override {
        auto it = entries_.find(entryOf(locator));
        if (it == entries_.end()) return refusal(locator, ReadStatus::Missing, "no such entry");
        if (it->second.size() > cap) return refusal(locator, ReadStatus::TooLarge, overTheCap(it->second.size(), cap));
        ReadResult result;
        result.status = ReadStatus::Ok;
        result.data = it->second;
        return result;
    }

private:
    std::map<std::string, std::string> entries_;
};

// Logs the refusal and returns null, so that callers can refuse in one statement. The reason is
// also stored when the caller passed somewhere to put it.
std::shared_ptr<AssetSource> refuseArchive(const std::string& path, const std::string& why, std::string* out) {
    log("files: refusing asset archive %s: %s", path.c_str(), why.c_str());
    if (out) *out = why;
    return nullptr;
}

// zip_fdopen reports only a number, so an error object is made from it to get the text. The text
// belongs to that object and is copied before zip_error_fini frees it.
std::string zipErrorText(int code) {
    zip_error_t error;
    zip_error_init_with_code(&error, code);
    std::string text = zip_error_strerror(&error);
    zip_error_fini(&error);
    return text;
}

}  // namespace

std::shared_ptr<AssetSource> folderAssetSource(const std::string& dir) {
    return std::make_shared<FolderSource>(dir);
}

// Names that are not confined, or that name a folder, are left out without a log line. When two
// names have the same canonical form, the first in map order stays: of "a//b" and "a/b" that is
// "a//b", as '/' sorts before 'b'.
std::shared_ptr<AssetSource> memoryAssetSource(const std::string& where, std::map<std::string, std::string> entries) {
    std::map<std::string, std::string> kept;
    for (auto& [name, bytes] : entries) {
        if (std::optional<std::string> entry = canonicalName(name)) kept.emplace(*entry, std::move(bytes));
    }
    return std::make_shared<MemorySource>(where, std::move(kept));
}

// Checks the file, hands its descriptor to libzip and indexes the entry names; no entry is
// decompressed here. Returns null, with the reason in why if given, when the archive as a whole is
// refused. A single bad name only costs that entry.
std::shared_ptr<AssetSource> zipAssetSource(const std::string& path, std::string* why, std::uint64_t archiveCap) {
    BoundedFile file = openBounded(path, archiveCap);
    if (!file) return refuseArchive(path, file.reason, why);
    int error = 0;
    // Without libzip's stricter consistency checks: they refuse archives
    // that common archivers write (entries streamed with their sizes after
    // the data). An entry whose data disagrees with the directory is
    // refused when it is read. On success the archive owns the descriptor.
    zip_t* archive = zip_fdopen(file.fd(), 0, &error);
    if (!archive) return refuseArchive(path, "not a zip archive (" + zipErrorText(error) + ")", why);
    // Must come only after zip_fdopen has succeeded. Before that the descriptor still belongs to
    // file, and keeping it there afterwards would close it twice.
    file.release();
    zip_int64_t count = zip_get_num_entries(archive, 0);
    if (count < 0 || std::uint64_t(count) > kAssetArchiveMaxEntries) {
        // No ZipSource owns the archive yet, so it has to be discarded by hand.
        zip_discard(archive);
        return refuseArchive(path, std::to_string(count) + " entries, over the limit of " +
                                       std::to_string(kAssetArchiveMaxEntries), why);
    }
    std::unordered_map<std::string, zip_uint64_t> index;
    std::size_t refused = 0;
    for (zip_uint64_t i = 0; i < zip_uint64_t(count); ++i) {
        // Raw names are the bytes as stored, without conversion between character sets, so lookups
        // match byte for byte.
        const char* raw = zip_get_name(archive, i, ZIP_FL_ENC_RAW);
        if (!raw) continue;
        std::string name(raw);
        // Folder entries are skipped here because canonicalName refuses them as well, and they
        // would otherwise be counted and logged as bad names.
        if (!name.empty() && name.back() == '/') continue;  // a folder
        std::optional<std::string> entry = canonicalName(name);
        if (!entry) {
            // A few names tell what is wrong; a hostile archive does not
            // flood the log.
            if (++refused <= 8) log("files: %s: leaving out entry '%s' (absolute, or leaves the archive)", path.c_str(),
                                    name.c_str());
            continue;
        }
        // Duplicates are judged by canonical name, so "./a" and "a" collide. emplace leaves the
        // existing entry in place.
        if (!index.emplace(*entry, i).second)
            log("files: %s: entry '%s' is there twice, the first is used", path.c_str(), entry->c_str());
    }
    // With 20 bad names the log gets 8 lines from the loop and then this total of 20.
    if (refused > 8) log("files: %s: %zu entries left out in all", path.c_str(), refused);
    return std::make_shared<ZipSource>(path, archive, std::move(index));
}

// A regular file, also one reached through a symbolic link, is opened as a zip archive. Anything
// else, even a path that does not exist, becomes a folder source, and why is then left untouched.
std::shared_ptr<AssetSource> openAssetSource(const std::string& path, std::string* why) {
    // stat fails on a file name with a slash after it, so trailing slashes are removed for the
    // test; a lone "/" is kept.
    std::string plain = path;
    while (plain.size() > 1 && plain.back() == '/') plain.pop_back();
    struct stat st {};
    if (!plain.empty() && ::stat(plain.c_str(), &st) == 0 && S_ISREG(st.st_mode)) return zipAssetSource(plain, why);
    return folderAssetSource(path);
}

}  // namespace eng
