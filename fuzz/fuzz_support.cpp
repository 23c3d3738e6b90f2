/*
 * Sets the engine up once, then lets each input swap the in-memory assets and run a short scene.
 * The engine's singletons outlive an input, so play ends by resetting the director and emptying
 * the texture cache and autorelease pool. play hooks the renderer up again only after its frames,
 * so the first one draws through the hook startEngine set.
 */
#include "fuzz_support.h"

#include <cstdlib>
#include <filesystem>

#include "engine/asset_source.h"
#include "engine/director.h"
#include "engine/files.h"
#include "engine/log.h"
#include "engine/ref.h"
#include "engine/renderer.h"
#include "engine/scene.h"
#include "engine/texture.h"

namespace fuzz {

void startEngine() {
    static const bool started = [] {
        // Log lines cost more than most inputs; set FUZZ_LOG=1 to see them.
        if (!std::getenv("FUZZ_LOG")) eng::setLogQuiet(true);
        std::string pattern = (std::filesystem::temp_directory_path() / "fuzz-XXXXXX").string();
        if (!::mkdtemp(pattern.data())) std::abort();
        // Static, so that the captureless exit handler can name it. It is built before the handler
        // is registered, so at exit the handler runs before the string is destroyed.
        static std::string writable = pattern;
        eng::Files::instance().setWritablePath(writable);
        std::atexit([] {
            std::error_code ignored;
            std::filesystem::remove_all(writable, ignored);
        });
        eng::Director::reset();
        // A small screen: the drawing code is the same, each frame cheaper.
        eng::Director::instance().setVisibleSize({256.f, 256.f});
        eng::Director::instance().setVisibleOrigin({0.f, 0.f});
        eng::Renderer::instance().attachToDirector(true);
        eng::random::seed(1);
        return true;
    }();
    (void)started;
}

void useAssets(std::map<std::string, std::string> files) {
    eng::Files::instance().setAssetSources({eng::memoryAssetSource("fuzz", std::move(files))});
}

std::string bytes(const std::uint8_t* data, std::size_t size) {
    // An empty input may come with a null pointer, which the string constructor is not given.
    return size ? std::string(reinterpret_cast<const char*>(data), size) : std::string();
}

void play(eng::Node* node, int frames) {
    eng::Director& director = eng::Director::instance();
    eng::Scene* scene = eng::Scene::create();
    if (node) {
        // The centre of the 256 x 256 screen.
        node->setPosition({128.f, 128.f});
        scene->addChild(node);
    }
    director.runWithScene(scene);
    for (int i = 0; i < frames; ++i) director.runFrame();
    // The visible size stays; the drawing hook goes with the reset.
    eng::Director::reset();
    eng::Renderer::instance().attachToDirector(true);
    eng::TextureCache::instance().removeAll();
    eng::AutoreleasePool::drain();
}

}  // namespace fuzz
