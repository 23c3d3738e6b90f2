#include "engine/platform.h"

#include <mutex>

#include "engine/log.h"

namespace eng {

namespace {

struct Records {
    std::mutex mutex;
    std::vector<std::string> urls;
    std::vector<MessageBoxRecord> boxes;
};

Records& records() {
    static Records* r = new Records;
    return *r;
}

}  // namespace

void messageBox(const std::string& message, const std::string& title) {
    {
        Records& r = records();
        std::lock_guard lock(r.mutex);
        r.boxes.push_back({title, message});
    }
    trace::emit("message", title + "|" + message);
}

void openURL(const std::string& url) {
    {
        Records& r = records();
        std::lock_guard lock(r.mutex);
        r.urls.push_back(url);
    }
    trace::emit("url", url);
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
