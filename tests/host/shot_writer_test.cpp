// The runner's screenshots written on worker threads: every file holds the
// pixels handed over, completions are reported in the order of the shots,
// and a file that cannot be written is reported and counted.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <mutex>
#include <string>
#include <vector>

#include "engine/ref.h"
#include "engine/texture.h"
#include "host/shot_index.h"
#include "host/shot_writer.h"

namespace {

namespace fs = std::filesystem;

struct TempDir {
    fs::path path;
    TempDir() {
        std::string pattern = (fs::temp_directory_path() / "shot-writer-XXXXXX").string();
        path = ::mkdtemp(pattern.data()) ? fs::path(pattern) : fs::path();
    }
    ~TempDir() {
        std::error_code ec;
        fs::remove_all(path, ec);
    }
};

// Opaque pixels that differ from picture to picture and row to row.
std::vector<std::uint8_t> picture(int w, int h, int seed) {
    std::vector<std::uint8_t> px(std::size_t(w) * std::size_t(h) * 4);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            std::uint8_t* p = &px[(std::size_t(y) * std::size_t(w) + std::size_t(x)) * 4];
            p[0] = std::uint8_t(x * 7 + seed);
            p[1] = std::uint8_t(y * 13 + seed * 3);
            p[2] = std::uint8_t((x ^ y) + seed * 5);
            p[3] = 255;
        }
    return px;
}

TEST(ShotWriter, WritesEveryPictureAndReportsInOrder) {
    TempDir dir;
    ASSERT_FALSE(dir.path.empty());
    constexpr int kShots = 12, kW = 96, kH = 64;
    std::mutex m;
    std::vector<int> reported;
    std::vector<bool> okays;
    {
        // Room for one waiting picture only: the shots must also wait.
        runner::ShotWriter writer(3, std::size_t(kW) * kH * 4);
        for (int i = 0; i < kShots; ++i) {
            // Big pictures among small ones finish out of order.
            const int h = i % 3 == 0 ? kH * 8 : kH;
            writer.write((dir.path / ("shot" + std::to_string(i) + ".png")).string(), kW, h, picture(kW, h, i),
                         [&, i](bool ok) {
                             std::lock_guard lock(m);
                             reported.push_back(i);
                             okays.push_back(ok);
                         });
        }
        EXPECT_EQ(writer.finish(), 0);
        std::lock_guard lock(m);
        ASSERT_EQ(int(reported.size()), kShots);
    }
    for (int i = 0; i < kShots; ++i) {
        EXPECT_EQ(reported[std::size_t(i)], i);
        EXPECT_TRUE(okays[std::size_t(i)]);
        const int h = i % 3 == 0 ? kH * 8 : kH;
        eng::RefPtr<eng::Image> img(eng::Image::fromFile((dir.path / ("shot" + std::to_string(i) + ".png")).string()));
        ASSERT_TRUE(img) << i;
        ASSERT_EQ(img->width(), kW);
        ASSERT_EQ(img->height(), h);
        EXPECT_EQ(img->pixels(), picture(kW, h, i)) << i;
    }
    // What the decoder left for the pool.
    eng::AutoreleasePool::drain();
}

TEST(ShotWriter, AFailedWriteIsReportedAndCountedOnce) {
    TempDir dir;
    ASSERT_FALSE(dir.path.empty());
    std::vector<bool> okays;
    std::mutex m;
    runner::ShotWriter writer(2);
    auto note = [&](bool ok) {
        std::lock_guard lock(m);
        okays.push_back(ok);
    };
    writer.write((dir.path / "a.png").string(), 8, 8, picture(8, 8, 1), note);
    writer.write((dir.path / "missing" / "b.png").string(), 8, 8, picture(8, 8, 2), note);
    writer.write((dir.path / "c.png").string(), 8, 8, picture(8, 8, 3), note);
    EXPECT_EQ(writer.finish(), 1);
    EXPECT_EQ(okays, (std::vector<bool>{true, false, true}));
    EXPECT_TRUE(fs::exists(dir.path / "a.png"));
    EXPECT_TRUE(fs::exists(dir.path / "c.png"));
    // Counted since the last call only.
    EXPECT_EQ(writer.finish(), 0);
}

TEST(ShotIndex, AnUnlistedShotsLinesGoWithTheNextShotListed) {
    runner::ShotIndex index;
    index.traceLine("before one", 0.5);
    index.shot("one.png", "A", 1.0);
    index.traceLine("before two", 1.5);
    const std::size_t two = index.shot("two.png", "B", 2.0);
    index.traceLine("before three", 2.5);
    index.shot("three.png", "C", 3.0);
    index.traceLine("before four", 3.5);
    const std::size_t four = index.shot("four.png", "D", 4.0);
    index.traceLine("after four", 4.5);
    index.unlist(two);
    index.unlist(four);
    const std::string page = index.html("t");
    EXPECT_NE(page.find("one.png"), std::string::npos);
    EXPECT_EQ(page.find("two.png"), std::string::npos);
    EXPECT_EQ(page.find("four.png"), std::string::npos);
    const std::size_t three = page.find("three.png");
    const std::size_t last = page.find("after the last shot");
    ASSERT_NE(three, std::string::npos);
    ASSERT_NE(last, std::string::npos);
    // Shot two's lines are in shot three's section, before its own.
    EXPECT_GT(page.find("before two"), three);
    EXPECT_LT(page.find("before two"), page.find("before three"));
    EXPECT_LT(page.find("before three"), last);
    // The unlisted last shot's lines close the page with the lines after it.
    EXPECT_GT(page.find("before four"), last);
    EXPECT_LT(page.find("before four"), page.find("after four"));
}

}  // namespace
