// PNG pictures, from memory as the particle files embed them, and from an
// asset file as sprites load them.
#include "engine/files.h"
#include "engine/ref.h"
#include "engine/texture.h"
#include "fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::startEngine();
    (void)eng::Image::fromPngBytes(data, size, "fuzz.png");
    fuzz::useAssets({{"fuzz.png", fuzz::bytes(data, size)}});
    if (auto locator = eng::Files::instance().findAsset("fuzz.png")) {
        (void)eng::Texture::fromFile(*locator, "fuzz.png");
    }
    eng::AutoreleasePool::drain();  // the decoded pictures
    return 0;
}
