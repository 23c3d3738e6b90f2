// The link to the Java host: static methods looked up by class name, method
// name and JNI signature. Two back ends share one interface: the JVM (JNI)
// and an in-process host for tests and the runner that records every call.
#pragma once

#include <functional>
#include <map>
#include <memory>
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
// in-process host).
HostLink& hostLink();
void setHostLink(std::unique_ptr<HostLink> link);

// In-process host: a table of methods; every made call is recorded (and
// traced as "host METHOD ARGS"). Any method can be missing.
class FakeHost : public HostLink {
public:
    // Adds a method; `result` answers boolean methods.
    void define(const std::string& method, const std::string& sig, std::function<bool()> result = {});
    void undefine(const std::string& method);
    const std::vector<HostCall>& calls() const { return calls_; }
    std::vector<std::string> methodsCalled() const;
    void clearCalls() { calls_.clear(); }

    bool hasStaticMethod(const std::string& cls, const std::string& method, const std::string& sig) override;
    bool callStaticVoid(const std::string& cls, const std::string& method, const std::string& sig,
                        const std::vector<std::string>& args) override;
    std::optional<bool> callStaticBool(const std::string& cls, const std::string& method,
                                       const std::string& sig) override;

private:
    std::map<std::string, std::pair<std::string, std::function<bool()>>> methods_;
    std::vector<HostCall> calls_;
};

// Installs a fresh, empty FakeHost and returns it.
FakeHost& installFakeHost();

}  // namespace eng
