#include "engine/settings.h"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <filesystem>
#include <map>
#include <mutex>
#include <optional>
#include <sstream>

#include "engine/files.h"
#include "engine/log.h"

// File format, one entry per line, in the order the keys were first stored:
//
//   # settings: "bool KEY = true|false" or "int KEY = N", one per line
//   bool isSound = true
//   int getPosterTurnIndex = 1
//
// Keys are escaped (%XX for '%', '=', spaces and control characters) so
// every entry is exactly four space-separated words. Blank lines and lines
// starting with '#' are skipped. Anything else, a duplicate key, a missing
// final newline (a truncated file), a file over the settings cap or one that
// is not a regular file makes the whole file count as corrupt.

namespace eng {

namespace {

constexpr const char* kFileName = "settings.ini";
constexpr const char* kHeader = "# settings: \"bool KEY = true|false\" or \"int KEY = N\", one per line\n";

struct Entry {
    bool isBool = false;
    int value = 0;
    bool operator==(const Entry&) const = default;
};

struct Store {
    std::mutex mutex;
    bool loaded = false;
    std::string boundDir;  // writable directory the entries belong to
    bool persist = false;
    std::map<std::string, Entry> entries;
    std::vector<std::string> fileOrder;
    std::vector<std::string> writeOrder;
};

// Never destroyed: the application object is destroyed at process exit and
// may still store keys on its way out.
Store& store() {
    static Store* s = new Store;
    return *s;
}

bool needsEscape(unsigned char c) {
    return c == '%' || c == '=' || c <= 0x20 || c == 0x7f;
}

std::string escapeKey(const std::string& key) {
    static const char* hex = "0123456789ABCDEF";
    std::string out;
    for (unsigned char c : key) {
        if (needsEscape(c)) {
            out.push_back('%');
            out.push_back(hex[c >> 4]);
            out.push_back(hex[c & 15]);
        } else {
            out.push_back(char(c));
        }
    }
    return out;
}

int hexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

std::optional<std::string> unescapeKey(const std::string& text) {
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        unsigned char c = static_cast<unsigned char>(text[i]);
        if (c == '%') {
            if (i + 2 >= text.size()) return std::nullopt;
            int hi = hexValue(text[i + 1]), lo = hexValue(text[i + 2]);
            if (hi < 0 || lo < 0) return std::nullopt;
            out.push_back(char(hi * 16 + lo));
            i += 2;
        } else if (needsEscape(c)) {
            return std::nullopt;
        } else {
            out.push_back(char(c));
        }
    }
    if (out.empty()) return std::nullopt;
    return out;
}

std::vector<std::string> splitSpaces(const std::string& line) {
    std::vector<std::string> words;
    std::size_t i = 0;
    while (i <= line.size()) {
        std::size_t j = line.find(' ', i);
        if (j == std::string::npos) j = line.size();
        words.push_back(line.substr(i, j - i));
        i = j + 1;
    }
    return words;
}

struct Parsed {
    std::map<std::string, Entry> entries;
    std::vector<std::string> order;
};

// The reason the text is not a settings file, or the parsed entries.
std::optional<Parsed> parse(const std::string& text, std::string& why) {
    Parsed parsed;
    if (!text.empty() && text.back() != '\n') {
        why = "truncated (no final newline)";
        return std::nullopt;
    }
    std::size_t pos = 0;
    int lineNo = 0;
    while (pos < text.size()) {
        std::size_t nl = text.find('\n', pos);
        std::string line = text.substr(pos, nl - pos);
        pos = nl + 1;
        ++lineNo;
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.find_first_not_of(" \t") == std::string::npos || line[0] == '#') continue;
        std::vector<std::string> w = splitSpaces(line);
        auto bad = [&](const char* what) {
            why = "line " + std::to_string(lineNo) + ": " + what;
            return std::nullopt;
        };
        if (w.size() != 4 || w[2] != "=") return bad("not \"TYPE KEY = VALUE\"");
        std::optional<std::string> key = unescapeKey(w[1]);
        if (!key) return bad("bad key");
        Entry e;
        if (w[0] == "bool") {
            e.isBool = true;
            if (w[3] == "true")
                e.value = 1;
            else if (w[3] == "false")
                e.value = 0;
            else
                return bad("bad boolean");
        } else if (w[0] == "int") {
            const char* first = w[3].data();
            const char* last = first + w[3].size();
            auto [ptr, ec] = std::from_chars(first, last, e.value);
            if (w[3].empty() || ec != std::errc() || ptr != last) return bad("bad integer");
        } else {
            return bad("unknown type");
        }
        if (!parsed.entries.emplace(*key, e).second) return bad("duplicate key");
        parsed.order.push_back(*key);
    }
    return parsed;
}

