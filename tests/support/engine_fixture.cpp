/*
 * Prepares the process-wide engine singletons for a test, drives them frame by frame, and puts
 * several of them back afterwards. SetUp must run before the helpers, since they act on the
 * Director it resets, and TearDown undoes the hooks that refer to the fixture. Touch helpers take
 * world points, convert them through toView and hand them to the Director's dispatcher; the
 * composite gestures also run frames in between so that the scene can react. Node lookups walk the
 * running scene unless given another root, and give null when nothing matches.
 */
#include "support/engine_fixture.h"

#include <cstdlib>
#include <filesystem>
#include <functional>

#include "engine/audio.h"
#include "engine/events.h"
#include "engine/files.h"
#include "engine/host_link.h"
#include "engine/platform.h"
#include "engine/ref.h"
#include "engine/renderer.h"
#include "engine/settings.h"
#include "engine/texture.h"
#include "engine/src/kernels/resample.h"

namespace eng::test {
namespace {

std::string makeTempDir() {
    std::filesystem::path base = std::filesystem::temp_directory_path();
    // mkdtemp needs the six trailing X characters and overwrites them in place, so the pattern
    // must be a mutable string.
    std::string pattern = (base / "engine-test-XXXXXX").string();
    if (char* made = ::mkdtemp(pattern.data())) return made;
    ADD_FAILURE() << "cannot create a temporary directory under " << base;
    return base.string();
}

// Pre-order search: a node is tested before its children, so the first match in child order wins
// when names or tags repeat. A null root gives null, which covers a search with no running scene.
Node* findIn(Node* root, const std::function<bool(const Node*)>& match) {
    if (!root) return nullptr;
    if (match(root)) return root;
    for (Node* c : root->getChildren())
        if (Node* found = findIn(c, match)) return found;
    return nullptr;
}

// GAME_TEST_KERNEL=scalar|sse2|avx2|neon: every test draws with that form
// of the resampling kernel (tests/CMakeLists.txt runs the drawing tests once
// per form); a form this machine cannot run skips them.
void forceKernelFromEnvironment() {
    const char* wanted = std::getenv("GAME_TEST_KERNEL");
    // Unset and empty both leave the kernel selection untouched.
    if (!wanted || !*wanted) return;
    for (kernels::Form f : {kernels::Form::Scalar, kernels::Form::Sse2, kernels::Form::Avx2, kernels::Form::Neon}) {
        if (std::string(wanted) != kernels::name(f)) continue;
        // GTEST_SKIP returns from this function only. The test body is still skipped because the
        // call comes from SetUp, and TearDown still runs.
        if (!kernels::available(f)) GTEST_SKIP() << "this machine has no " << wanted << " kernel";
        kernels::force(f);
        return;
    }
    // A misspelt form fails the test instead of letting it pass on a kernel nobody asked for.
    ADD_FAILURE() << "GAME_TEST_KERNEL=" << wanted << ": no such form of the kernel";
}

}  // namespace

void EngineFixture::SetUp() {
    Director::reset();
    // Must follow the reset, so that the size chosen by the fixture is the one in force.
    Director::instance().setVisibleSize(visible_);
    Director::instance().setVisibleOrigin({0.f, 0.f});
    trace::clear();
    // Tests read whole histories; the shipped default keeps only the newest.
    trace::setCapacity(std::size_t(1) << 20);
    random::seed(1);
    logLines_.clear();
    // The callback captures this fixture, so TearDown has to remove it before the object goes
    // away.
    setLogCapture([this](const std::string& line) { logLines_.push_back(line); });
    setLogQuiet(true);
    writable_ = makeTempDir();
    Files::instance().setWritablePath(writable_);
    // Read back so that writableDir() reports the path in the form Files itself uses.
    writable_ = Files::instance().getWritablePath();
    Settings::instance().resetInMemory();
    Settings::instance().load();
    Audio::instance().reset();
    TextureCache::instance().removeAll();
    TextureCache::instance().clearPlaceholderSizes();
    Renderer::instance().reset();
    installFakeHost();
    clearPlatformRecords();
    // Kept last: a skip here leaves no other setup step undone.
    forceKernelFromEnvironment();
}

void EngineFixture::TearDown() {
    kernels::restore();
    Director::reset();
    TextureCache::instance().removeAll();
    AutoreleasePool::drain();
    setLogCapture(nullptr);
    setLogQuiet(false);
    trace::setSink(nullptr);
    trace::setCapacity(trace::kDefaultCapacity);
    std::error_code ignored;
    if (!writable_.empty()) std::filesystem::remove_all(writable_, ignored);
}

void EngineFixture::setVisibleSize(Size s) {
    visible_ = s;
    Director::instance().setVisibleSize(s);
}

// ---- time -------------------------------------------------------------------

void EngineFixture::frames(int n) {
    for (int i = 0; i < n; ++i) Director::instance().runFrame();
}

void EngineFixture::seconds(double s) { Director::instance().runFor(s); }

double EngineFixture::now() const { return Director::instance().gameTime(); }

// ---- scenes -------------------------------------------------------------------

void EngineFixture::runScene(Scene* scene) {
    Director::instance().runWithScene(scene);
    frames(1);
}

Scene* EngineFixture::running() const { return Director::instance().getRunningScene(); }

Node* EngineFixture::find(const std::string& name, Node* root) const {
    return findIn(root ? root : running(), [&](const Node* n) { return n->getName() == name; });
}

Node* EngineFixture::findByTag(int tag, Node* root) const {
    return findIn(root ? root : running(), [&](const Node* n) { return n->getTag() == tag; });
}

// Null gives kUnreachablePoint, so tapNode on a failed lookup still sends a tap, but at that
// point. Only a size of zero in both directions counts as empty; a 100 by 0 node yields local
// point (50, 0).
Vec2 EngineFixture::worldCenter(const Node* node) {
    if (!node) return kUnreachablePoint;
    Size s = node->getContentSize();
    if (s.width == 0.f && s.height == 0.f) {
        // No content: the anchor's spot.
        Node* parent = node->getParent();
        // A position is expressed in the parent's space, so the parent converts it; without a
        // parent it is used as it stands.
        return parent ? parent->convertToWorldSpace(node->getPosition()) : node->getPosition();
    }
    return node->convertToWorldSpace({s.width * 0.5f, s.height * 0.5f});
}

// ---- input -----------------------------------------------------------------

Vec2 EngineFixture::toView(Vec2 world) const {
    Director& d = Director::instance();
    Vec2 o = d.getVisibleOrigin();
    return {world.x - o.x, d.getVisibleSize().height - (world.y - o.y)};
}

void EngineFixture::press(Vec2 world, int id) { Director::instance().dispatcher().touchesBegan({{id, toView(world)}}); }

void EngineFixture::move(Vec2 world, int id) { Director::instance().dispatcher().touchesMoved({{id, toView(world)}}); }

void EngineFixture::release(Vec2 world, int id) {
    Director::instance().dispatcher().touchesEnded({{id, toView(world)}});
}

void EngineFixture::cancel(Vec2 world, int id) {
    Director::instance().dispatcher().touchesCancelled({{id, toView(world)}});
}

void EngineFixture::tap(Vec2 world) {
    press(world);
    frames(1);
    release(world);
    frames(1);
}

// With releaseAtEnd false, touch 0 is still down on return and the test must release or cancel it.
void EngineFixture::drag(Vec2 from, Vec2 to, int steps, bool releaseAtEnd) {
    press(from);
    frames(1);
    steps = std::max(1, steps);
    // Counting from 1 skips a move at the start point and makes the last fraction exactly 1. From
    // x 0 to 100 in 4 steps, the moves land at 25, 50, 75 and 100.
    for (int i = 1; i <= steps; ++i) {
        float f = static_cast<float>(i) / static_cast<float>(steps);
        move(from + (to - from) * f);
        frames(1);
    }
    if (releaseAtEnd) {
        release(to);
        frames(1);
    }
}

void EngineFixture::twoFingers(Vec2 a0, Vec2 b0, Vec2 a1, Vec2 b1, int steps) {
    EventDispatcher& input = Director::instance().dispatcher();
    // Both touches go in one call, so the dispatcher gets them as a single event rather than two
    // separate presses.
    input.touchesBegan({{0, toView(a0)}, {1, toView(b0)}});
    frames(1);
    steps = std::max(1, steps);
    for (int i = 1; i <= steps; ++i) {
        float f = static_cast<float>(i) / static_cast<float>(steps);
        input.touchesMoved({{0, toView(a0 + (a1 - a0) * f)}, {1, toView(b0 + (b1 - b0) * f)}});
        frames(1);
    }
    input.touchesEnded({{0, toView(a1)}, {1, toView(b1)}});
    frames(1);
}

void EngineFixture::key(int keyCode) {
    Director::instance().dispatcher().keyReleased(keyCode);
    frames(1);
}

}  // namespace eng::test
