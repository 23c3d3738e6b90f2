// Platform services the game asks for: message boxes and the URL opener.
// Both are recorded (trace kinds "message" and "url"). Thread-safe. With a
// backend installed (the desktop host's dialog and link opener) each call is
// also handed to it; without one they are only recorded.
#pragma once

#include <string>
#include <vector>

namespace eng {

struct MessageBoxRecord {
    std::string title;
    std::string message;
};

class PlatformBackend {
public:
    virtual ~PlatformBackend() = default;
    // Called after the record, outside any lock (a dialog may block), on the
    // thread that asked.
    virtual void showMessageBox(const std::string& title, const std::string& message) = 0;
    // Every address the game asks for; the backend decides what it opens.
    virtual void openURL(const std::string& url) = 0;
};

// Null: none. Not owned: it must stay alive until replaced or removed, and
// no call may be running while it is replaced.
void setPlatformBackend(PlatformBackend* backend);

// Traced as "message TITLE|TEXT".
void messageBox(const std::string& message, const std::string& title);
// Traced as "url ADDRESS".
void openURL(const std::string& url);
std::vector<std::string> openedURLs();
std::vector<MessageBoxRecord> shownMessageBoxes();
void clearPlatformRecords();

}  // namespace eng
