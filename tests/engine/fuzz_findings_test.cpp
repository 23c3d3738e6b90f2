// What fuzzing found, kept fixed: each reproducer of fuzz/regressions/ is
// read again here with the outcome its fix gives (the fuzz replay tests only
// notice a crash; these notice the bound itself).
#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "engine/asset_source.h"
#include "engine/files.h"
#include "engine/particles.h"
#include "engine/renderer.h"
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

// 259 bytes: a TIFF whose strips all lie past its end; libtiff reports each
// strip it cannot read, 513 errors in all. The log gets the first 20 of the
// picture and a count of the rest; the next picture's errors are logged
// afresh.
TEST_F(FuzzFindings, ATiffReportingAnErrorPerStripLogsTheFirstOnesAndCountsTheRest) {
    const std::string bytes = regression("tiff/a_read_error_per_strip.tiff");
    ASSERT_EQ(bytes.size(), 259u);
    for (const char* name : {"first.tiff", "second.tiff"}) {
        SCOPED_TRACE(name);
        const std::size_t before = loggedCount("image: TIFF ");
        (void)Image::fromTiffBytes(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size(), name);
        EXPECT_EQ(loggedCount("image: TIFF ") - before, 21u);
        EXPECT_TRUE(logged(std::string("image: TIFF ") + name + ": 493 more errors"));
    }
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

// 523 bytes: 40 particles of 4096 points over a 64 x 64 placeholder, each of
// its own size, blended so that the renderer drew them from a copy scaled to
// that size: a 64 MB copy a particle a frame, 6.8 s and 540 MB for six
// frames. Copies larger than the screen are not made; those particles are
// drawn directly, clipped to the screen.
TEST_F(FuzzFindings, ParticlesFarLargerThanTheScreenDrawWithinTheFrameBudget) {
    Files::instance().setAssetSources(
        {memoryAssetSource("found", {{"found.plist", regression("plist/particles_of_4096_points.plist")}})});
    Renderer::instance().attachToDirector(true);
    Scene* scene = Scene::create();
    ParticleSystem* particles = ParticleSystem::create("found.plist");
    ASSERT_NE(particles, nullptr);
    particles->setPosition({384, 512});
    scene->addChild(particles);
    runScene(scene);
    const auto start = std::chrono::steady_clock::now();
    frames(6);
    const auto took = std::chrono::steady_clock::now() - start;
    Files::instance().setAssetPaths({});
    // The particles did reach the screen: the area bound cut them.
    EXPECT_TRUE(logged("particles: 'found.plist' covers more than 24 screens in a frame"));
    // 50 ms a frame is the bound; twice that over six frames leaves room for
    // a loaded machine and the sanitizers.
    EXPECT_LT(took, std::chrono::milliseconds(600));
}

}  // namespace
}  // namespace eng::test
