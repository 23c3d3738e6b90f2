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
    // Stops the test here if lines are lacking: n is unsigned, so n - 3 with two lines would wrap
    // to a huge index. Counting from the end leaves room for lines logged before this test's own
    // three.
    ASSERT_GE(logLines().size(), 3u);
    auto n = logLines().size();
    EXPECT_EQ(logLines()[n - 3], "[log] value 3 of five");
    EXPECT_EQ(logLines()[n - 2], "[sys/D/main] entry hook");
    EXPECT_EQ(logLines()[n - 1], "[sys/E/net] down");
}

TEST_F(CoreLog, LongLinesAreNotCut) {
    // The formatted text comes to 2001 characters, so formatting through a shorter fixed buffer
    // would show up as a cut line.
    std::string big(2000, 'x');
    log("%s!", big.c_str());
    EXPECT_EQ(logLines().back(), "[log] " + big + "!");
}

TEST_F(CoreLog, QuietSilencesStandardErrorOnly) {
    // Nothing here turns quiet on first, so the test relies on the fixture starting it quiet;
    // otherwise "hidden" would also reach the captured stream.
    testing::internal::CaptureStderr();
    log("hidden");
    setLogQuiet(false);
    log("shown");
    setLogQuiet(true);
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(err, "[log] shown\n");
    EXPECT_EQ(logLines().back(), "[log] shown");
    // The silenced line still sits just before the shown one, as capturing does not depend on the
    // quiet flag.
    EXPECT_EQ(logLines()[logLines().size() - 2], "[log] hidden");
}

// A sink that keeps what it is handed, as a phone's system log would.
struct RecordingSink : LogSink {
    struct Line {
        LogChannel channel;
        LogPriority priority;
        // Held as strings, not references, since the lines are read long after write() has
        // returned.
        std::string tag, text;
    };
    std::vector<Line> lines;
    void write(LogChannel channel, LogPriority priority, const std::string& tag, const std::string& text) override {
        lines.push_back({channel, priority, tag, text});
    }
};

TEST_F(CoreLog, AnInstalledSinkGetsEveryLineWithItsPriorityAndTag) {
    // The test keeps its own share of the sink, so the recorded lines can still be read after
    // setLogSink(nullptr) takes it out.
    auto sink = std::make_shared<RecordingSink>();
    setLogSink(sink);
    setLogQuiet(false);
    testing::internal::CaptureStderr();
    log("Portrait");
    systemLog(LogPriority::Debug, "main", "%s", "gameEntryHook");
    systemLog(LogPriority::Warn, "net", "slow");
    // A null tag is allowed: it reaches the sink as an empty string and leaves nothing after the
    // last slash in "[sys/E/] no tag".
    systemLog(LogPriority::Error, nullptr, "no tag");
    const std::string err = testing::internal::GetCapturedStderr();
    setLogQuiet(true);
    log("while quiet");
    setLogSink(nullptr);

    EXPECT_EQ(err, "");  // the sink replaces standard error
    struct Expected {
        LogChannel channel;
        LogPriority priority;
        const char* tag;
        const char* text;
    };
    const std::vector<Expected> table = {
        {LogChannel::Engine, LogPriority::Debug, "engine", "Portrait"},
        {LogChannel::System, LogPriority::Debug, "main", "gameEntryHook"},
        {LogChannel::System, LogPriority::Warn, "net", "slow"},
        {LogChannel::System, LogPriority::Error, "", "no tag"},
    };
    ASSERT_EQ(sink->lines.size(), table.size());  // quiet silences the sink too
    for (std::size_t i = 0; i < table.size(); ++i) {
        EXPECT_EQ(sink->lines[i].channel, table[i].channel) << i;
        EXPECT_EQ(sink->lines[i].priority, table[i].priority) << i;
        EXPECT_EQ(sink->lines[i].tag, table[i].tag) << i;
        EXPECT_EQ(sink->lines[i].text, table[i].text) << i;
    }
    // Captures still see every line, formatted as standard error shows it.
    auto n = logLines().size();
    // Five lines were logged but four reached the sink; the fifth, "while quiet", is the newest
    // capture at n - 1.
    ASSERT_GE(n, 5u);
    EXPECT_EQ(logLines()[n - 5], "[log] Portrait");
    EXPECT_EQ(logLines()[n - 4], "[sys/D/main] gameEntryHook");
    EXPECT_EQ(logLines()[n - 2], "[sys/E/] no tag");
    EXPECT_EQ(logLines()[n - 1], "[log] while quiet");

    // Back on standard error.
    setLogQuiet(false);
    testing::internal::CaptureStderr();
    systemLog(LogPriority::Info, "main", "back");
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "[sys/I/main] back\n");
    setLogQuiet(true);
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
    // Compares the first draw of seed 8 with the first draw of seed 7, so a generator that ignored
    // its seed would fail.
    EXPECT_NE(random::next(), a[0]);
    std::set<std::uint32_t> distinct(a.begin(), a.end());
    EXPECT_GT(distinct.size(), 95u);
    // Counts even draws, about 500 of 1000 if the lowest bit is balanced. The fixed seed makes the
    // count the same on each run, so the 400 to 600 margin cannot fail now and then.
    int low = 0;
    random::seed(1);
    for (int i = 0; i < 1000; ++i) low += (random::next() % 2 == 0) ? 1 : 0;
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
    // The order is a.mp3, the scene, b.mp3, the url. Exactly four also requires the trace to be
    // empty when the test starts.
    ASSERT_EQ(all.size(), 4u);  // with the scene
    EXPECT_EQ(all[0].frame, 0u);
    EXPECT_EQ(all[1].kind, "scene");
    EXPECT_EQ(all[1].frame, 1u);
    // Frame stamps follow the running count: 0 before the scene runs, 1 for the scene's event, 3
    // once frames(2) has returned.
    EXPECT_EQ(all[2].frame, 3u);
    EXPECT_EQ(sunk.back(), "url http://x");
    clearTrace();
    EXPECT_TRUE(trace::events().empty());
}

TEST_F(CoreLog, TraceKeepsOnlyTheNewestEventsUpToItsCapacity) {
    // The capacity outlives this test, so it is put back at the end. The checks in between are
    // EXPECTs, which do not return early, so a failing one cannot skip that.
    const std::size_t before = trace::capacity();
    int sunk = 0;
    trace::setSink([&](const trace::Event&) { ++sunk; });
    trace::setCapacity(3);
    for (int i = 0; i < 10; ++i) trace::emit("sound", std::to_string(i));
    EXPECT_EQ(traced("sound"), (std::vector<std::string>{"7", "8", "9"}));
    EXPECT_EQ(sunk, 10);  // the sink still hears everything

    trace::setCapacity(1);  // shrinking drops the oldest at once
    EXPECT_EQ(traced("sound"), std::vector<std::string>{"9"});
    // Zero is a valid capacity: it drops the remaining "9" and stores nothing more, yet the sink
    // is still called, taking its count from 10 to 11.
    trace::setCapacity(0);
    trace::emit("sound", "kept by nobody");
    EXPECT_TRUE(trace::events().empty());
    EXPECT_EQ(sunk, 11);
    trace::setCapacity(before);
}

}  // namespace
}  // namespace eng::test
