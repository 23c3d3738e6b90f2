/*
 * Checks what happens to a message box or a URL handed to the platform layer: it is kept in a
 * list, written to the trace and passed to a backend if one is set. The fixture empties the lists
 * and the trace before each test, so counts start at zero. The backend is set as a raw pointer to
 * a local object, so it has to be unset before that object goes out of scope.
 */
#include <gtest/gtest.h>

#include <thread>

#include "services_support.h"

namespace {

using services_test::ServicesTest;

class PlatformServices : public ServicesTest {};

TEST_F(PlatformServices, MessageBoxesAndURLsAreRecordedAndTraced) {
    // The message is the first argument and the title the second, while the trace joins them as
    // title|message. An empty message therefore leaves "No Ad to show|" with nothing after the
    // bar.
    eng::messageBox("", "No Ad to show");
    eng::openURL("https://store.example.com/app/sibling-1");
    // The space in the query has to come back unescaped, both from the list and from the trace.
    eng::openURL("https://publisher.example.com/privacy?x=1 2");
    auto boxes = eng::shownMessageBoxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].title, "No Ad to show");
    EXPECT_EQ(boxes[0].message, "");
    EXPECT_EQ(eng::openedURLs(), (std::vector<std::string>{"https://store.example.com/app/sibling-1",
                                                           "https://publisher.example.com/privacy?x=1 2"}));
    EXPECT_EQ(eng::trace::of("message"), std::vector<std::string>{"No Ad to show|"});
    EXPECT_EQ(eng::trace::of("url"), (std::vector<std::string>{"https://store.example.com/app/sibling-1",
                                                               "https://publisher.example.com/privacy?x=1 2"}));
    eng::clearPlatformRecords();
    EXPECT_TRUE(eng::openedURLs().empty());
    EXPECT_TRUE(eng::shownMessageBoxes().empty());
}

TEST_F(PlatformServices, AMessageBoxFromAHostThreadIsRecorded) {
    std::thread host([] { eng::messageBox("text", "title"); });
    host.join();
    ASSERT_EQ(eng::shownMessageBoxes().size(), 1u);
    EXPECT_EQ(eng::shownMessageBoxes()[0].message, "text");
}

TEST_F(PlatformServices, ABackendGetsEveryCallAfterItIsRecorded) {
    struct Backend : eng::PlatformBackend {
        std::vector<std::string> seen;
        void showMessageBox(const std::string& title, const std::string& message) override {
            // Already recorded when the dialog opens.
            seen.push_back("box " + title + "|" + message + " recorded " +
                           std::to_string(eng::shownMessageBoxes().size()));
        }
        void openURL(const std::string& url) override {
            seen.push_back("url " + url + " recorded " + std::to_string(eng::openedURLs().size()));
        }
    } backend;
    eng::setPlatformBackend(&backend);
    eng::messageBox("", "No Ad to show");
    eng::openURL("https://store.example.com/app/sibling-1");
    eng::openURL("file:///etc/passwd");
    // From here URLs are still recorded but no longer forwarded: the backend saw two, the list
    // ends with three.
    eng::setPlatformBackend(nullptr);
    eng::openURL("https://after.example.com/");
    // Boxes and URLs are counted separately, so the first URL reports 1 although a box came before
    // it.
    EXPECT_EQ(backend.seen, (std::vector<std::string>{"box No Ad to show| recorded 1",
                                                      "url https://store.example.com/app/sibling-1 recorded 1",
                                                      "url file:///etc/passwd recorded 2"}));
    EXPECT_EQ(eng::openedURLs().size(), 3u);
}

}  // namespace
