/*
 * Each message box or URL request is recorded under a lock, traced, then handed to the installed
 * backend. Without a backend it still leaves its record. Readers get copies of the lists, so later
 * requests do not change what they hold.
 */
#include "engine/platform.h"

#include <atomic>
#include <mutex>

#include "engine/log.h"

namespace eng {

namespace {

struct Records {
    std::mutex mutex;
    std::vector<std::string> urls;
    std::vector<MessageBoxRecord> boxes;
};

// Never deleted, so calls during static destruction still find the mutex and lists.
Records& records() {
    static Records* r = new Records;
    return *r;
}

std::atomic<PlatformBackend*> installedBackend{nullptr};

}  // namespace

void messageBox(const std::string& message, const std::string& title) {
    {
        Records& r = records();
        std::lock_guard lock(r.mutex);
        r.boxes.push_back({title, message});
    }
    trace::emit("message", title + "|" + message);
    // The lock has ended by here, so a backend may call back into these functions without
    // deadlock.
    if (PlatformBackend* b = installedBackend.load()) b->showMessageBox(title, message);
}

void openURL(const std::string& url) {
    {
        Records& r = records();
        std::lock_guard lock(r.mutex);
        r.urls.push_back(url);
    }
    trace::emit("url", url);
    if (PlatformBackend* b = installedBackend.load()) b->openURL(url);
}

void setPlatformBackend(PlatformBackend* backend) {
    installedBackend.store(backend);
}

std::vector<std::string> openedURLs() {
    Records& r = records();
    std::lock_guard lock(r.mutex);
    return r.urls;
}

std::vector<MessageBoxRecord> shownMessageBoxes() {
    Records& r = records();
    std::lock_guard lock(r.mutex);
    return r.boxes;
}

void clearPlatformRecords() {
    Records& r = records();
    std::lock_guard lock(r.mutex);
    r.urls.clear();
    r.boxes.clear();
}

}  // namespace eng
