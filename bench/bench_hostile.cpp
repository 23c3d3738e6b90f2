// Small hostile files, each under its size cap, that once cost unbounded
// time or memory: their load (or frame) time here; peak memory by running
// one at a time under /usr/bin/time -v (tools/measure_hostile.sh):
// - an atlas naming 64 missing pages of 5792 x 5792;
// - a progressive JPEG whose last scan is repeated 10,000 times;
// - a particle plist of 10,000 particles of 4096 points, on the screen;
// - a skeleton JSON with a chain of 200,000 bones;
// - 330,000 attachments naming regions missing from a 34,000-region atlas;
// and frames: of the atlas's skeleton, and of a skeleton at the bounds.
#include <benchmark/benchmark.h>
#include <jpeglib.h>
#include <malloc.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "bench_common.h"
#include "engine/director.h"
#include "engine/files.h"
#include "engine/log.h"
#include "engine/particles.h"
#include "engine/ref.h"
#include "engine/renderer.h"
#include "engine/scene.h"
#include "engine/skeleton.h"
#include "engine/texture.h"

namespace {

struct Folder {
    std::string dir = bench::tempDir("bench_hostile");
    Folder() { eng::Files::instance().setAssetPaths({dir}); }
    ~Folder() {
        eng::Director::reset();
        eng::TextureCache::instance().removeAll();
        eng::AutoreleasePool::drain();
        eng::Files::instance().setAssetPaths({});
        std::filesystem::remove_all(dir);
    }
    void write(const std::string& name, const std::string& text) const {
        std::ofstream(dir + "/" + name, std::ios::binary) << text;
    }
};

// Memory the engine takes over a process's resident size from here on, in
// MB: the peak is reset (Linux keeps it per process) and read back.
long statusKB(const char* field) {
    std::ifstream in("/proc/self/status");
    std::string line;
    while (std::getline(in, line))
        if (line.rfind(field, 0) == 0) return std::atol(line.c_str() + std::strlen(field));
    return 0;
}
struct Meter {
    long base;
    Meter() {
        malloc_trim(0);  // what the generators freed leaves the resident size
        std::ofstream("/proc/self/clear_refs") << "5";
        base = statusKB("VmRSS:");
    }
    double mb() const { return double(statusKB("VmHWM:") - base) / 1024.0; }
};

// Frees a generated file's text before the engine reads it, so that the
// meter sees the engine's memory only.
void drop(std::string& s) {
    std::string().swap(s);
}

// Loads with `load` once an iteration and lets go of what it made (the
// pictures too, with `dropPictures`), then gives the engine's peak memory
// since `meter` was set.
template <class Load>
void measureLoads(benchmark::State& state, const Meter& meter, Load load, bool dropPictures = true) {
    for (auto _ : state) {
        benchmark::DoNotOptimize(load());
        if (dropPictures) eng::TextureCache::instance().removeAll();
        eng::AutoreleasePool::drain();
    }
    state.counters["engine_peak_MB"] = meter.mb();
}

// Frames of a scene holding `node` alone, after one unmeasured frame, and
// the engine's peak memory since `meter` was set.
void measureNodeFrames(benchmark::State& state, const Meter& meter, eng::Node* node) {
    eng::Scene* scene = eng::Scene::create();
    scene->retain();
    scene->addChild(node);
    bench::runAndMeasure(state, scene);
    state.counters["engine_peak_MB"] = meter.mb();
    bench::endScene(scene);
}

void BM_AtlasOf64MissingPages(benchmark::State& state) {
    bench::setUp();
    Folder f;
    std::string atlas;
    for (int p = 0; p < 64; ++p)
        atlas +=
            bench::named("page", p) + ".png\nsize: 5792, 5792\n" + bench::named("r", p) + "\n  bounds: 0, 0, 8, 8\n\n";
    f.write("hostile.atlas", atlas);
    f.write("hostile.json", R"({"bones":[{"name":"root"}],"slots":[{"name":"s","bone":"root","attachment":"r0"}],
        "skins":[{"name":"default","attachments":{"s":{"r0":{}}}}]})");
    state.counters["atlas_bytes"] = double(atlas.size());
    drop(atlas);
    Meter meter;
    measureLoads(state, meter, [] { return eng::SkeletonNode::create("hostile.json", "hostile.atlas"); });
}
BENCHMARK(BM_AtlasOf64MissingPages)->Unit(benchmark::kMillisecond)->Iterations(1);

