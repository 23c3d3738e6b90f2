/*
 * Tests calls from the engine to static methods of the host, using a fake host that holds a table
 * of defined methods. A test defines methods by name and signature, calls them through hostLink(),
 * then inspects the fake's recorded calls, its misses and the trace. A missing method is an
 * ordinary, silent outcome, while calling one through the wrong return type is logged as an error.
 * The last test covers the text form in which calls are traced.
 */
#include <gtest/gtest.h>

#include <thread>

#include "services_support.h"

namespace {

using eng::FakeHost;
using services_test::ServicesTest;

constexpr const char* kCls = "com/example/Host";
// JNI notation: the argument types stand in parentheses and the return type follows, so this takes
// one string and returns void.
constexpr const char* kOneText = "(Ljava/lang/String;)V";

class FakeHostLink : public ServicesTest {
protected:
    void SetUp() override {
        ServicesTest::SetUp();
        // The base setup runs first, then the fake becomes the link that hostLink() returns. The
        // pointer is borrowed and is not deleted here.
        host = &eng::installFakeHost();
    }
    FakeHost* host = nullptr;
};

TEST_F(FakeHostLink, AMethodIsFoundOnlyUnderItsExactNameAndSignature) {
    host->define("showMoreApps", kOneText);
    host->define("isConnected", "()Z", [] { return true; });
    struct Lookup {
        const char* method;
        const char* sig;
        bool found;
    };
    // Name, argument list and return type must all match. A different case in the name or a Z in
    // place of V is enough to miss.
    const std::vector<Lookup> table = {
        {"showMoreApps", kOneText, true},
        {"showMoreApps", "()V", false},
        {"showMoreApps", "(Ljava/lang/String;)Z", false},
        {"showmoreapps", kOneText, false},
        {"isConnected", "()Z", true},
        {"isConnected", "()V", false},
        {"hideAd", "()V", false},
    };
    for (const auto& l : table) {
        EXPECT_EQ(eng::hostLink().hasStaticMethod(kCls, l.method, l.sig), l.found) << l.method << l.sig;
    }
}

TEST_F(FakeHostLink, CallsAreRecordedWithTheirArgumentsAndTraced) {
    host->define("hideAd", "()V");
    host->define("showMoreApps", kOneText);
    host->define("loadApp",
                 "(Ljava/lang/String;Ljava/lang/String;Ljava/lang/String;Ljava/lang/String;Ljava/lang/String;"
                 "Ljava/lang/String;)V");
    auto& link = eng::hostLink();
    EXPECT_TRUE(link.callStaticVoid(kCls, "hideAd", "()V"));
    EXPECT_TRUE(link.callStaticVoid(kCls, "showMoreApps", kOneText, {"https://store.example.com/app?id=1&x=2"}));
    EXPECT_TRUE(link.callStaticVoid(kCls, "loadApp",
                                    "(Ljava/lang/String;Ljava/lang/String;Ljava/lang/String;Ljava/lang/String;"
                                    "Ljava/lang/String;Ljava/lang/String;)V",
                                    {"app", "u1", "u 2", "say \"hi\"", "", ""}));

    auto calls = host->calls();
    ASSERT_EQ(calls.size(), 3u);
    EXPECT_EQ(calls[0].className, kCls);
    EXPECT_EQ(calls[0].signature, "()V");
    EXPECT_TRUE(calls[0].args.empty());
    EXPECT_EQ(host->argsOf("loadApp"),
              (std::vector<std::vector<std::string>>{{"app", "u1", "u 2", "say \"hi\"", "", ""}}));
    EXPECT_EQ(host->methodsCalled(), (std::vector<std::string>{"hideAd", "showMoreApps", "loadApp"}));
    // Empty arguments are written as "" so that all six of loadApp's arguments can still be
    // counted in the trace.
    EXPECT_EQ(eng::trace::of("host"),
              (std::vector<std::string>{"hideAd", "showMoreApps https://store.example.com/app?id=1&x=2",
                                        "loadApp app u1 \"u 2\" \"say \\\"hi\\\"\" \"\" \"\""}));
}

TEST_F(FakeHostLink, AMissingMethodIsSkippedWithoutRecordOrTrace) {
    host->define("isConnected", "()Z", [] { return true; });
    auto& link = eng::hostLink();
    EXPECT_FALSE(link.callStaticVoid(kCls, "showAd", "()V"));
    EXPECT_EQ(link.callStaticBool(kCls, "isConnected", "(Ljava/lang/String;)Z"), std::nullopt);
    EXPECT_EQ(link.callStaticBool(kCls, "isConnected", "()Z"), true);
    // Methods can disappear while the host stays installed, so the same call that has just
    // succeeded now finds nothing.
    host->undefine("isConnected");
    EXPECT_EQ(link.callStaticBool(kCls, "isConnected", "()Z"), std::nullopt);
    EXPECT_EQ(host->methodsCalled(), std::vector<std::string>{"isConnected"});
    // Misses keep the signature, since the name alone could not tell the two failed isConnected
    // calls apart.
    EXPECT_EQ(host->misses(),
              (std::vector<std::string>{"showAd ()V", "isConnected (Ljava/lang/String;)Z", "isConnected ()Z"}));
    EXPECT_EQ(eng::trace::of("host"), std::vector<std::string>{"isConnected"});
    EXPECT_TRUE(logLines_.empty());  // skipped silently
}

TEST_F(FakeHostLink, BooleanMethodsAnswerThroughTheirHandlerAndVoidHandlersRun) {
    bool online = false;
    std::vector<std::string> shared;
    // Captures by reference, so the handler is asked on every call and the later change to online
    // shows in the next answer.
    host->define("isConnected", "()Z", [&] { return online; });
    host->define("isAvailAd", "()V");  // no handler: recorded only
    host->defineWithArgs("setValueForCheckScreen", kOneText, [&](const std::vector<std::string>& args) {
        shared = args;
        return true;
    });
    auto& link = eng::hostLink();
    EXPECT_EQ(link.callStaticBool(kCls, "isConnected", "()Z"), false);
    online = true;
    EXPECT_EQ(link.callStaticBool(kCls, "isConnected", "()Z"), true);
    EXPECT_TRUE(link.callStaticVoid(kCls, "isAvailAd", "()V"));
    EXPECT_TRUE(link.callStaticVoid(kCls, "setValueForCheckScreen", kOneText, {"closeApp"}));
    EXPECT_EQ(shared, std::vector<std::string>{"closeApp"});
}

TEST_F(FakeHostLink, ACallThroughTheWrongReturnTypeIsRefused) {
    host->define("isAvailAd", "()V");
    host->define("isConnected", "()Z", [] { return true; });
    auto& link = eng::hostLink();
    // Name and signature both exist here; only the kind of call is wrong. The result looks like a
    // miss, but nothing is recorded and a line is logged.
    EXPECT_EQ(link.callStaticBool(kCls, "isAvailAd", "()V"), std::nullopt);
    EXPECT_FALSE(link.callStaticVoid(kCls, "isConnected", "()Z"));
    EXPECT_TRUE(host->calls().empty());
    EXPECT_EQ(logLines_.size(), 2u);  // a programming error is logged, unlike a missing method
}

TEST_F(FakeHostLink, AHandlerMayCallTheHostAgain) {
    // A host that answers a request by calling a native that calls the host.
    host->define("loadApp", "()V");
    // The inner call starts while the outer one is still running, so the fake must not hold a
    // non-recursive lock around a handler. The outer call is recorded before its handler runs,
    // which puts initGame first.
    host->define("initGame", "()V", [] { return eng::hostLink().callStaticVoid(kCls, "loadApp", "()V"); });
    EXPECT_TRUE(eng::hostLink().callStaticVoid(kCls, "initGame", "()V"));
    EXPECT_EQ(host->methodsCalled(), (std::vector<std::string>{"initGame", "loadApp"}));
}

TEST_F(FakeHostLink, CallsFromSeveralThreadsAreAllRecorded) {
    host->define("hideAd", "()V");
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([] {
            for (int i = 0; i < 200; ++i) eng::hostLink().callStaticVoid(kCls, "hideAd", "()V");
        });
    }
    for (auto& th : threads) th.join();
    // Four threads with 200 calls each make 800; an unsynchronised list could lose entries or be
    // corrupted.
    EXPECT_EQ(host->calls().size(), 800u);
}

