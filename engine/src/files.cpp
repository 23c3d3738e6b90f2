/*
 * Finds assets by relative name, reads files under a size cap and replaces files through a
 * temporary copy. Asset lookup and capped reads ask the configured sources in order; a path that
 * no source owns is read from disk through openBounded, which vets the opened descriptor before a
 * byte is read. The writable path, the source list and the rename hook sit in one process-wide
 * state behind a mutex. Its users copy what they need under the lock and do file work after
 * letting it go. Set up the sources before looking up names, since a lookup sees only the list of
 * that moment.
 */
#include "engine/files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cstdint>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <mutex>

#include "bounded_open.h"
#include "engine/asset_source.h"
#include "engine/log.h"

namespace eng {

namespace {

// `assets` and `sources` run in parallel: entry i of both describes the same source, so both must
// change under one hold of the mutex.
struct FilesState {
    mutable std::mutex mutex;
    std::string writable;
    std::vector<std::string> assets;  // where() of each source, in order
    std::vector<std::shared_ptr<AssetSource>> sources;
    Files::BeforeRenameHook beforeRename;
};

// Never destroyed: the settings store may still write while statics of other
// translation units are being torn down at process exit.
FilesState& filesState() {
    static FilesState* s = new FilesState;
    return *s;
}

// An empty directory stays empty; adding a slash would turn "not set" into the file system root.
// "save" becomes "save/", and "save/" is left as it is.
std::string withSeparator(std::string dir) {
    if (!dir.empty() && dir.back() != '/') dir.push_back('/');
    return dir;
}

// Returns a copy, so callers can do slow lookups and reads without the lock. The shared pointers
// keep each source alive even if another thread replaces the list meanwhile.
std::vector<std::shared_ptr<AssetSource>> currentSources() {
    FilesState& s = filesState();
    std::lock_guard lock(s.mutex);
    return s.sources;
}

// The bounded read of a file path (see files.h).
ReadResult readFile(const std::string& path, std::size_t cap);

// write() may take fewer bytes than asked, so the loop moves on by what was taken and repeats a
// call interrupted by a signal. Empty data succeeds without a write.
bool writeAllTo(int fd, const std::string& data) {
    const char* p = data.data();
    std::size_t left = data.size();
    while (left > 0) {
        ssize_t n = ::write(fd, p, left);
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        p += n;
        left -= std::size_t(n);
    }
    return true;
}

}  // namespace

Files& Files::instance() {
    static Files files;
    return files;
}

// A failure to create the directory is only logged: the path is stored anyway, and later writes
// report their own errors. An empty `dir` clears the setting and creates nothing.
void Files::setWritablePath(const std::string& dir) {
    std::string path = withSeparator(dir);
    if (!path.empty()) {
        std::error_code ec;
        std::filesystem::create_directories(path, ec);
        if (ec) log("files: cannot create writable directory %s: %s", path.c_str(), ec.message().c_str());
    }
    FilesState& s = filesState();
    std::lock_guard lock(s.mutex);
    s.writable = path;
}

std::string Files::getWritablePath() const {
    FilesState& s = filesState();
    std::lock_guard lock(s.mutex);
    return s.writable;
}

void Files::setAssetPaths(const std::vector<std::string>& paths) {
    // Opened outside the lock: an archive's directory is read here.
    std::vector<std::shared_ptr<AssetSource>> sources;
    for (const auto& p : paths) sources.push_back(openAssetSource(p));
    setAssetSources(sources);
}

void Files::addAssetPath(const std::string& path) {
    addAssetSource(openAssetSource(path));
}

const std::vector<std::string>& Files::assetPaths() const {
    // Search paths are set up before the game runs and read on the main
    // thread only; handing out the vector itself is safe there.
    return filesState().assets;
}

// Replaces the whole list, dropping null entries. Both vectors are built before the lock is taken,
// then swapped in together, so a reader under the lock never sees names from one list and sources
// from another.
void Files::setAssetSources(const std::vector<std::shared_ptr<AssetSource>>& sources) {
    std::vector<std::string> names;
    std::vector<std::shared_ptr<AssetSource>> kept;
    for (const auto& source : sources) {
        if (!source) continue;
        names.push_back(source->where());
        kept.push_back(source);
    }
    FilesState& s = filesState();
    std::lock_guard lock(s.mutex);
    s.assets = std::move(names);
    s.sources = std::move(kept);
}

void Files::addAssetSource(std::shared_ptr<AssetSource> source) {
    if (!source) return;
    FilesState& s = filesState();
    std::lock_guard lock(s.mutex);
    // Must come before the push below, which moves from `source` and leaves it null.
    s.assets.push_back(source->where());
    s.sources.push_back(std::move(source));
}

// The first source that has the name wins, so an earlier source shadows later ones. An empty name
// is a silent miss, while one that could leave the asset folders is logged as well.
std::optional<std::string> Files::findAsset(const std::string& name) const {
    if (name.empty()) return std::nullopt;
    if (!isConfinedName(name)) {
        log("files: refusing asset name '%s' (absolute, or leaves the asset folders)", name.c_str());
        return std::nullopt;
    }
    for (const auto& source : currentSources()) {
        if (std::optional<std::string> found = source->locate(name)) return found;
    }
    return std::nullopt;
}

// Goes by way of the located path: findAsset turns the name into a path, and read then asks the
// sources again which of them owns it.
ReadResult Files::readAsset(const std::string& name, FileKind kind) const {
    std::optional<std::string> path = findAsset(name);
    if (!path) {
        ReadResult missing;
        missing.reason = "no asset named '" + name + "'";
        return missing;
    }
    return read(*path, kind);
}

// "ui/menu.plist" with "a.png" gives "ui/a.png"; without a slash in `besideAsset` the name comes
// back alone. The result is an asset name still to be looked up, not a path on disk.
std::optional<std::string> Files::assetBeside(const std::string& besideAsset, const std::string& name) {
    if (!isConfinedName(name)) return std::nullopt;
    std::size_t slash = besideAsset.rfind('/');
    if (slash == std::string::npos) return name;
    return besideAsset.substr(0, slash + 1) + name;
}

// Puts exactly one slash at the seam: "a//" and "/b" give "a/b". The root keeps its single slash,
// so "/" and "b" give "/b". With an empty `dir` the name is returned untouched, leading slashes
// included.
std::string Files::join(const std::string& dir, const std::string& name) {
    if (dir.empty()) return name;
    std::size_t end = dir.size();
    while (end > 1 && dir[end - 1] == '/') --end;
    std::string out = dir.substr(0, end);
    if (out != "/") out.push_back('/');
    std::size_t start = 0;
    while (start < name.size() && name[start] == '/') ++start;
    out.append(name, start, std::string::npos);
    return out;
}

// Accepts a single path component only, so the result lies directly in `dir`; a name such as
// "sub/x" gives nullopt.
std::optional<std::string> Files::joinInside(const std::string& dir, const std::string& name) {
    if (!isPlainName(name)) return std::nullopt;
    return join(dir, name);
}

bool Files::isPlainName(const std::string& name) {
    if (name.empty() || name == "." || name == "..") return false;
    for (char c : name) {
        if (c == '/' || c == '\\' || c == '\0') return false;
    }
    return true;
}

// Unlike isPlainName, this allows subfolders. Only a whole component equal to ".." is refused:
// "a/../b" fails, "a..b" passes.
bool Files::isConfinedName(const std::string& name) {
    if (name.empty() || isAbsolute(name)) return false;
    std::size_t start = 0;
    // `<=` also visits the empty component after a trailing slash, where compare() still accepts a
    // start equal to the size. After the last component `start` is size + 1, which ends the loop.
    while (start <= name.size()) {
        std::size_t end = name.find('/', start);
        if (end == std::string::npos) end = name.size();
        if (name.compare(start, end - start, "..") == 0) return false;
        start = end + 1;
    }
    for (char c : name) {
        if (c == '\\' || c == '\0') return false;
    }
    return true;
}

// True for directories and other non-regular files too. It asks the file system only, not the
// asset sources.
bool Files::exists(const std::string& path) {
    struct stat st {};
    return !path.empty() && ::stat(path.c_str(), &st) == 0;
}

bool Files::isAbsolute(const std::string& path) {
    return !path.empty() && path[0] == '/';
}

std::size_t Files::capFor(FileKind kind) {
    // Chosen for a phone: each well above the largest such file the game
    // ships, far below what would hurt a device's memory.
    switch (kind) {
        case FileKind::Picture: return 32u * 1024 * 1024;
        case FileKind::Plist: return 2u * 1024 * 1024;
        case FileKind::SkeletonJson: return 8u * 1024 * 1024;
        case FileKind::Atlas: return 1u * 1024 * 1024;
        case FileKind::Settings: return 64u * 1024;
        case FileKind::Other: return 16u * 1024 * 1024;
    }
    // Reached only by a value outside the enumerators; a cap of 0 then admits nothing but empty
    // files.
    return 0;
}

// Only the last path component counts, so a dot in a folder name is ignored. "ui/Hero.PNG" gives
// the extension "png" and thus Picture; "settings.ini" is matched first and with exact case.
FileKind Files::kindOf(const std::string& path) {
    std::size_t slash = path.rfind('/');
    std::string base = slash == std::string::npos ? path : path.substr(slash + 1);
    if (base == "settings.ini") return FileKind::Settings;
    std::size_t dot = base.rfind('.');
    if (dot == std::string::npos) return FileKind::Other;
    std::string ext = base.substr(dot + 1);
    // The cast matters: tolower is undefined for negative values, which a plain char holds for
    // non-ASCII bytes where char is signed.
    for (char& c : ext) c = char(std::tolower(static_cast<unsigned char>(c)));
    if (ext == "png" || ext == "jpg" || ext == "jpeg") return FileKind::Picture;
    if (ext == "plist") return FileKind::Plist;
    if (ext == "json") return FileKind::SkeletonJson;
    if (ext == "atlas") return FileKind::Atlas;
    return FileKind::Other;
}

ReadResult Files::read(const std::string& path, FileKind kind) {
    return read(path, capFor(kind));
}

// The first source that owns the path gives the final answer: if its read fails, the disk is not
// tried.
ReadResult Files::read(const std::string& path, std::size_t cap) {
    for (const auto& source : currentSources()) {
        if (source->owns(path)) return source->read(path, cap);
    }
    return readFile(path, cap);
}

// release() leaves -1 in `other`, so the descriptor is closed once, by the new owner.
BoundedFile::BoundedFile(BoundedFile&& other) noexcept
    : status(other.status), reason(std::move(other.reason)), size(other.size), fd_(other.release()) {}

BoundedFile::~BoundedFile() {
    if (fd_ >= 0) ::close(fd_);
}

// Hands the descriptor to the caller, who must close it; the destructor then does nothing.
int BoundedFile::release() {
    int fd = fd_;
    fd_ = -1;
    return fd;
}

std::string overTheCap(std::uint64_t size, std::uint64_t cap) {
    return std::to_string(size) + " bytes, over the cap of " + std::to_string(cap);
}

// Opens first and checks afterwards with fstat, so type and size belong to the very file that will
// be read, even if the path is pointed elsewhere in between. A size equal to `cap` is accepted. On
// success the returned object owns the descriptor.
BoundedFile openBounded(const std::string& path, std::uint64_t cap) {
    BoundedFile file;
    auto refuse = [&file](ReadStatus status, std::string why) {
        if (file.fd_ >= 0) ::close(file.release());
        file.status = status;
        file.reason = std::move(why);
        // `file` is captured by reference, so a plain return would copy it rather than move it.
        return std::move(file);
    };
    if (path.empty()) return refuse(ReadStatus::Missing, "empty path");
    // Non-blocking, so that opening a FIFO with no writer returns at once.
    file.fd_ = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (file.fd_ < 0) {
        // Saved at once, because later library calls may change errno.
        int err = errno;
        if (err == ENOENT || err == ENOTDIR) return refuse(ReadStatus::Missing, std::strerror(err));
        // open() reports ENXIO for a socket, which therefore never reaches the fstat check below.
        if (err == ENXIO) return refuse(ReadStatus::NotRegular, "not a regular file");
        return refuse(ReadStatus::Unreadable, std::strerror(err));
    }
    struct stat st {};
    if (::fstat(file.fd_, &st) != 0) return refuse(ReadStatus::Unreadable, std::strerror(errno));
    if (!S_ISREG(st.st_mode)) {
        const char* what = S_ISDIR(st.st_mode)    ? "a directory"
                           : S_ISFIFO(st.st_mode) ? "a FIFO"
                           : S_ISSOCK(st.st_mode) ? "a socket"
                                                  : "a device";
        return refuse(ReadStatus::NotRegular, std::string("not a regular file (") + what + ")");
    }
    if (st.st_size < 0 || std::uint64_t(st.st_size) > cap)
        return refuse(ReadStatus::TooLarge, overTheCap(std::uint64_t(st.st_size), cap));
    file.status = ReadStatus::Ok;
    file.size = std::uint64_t(st.st_size);
    return file;
}

namespace {

ReadResult readFile(const std::string& path, std::size_t cap) {
    ReadResult result;
    auto refuse = [&](ReadStatus status, std::string why) {
        result.status = status;
        result.reason = std::move(why);
        result.data.clear();
        // A missing file is an ordinary outcome and stays out of the log; the caller still gets
        // the reason.
        if (status != ReadStatus::Missing) log("files: not reading %s: %s", path.c_str(), result.reason.c_str());
        return result;
    };
    BoundedFile file = openBounded(path, cap);
    if (!file) return refuse(file.status, std::move(file.reason));
    // `file` keeps ownership, so the descriptor is closed on every way out of the function.
    const int fd = file.fd();
    // The file may grow between the size check and the read: read one byte
    // past the expected end to notice, never more than cap + 1 in all.
    result.data.resize(std::size_t(file.size) + 1);
    std::size_t got = 0;
    for (;;) {
        // A full buffer means the file outgrew its stated size. With a cap of 10 and a stated size
        // of 4, the buffer grows 5, 10, 11; filling all 11 proves the file is over the cap, and it
        // is refused.
        if (got == result.data.size()) {
            if (result.data.size() > cap) return refuse(ReadStatus::TooLarge, "grew over the cap of " + std::to_string(cap));
            result.data.resize(std::min(cap + 1, result.data.size() * 2));
        }
        ssize_t n = ::read(fd, result.data.data() + got, result.data.size() - got);
        if (n < 0) {
            if (errno == EINTR) continue;
            return refuse(ReadStatus::Unreadable, std::strerror(errno));
        }
        if (n == 0) break;
        got += std::size_t(n);
    }
    if (got > cap) return refuse(ReadStatus::TooLarge, "grew over the cap of " + std::to_string(cap));
    // Cuts off the spare byte, and the rest too if the file shrank after the size check.
    result.data.resize(got);
    result.status = ReadStatus::Ok;
    return result;
}

}  // namespace

// The cap follows from the file name through kindOf. The failure reason is dropped here, so call
// read when it matters.
std::optional<std::string> Files::readAll(const std::string& path) {
    ReadResult r = read(path, kindOf(path));
    if (!r) return std::nullopt;
    return std::move(r.data);
}

void Files::setBeforeRenameHook(BeforeRenameHook hook) {
    FilesState& s = filesState();
    std::lock_guard lock(s.mutex);
    s.beforeRename = std::move(hook);
}

// Writes a temporary file, flushes and closes it, then renames it over the target. Until the
// rename succeeds the old target is untouched, and readers of the path see either the old content
// or the new, never a part.
bool Files::writeAtomic(const std::string& path, const std::string& data) {
    static std::atomic<unsigned> counter{0};
    // Same directory as the target, so the rename never crosses file systems;
    // unique per process and call, so concurrent writers never share one.
    std::string temp = path + kTempInfix + std::to_string(::getpid()) + "-" + std::to_string(counter++);
    // O_TRUNC matters when a killed process left a temporary file behind and a later one gets the
    // same process id and count.
    int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) {
        log("files: cannot write %s: %s", temp.c_str(), std::strerror(errno));
        return false;
    }
    // The data must reach the disk before the rename, or a power loss could leave the target name
    // on incomplete content.
    bool ok = writeAllTo(fd, data) && ::fsync(fd) == 0;
    // close() stands first so that it runs even after a failed write; its own failure counts as a
    // write error.
    ok = (::close(fd) == 0) && ok;
    if (!ok) {
        log("files: cannot write %s: %s", temp.c_str(), std::strerror(errno));
        ::unlink(temp.c_str());
        return false;
    }
    BeforeRenameHook hook;
    {
        FilesState& s = filesState();
        std::lock_guard lock(s.mutex);
        // Copied out and called without the lock: the mutex is not recursive, so a hook that calls
        // back into Files, say getWritablePath, would otherwise deadlock.
        hook = s.beforeRename;
    }
    if (hook && !hook(temp, path)) {
        // Stands for a process killed between the write and the rename: the
        // temporary file stays behind, the target is untouched.
        return false;
    }
    if (::rename(temp.c_str(), path.c_str()) != 0) {
        log("files: cannot replace %s: %s", path.c_str(), std::strerror(errno));
        ::unlink(temp.c_str());
        return false;
    }
    return true;
}

}  // namespace eng
