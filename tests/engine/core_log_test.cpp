// The log lines, the seedable random source and the trace.
#include "support/engine_fixture.h"

#include <set>

namespace eng::test {
namespace {

class CoreLog : public EngineFixture {};

TEST_F(CoreLog, LinesAreFormattedAndCaptured) {
    log("value %d of %s", 3, "five");
    systemLog(LogPriority::Debug, "main", "entry %s", "hook");
    systemLog(LogPriority::Error, "net", "down");
    // Stops the test if fewer than three lines were captured, since n - 3 below is unsigned and
    // would wrap. The checks count back from the end, so lines logged earlier do not disturb them.
    ASSERT_GE(logLines().size(), 3u);
    auto n = logLines().size();
    EXPECT_EQ(logLines()[n - 3], "[log] value 3 of five");
    EXPECT_EQ(logLines()[n - 2], "[sys/D/main] entry hook");
    EXPECT_EQ(logLines()[n - 1], "[sys/E/net] down");
}

TEST_F(CoreLog, LongLinesAreNotCut) {
    std::string big(2000, 'x');
    log("%s!", big.c_str());
    EXPECT_EQ(logLines().back(), "[log] " + big + "!");
}

// The body never turns quiet on first: "hidden" stays off standard error because quiet is already
// on when the test starts. Capturing goes on either way, so both lines are found at the end.
TEST_F(CoreLog, QuietSilencesStandardErrorOnly) {
    testing::internal::CaptureStderr();
    log("hidden");
    setLogQuiet(false);
    log("shown");
    setLogQuiet(true);
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(err, "[log] shown\n");
    EXPECT_EQ(logLines().back(), "[log] shown");
    EXPECT_EQ(logLines()[logLines().size() - 2], "[log] hidden");
}

TEST_F(CoreLog, RandomIsRepeatableFromItsSeed) {
    random::seed(7);
    std::vector<std::uint32_t> a;
    for (int i = 0; i < 100; ++i) a.push_back(random::next());
    random::seed(7);
    std::vector<std::uint32_t> b;
    for (int i = 0; i < 100; ++i) b.push_back(random::next());
    EXPECT_EQ(a, b);
    random::seed(8);
    EXPECT_NE(random::next(), a[0]);
    std::set<std::uint32_t> distinct(a.begin(), a.end());
    EXPECT_GT(distinct.size(), 95u);
    int low = 0;
    random::seed(1);
    for (int i = 0; i < 1000; ++i) low += (random::next() % 2 == 0) ? 1 : 0;
    // Fair low bits give about 500 even values in 1000 draws with a standard deviation near 16, so
    // 400 to 600 is a wide band. The seed is fixed, so the result does not vary between runs.
    EXPECT_GT(low, 400);
    EXPECT_LT(low, 600);
}

TEST_F(CoreLog, TraceRecordsKindDetailAndFrame) {
    std::vector<std::string> sunk;
    trace::setSink([&](const trace::Event& e) { sunk.push_back(e.kind + " " + e.detail); });
    trace::emit("sound", "a.mp3");
    runScene(Scene::create());
    frames(2);
    trace::emit("sound", "b.mp3");
    trace::emit("url", "http://x");
    EXPECT_EQ(traced("sound"), (std::vector<std::string>{"a.mp3", "b.mp3"}));
    const auto& all = trace::events();
    ASSERT_EQ(all.size(), 4u);  // with the scene
    EXPECT_EQ(all[0].frame, 0u);
    EXPECT_EQ(all[1].kind, "scene");
    EXPECT_EQ(all[1].frame, 1u);
    // The first emit is stamped 0 and the scene 1. After frames(2) the stamp is 3, so runScene
    // accounts for one frame of its own.
    EXPECT_EQ(all[2].frame, 3u);
    EXPECT_EQ(sunk.back(), "url http://x");
    clearTrace();
    EXPECT_TRUE(trace::events().empty());
}

TEST_F(CoreLog, TraceKeepsOnlyTheNewestEventsUpToItsCapacity) {
    const std::size_t before = trace::capacity();
    int sunk = 0;
    trace::setSink([&](const trace::Event&) { ++sunk; });
    trace::setCapacity(3);
    for (int i = 0; i < 10; ++i) trace::emit("sound", std::to_string(i));
    EXPECT_EQ(traced("sound"), (std::vector<std::string>{"7", "8", "9"}));
    EXPECT_EQ(sunk, 10);  // the sink still hears everything

    trace::setCapacity(1);  // shrinking drops the oldest at once
    EXPECT_EQ(traced("sound"), std::vector<std::string>{"9"});
    trace::setCapacity(0);
    trace::emit("sound", "kept by nobody");
    EXPECT_TRUE(trace::events().empty());
    // Ten emits before and one at capacity 0 make 11: an event that is not stored still reaches
    // the sink.
    EXPECT_EQ(sunk, 11);
    // The capacity outlives this test, so the old value is put back for whatever runs next.
    trace::setCapacity(before);
}

}  // namespace
}  // namespace eng::test
