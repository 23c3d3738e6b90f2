#include "engine/files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <sstream>

#include "engine/log.h"

namespace eng {

namespace {

struct FilesState {
    mutable std::mutex mutex;
    std::string writable;
    std::vector<std::string> assets;
    Files::BeforeRenameHook beforeRename;
};

// Never destroyed: the settings store may still write while statics of other
// translation units are being torn down at process exit.
FilesState& filesState() {
    static FilesState* s = new FilesState;
    return *s;
}

std::string withSeparator(std::string dir) {
    if (!dir.empty() && dir.back() != '/') dir.push_back('/');
    return dir;
}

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

void Files::setAssetPaths(const std::vector<std::string>& dirs) {
    FilesState& s = filesState();
    std::lock_guard lock(s.mutex);
    s.assets.clear();
    for (const auto& d : dirs) s.assets.push_back(withSeparator(d));
}

void Files::addAssetPath(const std::string& dir) {
    FilesState& s = filesState();
    std::lock_guard lock(s.mutex);
    s.assets.push_back(withSeparator(dir));
}

const std::vector<std::string>& Files::assetPaths() const {
    // Search paths are set up before the game runs and read on the main
    // thread only; handing out the vector itself is safe there.
    return filesState().assets;
}

std::optional<std::string> Files::findAsset(const std::string& name) const {
    if (name.empty()) return std::nullopt;
    if (isAbsolute(name)) {
        if (exists(name)) return name;
        return std::nullopt;
    }
    std::vector<std::string> dirs;
    {
        FilesState& s = filesState();
        std::lock_guard lock(s.mutex);
        dirs = s.assets;
    }
    for (const auto& dir : dirs) {
        std::string full = join(dir, name);
        if (exists(full)) return full;
    }
    return std::nullopt;
}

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

bool Files::exists(const std::string& path) {
    struct stat st {};
    return !path.empty() && ::stat(path.c_str(), &st) == 0;
}

bool Files::isAbsolute(const std::string& path) {
    return !path.empty() && path[0] == '/';
}

std::optional<std::string> Files::readAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    std::ostringstream buf;
    buf << in.rdbuf();
    if (in.bad()) return std::nullopt;
    return buf.str();
}

void Files::setBeforeRenameHook(BeforeRenameHook hook) {
    FilesState& s = filesState();
    std::lock_guard lock(s.mutex);
    s.beforeRename = std::move(hook);
}

bool Files::writeAtomic(const std::string& path, const std::string& data) {
    static std::atomic<unsigned> counter{0};
    // Same directory as the target, so the rename never crosses file systems;
    // unique per process and call, so concurrent writers never share one.
    std::string temp = path + ".tmp-" + std::to_string(::getpid()) + "-" + std::to_string(counter++);
    int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) {
        log("files: cannot write %s: %s", temp.c_str(), std::strerror(errno));
        return false;
    }
    bool ok = writeAllTo(fd, data) && ::fsync(fd) == 0;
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
