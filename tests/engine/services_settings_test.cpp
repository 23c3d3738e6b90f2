/*
 * Tests the key-value store behind settings.ini through its public calls and through the bytes on
 * disk. A changed value is written to a temporary file and renamed over the target, and the rename
 * hook lets a test count or stop that step. After restart() the store has no values in memory, so
 * the next access loads the file again, and a file it can't accept is moved to a numbered .corrupt
 * copy. Store and file layer are singletons, which is why the fixture resets both around each
 * test.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <chrono>
#include <fstream>
#include <thread>

#include "services_support.h"

namespace {

using eng::Files;
using eng::Settings;
using services_test::ServicesTest;

class SettingsStore : public ServicesTest {
protected:
    Settings& store() { return Settings::instance(); }
    // Goes around the store, so tests call it before the first access or follow it with restart().
    // Binary mode keeps line endings as given, and the stream closes on return, so the text is on
    // disk by then.
    void writeFile(const std::string& text) {
        std::ofstream out(settingsFile(), std::ios::binary);
        out << text;
    }
    // The marker text tells a missing file from an empty one when a comparison fails.
    std::string fileText() { return Files::readAll(settingsFile()).value_or("<missing>"); }
};

TEST_F(SettingsStore, MissingKeysReadAsFalseZeroOrTheFallback) {
    EXPECT_FALSE(store().getBool("isSound"));
    EXPECT_EQ(store().getInt("getPosterTurnIndex"), 0);
    // A fallback is only returned, not stored: has() below still says no.
    EXPECT_TRUE(store().getBool("isSound", true));
    EXPECT_EQ(store().getInt("lastPosterWas", 7), 7);
    EXPECT_FALSE(store().has("isSound"));
    // Reading creates no file.
    EXPECT_FALSE(Files::exists(settingsFile()));
}

TEST_F(SettingsStore, ValuesSurviveARestartAndTheFileIsReadable) {
    store().setInt("getPosterTurnIndex", 1);
    store().setBool("isSound", true);
    store().setBool("isFirstTime", true);
    store().setInt("negative", -42);
    store().setBool("isSound", false);  // overwritten, keeps its place

    restart();
    EXPECT_EQ(store().getInt("getPosterTurnIndex"), 1);
    EXPECT_FALSE(store().getBool("isSound"));
    EXPECT_TRUE(store().has("isSound"));
    EXPECT_TRUE(store().getBool("isFirstTime"));
    EXPECT_EQ(store().getInt("negative"), -42);

    std::string text = fileText();
    // A search instead of an exact comparison leaves room for other text in the file. isSound
    // stays second, where it was first stored, but carries the value written last.
    EXPECT_NE(text.find("int getPosterTurnIndex = 1\nbool isSound = false\nbool isFirstTime = true\n"
                        "int negative = -42\n"),
              std::string::npos)
        << text;
}

TEST_F(SettingsStore, AWriteReachesTheDiskBeforeTheCallReturns) {
    store().setBool("V4VC_PlayVideo3", true);
    // No flush, no restart: the file already holds it.
    EXPECT_NE(fileText().find("bool V4VC_PlayVideo3 = true\n"), std::string::npos);
}

TEST_F(SettingsStore, KeysWithAwkwardCharactersRoundTrip) {
    // Each key holds something the line format could trip over: the separator, the escape sign,
    // the comment sign, a line break, outer spaces or bytes beyond ASCII.
    const std::vector<std::string> keys = {"with space", "a=b",   "100%",    "tab\there", "new\nline",
                                           "#hash",      " lead", "ünïcödé", "trail "};
    int n = 0;
    // The values run from 1 to 9, so two keys that collapsed into one would show as a wrong
    // number.
    for (const auto& k : keys) store().setInt(k, ++n);
    restart();
    n = 0;
    for (const auto& k : keys) EXPECT_EQ(store().getInt(k), ++n) << k;
    EXPECT_EQ(store().writeOrder().size(), 0u);  // a fresh start has written nothing yet
}

TEST_F(SettingsStore, WriteOrderListsKeysInTheOrderFirstStored) {
    store().setInt("getPosterTurnIndex", 1);
    store().setBool("isSound", true);
    store().setBool("isFirstTime", true);
    store().setBool("isSound", false);
    store().setBool("V4VC_PlayVideo0", false);
    EXPECT_EQ(store().writeOrder(),
              (std::vector<std::string>{"getPosterTurnIndex", "isSound", "isFirstTime", "V4VC_PlayVideo0"}));
}

TEST_F(SettingsStore, BooleansAndIntegersReadAcrossTypes) {
    store().setInt("count", 5);
    store().setBool("flag", true);
    // Any mix-up of types is settled by value: 5 reads as true, 0 as false, and a stored true
    // reads as 1.
    EXPECT_TRUE(store().getBool("count"));
    EXPECT_EQ(store().getInt("flag"), 1);
    store().setInt("count", 0);
    EXPECT_FALSE(store().getBool("count"));
}

TEST_F(SettingsStore, AWriteInterruptedBeforeTheRenameLeavesTheOldFileIntact) {
    store().setBool("isSound", true);
    store().setInt("getPosterTurnIndex", 3);
    const std::string before = fileText();

    int interrupted = 0;
    // The hook runs once the temporary file is written and before it replaces the target.
    // Returning false drops the rename, which leaves the disk as a process killed at that moment
    // would.
    Files::setBeforeRenameHook([&](const std::string& temp, const std::string& final) {
        ++interrupted;
        // The new content is complete in the temporary file next to the target.
        EXPECT_EQ(std::filesystem::path(temp).parent_path(), std::filesystem::path(final).parent_path());
        EXPECT_NE(Files::readAll(temp).value_or("").find("bool isSound = false"), std::string::npos);
        return false;  // killed here
    });
    store().setBool("isSound", false);
    // The hook refers to local variables, so it is removed as soon as the interrupted write is
    // over.
    Files::setBeforeRenameHook({});
    ASSERT_EQ(interrupted, 1);

    EXPECT_EQ(fileText(), before);
    restart();  // the next run reads the old file, and ignores the stray temporary file
    // Only the disk counts after restart(): the interrupted false is gone and the earlier true is
    // back.
    EXPECT_TRUE(store().getBool("isSound"));
    EXPECT_EQ(store().getInt("getPosterTurnIndex"), 3);
    for (const auto& name : filesInDir()) EXPECT_EQ(name.find(".corrupt"), std::string::npos) << name;
}

TEST_F(SettingsStore, StoringTheValueAlreadyStoredDoesNotRewriteTheFile) {
    // Stored before the hook is installed, so this first write is not counted.
    store().setBool("V4VC_PlayVideo1", false);
    int writes = 0;
    // The comma expression counts the write and then returns true, which lets the rename go ahead.
    Files::setBeforeRenameHook([&](const std::string&, const std::string&) { return ++writes, true; });
    for (int i = 0; i < 5; ++i) store().setBool("V4VC_PlayVideo1", false);
    EXPECT_EQ(writes, 0);
    store().setBool("V4VC_PlayVideo1", true);
    store().setInt("V4VC_PlayVideo1", 1);  // same number, other type: a change
    // One write for false to true and one for the change of type. The five repeats add none.
    EXPECT_EQ(writes, 2);
}

// The name becomes part of the test's name, so GoogleTest accepts only letters, digits and
// underscores in it.
struct CorruptCase {
    const char* name;
    const char* content;
};

class CorruptSettingsFile : public SettingsStore, public ::testing::WithParamInterface<CorruptCase> {};

TEST_P(CorruptSettingsFile, IsKeptAsideLoggedAndTheStoreStartsEmpty) {
    const std::string content = GetParam().content;
    writeFile(content);

    // This first read loads the file and rejects it as a whole. In TruncatedLastLine the entry
    // isSound = true is well formed, yet it is dropped along with the broken line after it.
    EXPECT_FALSE(store().getBool("isSound"));
    EXPECT_FALSE(store().has("isSound"));
    EXPECT_FALSE(store().has("isFirstTime"));

    // The evidence is kept byte for byte, and the log says where.
    ASSERT_TRUE(Files::exists(settingsFile() + ".corrupt-1"));
    EXPECT_EQ(Files::readAll(settingsFile() + ".corrupt-1").value_or(""), content);
    bool logged = false;
    // The fixture's log capture fills logLines_, and the line may hold other text around the file
    // name.
    for (const auto& line : logLines_) logged |= line.find("settings.ini.corrupt-1") != std::string::npos;
    EXPECT_TRUE(logged);

    // The store works on: a new write makes a fresh valid file.
    store().setBool("isSound", true);
    // Without the restart the value could come from memory and would not prove that the new file
    // parses.
    restart();
    EXPECT_TRUE(store().getBool("isSound"));
    EXPECT_EQ(Files::readAll(settingsFile() + ".corrupt-1").value_or(""), content);
}

// The table covers damage of different kinds: bytes that are no text, a cut line, bad values, an
// unknown type, bad syntax and a foreign format. 99999999999 is well formed but larger than
// 2147483647, the most a 32-bit int holds. A duplicate key is refused too, instead of letting the
// last one win.
INSTANTIATE_TEST_SUITE_P(
    Cases, CorruptSettingsFile,
    ::testing::Values(CorruptCase{"Garbage", "\x89PNG\r\n\x1a\n\x00\x00 binary junk\n"},
                      CorruptCase{"TruncatedLastLine", "# settings\nbool isSound = true\nbool isFirst"},
                      CorruptCase{"BadBoolean", "bool isSound = maybe\n"},
                      CorruptCase{"BadInteger", "int getPosterTurnIndex = 12x\n"},
                      CorruptCase{"IntegerOutOfRange", "int getPosterTurnIndex = 99999999999\n"},
                      CorruptCase{"UnknownType", "float isSound = 1\n"},
                      CorruptCase{"MissingEquals", "bool isSound true\n"},
                      CorruptCase{"DuplicateKey", "bool isSound = true\nbool isSound = false\n"},
                      CorruptCase{"BadEscape", "bool is%2 = true\n"},
                      CorruptCase{"XmlFromAnotherStore",
                                  "<?xml version=\"1.0\"?>\n<map><isSound>true</isSound></map>\n"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(SettingsStore, ASecondCorruptFileDoesNotOverwriteTheFirstOne) {
    writeFile("junk 1\n");
    EXPECT_FALSE(store().has("x"));
    // Puts a valid settings.ini back in place after the first one was moved aside, so the junk
    // written next replaces a working file.
    store().setInt("x", 1);
    writeFile("junk 2\n");
    restart();
    EXPECT_FALSE(store().has("x"));
    EXPECT_EQ(Files::readAll(settingsFile() + ".corrupt-1").value_or(""), "junk 1\n");
    EXPECT_EQ(Files::readAll(settingsFile() + ".corrupt-2").value_or(""), "junk 2\n");
}

TEST_F(SettingsStore, AFileOverTheCapIsKeptAsideUnreadAndTheStoreStartsWithDefaults) {
    // Valid entries all through: only the size makes it unacceptable.
    std::string content;
    // Stops at the first entry that takes the size past the cap, so the file is too large by less
    // than one line.
    for (int i = 0; content.size() <= Files::capFor(eng::FileKind::Settings); ++i)
        content += "bool key" + std::to_string(i) + " = true\n";
    writeFile(content);

    EXPECT_FALSE(store().has("key0"));
    EXPECT_EQ(std::filesystem::file_size(settingsFile() + ".corrupt-1"), content.size());  // nothing deleted
    store().setBool("isSound", true);
    restart();
    EXPECT_TRUE(store().getBool("isSound"));
    EXPECT_FALSE(store().has("key0"));
}

TEST_F(SettingsStore, AFifoAsTheSettingsFileNeitherHangsNorIsWrittenThrough) {
    // Opening a FIFO for reading normally blocks until a writer appears, and none ever does here.
    ASSERT_EQ(::mkfifo(settingsFile().c_str(), 0600), 0);
    const auto start = std::chrono::steady_clock::now();
    EXPECT_FALSE(store().getBool("isSound"));
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(1));
    // The FIFO itself is moved aside, which frees the name so that the next write creates a
    // regular file.
    EXPECT_TRUE(std::filesystem::is_fifo(settingsFile() + ".corrupt-1"));
    store().setBool("isSound", true);
    EXPECT_TRUE(std::filesystem::is_regular_file(settingsFile()));
    restart();
    EXPECT_TRUE(store().getBool("isSound"));
}

TEST_F(SettingsStore, LoadingRemovesStaleTemporaryFilesAndNothingElse) {
    store().setBool("isSound", true);
    // These hold the opposite value, so a load that picked one up would make isSound read false.
    for (const char* name : {"settings.ini.tmp-4242-0", "settings.ini.tmp-4243-17"})
        std::ofstream(dir() + name) << "bool isSound = false\n";
    std::ofstream(dir() + "webPoster1.png") << "x";
    // Looks like a temporary file but belongs to another target, so it has to survive.
    std::ofstream(dir() + "other.ini.tmp-1-1") << "x";
    restart();
    // This read triggers the load that does the cleaning, so it has to come before the directory
    // is listed.
    EXPECT_TRUE(store().getBool("isSound"));
    EXPECT_EQ(filesInDir(), (std::vector<std::string>{"other.ini.tmp-1-1", "settings.ini", "webPoster1.png"}));
}

TEST_F(SettingsStore, OnlyTheNewestCorruptCopiesAreKept) {
    // With copies 1 to 5 present the new one becomes number 6, and the three highest numbers, 4 to
    // 6, remain.
    for (int n = 1; n <= 5; ++n) std::ofstream(settingsFile() + ".corrupt-" + std::to_string(n)) << "old " << n << "\n";
    writeFile("junk 6\n");
    EXPECT_FALSE(store().has("x"));
    EXPECT_EQ(filesInDir(), (std::vector<std::string>{"settings.ini.corrupt-4", "settings.ini.corrupt-5",
                                                      "settings.ini.corrupt-6"}));
    EXPECT_EQ(Files::readAll(settingsFile() + ".corrupt-6").value_or(""), "junk 6\n");
}

TEST_F(SettingsStore, AHandWrittenFileWithCommentsAndBlankLinesLoads) {
    // Mixes a CRLF ending, an empty line and a line of spaces, none of which may count as damage.
    writeFile("# notes\n\nbool isSound = true\r\n  \nint getPosterTurnIndex = 4\n");
    EXPECT_TRUE(store().getBool("isSound"));
    EXPECT_EQ(store().getInt("getPosterTurnIndex"), 4);
    EXPECT_FALSE(Files::exists(settingsFile() + ".corrupt-1"));
}

// Appended, not "t" + ...: GCC 12 at -O3 warns falsely (-Wrestrict) there.
std::string threadKey(int t, int k) {
    // Thread 2 and key 7 give "t2_7". The underscore keeps thread 1 with key 12 apart from thread
    // 11 with key 2.
    std::string key = "t";
    key += std::to_string(t);
    key += '_';
    key += std::to_string(k);
    return key;
}

TEST_F(SettingsStore, WritesFromOtherThreadsAreAllKeptAndPersisted) {
    constexpr int kThreads = 4, kKeys = 50;
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([t] {
            for (int k = 0; k < kKeys; ++k) {
                // Reads are mixed in so that loads and stores overlap between threads, with 200
                // different keys written in total.
                Settings::instance().setInt(threadKey(t, k), k);
                (void)Settings::instance().getInt("t0_0");
            }
        });
    }
    // All writers have to be done before the restart, or a late write could hide a value missing
    // on disk.
    for (auto& th : threads) th.join();

    restart();
    for (int t = 0; t < kThreads; ++t) {
        // The fallback -1 tells a lost key from key 0, whose stored value is 0.
        for (int k = 0; k < kKeys; ++k)
            EXPECT_EQ(store().getInt(threadKey(t, k), -1), k);
    }
    EXPECT_EQ(filesInDir(), std::vector<std::string>{"settings.ini"});  // no temporary file left behind
}

TEST_F(SettingsStore, TheStoreFollowsTheWritableDirectory) {
    store().setBool("here", true);
    const std::string first = dir_;
    // A sibling of dir_, not a child, so TearDown does not delete it and the test has to.
    const std::string second = first + "-other";
    Files::instance().setWritablePath(second);
    // No restart() here: changing the path alone makes the store drop the values of the first
    // directory.
    EXPECT_FALSE(store().has("here"));
    store().setBool("there", true);
    Files::instance().setWritablePath(first);
    EXPECT_TRUE(store().has("here"));
    EXPECT_FALSE(store().has("there"));
    std::filesystem::remove_all(second);
}

TEST_F(SettingsStore, WithoutAWritableDirectoryItKeepsValuesInMemoryOnly) {
    Files::instance().setWritablePath("");
    store().setBool("isSound", true);
    EXPECT_TRUE(store().getBool("isSound"));
    EXPECT_EQ(store().filePath(), "");
    // The listing uses dir_, not the writable path, so it still looks at the test's directory
    // while that path is empty.
    EXPECT_TRUE(filesInDir().empty());
}

}  // namespace