TEST_F(FakeHostLink, WithoutAnInstalledHostEveryMethodIsMissing) {
    // Even with no host installed, hostLink() returns an object that can be called, so callers
    // need no null check.
    eng::setHostLink(nullptr);
    EXPECT_FALSE(eng::hostLink().callStaticVoid(kCls, "hideAd", "()V"));
    EXPECT_EQ(eng::hostLink().callStaticBool(kCls, "isConnected", "()Z"), std::nullopt);
    EXPECT_FALSE(eng::isJniLinkInstalled());
}

// Arguments are separated by spaces, so quotes are needed for an empty argument or one holding a
// space, backslash or line break. Inside quotes a backslash is doubled and a newline becomes \n.
// Non-ASCII letters pass through unquoted.
TEST(HostCallFormat, QuotesOnlyWhatWouldBeAmbiguous) {
    const std::vector<std::pair<std::vector<std::string>, std::string>> table = {
        {{}, "m"},
        {{"closeApp"}, "m closeApp"},
        {{""}, "m \"\""},
        {{"a b"}, "m \"a b\""},
        {{"back\\slash"}, "m \"back\\\\slash\""},
        {{"line\nbreak"}, "m \"line\\nbreak\""},
        {{"ünï"}, "m ünï"},
    };
    for (const auto& [args, text] : table) EXPECT_EQ(eng::formatHostCall("m", args), text);
}

}  // namespace
