// TIFF pictures, as particle files embed them.
#include "engine/files.h"
#include "engine/ref.h"
#include "engine/texture.h"
#include "fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::startEngine();
    (void)eng::Image::fromTiffBytes(data, size, "fuzz.tiff");
    eng::AutoreleasePool::drain();  // the decoded pictures
    return 0;
}