// A frame of a skeleton drawn from that atlas.
void BM_AtlasOf64MissingPagesFrame(benchmark::State& state) {
    bench::setUp();
    Folder f;
    std::string atlas;
    for (int p = 0; p < 64; ++p)
        atlas += bench::named("page", p) + ".png\nsize: 5792, 5792\n" + bench::named("r", p) +
                 "\n  bounds: 0, 0, 5792, 5792\n\n";
    f.write("hostile.atlas", atlas);
    f.write("hostile.json", R"({"bones":[{"name":"root"}],"slots":[{"name":"s","bone":"root","attachment":"r0"}],
        "skins":[{"name":"default","attachments":{"s":{"r0":{}}}}]})");
    drop(atlas);
    Meter meter;
    eng::SkeletonNode* node = eng::SkeletonNode::create("hostile.json", "hostile.atlas", 0.2f);
    node->setPosition(384, 512);
    measureNodeFrames(state, meter, node);
}
BENCHMARK(BM_AtlasOf64MissingPagesFrame)->Unit(benchmark::kMillisecond);

// A progressive picture with its last scan repeated (the decoder warns of a
// bogus progression and goes on).
std::string repeatedScanJpeg(int side, int repeats, bool noisy = false) {
    jpeg_compress_struct c;
    jpeg_error_mgr err;
    c.err = jpeg_std_error(&err);
    jpeg_create_compress(&c);
    unsigned char* out = nullptr;
    unsigned long size = 0;
    jpeg_mem_dest(&c, &out, &size);
    c.image_width = JDIMENSION(side);
    c.image_height = JDIMENSION(side);
    c.input_components = 3;
    c.in_color_space = JCS_RGB;
    jpeg_set_defaults(&c);
    jpeg_simple_progression(&c);
    jpeg_start_compress(&c, TRUE);
    std::vector<unsigned char> row(std::size_t(side) * 3);
    while (c.next_scanline < c.image_height) {
        for (int x = 0; x < side; ++x) {
            // Flat but for one dot: each scan stays a few
            // bytes long.
            bool dot = x == 0 && c.next_scanline == 0;
            std::uint32_t n = noisy ? (std::uint32_t(x) * 2654435761u) ^ (c.next_scanline * 40503u) : 0;
            row[std::size_t(x) * 3] = noisy ? std::uint8_t(n >> 8) : dot ? 255 : 90;
            row[std::size_t(x) * 3 + 1] = noisy ? std::uint8_t(n >> 16) : 128;
            row[std::size_t(x) * 3 + 2] = noisy ? std::uint8_t(n >> 24) : 128;
        }
        JSAMPROW r = row.data();
        jpeg_write_scanlines(&c, &r, 1);
    }
    jpeg_finish_compress(&c);
    jpeg_destroy_compress(&c);
    std::string bytes(reinterpret_cast<char*>(out), size);
    std::free(out);
    std::size_t sos = bytes.rfind("\xff\xda");
    std::size_t eoi = bytes.size() - 2;
    std::string scan = bytes.substr(sos, eoi - sos);
    std::string hostile = bytes.substr(0, eoi);
    for (int i = 0; i < repeats; ++i) hostile += scan;
    return hostile + "\xff\xd9";
}

void BM_JpegOf10000Scans(benchmark::State& state) {
    bench::setUp();
    Folder f;
    std::string jpeg = repeatedScanJpeg(4096, 10000);
    f.write("hostile.jpg", jpeg);
    state.counters["file_bytes"] = double(jpeg.size());
    drop(jpeg);
    Meter meter;
    measureLoads(state, meter, [] { return eng::TextureCache::instance().get("hostile.jpg"); });
}
BENCHMARK(BM_JpegOf10000Scans)->Unit(benchmark::kMillisecond)->Iterations(1);

