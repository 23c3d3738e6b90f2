// Platform services the game asks for: message boxes and the URL opener.
// Both are recorded (trace kinds "message" and "url"). Thread-safe.
#pragma once

#include <string>
#include <vector>

namespace eng {

struct MessageBoxRecord {
    std::string title;
    std::string message;
};

// Traced as "message TITLE|TEXT".
void messageBox(const std::string& message, const std::string& title);
// Traced as "url ADDRESS".
void openURL(const std::string& url);
std::vector<std::string> openedURLs();
std::vector<MessageBoxRecord> shownMessageBoxes();
void clearPlatformRecords();

}  // namespace eng
