#include <gtest/gtest.h>

#include <fstream>

#include "services_support.h"

namespace {

using eng::Files;
using services_test::ServicesTest;

struct JoinCase {
    std::string dir, name, joined;
};

TEST(FilesJoin, PutsExactlyOneSeparatorBetweenDirectoryAndName) {
    const std::vector<JoinCase> table = {
        {"/data/app/files/", "GeneratedRenderTexture.png", "/data/app/files/GeneratedRenderTexture.png"},
        {"/data/app/files", "GeneratedRenderTexture.png", "/data/app/files/GeneratedRenderTexture.png"},
        {"/data/app/files//", "x.png", "/data/app/files/x.png"},
        {"/data/app/files/", "/x.png", "/data/app/files/x.png"},
        {"assets", "particles/star.plist", "assets/particles/star.plist"},
        {"/", "x.png", "/x.png"},
        {"", "x.png", "x.png"},
        {"dir/", "", "dir/"},
        {"dir", "Name With Spaces.PNG", "dir/Name With Spaces.PNG"},
    };
    for (const auto& c : table) EXPECT_EQ(Files::join(c.dir, c.name), c.joined) << c.dir << " + " << c.name;
}

TEST(FilesJoin, JoinInsideRefusesNamesThatLeaveTheDirectory) {
    const std::vector<std::pair<std::string, bool>> table = {
        {"webPoster1.png", true},
        {"RenderedImage.jpg", true},
        {"..hidden", true},
        {"name with spaces.png", true},
        {"", false},
        {".", false},
        {"..", false},
        {"../settings.ini", false},
        {"sub/file.png", false},
        {"/etc/passwd", false},
        {"..\\up.png", false},
        {std::string("a\0b", 3), false},
    };
    for (const auto& [name, allowed] : table) {
        auto joined = Files::joinInside("/w/", name);
        EXPECT_EQ(joined.has_value(), allowed) << "'" << name << "'";
        if (joined) {
            EXPECT_EQ(*joined, "/w/" + name);
        }
    }
}

class FilesService : public ServicesTest {};

TEST_F(FilesService, TheWritablePathAlwaysEndsWithASeparatorAndExists) {
    const std::string sub = dir_ + "/nested/deeper";
    Files::instance().setWritablePath(sub);
    EXPECT_EQ(Files::instance().getWritablePath(), sub + "/");
    EXPECT_TRUE(std::filesystem::is_directory(sub));
    Files::instance().setWritablePath(sub + "/");
    EXPECT_EQ(Files::instance().getWritablePath(), sub + "/");
}

TEST_F(FilesService, AssetsAreFoundOnTheSearchPathInOrder) {
    std::filesystem::create_directories(dir_ + "/a/particles");
    std::filesystem::create_directories(dir_ + "/b");
    std::ofstream(dir_ + "/a/particles/star.plist") << "x";
    std::ofstream(dir_ + "/b/star.plist") << "x";
    std::ofstream(dir_ + "/a/Bg Music.mp3") << "x";
    std::ofstream(dir_ + "/b/Bg Music.mp3") << "x";

    Files::instance().setAssetPaths({dir_ + "/a", dir_ + "/b/"});
    EXPECT_EQ(Files::instance().assetPaths(), (std::vector<std::string>{dir_ + "/a/", dir_ + "/b/"}));
    EXPECT_EQ(Files::instance().findAsset("Bg Music.mp3"), dir_ + "/a/Bg Music.mp3");  // first path wins
    EXPECT_EQ(Files::instance().findAsset("star.plist"), dir_ + "/b/star.plist");
    EXPECT_EQ(Files::instance().findAsset("particles/star.plist"), dir_ + "/a/particles/star.plist");
    EXPECT_EQ(Files::instance().findAsset("missing.png"), std::nullopt);
    EXPECT_EQ(Files::instance().findAsset("bg music.mp3"), std::nullopt);  // names are case-sensitive
    EXPECT_EQ(Files::instance().findAsset(dir_ + "/b/star.plist"), dir_ + "/b/star.plist");
    Files::instance().setAssetPaths({});
}

TEST_F(FilesService, WriteAtomicReplacesTheFileAndLeavesNoTemporaryBehind) {
    const std::string path = dir() + "snapshot.bin";
    std::string data(100000, '\0');
    for (std::size_t i = 0; i < data.size(); ++i) data[i] = char(i * 7);
    ASSERT_TRUE(Files::writeAtomic(path, "old"));
    ASSERT_TRUE(Files::writeAtomic(path, data));
    EXPECT_EQ(Files::readAll(path), data);
    EXPECT_EQ(filesInDir(), std::vector<std::string>{"snapshot.bin"});
}

TEST_F(FilesService, WriteAtomicIntoAMissingDirectoryFailsAndReportsIt) {
    EXPECT_FALSE(Files::writeAtomic(dir() + "no-such-dir/file.txt", "x"));
    EXPECT_FALSE(Files::readAll(dir() + "no-such-dir/file.txt").has_value());
    EXPECT_FALSE(logLines_.empty());
}

}  // namespace
