// Test harness: starts the engine headless at a chosen visible size, steps
// simulated time by whole frames, injects input and reads the engine's
// records. No test sleeps on the wall clock.
#pragma once

#include <gtest/gtest.h>

#include <cstddef>
#include <string>
#include <utility>
#include <vector>

#include "engine/director.h"
#include "engine/geometry.h"
#include "engine/log.h"
#include "engine/node.h"
#include "engine/scene.h"

namespace eng::test {

class EngineFixture : public ::testing::Test {
protected:
    // Visible size used by SetUp; change before SetUp via the constructor of a
    // derived fixture, or call setVisibleSize() in the test.
    explicit EngineFixture(Size visible = {768, 1024}) : visible_(visible) {}

    // Resets director, scheduler, input, audio, settings (in memory, backed by
    // a fresh temporary writable directory), texture cache, trace, random
    // seed (1), host link (a fresh FakeHost) and log capture.
    void SetUp() override;
    void TearDown() override;

    void setVisibleSize(Size s);

    // ---- time -------------------------------------------------------------
    void frames(int n = 1);
    // Runs whole frames until `seconds` of game time have passed.
    void seconds(double s);
    double now() const;

    // ---- scenes -----------------------------------------------------------
    // Runs `scene` as the first scene and runs one frame so it has entered.
    void runScene(Scene* scene);
    Scene* running() const;
    // Depth-first search by name / tag from the running scene (or `root`).
    Node* find(const std::string& name, Node* root = nullptr) const;
    Node* findByTag(int tag, Node* root = nullptr) const;
    template <class T>
    T* findAs(const std::string& name, Node* root = nullptr) const {
        return dynamic_cast<T*>(find(name, root));
    }
    // World position of a node's anchor / centre of its bounding box.
    static Vec2 worldCenter(const Node* node);

    // ---- input (world coordinates, origin bottom-left) ---------------------
    void press(Vec2 world, int id = 0);
    void move(Vec2 world, int id = 0);
    void release(Vec2 world, int id = 0);
    void cancel(Vec2 world, int id = 0);
    // press, one frame, release, one frame.
    void tap(Vec2 world);
    void tapNode(const Node* node) { tap(worldCenter(node)); }
    // press at `from`, moves in `steps` equal steps with one frame between
    // each, release at `to`, one frame.
    void drag(Vec2 from, Vec2 to, int steps = 10, bool releaseAtEnd = true);
    // Fingers 0 and 1 press at a0 / b0 together, move together to a1 / b1 in
    // `steps` steps (one frame each) and lift together, one frame.
    void twoFingers(Vec2 a0, Vec2 b0, Vec2 a1, Vec2 b1, int steps = 5);
    // Key release, then one frame.
    void key(int keyCode = kKeyBack);

    // ---- records ----------------------------------------------------------
    // Trace details of one kind ("sound", "host", "url", "file", "scene", ...).
    std::vector<std::string> traced(const std::string& kind) const { return trace::of(kind); }
    void clearTrace() { trace::clear(); }
    const std::vector<std::string>& logLines() const { return logLines_; }
    // How many log lines contain `part`; whether one does.
    std::size_t loggedCount(const std::string& part) const {
        std::size_t n = 0;
        for (const auto& line : logLines_) n += line.find(part) != std::string::npos;
        return n;
    }
    bool logged(const std::string& part) const { return loggedCount(part) > 0; }
    const std::string& writableDir() const { return writable_; }

private:
    Vec2 toView(Vec2 world) const;
    Size visible_;
    std::string writable_;
    std::vector<std::string> logLines_;
};

}  // namespace eng::test
