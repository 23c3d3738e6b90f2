// PNG pictures, from memory as the particle files embed them, and from an
// asset file as sprites load them.
#include <array>
#include <cstring>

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

#ifdef FUZZ_LIBFUZZER
// Almost every mutation of a chunk breaks its checksum, and libpng refuses
// the chunk before its contents are looked at: each mutated input gets its
// chunks' checksums made right again, so the mutations reach the decoder.
// Findings are still real files.
namespace {

std::uint32_t crc32(const std::uint8_t* p, std::size_t n) {
    static const std::array<std::uint32_t, 256> table = [] {
        std::array<std::uint32_t, 256> t{};
        for (std::uint32_t i = 0; i < 256; ++i) {
            std::uint32_t c = i;
            for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xedb88320u ^ (c >> 1) : c >> 1;
            t[i] = c;
        }
        return t;
    }();
    std::uint32_t c = 0xffffffffu;
    for (std::size_t i = 0; i < n; ++i) c = table[(c ^ p[i]) & 0xff] ^ (c >> 8);
    return c ^ 0xffffffffu;
}

void fixChecksums(std::uint8_t* data, std::size_t size) {
    std::size_t at = 8;  // past the signature
    while (at + 12 <= size) {
        const std::uint32_t length = std::uint32_t(data[at]) << 24 | std::uint32_t(data[at + 1]) << 16 |
                                     std::uint32_t(data[at + 2]) << 8 | data[at + 3];
        if (length > size - at - 12) return;  // runs past the end: left as it is
        const std::uint32_t crc = crc32(data + at + 4, 4 + std::size_t(length));
        std::uint8_t* out = data + at + 8 + length;
        out[0] = std::uint8_t(crc >> 24), out[1] = std::uint8_t(crc >> 16), out[2] = std::uint8_t(crc >> 8),
        out[3] = std::uint8_t(crc);
        at += 12 + std::size_t(length);
    }
}

}  // namespace

extern "C" std::size_t LLVMFuzzerMutate(std::uint8_t* data, std::size_t size, std::size_t maxSize);

extern "C" std::size_t LLVMFuzzerCustomMutator(std::uint8_t* data, std::size_t size, std::size_t maxSize,
                                               unsigned int /*seed*/) {
    size = LLVMFuzzerMutate(data, size, maxSize);
    fixChecksums(data, size);
    return size;
}
#endif
