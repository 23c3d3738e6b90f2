// Asset sources: a folder and a zip archive read alike, under the same caps,
// with names confined; broken and hostile archives refused.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <zlib.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <thread>

#include "engine/asset_source.h"
#include "services_support.h"

namespace {

using eng::Files;
using eng::ReadStatus;
using services_test::ServicesTest;

// Zip archives written byte by byte, so that a test can make the directory
// say what it likes.
struct ZipEntry {
    // Written into both headers as it stands, so a test can give names that climb out of the
    // archive or appear twice.
    std::string name;
    std::string data;
    // True packs the data with method 8, false stores it as it is with method 0.
    bool deflate = true;
    // The uncompressed size the headers state; the true size when negative.
    long long statedSize = -1;
};

// Low byte first, as zip wants its numbers; bits above the lowest 16 are dropped.
void put16(std::string& out, unsigned v) {
    out.push_back(char(v & 0xff));
    out.push_back(char((v >> 8) & 0xff));
}
// Low half first, so the signature 0x04034b50 comes out as the bytes 50 4b 03 04.
void put32(std::string& out, std::uint32_t v) {
    put16(out, v & 0xffff);
    put16(out, v >> 16);
}

std::string rawDeflate(const std::string& data) {
    z_stream z{};
    // Negative window bits ask zlib for a bare deflate stream, without the zlib header and
    // checksum, which is the form a zip entry holds.
    EXPECT_EQ(deflateInit2(&z, 9, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY), Z_OK);
    // deflateBound gives the largest size the result can have, so one deflate call with Z_FINISH
    // is enough and must report the end of the stream.
    std::string out(deflateBound(&z, uLong(data.size())), '\0');
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
    z.avail_in = uInt(data.size());
    z.next_out = reinterpret_cast<Bytef*>(out.data());
    z.avail_out = uInt(out.size());
    EXPECT_EQ(deflate(&z, Z_FINISH), Z_STREAM_END);
    // Cuts the buffer to the bytes really written. Without this the entry would carry zero padding
    // and too large a packed size.
    out.resize(z.total_out);
    deflateEnd(&z);
    return out;
}

// Builds the archive in one pass: every entry goes to `out` as header, name and body, while its
// directory record gathers in `directory`. The directory and the end record follow the last entry.
std::string zipBytes(const std::vector<ZipEntry>& entries) {
    std::string out, directory;
    for (const ZipEntry& e : entries) {
        const std::string body = e.deflate ? rawDeflate(e.data) : e.data;
        const std::uint32_t crc = std::uint32_t(crc32(0, reinterpret_cast<const Bytef*>(e.data.data()), uInt(e.data.size())));
        // Only the uncompressed size can be made to lie. The checksum and the packed size always
        // match the real data, so a refusal in the caps test comes from the size.
        const std::uint32_t size = e.statedSize < 0 ? std::uint32_t(e.data.size()) : std::uint32_t(e.statedSize);
        // Taken before the local header is appended, since the directory record must point at that
        // header's first byte.
        const std::uint32_t offset = std::uint32_t(out.size());
        // The run of fields that the local header and the directory record have in common, in the
        // same order. Writing both through it makes them state the same sizes.
        auto common = [&](std::string& h) {
            put16(h, 20);                   // version needed
            put16(h, 0);                    // flags
            put16(h, e.deflate ? 8 : 0);    // method
            put16(h, 0);                    // time
            put16(h, 0x21);                 // date
            put32(h, crc);
            put32(h, std::uint32_t(body.size()));
            put32(h, size);
            put16(h, unsigned(e.name.size()));
            put16(h, 0);  // extra
        };
        put32(out, 0x04034b50);
        common(out);
        out += e.name;
        out += body;

        put32(directory, 0x02014b50);
        put16(directory, 20);  // made by
        common(directory);
        put16(directory, 0);  // comment
        put16(directory, 0);  // disk
        put16(directory, 0);  // internal attributes
        put32(directory, 0);  // external attributes
        put32(directory, offset);
        directory += e.name;
    }
    // Has to be read before the directory is appended; the end record uses it to say where the
    // directory begins.
    const std::uint32_t dirOffset = std::uint32_t(out.size());
    out += directory;
    put32(out, 0x06054b50);
    put16(out, 0);
    put16(out, 0);
    put16(out, unsigned(entries.size()));
    put16(out, unsigned(entries.size()));
    put32(out, std::uint32_t(directory.size()));
    put32(out, dirOffset);
    put16(out, 0);
    return out;
}

class AssetSources : public ServicesTest {
protected:
    void TearDown() override {
        // Files is one object for the whole process, so a search list left here would reach into
        // the next test. It is emptied before the base class tears down.
        Files::instance().setAssetPaths({});
        ServicesTest::TearDown();
    }
    std::string writeFile(const std::string& name, const std::string& bytes) {
        const std::string path = dir_ + "/" + name;
        std::filesystem::create_directories(std::filesystem::path(path).parent_path());
        // The stream is a temporary that is closed at the end of this statement, so the bytes are
        // in the file before the path is returned.
        std::ofstream(path, std::ios::binary) << bytes;
        return path;
    }
    // Looks for `part` anywhere in any line collected so far. A test that checks one read among
    // several clears logLines_ first, or an older line could match.
    bool logged(const std::string& part) const {
        for (const auto& l : logLines_)
            if (l.find(part) != std::string::npos) return true;
        return false;
    }
};

TEST_F(AssetSources, AnArchiveReadsAsTheFolderItWasMadeFrom) {
    const std::vector<ZipEntry> files = {
        {"Bg Music.mp3", std::string(5000, 'm'), true},
        {"particles/star.plist", "<plist>star</plist>", false},
        {"skeletons/boy/boy.atlas", "boy.png\nsize: 4,4\n", true},
        {"empty.png", "", true},
    };
    // The same list fills the folder and the archive, so any difference in the results comes from
    // the source and not from the data.
    for (const auto& f : files) writeFile("art/" + f.name, f.data);
    std::vector<ZipEntry> packed = files;
    packed.push_back({"skeletons/", "", false});  // a folder entry
    const std::string zip = writeFile("art.zip", zipBytes(packed));

    struct Case {
        std::string name;
        ReadStatus status;
        std::string data;
    };
    // One table for both sources. "../art.zip" is a real file beside the art folder, so Missing
    // shows that the name was confined and not merely absent.
    const std::vector<Case> table = {
        {"Bg Music.mp3", ReadStatus::Ok, std::string(5000, 'm')},
        {"particles/star.plist", ReadStatus::Ok, "<plist>star</plist>"},
        {"particles//star.plist", ReadStatus::Ok, "<plist>star</plist>"},
        {"./particles/./star.plist", ReadStatus::Ok, "<plist>star</plist>"},
        {"skeletons/boy/boy.atlas", ReadStatus::Ok, "boy.png\nsize: 4,4\n"},
        {"empty.png", ReadStatus::Ok, ""},
        {"bg music.mp3", ReadStatus::Missing, ""},  // names are case-sensitive
        {"star.plist", ReadStatus::Missing, ""},
        {"missing.png", ReadStatus::Missing, ""},
        {"../art.zip", ReadStatus::Missing, ""},
    };
    for (const std::string& where : {dir_ + "/art", zip}) {
        Files::instance().setAssetPaths({where});
        ASSERT_EQ(Files::instance().assetPaths().size(), 1u);
        for (const auto& c : table) {
            eng::ReadResult r = Files::instance().readAsset(c.name, eng::FileKind::Other);
            EXPECT_EQ(r.status, c.status) << where << ": " << c.name;
            EXPECT_EQ(r.data, c.data) << where << ": " << c.name;
        }
    }
    // An archive's locators name the archive and the entry, and the file
    // layer's one reading path takes them.
    Files::instance().setAssetPaths({zip});
    EXPECT_EQ(Files::instance().assetPaths(), std::vector<std::string>{zip});
    std::optional<std::string> star = Files::instance().findAsset("particles/star.plist");
    ASSERT_TRUE(star);
    EXPECT_EQ(*star, zip + "!/particles/star.plist");
    EXPECT_EQ(Files::read(*star, eng::FileKind::Plist).data, "<plist>star</plist>");
    // The archive has an entry for this folder, yet a folder is not an asset and cannot be found.
    EXPECT_EQ(Files::instance().findAsset("skeletons"), std::nullopt);
    // The search list mixes sources; the first that holds a name wins.
    writeFile("over/particles/star.plist", "<plist>over</plist>");
    Files::instance().setAssetPaths({dir_ + "/over", zip});
    EXPECT_EQ(Files::instance().readAsset("particles/star.plist", eng::FileKind::Plist).data, "<plist>over</plist>");
    // The first source lacks this name, so the search goes on to the archive.
    EXPECT_EQ(Files::instance().readAsset("Bg Music.mp3", eng::FileKind::Other).data.size(), 5000u);
}

TEST_F(AssetSources, AnEntryIsCappedByItsKindAndNeverReadPastItsStatedSize) {
    const std::size_t plistCap = Files::capFor(eng::FileKind::Plist);
    // One byte over the cap, to go with at.plist below, which is exactly at the cap and must still
    // be read.
    const std::string zeros(plistCap + 1, '\0');  // deflates to a few kilobytes
    const std::string zip = writeFile(
        "caps.zip", zipBytes({
                        {"over.plist", zeros, true},
                        {"at.plist", std::string(plistCap, ' '), true},
                        {"says-shorter.plist", std::string(4000, 'x'), true, 100},
                        {"says-longer.plist", std::string(100, 'x'), true, 4000},
                        {"stored-says-shorter.plist", std::string(4000, 'x'), false, 100},
                        {"says-under-cap.png", std::string(plistCap * 2, 'y'), true, 1000},
                    }));
    Files::instance().setAssetPaths({zip});
    struct Case {
        std::string name;
        ReadStatus status;
        std::string reason;  // a part of the logged reason
    };
    const std::vector<Case> table = {
        {"over.plist", ReadStatus::TooLarge, std::to_string(plistCap + 1) + " bytes, over the cap"},
        {"at.plist", ReadStatus::Ok, ""},
        {"says-shorter.plist", ReadStatus::Unreadable, ""},
        {"says-longer.plist", ReadStatus::Unreadable, ""},
        {"stored-says-shorter.plist", ReadStatus::Unreadable, ""},
        {"says-under-cap.png", ReadStatus::Unreadable, ""},
    };
    for (const auto& c : table) {
        logLines_.clear();
        // Every entry is read as a Plist, the .png too: the cap comes from the kind passed in and
        // not from the name. That .png states 1000 bytes but holds twice the cap, so the stated
        // size alone would let it through.
        eng::ReadResult r = Files::instance().readAsset(c.name, eng::FileKind::Plist);
        EXPECT_EQ(r.status, c.status) << c.name;
        EXPECT_LE(r.data.size(), plistCap) << c.name;
        if (c.status == ReadStatus::Ok) {
            EXPECT_EQ(r.data.size(), plistCap);
            continue;
        }
        // A failed read hands back no bytes at all, not the part that was unpacked before the
        // mismatch showed.
        EXPECT_TRUE(r.data.empty()) << c.name;
        EXPECT_TRUE(logged("not reading " + zip + "!/" + c.name)) << c.name;
        if (!c.reason.empty()) {
            EXPECT_TRUE(logged(c.reason)) << c.name << ": " << r.reason;
        }
    }
}

TEST_F(AssetSources, EntriesWhoseNamesLeaveTheArchiveAreLeftOut) {
    // A real file just outside the archive, so a name that did escape would find something to
    // read.
    writeFile("secret.plist", "secret");
    const std::string zip = writeFile("names.zip", zipBytes({
                                                       {"../secret.plist", "evil"},
                                                       {"/etc/secret.plist", "evil"},
                                                       {"sub/../../secret.plist", "evil"},
                                                       {"back\\slash.plist", "evil"},
                                                       {"good.plist", "good"},
                                                       {"./good.plist", "second"},
                                                   }));
    Files::instance().setAssetPaths({zip});
    // Checked before any read: the names are judged when the archive joins the search list.
    EXPECT_TRUE(logged("leaving out entry '../secret.plist'"));
    EXPECT_TRUE(logged("leaving out entry '/etc/secret.plist'"));
    EXPECT_TRUE(logged("leaving out entry 'sub/../../secret.plist'"));
    EXPECT_TRUE(logged("leaving out entry 'back\\slash.plist'"));
    // "./good.plist" reduces to the same name as the entry before it. The first one is kept, so
    // the content read below is "good" and not "second".
    EXPECT_TRUE(logged("entry 'good.plist' is there twice"));
    EXPECT_EQ(Files::instance().readAsset("good.plist", eng::FileKind::Plist).data, "good");
    // The list also has the names with their leading parts cut off, so an entry must be dropped
    // and not kept under a shortened name.
    for (const std::string name : {"../secret.plist", "etc/secret.plist", "secret.plist", "back\\slash.plist"}) {
        EXPECT_EQ(Files::instance().findAsset(name), std::nullopt) << name;
        EXPECT_FALSE(Files::instance().readAsset(name, eng::FileKind::Plist)) << name;
    }
    // A locator made up to reach outside names no entry.
    EXPECT_FALSE(Files::read(zip + "!/../secret.plist", eng::FileKind::Plist));
}

TEST_F(AssetSources, ABrokenArchiveIsRefusedWithItsReason) {
    const std::string good = zipBytes({{"a.png", std::string(3000, 'a')}, {"b.png", "b"}});
    std::string badDirectory = good;
    // The archive ends with the four-byte directory offset and a two-byte comment length, so the
    // third byte from the end is the offset's highest. 0x7f there makes it more than two thousand
    // million.
    badDirectory[badDirectory.size() - 3] = char(0x7f);  // directory offset past the end
    std::string badCount = good;
    badCount[badCount.size() - 12] = char(9);  // nine entries on this disk
    const std::string fifo = dir_ + "/pipe.zip";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    std::filesystem::create_directories(dir_ + "/folder.zip");

    struct Case {
        std::string path;
        std::string reason;
    };
    const std::vector<Case> table = {
        {writeFile("empty.zip", ""), "not a zip archive"},
        {writeFile("text.zip", "this is not an archive at all, only some words"), "not a zip archive"},
        {writeFile("half.zip", good.substr(0, good.size() / 2)), "not a zip archive"},
        {writeFile("cut.zip", good.substr(0, good.size() - 10)), "not a zip archive"},
        {writeFile("directory.zip", badDirectory), "not a zip archive"},
        {writeFile("count.zip", badCount), "not a zip archive"},
        {fifo, "not a regular file"},  // must not block on a FIFO without a writer
        {dir_ + "/missing.zip", "No such file"},
    };
    for (const auto& c : table) {
        logLines_.clear();
        std::string why;
        EXPECT_EQ(eng::zipAssetSource(c.path, &why), nullptr) << c.path;
        EXPECT_NE(why.find(c.reason), std::string::npos) << c.path << ": " << why;
        // The reason handed back through `why` must also appear in the log, word for word,
        // together with the path.
        EXPECT_TRUE(logged("refusing asset archive " + c.path + ": " + why)) << c.path;
    }
    // Over the archive cap: refused from its size alone.
    const std::string zip = writeFile("good.zip", good);
    std::string why;
    EXPECT_NE(eng::zipAssetSource(zip, &why), nullptr);
    // The third argument replaces the cap. One byte less than the archive's length is enough to
    // refuse the same file that was accepted just above.
    EXPECT_EQ(eng::zipAssetSource(zip, &why, good.size() - 1), nullptr);
    EXPECT_NE(why.find("over the cap"), std::string::npos) << why;
    // A refused archive gives no assets and is not in the search list; the
    // folder of the same name is a folder.
    Files::instance().setAssetPaths({dir_ + "/text.zip", dir_ + "/folder.zip"});
    EXPECT_EQ(Files::instance().assetPaths(), std::vector<std::string>{dir_ + "/folder.zip/"});
    Files::instance().addAssetPath(dir_ + "/half.zip");
    EXPECT_EQ(Files::instance().assetPaths(), std::vector<std::string>{dir_ + "/folder.zip/"});
    EXPECT_EQ(Files::instance().findAsset("a.png"), std::nullopt);
    // Written after the folder joined the search list and still found, so a folder is looked into
    // at each read and not listed in advance.
    writeFile("folder.zip/a.png", "in a folder");
    EXPECT_EQ(Files::instance().readAsset("a.png", eng::FileKind::Picture).data, "in a folder");
}

TEST_F(AssetSources, TwoThreadsReadOneArchiveAtOnce) {
    // Appended, not "e" + ...: GCC 12 at -O3 warns falsely (-Wrestrict) there.
    auto entryName = [](int i) {
        std::string name = "e";
        name += std::to_string(i);
        return name;
    };
    std::vector<ZipEntry> entries;
    // Each entry has its own length and letter: e3 is 2003 times 'd'. Data from a wrong entry or a
    // mixed read cannot pass as right.
    for (int i = 0; i < 8; ++i) entries.push_back({entryName(i), std::string(2000 + i, char('a' + i))});
    Files::instance().setAssetPaths({writeFile("shared.zip", zipBytes(entries))});
    // Atomic because both threads may add to it. The readers only count, and the one check runs
    // after both have been joined.
    std::atomic<int> wrong{0};
    auto reader = [&](int first) {
        for (int n = 0; n < 400; ++n) {
            // The readers start three entries apart and go round all eight, so they keep asking
            // for different entries of the one archive.
            const int i = (first + n) % 8;
            eng::ReadResult r = Files::instance().readAsset(entryName(i), eng::FileKind::Other);
            if (!r || r.data != std::string(2000 + i, char('a' + i))) ++wrong;
        }
    };
    std::thread a(reader, 0), b(reader, 3);
    a.join();
    b.join();
    EXPECT_EQ(wrong.load(), 0);
}

TEST_F(AssetSources, BytesInMemoryAreASourceUnderTheSameCaps) {
    // The three entries cover a plain read, a size one byte over the cap and a name that climbs
    // out. The last must not turn up as "out.plist" either.
    Files::instance().setAssetSources({eng::memoryAssetSource(
        "test", {{"a.plist", "<plist/>"},
                 {"big.plist", std::string(Files::capFor(eng::FileKind::Plist) + 1, ' ')},
                 {"../out.plist", "x"}})});
    EXPECT_EQ(Files::instance().assetPaths(), std::vector<std::string>{"mem:test"});
    EXPECT_EQ(Files::instance().readAsset("a.plist", eng::FileKind::Plist).data, "<plist/>");
    EXPECT_EQ(Files::instance().readAsset("big.plist", eng::FileKind::Plist).status, ReadStatus::TooLarge);
    EXPECT_EQ(Files::instance().findAsset("../out.plist"), std::nullopt);
    EXPECT_EQ(Files::instance().findAsset("out.plist"), std::nullopt);
}

}  // namespace