std::string serialize(const Store& s) {
    std::ostringstream out;
    out << kHeader;
    for (const auto& key : s.fileOrder) {
        const Entry& e = s.entries.at(key);
        if (e.isBool)
            out << "bool " << escapeKey(key) << " = " << (e.value ? "true" : "false") << '\n';
        else
            out << "int " << escapeKey(key) << " = " << e.value << '\n';
    }
    return out.str();
}

std::string pathIn(const std::string& dir) {
    return dir.empty() ? std::string() : Files::join(dir, kFileName);
}

constexpr int kKeptCorruptCopies = 3;
constexpr const char* kCorruptInfix = ".corrupt-";

// The number N of "<file>.corrupt-N", or 0 when `name` is not such a copy.
long corruptNumber(const std::string& name, const std::string& fileName) {
    const std::string prefix = fileName + kCorruptInfix;
    if (name.compare(0, prefix.size(), prefix) != 0 || name.size() == prefix.size()) return 0;
    long n = 0;
    for (std::size_t i = prefix.size(); i < name.size(); ++i) {
        if (name[i] < '0' || name[i] > '9' || n > 100000000) return 0;
        n = n * 10 + (name[i] - '0');
    }
    return n;
}

// The store's own leftovers: temporary files of writes that never reached
// their rename (a process killed in between), and corrupt copies beyond
// the newest few. Only names the store itself makes are touched.
void tidy(const std::string& dir, std::vector<std::pair<long, std::string>>& corrupt) {
    corrupt.clear();
    std::error_code ec;
    std::filesystem::directory_iterator it(dir, ec);
    if (ec) return;
    const std::string tempPrefix = std::string(kFileName) + Files::kTempInfix;
    for (const auto& entry : it) {
        const std::string name = entry.path().filename().string();
        std::error_code typeError;
        if (!entry.is_regular_file(typeError)) continue;
        if (name.compare(0, tempPrefix.size(), tempPrefix) == 0) {
            std::error_code removeError;
            if (std::filesystem::remove(entry.path(), removeError))
                log("settings: removed the stale temporary file %s", name.c_str());
        } else if (long n = corruptNumber(name, kFileName)) {
            corrupt.emplace_back(n, entry.path().string());
        }
    }
    std::sort(corrupt.begin(), corrupt.end());
}

void pruneCorrupt(std::vector<std::pair<long, std::string>>& corrupt) {
    while (corrupt.size() > std::size_t(kKeptCorruptCopies)) {
        std::error_code ec;
        std::filesystem::remove(corrupt.front().second, ec);
        corrupt.erase(corrupt.begin());
    }
}

// Keeps a bad file for inspection as "settings.ini.corrupt-N", N one above
// the newest copy. False when it could not be moved.
bool moveAside(const std::string& path, std::vector<std::pair<long, std::string>>& corrupt, std::string& keptAs) {
    long n = corrupt.empty() ? 1 : corrupt.back().first + 1;
    for (int tries = 0; tries < 100; ++tries, ++n) {
        std::string candidate = path + kCorruptInfix + std::to_string(n);
        if (Files::exists(candidate)) continue;
        if (std::rename(path.c_str(), candidate.c_str()) != 0) return false;
        keptAs = candidate;
        corrupt.emplace_back(n, candidate);
        return true;
    }
    return false;
}

