// The key-value settings store, persisted in the writable directory.
// Every change is written at once and atomically (temporary file + rename);
// storing the value a key already holds writes nothing. Thread-safe: a
// host thread may store keys while the main thread reads them.
#pragma once

#include <string>
#include <vector>

namespace eng {

class Settings {
public:
    static Settings& instance();

    // A missing boolean reads false, a missing integer 0 (or the default).
    bool getBool(const std::string& key, bool fallback = false) const;
    int getInt(const std::string& key, int fallback = 0) const;
    void setBool(const std::string& key, bool value);
    void setInt(const std::string& key, int value);
    bool has(const std::string& key) const;
    // Keys in the order they were first written since the store was loaded
    // (tests check write order).
    std::vector<std::string> writeOrder() const;

    // (Re)loads from "<writable dir>/settings.ini". A missing file starts
    // empty; a corrupt one (unparsable, over the settings cap, not a regular
    // file) is moved aside ("settings.ini.corrupt-N", N one above the newest
    // copy; only the newest three are kept), logged, and the store starts
    // empty. Stale "settings.ini.tmp-*" files of interrupted writes are
    // removed. The store loads by
    // itself on first use and whenever the writable directory has changed
    // since, so it always holds the current directory's file. Without a
    // writable directory values are kept in memory only.
    void load();
    // Empty when there is no writable directory.
    std::string filePath() const;
    // Forgets everything in memory (not on disk): the next use reads the
    // file again, as a restarted process would.
    void resetInMemory();

private:
    Settings() = default;
};

}  // namespace eng
