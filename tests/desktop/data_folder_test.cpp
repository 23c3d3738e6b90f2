// Where play keeps the game's files between launches.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "host/desktop/data_folder.h"

namespace {

// A null xdgDataHome or home stands for a variable that is not set, which the table keeps apart
// from an empty one. An empty expected text means that no folder could be chosen.
struct FolderCase {
    const char* name;
    const char* xdgDataHome;
    const char* home;
    const char* expected;
};

class DataFolderTable : public ::testing::TestWithParam<FolderCase> {};

TEST_P(DataFolderTable, TheDesktopsDataHomeElseTheHomesLocalShare) {
    const FolderCase& c = GetParam();
    // Both settings are passed as arguments, so the test neither reads nor changes the environment
    // of its own process.
    EXPECT_EQ(desktop::dataFolder(c.xdgDataHome, c.home), c.expected);
}

// The lambda turns each row's name into the test's name, so names must be unique and made of
// letters and digits. The slash rows check the joining: /srv/data/ and / must not produce a double
// slash.
INSTANTIATE_TEST_SUITE_P(
    Environments, DataFolderTable,
    ::testing::Values(FolderCase{"DataHome", "/srv/data", "/home/ann", "/srv/data/cooking-game"},
                      FolderCase{"DataHomeWithSlash", "/srv/data/", "/home/ann", "/srv/data/cooking-game"},
                      FolderCase{"NoDataHome", nullptr, "/home/ann", "/home/ann/.local/share/cooking-game"},
                      FolderCase{"EmptyDataHome", "", "/home/ann", "/home/ann/.local/share/cooking-game"},
                      // A relative data home is not one (it would depend on where play starts).
                      FolderCase{"RelativeDataHome", "data", "/home/ann", "/home/ann/.local/share/cooking-game"},
                      FolderCase{"RootHome", nullptr, "/", "/.local/share/cooking-game"},
                      FolderCase{"NoHome", nullptr, nullptr, ""}, FolderCase{"RelativeHome", nullptr, "ann", ""}),
    [](const auto& info) { return std::string(info.param.name); });

class MakeDataFolder : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id in the name keeps test programs running at the same time out of each
        // other's folders. SetUp still clears the path first, since an earlier run with the same
        // id may have left it behind.
        root_ = (std::filesystem::temp_directory_path() / ("data-folder-" + std::to_string(::getpid()))).string();
        std::filesystem::remove_all(root_);
        std::filesystem::create_directories(root_);
    }
    void TearDown() override { std::filesystem::remove_all(root_); }
    std::string root_;
};

TEST_F(MakeDataFolder, MissingFoldersOnTheWayAreMadePrivate) {
    const std::string folder = root_ + "/.local/share/cooking-game";
    std::string error;
    ASSERT_TRUE(desktop::makeDataFolder(folder, error)) << error;
    EXPECT_TRUE(std::filesystem::is_directory(folder));
    // Each folder made on the way is checked, not just the last one. root_ is left out because
    // SetUp made it, with ordinary permissions.
    for (const std::string& made : {root_ + "/.local", root_ + "/.local/share", folder}) {
        struct stat st {};
        ASSERT_EQ(::stat(made.c_str(), &st), 0);
        // st_mode also carries the file type, so the mask keeps just the permission bits. 0700
        // gives the owner full access and nobody else any.
        EXPECT_EQ(st.st_mode & 0777, 0700u) << made;
    }
    // There already: fine, and left as it is.
    EXPECT_TRUE(desktop::makeDataFolder(folder, error)) << error;
}

// Two different failures: first the wanted path itself is a file, then a file stands where a
// parent folder is needed. The messages are matched by a fragment, so their wording around it may
// change.
TEST_F(MakeDataFolder, AFileInTheWayIsAnError) {
    std::ofstream(root_ + "/cooking-game") << "not a folder";
    std::string error;
    EXPECT_FALSE(desktop::makeDataFolder(root_ + "/cooking-game", error));
    EXPECT_NE(error.find("not a folder"), std::string::npos) << error;
    EXPECT_FALSE(desktop::makeDataFolder(root_ + "/cooking-game/inner", error));
    EXPECT_NE(error.find("cannot make"), std::string::npos) << error;
}

}  // namespace
