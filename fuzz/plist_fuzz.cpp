// Particle property lists: loaded as a scene loads one, then emitted and
// drawn for a few frames.
#include "engine/particles.h"
#include "fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::startEngine();
    fuzz::useAssets({{"fuzz.plist", fuzz::bytes(data, size)}});
    fuzz::play(eng::ParticleSystem::create("fuzz.plist"), 6);
    return 0;
}
