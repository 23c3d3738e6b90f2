// What fuzzing found, kept fixed: each reproducer of fuzz/regressions/ is
// read again here with the outcome its fix gives (the fuzz replay tests only
// notice a crash; these notice the bound itself).
#include <filesystem>
#include <fstream>
#include <iterator>

#include "engine/texture.h"
#include "support/engine_fixture.h"

namespace eng::test {
namespace {

std::string regression(const std::string& name) {
    const auto path = std::filesystem::path(FUZZ_REGRESSIONS) / name;
    std::ifstream in(path, std::ios::binary);
    EXPECT_TRUE(in.good()) << path;
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

class FuzzFindings : public EngineFixture {
protected:
    bool logged(const std::string& part) const {
        for (const auto& line : logLines())
            if (line.find(part) != std::string::npos) return true;
        return false;
    }
};

// 158 bytes: a 2161 x 254 RGB picture of 65,283 samples per pixel in strips
// of 18 rows, for which libtiff allocated a 2.5 GB strip buffer.
TEST_F(FuzzFindings, ATiffWhoseStripsAreOutOfProportionIsRefusedBeforeDecoding) {
    const std::string bytes = regression("tiff/samples_per_pixel_65283.tiff");
    ASSERT_EQ(bytes.size(), 158u);
    Image* image = Image::fromTiffBytes(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size(), "found.tiff");
    EXPECT_EQ(image, nullptr);
    EXPECT_TRUE(logged("image: refusing TIFF found.tiff: a strip of 2539378134 bytes for 2161 x 254 pixels"));
}

// 189 bytes: a palette PNG with a suggested-palette chunk stating
// 1,936,946,035 bytes, for which libpng allocated 1.9 GB before reading it.
TEST_F(FuzzFindings, APngChunkStatingMoreThanTheFileHoldsIsRefusedBeforeDecoding) {
    const std::string bytes = regression("png/splt_of_1.9_gb.png");
    ASSERT_EQ(bytes.size(), 189u);
    Image* image = Image::fromPngBytes(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size(), "found.png");
    EXPECT_EQ(image, nullptr);
    EXPECT_TRUE(logged("image: cannot read PNG found.png: a chunk of 1936946035 bytes runs past the end of the file"));
    // A file cut inside a chunk is refused the same way; one that is whole
    // still decodes.
    const std::string whole = regression("../corpus/png/rgba_4x4.png");
    Image* good = Image::fromPngBytes(reinterpret_cast<const std::uint8_t*>(whole.data()), whole.size(), "whole.png");
    ASSERT_NE(good, nullptr);
    EXPECT_EQ(good->width(), 4);
    const std::string cut = whole.substr(0, whole.size() - 20);
    EXPECT_EQ(Image::fromPngBytes(reinterpret_cast<const std::uint8_t*>(cut.data()), cut.size(), "cut.png"), nullptr);
    EXPECT_TRUE(logged("image: cannot read PNG cut.png: a chunk of"));
}

}  // namespace
}  // namespace eng::test