// The costliest picture within the bounds: 4096 x 4096 of noise, progressive,
// the last scan repeated as often as the picture cap leaves room for.
void BM_JpegAtItsBounds(benchmark::State& state) {
    bench::setUp();
    Folder f;
    std::string jpeg = repeatedScanJpeg(4096, 8, true);
    f.write("noise.jpg", jpeg);
    state.counters["file_bytes"] = double(jpeg.size());
    drop(jpeg);
    Meter meter;
    measureLoads(state, meter, [&state] {
        eng::Texture* t = eng::TextureCache::instance().get("noise.jpg");
        state.counters["decoded"] = t && !t->isPlaceholder() ? 1 : 0;
        return t;
    });
}
BENCHMARK(BM_JpegAtItsBounds)->Unit(benchmark::kMillisecond)->Iterations(1);

// Frames of one particle system of `file` in the middle of the screen,
// once it has filled its pool.
void drawParticleFrames(benchmark::State& state, const char* file) {
    Meter meter;
    eng::Scene* scene = eng::Scene::create();
    scene->retain();
    eng::ParticleSystem* ps = eng::ParticleSystem::create(file);
    ps->setPosition(384, 512);
    scene->addChild(ps);
    eng::director().runWithScene(scene);
    eng::director().runFrame();
    eng::director().runFrame();
    state.counters["particles"] = double(ps->particleCount());
    bench::measureFrames(state);
    state.counters["engine_peak_MB"] = meter.mb();
    bench::endScene(scene);
}

void BM_ParticlesOf4096PointsFrame(benchmark::State& state) {
    bench::setUp();
    Folder f;
    std::string plist = R"(<plist><dict>
<key>maxParticles</key><integer>10000</integer>
<key>emissionRate</key><real>1000000</real>
<key>particleLifespan</key><real>1000</real>
<key>duration</key><real>-1</real>
<key>startParticleSize</key><real>4096</real>
<key>finishParticleSize</key><real>4096</real>
<key>startColorAlpha</key><real>1</real><key>finishColorAlpha</key><real>1</real>
<key>startColorRed</key><real>1</real><key>finishColorRed</key><real>1</real>
</dict></plist>)";
    f.write("hostile.plist", plist);
    state.counters["plist_bytes"] = double(plist.size());
    drop(plist);
    drawParticleFrames(state, "hostile.plist");
}
BENCHMARK(BM_ParticlesOf4096PointsFrame)->Unit(benchmark::kMillisecond)->Iterations(3);

// As many particles as a pool holds, each of one point: the count's bound.
void BM_ParticlesOf1PointFrame(benchmark::State& state) {
    bench::setUp();
    Folder f;
    f.write("dust.plist", R"(<plist><dict>
<key>maxParticles</key><integer>10000</integer>
<key>emissionRate</key><real>1000000</real>
<key>particleLifespan</key><real>1000</real>
<key>duration</key><real>-1</real>
<key>startParticleSize</key><real>1</real>
<key>sourcePositionVariancex</key><real>384</real>
<key>sourcePositionVariancey</key><real>512</real>
<key>startColorAlpha</key><real>1</real><key>finishColorAlpha</key><real>1</real>
</dict></plist>)");
    drawParticleFrames(state, "dust.plist");
}
BENCHMARK(BM_ParticlesOf1PointFrame)->Unit(benchmark::kMillisecond);

