/*
 * Checks the rules for building paths, confining names, finding assets and reading or writing
 * files. Name rules are tested as tables on static functions without touching the disk, while the
 * fixture tests create real files in a temporary directory and use the shared Files instance.
 * Reads are judged by status: a file has to be regular and within a size cap before its data is
 * handed out. The same confinement rules apply when an asset is looked up and when it is read.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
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
    // Repeated or doubled separators at the seam collapse to one, so "/data/app/files//" plus
    // "x.png" gives "/data/app/files/x.png". An empty directory adds no separator, because that
    // would turn a relative name into an absolute one.
    for (const auto& c : table) EXPECT_EQ(Files::join(c.dir, c.name), c.joined) << c.dir << " + " << c.name;
}

// Accepts a single plain file name only. Dots are refused when they are the whole name, so
// "..hidden" passes and ".." does not. Both kinds of slash are refused, and so is an embedded NUL,
// at which C file calls would cut the name short.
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
    // Neither level exists yet, so setting the path has to create the whole chain.
    const std::string sub = dir_ + "/nested/deeper";
    Files::instance().setWritablePath(sub);
    EXPECT_EQ(Files::instance().getWritablePath(), sub + "/");
    EXPECT_TRUE(std::filesystem::is_directory(sub));
    // Setting the same path with its separator must not double it.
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

    // One folder is given with a trailing separator and one without; both are stored with it.
    Files::instance().setAssetPaths({dir_ + "/a", dir_ + "/b/"});
    EXPECT_EQ(Files::instance().assetPaths(), (std::vector<std::string>{dir_ + "/a/", dir_ + "/b/"}));
    EXPECT_EQ(Files::instance().findAsset("Bg Music.mp3"), dir_ + "/a/Bg Music.mp3");  // first path wins
    // Only the second folder has this name at its top level. The copy under a/particles is not
    // found, because the search does not descend into subfolders.
    EXPECT_EQ(Files::instance().findAsset("star.plist"), dir_ + "/b/star.plist");
    EXPECT_EQ(Files::instance().findAsset("particles/star.plist"), dir_ + "/a/particles/star.plist");
    EXPECT_EQ(Files::instance().findAsset("missing.png"), std::nullopt);
    EXPECT_EQ(Files::instance().findAsset("bg music.mp3"), std::nullopt);  // names are case-sensitive
    Files::instance().setAssetPaths({});
}

TEST_F(FilesService, WriteAtomicReplacesTheFileAndLeavesNoTemporaryBehind) {
    const std::string path = dir() + "snapshot.bin";
    std::string data(100000, '\0');
    // Multiplying by 7, which is odd, runs through all 256 byte values, so the data contains NULs
    // and newlines. A write or read that treated it as text or as a C string would return
    // something different.
    for (std::size_t i = 0; i < data.size(); ++i) data[i] = char(i * 7);
    ASSERT_TRUE(Files::writeAtomic(path, "old"));
    // The second write goes over an existing three-byte file, so this covers replacement as well
    // as creation.
    ASSERT_TRUE(Files::writeAtomic(path, data));
    EXPECT_EQ(Files::readAll(path), data);
    // A leftover temporary file would appear as a second entry.
    EXPECT_EQ(filesInDir(), std::vector<std::string>{"snapshot.bin"});
}

TEST_F(FilesService, WriteAtomicIntoAMissingDirectoryFailsAndReportsIt) {
    EXPECT_FALSE(Files::writeAtomic(dir() + "no-such-dir/file.txt", "x"));
    EXPECT_FALSE(Files::readAll(dir() + "no-such-dir/file.txt").has_value());
    EXPECT_FALSE(logLines_.empty());
}

// Unlike joinInside, subfolders are allowed here, but no path component may be "..". The check
// looks at the text alone: "particles/.." is refused although it would resolve to the asset folder
// itself. "a..b/c...png" passes because its dots are only part of longer names.
TEST(FilesConfinement, AssetNamesStayInsideTheAssetFolders) {
    const std::vector<std::pair<std::string, bool>> table = {
        {"star.png", true},
        {"particles/star.plist", true},
        {"..hidden.png", true},
        {"a..b/c...png", true},
        {"", false},
        {"/etc/passwd", false},
        {"../../etc/hostname", false},
        {"..", false},
        {"particles/../../secret.png", false},
        {"particles/..", false},
        {"..\\up.png", false},
        {std::string("a\0b.png", 7), false},
    };
    for (const auto& [name, confined] : table) EXPECT_EQ(Files::isConfinedName(name), confined) << "'" << name << "'";
}

// The folder of the atlas is put in front of the page name, and an atlas without a folder leaves
// the name unchanged. A page name comes from file content, so one that climbs out or is absolute
// yields nothing.
TEST(FilesConfinement, APageBesideItsAtlasIsNamedInTheAtlasFolder) {
    EXPECT_EQ(Files::assetBeside("skeletons/boy.atlas", "boy.png"), "skeletons/boy.png");
    EXPECT_EQ(Files::assetBeside("boy.atlas", "boy.png"), "boy.png");
    EXPECT_EQ(Files::assetBeside("skeletons/boy.atlas", "../../etc/hostname"), std::nullopt);
    EXPECT_EQ(Files::assetBeside("skeletons/boy.atlas", "/etc/passwd"), std::nullopt);
}

// The extension is matched without regard to case and must end the name, so
// "settings.ini.corrupt-1" is not a settings file. The kind matters beyond naming, because it
// selects the size cap for a read.
TEST(FilesKinds, TheKindOfAFileComesFromItsName) {
    const std::vector<std::pair<std::string, eng::FileKind>> table = {
        {"/w/webPoster1.png", eng::FileKind::Picture},
        {"RenderedImage.JPG", eng::FileKind::Picture},
        {"a/b.jpeg", eng::FileKind::Picture},
        {"smoke.plist", eng::FileKind::Plist},
        {"boy.json", eng::FileKind::SkeletonJson},
        {"boy.atlas", eng::FileKind::Atlas},
        {"/w/settings.ini", eng::FileKind::Settings},
        {"/w/settings.ini.corrupt-1", eng::FileKind::Other},
        {"Bg Music.mp3", eng::FileKind::Other},
        {"noextension", eng::FileKind::Other},
    };
    for (const auto& [name, kind] : table) EXPECT_EQ(Files::kindOf(name), kind) << name;
}

TEST_F(FilesService, OnlyRegularFilesAreReadAndNeverWithoutLimit) {
    const std::string fifo = dir() + "fifo.png";
    // Opening a FIFO for reading normally waits for a writer, and none ever comes here.
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    std::filesystem::create_directories(dir() + "folder.png");
    // 270 MB that take no disk: the size alone must refuse it.
    const std::string huge = dir() + "webPoster1.png";
    { std::ofstream(huge) << "x"; }
    // Extends the one-byte file to 283115520 bytes; where the file system supports sparse files,
    // the added range occupies no blocks.
    std::filesystem::resize_file(huge, 270u * 1024 * 1024);
    std::ofstream(dir() + "sixteen.bin") << std::string(16, 'a');

    struct Case {
        std::string path;
        std::size_t cap;
        eng::ReadStatus status;
    };
    // The two rows for the 16-byte file pin the cap as inclusive: 15 refuses it and 16 accepts it.
    // "/dev/zero" never reaches an end, so it has to be refused for its type.
    const std::vector<Case> table = {
        {fifo, 1024, eng::ReadStatus::NotRegular},  // with no writer: must not block
        {dir() + "folder.png", 1024, eng::ReadStatus::NotRegular},
        {huge, Files::capFor(eng::FileKind::Picture), eng::ReadStatus::TooLarge},
        {dir() + "sixteen.bin", 15, eng::ReadStatus::TooLarge},
        {dir() + "sixteen.bin", 16, eng::ReadStatus::Ok},
        {dir() + "missing.bin", 16, eng::ReadStatus::Missing},
        {"/dev/zero", 16, eng::ReadStatus::NotRegular},
    };
    for (const auto& c : table) {
        // Emptied for each row, so the log check below sees only the messages of this read.
        logLines_.clear();
        const auto start = std::chrono::steady_clock::now();
        eng::ReadResult r = Files::read(c.path, c.cap);
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(1)) << c.path;
        EXPECT_EQ(r.status, c.status) << c.path;
        EXPECT_EQ(bool(r), c.status == eng::ReadStatus::Ok) << c.path;
        if (r) {
            EXPECT_EQ(r.data, std::string(16, 'a'));
        } else {
            // A failed read gives no partial data, only a status and a reason.
            EXPECT_TRUE(r.data.empty()) << c.path;
            EXPECT_FALSE(r.reason.empty()) << c.path;
            // Refusals are logged; a missing file is an ordinary answer.
            EXPECT_EQ(logLines_.empty(), c.status == eng::ReadStatus::Missing) << c.path;
        }
    }
    // readAll applies the cap of the kind its name suggests.
    EXPECT_FALSE(Files::readAll(huge).has_value());
    // One byte over the cap, the smallest excess that must be refused.
    std::ofstream(dir() + "settings.ini") << std::string(Files::capFor(eng::FileKind::Settings) + 1, '#');
    EXPECT_FALSE(Files::readAll(dir() + "settings.ini").has_value());
}

TEST_F(FilesService, AssetsAreReadThroughTheirFoldersOnly) {
    std::filesystem::create_directories(dir_ + "/assets/particles");
    std::ofstream(dir_ + "/assets/particles/star.plist") << "<plist/>";
    // This file really exists, so the failures below come from confinement and not from a missing
    // file.
    std::ofstream(dir_ + "/outside.plist") << "secret";
    Files::instance().setAssetPaths({dir_ + "/assets"});

    eng::ReadResult ok = Files::instance().readAsset("particles/star.plist", eng::FileKind::Plist);
    EXPECT_TRUE(ok);
    EXPECT_EQ(ok.data, "<plist/>");
    // Three ways to reach the outside file: climbing directly, an absolute path, and climbing
    // through a folder that exists.
    for (const std::string& name : {std::string("../outside.plist"), dir_ + "/outside.plist",
                                    std::string("particles/../../outside.plist")}) {
        logLines_.clear();
        EXPECT_EQ(Files::instance().findAsset(name), std::nullopt) << name;
        EXPECT_FALSE(Files::instance().readAsset(name, eng::FileKind::Plist)) << name;
        // A refused name is logged, unlike a file that is simply missing.
        EXPECT_FALSE(logLines_.empty()) << name;
    }
    EXPECT_EQ(Files::instance().readAsset("particles/star.plist", eng::FileKind::Plist).status,
              eng::ReadStatus::Ok);
    std::ofstream(dir_ + "/assets/big.plist") << std::string(Files::capFor(eng::FileKind::Plist) + 1, ' ');
    EXPECT_EQ(Files::instance().readAsset("big.plist", eng::FileKind::Plist).status, eng::ReadStatus::TooLarge);
    // The search folders belong to the shared instance, so they are cleared before the temporary
    // directory goes out of use.
    Files::instance().setAssetPaths({});
}

}  // namespace
