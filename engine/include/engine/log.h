// Logging, the random source and the trace of what the engine was asked to do.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace eng {

// The engine's log function: one line, printf-style, written at debug
// priority with the engine's own tag (kEngineLogTag); on standard error it
// reads "[log] text".
void log(const char* format, ...) __attribute__((format(printf, 1, 2)));

enum class LogPriority { Verbose = 2, Debug = 3, Info = 4, Warn = 5, Error = 6 };
// The system log: one line with the caller's priority and tag, kept as
// given; on standard error it reads "[sys/D/tag] text".
void systemLog(LogPriority priority, const char* tag, const char* format, ...)
    __attribute__((format(printf, 3, 4)));

// The tag of the engine's own log lines. Not "main": that tag is the game
// entry hook's, whose line goes to the system log.
inline constexpr const char* kEngineLogTag = "engine";

// Which of the two functions above wrote a line.
enum class LogChannel { Engine, System };

// Where every log line goes: standard error by default (on Android the
// system log, with each line's priority and tag; a host may install its
// own). write() may be called from any thread, one whole line per call (no
// line end), never while the log's own lock is held.
class LogSink {
public:
    virtual ~LogSink() = default;
    virtual void write(LogChannel channel, LogPriority priority, const std::string& tag, const std::string& text) = 0;
};
// Installs `sink` for every line from now on; null restores the default.
void setLogSink(std::shared_ptr<LogSink> sink);
std::shared_ptr<LogSink> logSink();
// A line as standard error shows it (and as captures receive it).
std::string formatLogLine(LogChannel channel, LogPriority priority, const std::string& tag, const std::string& text);

// Tests capture log lines: while a capture is installed every line (engine
// log and system log, formatted as formatLogLine does) is also passed to it.
void setLogCapture(std::function<void(const std::string&)> capture);
// Silences the sink (standard error unless another is installed); captures
// still see every line.
void setLogQuiet(bool quiet);

// ---- random ---------------------------------------------------------------
// One seedable source for every random pick of the game and the engine.
namespace random {
void seed(std::uint64_t seed);
std::uint32_t next();
}  // namespace random

// ---- trace ----------------------------------------------------------------
// What the engine was asked to do, in order: "scene NAME", "sound FILE",
// "music FILE", "host METHOD ARGS", "url ADDRESS", "file NAME",
// "message TITLE|TEXT", ... Tests read it; the runner prints it.
//
// The record is a ring of the newest events, so that a long-running game
// never grows it: by default it keeps kDefaultCapacity events, and a host
// or a test that reads a longer history raises the capacity (0 keeps none;
// the sink still sees every event).
namespace trace {
constexpr std::size_t kDefaultCapacity = 1024;
struct Event {
    std::string kind;    // "scene", "sound", "host", "url", "file", ...
    std::string detail;  // the rest of the line
    std::uint64_t frame = 0;
};
void emit(const std::string& kind, const std::string& detail);
// The recorded events, oldest first.
std::vector<Event> events();
// Details of every event of one kind, in order.
std::vector<std::string> of(const std::string& kind);
void clear();
// Keeps at most the newest `events` events from now on (dropping the oldest
// at once when there are more).
void setCapacity(std::size_t events);
std::size_t capacity();
// Called for every event as it is emitted (the runner prints them).
void setSink(std::function<void(const Event&)> sink);
}  // namespace trace

}  // namespace eng