// A chain of N bones (200,000: 7.4 MB; 9,999: within the bones' bound).
void BM_SkeletonOfChainedBones(benchmark::State& state) {
    bench::setUp();
    Folder f;
    std::string json = R"({"skeleton":{"spine":"4.1.17"},"bones":[{"name":"b0"})";
    for (int b = 1; b < int(state.range(0)); ++b)
        json += ",{\"name\":\"" + bench::named("b", b) + "\",\"parent\":\"" + bench::named("b", b - 1) + "\"}";
    json += R"(],"slots":[{"name":"s","bone":"b199999","attachment":"r"}],
        "skins":[{"name":"default","attachments":{"s":{"r":{}}}}]})";
    f.write("hostile.json", json);
    f.write("hostile.atlas", "page.png\nsize: 64, 64\nr\n  bounds: 0, 0, 8, 8\n");
    state.counters["json_bytes"] = double(json.size());
    drop(json);
    Meter meter;
    measureLoads(
        state, meter, [] { return eng::SkeletonNode::create("hostile.json", "hostile.atlas"); }, false);
}
BENCHMARK(BM_SkeletonOfChainedBones)->Arg(200000)->Arg(9999)->Unit(benchmark::kMillisecond)->Iterations(1);

// The most a skeleton may have: 10,000 chained bones, each slot of 10,000
// showing an 8 x 8 region; a frame of it turning.
void BM_SkeletonAtItsBoundsFrame(benchmark::State& state) {
    bench::setUp();
    Folder f;
    std::string json = R"({"skeleton":{"spine":"4.1.17"},"bones":[{"name":"b0","x":384,"y":200})";
    for (int b = 1; b < 10000; ++b)
        json += ",{\"name\":\"" + bench::named("b", b) + "\",\"parent\":\"" + bench::named("b", b - 1) +
                "\",\"x\":0.06,\"rotation\":0.036}";
    json += R"(],"slots":[)";
    for (int s = 0; s < 10000; ++s)
        json += std::string(s ? "," : "") + "{\"name\":\"" + bench::named("s", s) + "\",\"bone\":\"" +
                bench::named("b", s) + "\",\"attachment\":\"r\"}";
    json += R"(],"skins":[{"name":"default","attachments":{)";
    for (int s = 0; s < 10000; ++s) json += std::string(s ? "," : "") + "\"" + bench::named("s", s) + "\":{\"r\":{}}";
    json += R"(}}],"animations":{"turn":{"bones":{"b0":{"rotate":[{"time":0,"value":0},{"time":1,"value":90}]}}}}})";
    f.write("bounds.json", json);
    f.write("bounds.atlas", "page.png\nsize: 64, 64\nr\n  bounds: 0, 0, 8, 8\n");
    state.counters["json_bytes"] = double(json.size());
    drop(json);
    Meter meter;
    eng::SkeletonNode* node = eng::SkeletonNode::create("bounds.json", "bounds.atlas");
    node->setAnimation(0, "turn", true);
    measureNodeFrames(state, meter, node);
}
BENCHMARK(BM_SkeletonAtItsBoundsFrame)->Unit(benchmark::kMillisecond);

// N attachments of one slot naming regions missing from a 34,000-region
// atlas (330,000: 4.2 MB; 95,000: within the bound on objects).
void BM_SkeletonOfMissingRegions(benchmark::State& state) {
    bench::setUp();
    Folder f;
    std::string atlas = "page.png\nsize: 64, 64\n";
    for (int r = 0; r < 34000; ++r) atlas += bench::named("r", r) + "\n bounds:0,0,1,1\n";
    std::string json = R"({"skeleton":{"spine":"4.1.17"},"bones":[{"name":"root"}],)"
                       R"("slots":[{"name":"s","bone":"root"}],"skins":[{"name":"default","attachments":{"s":{)";
    for (int a = 0; a < int(state.range(0)); ++a)
        json += std::string(a ? "," : "") + "\"" + bench::named("m", a) + "\":{}";
    json += "}}}]}";
    f.write("hostile.json", json);
    f.write("hostile.atlas", atlas);
    state.counters["json_bytes"] = double(json.size());
    state.counters["atlas_bytes"] = double(atlas.size());
    drop(json);
    drop(atlas);
    Meter meter;
    measureLoads(
        state, meter, [] { return eng::SkeletonNode::create("hostile.json", "hostile.atlas"); }, false);
}
BENCHMARK(BM_SkeletonOfMissingRegions)->Arg(330000)->Arg(95000)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
