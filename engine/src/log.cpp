/*
 * Turns printf-style messages into lines for a log sink and an optional capture, and also holds a
 * seedable random generator and a bounded trace of events. Both logging calls format their text
 * first and meet in emitLine, which picks up the current targets under a lock and calls them after
 * letting go of it. The trace works the same way with its own sink, and stamps each event with the
 * director's frame count. Log, random and trace each keep process-wide state behind a mutex of
 * their own, so none waits for another's lock.
 */
#include "engine/log.h"

#include <cstdarg>
#include <cstdio>
#include <deque>
#include <memory>
#include <mutex>

#if defined(__ANDROID__)
#include <android/log.h>
#endif

#include "engine/director.h"

namespace eng {
namespace {

// A static inside a function is built on first use, so code that logs during static initialisation
// finds the mutex ready. The capture and the sink below are held the same way.
std::mutex& logMutex() {
    static std::mutex m;
    return m;
}
std::function<void(const std::string&)>& logCapture() {
    static std::function<void(const std::string&)> capture;
    return capture;
}
bool gQuiet = false;

// Tries a stack buffer first; vsnprintf returns the full length even when it cuts the text short.
// 511 characters still fit, while 600 take a second pass into 601 bytes, cut back to 600. A
// formatting error gives an empty string.
std::string vformat(const char* format, va_list args) {
    va_list copy;
    // The first pass uses up the list it is given, so it gets the copy and args stays fresh for
    // the second.
    va_copy(copy, args);
    char small[512];
    int n = std::vsnprintf(small, sizeof small, format, copy);
    va_end(copy);
    if (n < 0) return std::string();
    if (static_cast<std::size_t>(n) < sizeof small) return std::string(small, static_cast<std::size_t>(n));
    std::string big(static_cast<std::size_t>(n) + 1, '\0');
    std::vsnprintf(big.data(), big.size(), format, args);
    big.resize(static_cast<std::size_t>(n));
    return big;
}

class StandardErrorSink final : public LogSink {
public:
    void write(LogChannel channel, LogPriority priority, const std::string& tag, const std::string& text) override {
        std::string line = formatLogLine(channel, priority, tag, text);
        line.push_back('\n');
        // One call per line, so lines of two threads never interleave.
        std::fwrite(line.data(), 1, line.size(), stderr);
    }
};

#if defined(__ANDROID__)
// A phone's standard error goes nowhere: there every line goes to the
// system log, whose priorities are the numbers of LogPriority.
class SystemLogSink final : public LogSink {
public:
    void write(LogChannel, LogPriority priority, const std::string& tag, const std::string& text) override {
        __android_log_write(int(priority), tag.c_str(), text.c_str());
    }
};
using DefaultSink = SystemLogSink;
#else
using DefaultSink = StandardErrorSink;
#endif

std::shared_ptr<LogSink>& installedSink() {
    static std::shared_ptr<LogSink> sink = std::make_shared<DefaultSink>();
    return sink;
}

// The targets are copied under the lock and called outside it, so a sink or capture may itself log
// or replace the sink without deadlocking on this non-recursive mutex. The shared_ptr copy keeps a
// sink alive if it is replaced during its write. Two threads can be inside the same sink at once.
void emitLine(LogChannel channel, LogPriority priority, const std::string& tag, const std::string& text) {
    std::function<void(const std::string&)> capture;
    std::shared_ptr<LogSink> sink;
    {
        std::lock_guard<std::mutex> lock(logMutex());
        capture = logCapture();
        // Quiet silences the sink only; a capture still receives every line.
        if (!gQuiet) sink = installedSink();
    }
    if (sink) sink->write(channel, priority, tag, text);
    if (capture) capture(formatLogLine(channel, priority, tag, text));
}

char priorityLetter(LogPriority p) {
    switch (p) {
        case LogPriority::Verbose: return 'V';
        case LogPriority::Debug: return 'D';
        case LogPriority::Info: return 'I';
        case LogPriority::Warn: return 'W';
        case LogPriority::Error: return 'E';
    }
    // Reached only by a value that is none of the enumerators.
    return '?';
}

}  // namespace

// Engine lines drop the priority and tag: "[log] hi". A System warning tagged net reads
// "[sys/W/net] hi".
std::string formatLogLine(LogChannel channel, LogPriority priority, const std::string& tag, const std::string& text) {
    if (channel == LogChannel::Engine) return "[log] " + text;
    std::string line = "[sys/";
    line += priorityLetter(priority);
    line += '/';
    line += tag;
    line += "] ";
    line += text;
    return line;
}

void log(const char* format, ...) {
    va_list args;
    va_start(args, format);
    std::string text = vformat(format, args);
    va_end(args);
    emitLine(LogChannel::Engine, LogPriority::Debug, kEngineLogTag, text);
}

void systemLog(LogPriority priority, const char* tag, const char* format, ...) {
    va_list args;
    va_start(args, format);
    std::string text = vformat(format, args);
    va_end(args);
    // Building a std::string from a null pointer is undefined, so a null tag becomes an empty one.
    emitLine(LogChannel::System, priority, tag ? tag : "", text);
}

void setLogSink(std::shared_ptr<LogSink> sink) {
    // Null brings the default sink back, so installedSink() is never empty and logSink() never
    // returns null.
    if (!sink) sink = std::make_shared<DefaultSink>();
    std::lock_guard<std::mutex> lock(logMutex());
    installedSink() = std::move(sink);
}

std::shared_ptr<LogSink> logSink() {
    std::lock_guard<std::mutex> lock(logMutex());
    return installedSink();
}

// An empty function ends the capture. A line already on its way in another thread may still reach
// the old one after this returns.
void setLogCapture(std::function<void(const std::string&)> capture) {
    std::lock_guard<std::mutex> lock(logMutex());
    logCapture() = std::move(capture);
}

void setLogQuiet(bool quiet) {
    std::lock_guard<std::mutex> lock(logMutex());
    gQuiet = quiet;
}

// ---- random: PCG32 (XSH RR), one stream ------------------------------------
namespace random {
namespace {
constexpr std::uint64_t kMultiplier = 6364136223846793005ULL;
// Odd, which with a multiplier that is 1 modulo 4 takes the state through all 2^64 values before
// it repeats.
constexpr std::uint64_t kIncrement = 1442695040888963407ULL;
std::mutex& randomMutex() {
    static std::mutex m;
    return m;
}
// A fixed start: without seed() each run of the program draws the same sequence.
std::uint64_t gState = 0x853c49e6748fea9bULL;
}  // namespace

// Steps once from zero, adds s and steps again, so the seed is already mixed into the high bits
// that the first draw uses. Equal seeds replay equal sequences.
void seed(std::uint64_t s) {
    std::lock_guard<std::mutex> lock(randomMutex());
    gState = 0;
    gState = gState * kMultiplier + kIncrement;
    gState += s;
    gState = gState * kMultiplier + kIncrement;
}

std::uint32_t next() {
    std::lock_guard<std::mutex> lock(randomMutex());
    // The result comes from the state before the step.
    std::uint64_t old = gState;
    gState = old * kMultiplier + kIncrement;
    auto xorshifted = static_cast<std::uint32_t>(((old >> 18u) ^ old) >> 27u);
    auto rot = static_cast<std::uint32_t>(old >> 59u);
    // Rotates right by the top five bits of the state. The mask matters at rot = 0, where a shift
    // by 32 would be undefined; it becomes 0 and the value passes unchanged.
    return (xorshifted >> rot) | (xorshifted << ((32u - rot) & 31u));
}
}  // namespace random

// ---- trace -------------------------------------------------------------------
namespace trace {
namespace {
std::recursive_mutex& traceMutex() {
    static std::recursive_mutex m;
    return m;
}
std::deque<Event>& store() {
    static std::deque<Event> events;
    return events;
}
std::size_t gCapacity = kDefaultCapacity;  // guarded by traceMutex()

// The caller holds traceMutex(). The oldest events go first.
void trimLocked() {
    while (store().size() > gCapacity) store().pop_front();
}
std::function<void(const Event&)>& sinkFn() {
    static std::function<void(const Event&)> sink;
    return sink;
}
}  // namespace

void emit(const std::string& kind, const std::string& detail) {
    Event event{kind, detail, Director::instance().frameCount()};
    std::function<void(const Event&)> sink;
    {
        std::lock_guard<std::recursive_mutex> lock(traceMutex());
        // A capacity of zero stores nothing, but the sink below still gets the event.
        if (gCapacity > 0) {
            store().push_back(event);
            trimLocked();
        }
        sink = sinkFn();
    }
    // Called without the lock, so a slow sink doesn't hold up other threads' tracing.
    if (sink) sink(event);
}

// A copy, oldest first, that later events don't change.
std::vector<Event> events() {
    std::lock_guard<std::recursive_mutex> lock(traceMutex());
    return {store().begin(), store().end()};
}

std::vector<std::string> of(const std::string& kind) {
    std::lock_guard<std::recursive_mutex> lock(traceMutex());
    std::vector<std::string> out;
    for (const Event& e : store())
        if (e.kind == kind) out.push_back(e.detail);
    return out;
}

void clear() {
    std::lock_guard<std::recursive_mutex> lock(traceMutex());
    store().clear();
}

// Shrinking takes effect at once: with five events stored, a capacity of 2 leaves the latest two.
void setCapacity(std::size_t events) {
    std::lock_guard<std::recursive_mutex> lock(traceMutex());
    gCapacity = events;
    trimLocked();
}

std::size_t capacity() {
    std::lock_guard<std::recursive_mutex> lock(traceMutex());
    return gCapacity;
}

// An empty function turns the sink off; an emit() that has already copied the old one may still
// call it.
void setSink(std::function<void(const Event&)> sink) {
    std::lock_guard<std::recursive_mutex> lock(traceMutex());
    sinkFn() = std::move(sink);
}
}  // namespace trace

}  // namespace eng
