// Platform services the game asks for: message boxes and the URL opener.
// Both are recorded (trace kinds "message" and "url").
#pragma once

#include <string>
#include <vector>

namespace eng {

void messageBox(const std::string& message, const std::string& title);
void openURL(const std::string& url);
std::vector<std::string> openedURLs();
void clearPlatformRecords();

}  // namespace eng
