/*
 * Keeps the process's one link to its host and provides a fake host that answers from a table of
 * handlers. hostLink creates a fake if nothing was installed, and setHostLink swaps in another
 * link under the same mutex. A call on the fake first checks the return type in the signature,
 * then looks up and records the call under the fake's own lock, and runs the handler after that
 * lock is released.
 */
#include "engine/host_link.h"

#include "engine/log.h"

namespace eng {

namespace {

struct LinkHolder {
    std::mutex mutex;
    std::unique_ptr<HostLink> link;
};

// Never destroyed: the game may call its host while statics are torn down.
LinkHolder& holder() {
    static LinkHolder* h = new LinkHolder;
    return *h;
}

// An empty argument needs quotes too, or it would vanish from the formatted line.
bool needsQuotes(const std::string& arg) {
    if (arg.empty()) return true;
    for (char c : arg) {
        if (c == ' ' || c == '"' || c == '\t' || c == '\n' || c == '\\') return true;
    }
    return false;
}

}  // namespace

bool signatureReturns(const std::string& sig, char type) {
    std::size_t close = sig.rfind(')');
    // Everything after the last ')' must be exactly the one type letter: "(I)V" returns 'V', while
    // "(I)[Z" does not return 'Z'.
    return !sig.empty() && sig[0] == '(' && close != std::string::npos && sig.substr(close + 1) == std::string(1, type);
}

std::string formatHostCall(const std::string& method, const std::vector<std::string>& args) {
    std::string out = method;
    for (const auto& a : args) {
        out.push_back(' ');
        if (!needsQuotes(a)) {
            out += a;
            continue;
        }
        out.push_back('"');
        for (char c : a) {
            // The backslash goes in front of the quote or backslash, which is then copied below; a
            // newline is replaced as a whole, so a call stays on one line.
            if (c == '"' || c == '\\') out.push_back('\\');
            if (c == '\n') {
                out += "\\n";
                continue;
            }
            out.push_back(c);
        }
        out.push_back('"');
    }
    return out;
}

// The lock covers only the lookup. The returned reference is good until setHostLink replaces the
// link, so fetch it anew rather than keep it.
HostLink& hostLink() {
    LinkHolder& h = holder();
    std::lock_guard lock(h.mutex);
    if (!h.link) h.link = std::make_unique<FakeHost>();
    return *h.link;
}

void setHostLink(std::unique_ptr<HostLink> link) {
    LinkHolder& h = holder();
    // Declared before the lock so that it is destroyed after the unlock: the old link's destructor
    // then runs without the mutex and may call hostLink itself.
    std::unique_ptr<HostLink> old;
    std::lock_guard lock(h.mutex);
    old = std::move(h.link);
    h.link = link ? std::move(link) : std::make_unique<FakeHost>();
}

FakeHost& installFakeHost() {
    auto fake = std::make_unique<FakeHost>();
    // Taken before the move; the object stays where it is on the heap, so the reference holds
    // until the next setHostLink.
    FakeHost& ref = *fake;
    setHostLink(std::move(fake));
    return ref;
}

void FakeHost::define(const std::string& method, const std::string& sig, std::function<bool()> result) {
    Handler h;
    // Without a result function h stays empty, and lookupAndRecord later puts in a handler that
    // answers false.
    if (result) h = [result](const std::vector<std::string>&) { return result(); };
    defineWithArgs(method, sig, std::move(h));
}

void FakeHost::defineWithArgs(const std::string& method, const std::string& sig, Handler handler) {
    std::lock_guard lock(mutex_);
    // The name alone is the key, so defining a method again with another signature replaces the
    // first one.
    methods_[method] = {sig, std::move(handler)};
}

void FakeHost::undefine(const std::string& method) {
    std::lock_guard lock(mutex_);
    methods_.erase(method);
}

bool FakeHost::isDefined(const std::string& method) const {
    std::lock_guard lock(mutex_);
    return methods_.count(method) != 0;
}

std::vector<HostCall> FakeHost::calls() const {
    std::lock_guard lock(mutex_);
    return {calls_.begin(), calls_.end()};
}

std::vector<std::string> FakeHost::methodsCalled() const {
    std::lock_guard lock(mutex_);
    std::vector<std::string> names;
    for (const auto& c : calls_) names.push_back(c.method);
    return names;
}

std::vector<std::vector<std::string>> FakeHost::argsOf(const std::string& method) const {
    std::lock_guard lock(mutex_);
    std::vector<std::vector<std::string>> out;
    for (const auto& c : calls_) {
        if (c.method == method) out.push_back(c.args);
    }
    return out;
}

std::vector<std::string> FakeHost::misses() const {
    std::lock_guard lock(mutex_);
    return {misses_.begin(), misses_.end()};
}

// The limit applies to calls and misses separately, and the oldest entries beyond it go at once.
void FakeHost::keepNewest(std::size_t calls) {
    std::lock_guard lock(mutex_);
    keep_ = calls;
    while (calls_.size() > keep_) calls_.pop_front();
    while (misses_.size() > keep_) misses_.pop_front();
}

void FakeHost::clearCalls() {
    std::lock_guard lock(mutex_);
    calls_.clear();
    misses_.clear();
}

// The class name is ignored; the signature must match character for character.
bool FakeHost::hasStaticMethod(const std::string&, const std::string& method, const std::string& sig) {
    std::lock_guard lock(mutex_);
    auto it = methods_.find(method);
    return it != methods_.end() && it->second.first == sig;
}

std::optional<FakeHost::Handler> FakeHost::lookupAndRecord(const std::string& cls, const std::string& method,
                                                           const std::string& sig,
                                                           const std::vector<std::string>& args) {
    {
        std::lock_guard lock(mutex_);
        auto it = methods_.find(method);
        if (it == methods_.end() || it->second.first != sig) {
            // A wrong signature counts as a miss just like an unknown name. Adding before trimming
            // means that a limit of 0 keeps nothing.
            misses_.push_back(method + " " + sig);
            if (misses_.size() > keep_) misses_.pop_front();
            return std::nullopt;
        }
        calls_.push_back({cls, method, sig, args});
        if (calls_.size() > keep_) calls_.pop_front();
        // Copied so the handler runs unlocked: it may call natives that call
        // this host again.
        Handler h = it->second.second;
        if (!h) h = [](const std::vector<std::string>&) { return false; };
        // Traced while the lock is held, so trace lines come in the same order as the recorded
        // calls.
        trace::emit("host", formatHostCall(method, args));
        return h;
    }
}

bool FakeHost::callStaticVoid(const std::string& cls, const std::string& method, const std::string& sig,
                              const std::vector<std::string>& args) {
    // Checked before the lookup, so a call with the wrong return type is neither recorded nor
    // counted as a miss.
    if (!signatureReturns(sig, 'V')) {
        log("host: %s %s is not a void method", method.c_str(), sig.c_str());
        return false;
    }
    std::optional<Handler> h = lookupAndRecord(cls, method, sig, args);
    if (!h) return false;
    (*h)(args);
    return true;
}

std::optional<bool> FakeHost::callStaticBool(const std::string& cls, const std::string& method,
                                             const std::string& sig) {
    if (!signatureReturns(sig, 'Z')) {
        log("host: %s %s is not a boolean method", method.c_str(), sig.c_str());
        return std::nullopt;
    }
    std::optional<Handler> h = lookupAndRecord(cls, method, sig, {});
    // No value means the call did not take place, which callers can tell apart from a handler that
    // answered false.
    if (!h) return std::nullopt;
    return (*h)({});
}

}  // namespace eng
