// JPEG pictures, from an asset file as sprites load them.
#include "engine/files.h"
#include "engine/ref.h"
#include "engine/texture.h"
#include "fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::startEngine();
    fuzz::useAssets({{"fuzz.jpg", fuzz::bytes(data, size)}});
    if (auto locator = eng::Files::instance().findAsset("fuzz.jpg")) {
        (void)eng::Image::fromJpegFile(*locator);
    }
    eng::AutoreleasePool::drain();  // the decoded pictures
    return 0;
}