void loadLocked(Store& s, const std::string& dir) {
    s.entries.clear();
    s.fileOrder.clear();
    s.writeOrder.clear();
    s.boundDir = dir;
    s.loaded = true;
    s.persist = !dir.empty();
    if (dir.empty()) {
        log("settings: no writable directory; settings are kept in memory only");
        return;
    }
    // Writes happen under the store's lock, as does this: no temporary file
    // of this process is in flight here.
    std::vector<std::pair<long, std::string>> corrupt;
    tidy(dir, corrupt);
    pruneCorrupt(corrupt);
    std::string path = pathIn(dir);
    ReadResult text = Files::read(path, FileKind::Settings);
    if (text.status == ReadStatus::Missing) return;
    std::string why;
    std::optional<Parsed> parsed;
    if (!text)
        why = text.reason;
    else
        parsed = parse(text.data, why);
    if (parsed) {
        s.entries = std::move(parsed->entries);
        s.fileOrder = std::move(parsed->order);
        return;
    }
    std::string keptAs;
    if (moveAside(path, corrupt, keptAs)) {
        log("settings: %s is corrupt (%s); kept as %s, starting empty", path.c_str(), why.c_str(), keptAs.c_str());
        pruneCorrupt(corrupt);
    } else {
        // Writing now would destroy the only copy of the old settings.
        s.persist = false;
        log("settings: %s is corrupt (%s) and cannot be moved aside; starting empty, not saving", path.c_str(),
            why.c_str());
    }
}

// The store always belongs to the current writable directory: a new
// directory (another run, another test) brings its own file.
void ensureLoaded(Store& s) {
    std::string dir = Files::instance().getWritablePath();
    if (!s.loaded || s.boundDir != dir) loadLocked(s, dir);
}

void setLocked(const std::string& key, Entry e) {
    Store& s = store();
    std::lock_guard lock(s.mutex);
    ensureLoaded(s);
    bool firstWrite = true;
    for (const auto& k : s.writeOrder) {
        if (k == key) {
            firstWrite = false;
            break;
        }
    }
    if (firstWrite) s.writeOrder.push_back(key);
    auto it = s.entries.find(key);
    if (it != s.entries.end() && it->second == e) return;  // the file already says so
    if (it == s.entries.end()) {
        s.entries.emplace(key, e);
        s.fileOrder.push_back(key);
    } else {
        it->second = e;
    }
    if (s.persist) Files::writeAtomic(pathIn(s.boundDir), serialize(s));
}

std::optional<Entry> getLocked(const std::string& key) {
    Store& s = store();
    std::lock_guard lock(s.mutex);
    ensureLoaded(s);
    auto it = s.entries.find(key);
    if (it == s.entries.end()) return std::nullopt;
    return it->second;
}

}  // namespace

Settings& Settings::instance() {
    static Settings settings;
    return settings;
}

bool Settings::getBool(const std::string& key, bool fallback) const {
    std::optional<Entry> e = getLocked(key);
    return e ? e->value != 0 : fallback;
}

int Settings::getInt(const std::string& key, int fallback) const {
    std::optional<Entry> e = getLocked(key);
    return e ? e->value : fallback;
}

void Settings::setBool(const std::string& key, bool value) {
    setLocked(key, Entry{true, value ? 1 : 0});
}

void Settings::setInt(const std::string& key, int value) {
    setLocked(key, Entry{false, value});
}

bool Settings::has(const std::string& key) const {
    return getLocked(key).has_value();
}

std::vector<std::string> Settings::writeOrder() const {
    Store& s = store();
    std::lock_guard lock(s.mutex);
    ensureLoaded(s);
    return s.writeOrder;
}

void Settings::load() {
    Store& s = store();
    std::lock_guard lock(s.mutex);
    loadLocked(s, Files::instance().getWritablePath());
}

std::string Settings::filePath() const {
    return pathIn(Files::instance().getWritablePath());
}

void Settings::resetInMemory() {
    Store& s = store();
    std::lock_guard lock(s.mutex);
    s.loaded = false;
    s.entries.clear();
    s.fileOrder.clear();
    s.writeOrder.clear();
}

}  // namespace eng
