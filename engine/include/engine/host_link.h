// The link to the Java host: static methods looked up by class name, method
// name and JNI signature. Two back ends share one interface: the JVM (JNI)
// and an in-process host for tests and the runner that records every call.
//
// Every call made (not the skipped ones) is traced as "host METHOD ARGS":
// the arguments separated by single spaces, an argument that is empty or
// holds a space or a quote written in double quotes (inner quotes and
// backslashes escaped with a backslash), e.g.
//   host showMoreApps https://example.com/store
//   host loadApp app-id unit-1 unit-2 unit-3 "" ""
#pragma once

#include <functional>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace eng {

struct HostCall {
    std::string className;
    std::string method;
    std::string signature;
    std::vector<std::string> args;
};

class HostLink {
public:
    virtual ~HostLink() = default;
    // True when the static method exists (the call would be made).
    virtual bool hasStaticMethod(const std::string& cls, const std::string& method, const std::string& sig) = 0;
    // Calls a static void method with string arguments (UTF-8). Returns false
    // (and does nothing) when the method is missing.
    virtual bool callStaticVoid(const std::string& cls, const std::string& method, const std::string& sig,
                                const std::vector<std::string>& args = {}) = 0;
    // Calls a static boolean method; nullopt when missing.
    virtual std::optional<bool> callStaticBool(const std::string& cls, const std::string& method,
                                               const std::string& sig) = 0;
};

// The link in use (the JNI link once a JVM loaded the library, otherwise the
// in-process host; an empty FakeHost until one is installed). Install links
// before the game runs: swapping while another thread calls is not safe.
HostLink& hostLink();
// Null puts an empty FakeHost back.
void setHostLink(std::unique_ptr<HostLink> link);

// True when the JNI signature `sig` is well formed enough to read and
// returns `type` ('V', 'Z', ...). Both links refuse (log, skip) a void call
// to a non-void signature and a boolean call to a non-boolean one.
bool signatureReturns(const std::string& sig, char type);

// The trace detail of a call: METHOD and its arguments as described above.
std::string formatHostCall(const std::string& method, const std::vector<std::string>& args);

// In-process host: a table of methods; every made call is recorded (and
// traced). Any method can be missing; a method is found only under its exact
// name and signature. The class name is recorded but not checked.
// Thread-safe: natives on a host thread may call back into it.
class FakeHost : public HostLink {
public:
    using Handler = std::function<bool(const std::vector<std::string>& args)>;
    // Adds (or replaces) a method. `result` answers boolean methods (missing:
    // false); for void methods it is run on each call, its answer ignored.
    void define(const std::string& method, const std::string& sig, std::function<bool()> result = {});
    // Same, with the call's arguments passed to the handler.
    void defineWithArgs(const std::string& method, const std::string& sig, Handler handler);
    void undefine(const std::string& method);
    bool isDefined(const std::string& method) const;

    // A copy: calls may be recorded from another thread meanwhile.
    std::vector<HostCall> calls() const;
    std::vector<std::string> methodsCalled() const;
    // Arguments of every call of `method`, in order.
    std::vector<std::vector<std::string>> argsOf(const std::string& method) const;
    // "METHOD SIG" of every lookup that failed, in order.
    std::vector<std::string> misses() const;
    void clearCalls();
    // From now on keeps only the newest `calls` calls and misses (a host
    // that runs for hours, like the runner); by default all are kept.
    void keepNewest(std::size_t calls);

    bool hasStaticMethod(const std::string& cls, const std::string& method, const std::string& sig) override;
    bool callStaticVoid(const std::string& cls, const std::string& method, const std::string& sig,
                        const std::vector<std::string>& args) override;
    std::optional<bool> callStaticBool(const std::string& cls, const std::string& method,
                                       const std::string& sig) override;

private:
    // The handler to run, or nullopt when the method is missing (recorded as
    // a miss); records the call when found.
    std::optional<Handler> lookupAndRecord(const std::string& cls, const std::string& method, const std::string& sig,
                                           const std::vector<std::string>& args);

    mutable std::mutex mutex_;
    std::map<std::string, std::pair<std::string, Handler>> methods_;
    std::deque<HostCall> calls_;
    std::deque<std::string> misses_;
    std::size_t keep_ = std::size_t(-1);
};

// Installs a fresh, empty FakeHost and returns it.
FakeHost& installFakeHost();

// The JNI link (engine/src/jni_link.cpp): installed by JNI_OnLoad; true once
// a JVM has loaded the library.
bool isJniLinkInstalled();

}  // namespace eng
