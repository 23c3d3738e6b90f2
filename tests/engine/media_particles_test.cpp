// Particle systems: reading the file, emission, both simulation modes, colour,
// size and spin over a life, position types, pictures (named, embedded,
// missing), real pixels of drawn bursts and hostile files.
#include <tiffio.h>
#include <zlib.h>

#include <filesystem>
#include <fstream>
#include <limits>
#include <utility>
#include <vector>

#include "engine/director.h"
#include "engine/files.h"
#include "engine/particles.h"
#include "engine/renderer.h"
#include "engine/scene.h"
#include "engine/scheduler.h"
#include "engine/sprite.h"
#include "media_support.h"

namespace eng::test {
namespace {

using media_test::makeImage;
using media_test::named;
using media_test::rgba;

using Keys = std::vector<std::pair<std::string, std::string>>;

// A property list of the keys; a value that is not already an element is a
// <real>.
std::string plistText(const Keys& keys) {
    std::string out = R"(<?xml version="1.0" encoding="UTF-8"?>
<!DOCTYPE plist PUBLIC "-//Apple//DTD PLIST 1.0//EN" "http://www.apple.com/DTDs/PropertyList-1.0.dtd">
<plist version="1.0"><dict>
)";
    // Keys and values go in as they stand, with no XML escaping, and duplicates stay in the file
    // in the order given. Callers rely on that to override defaults by appending.
    for (const auto& [k, v] : keys) {
        out += "  <key>" + k + "</key>";
        // An empty value takes the first branch and becomes "<real></real>", which also keeps v[0]
        // from being read on an empty string. "0.5" becomes "<real>0.5</real>", while "<true/>" is
        // copied through untouched. The first character alone decides, so even an XML comment
        // passes as a value.
        out += v.empty() || v[0] != '<' ? "<real>" + v + "</real>" : v;
        out += "\n";
    }
    return out + "</dict></plist>\n";
}

// One particle that stands still for ten seconds: white, opaque, 20 points.
Keys still(Keys extra = {}) {
    // At 1000 a second, one frame of 1/60 s asks for about 16 particles. The pool of 1 is
    // therefore full after the first frame, and tests can read particles()[0] after frames(1). The
    // finish size of -1 means "same as the start size", and start and finish colours are equal, so
    // nothing changes over the life unless extra says so.
    Keys keys = {{"maxParticles", "<integer>1</integer>"},
                 {"duration", "-1"},
                 {"emissionRate", "1000"},
                 {"particleLifespan", "10"},
                 {"startParticleSize", "20"},
                 {"finishParticleSize", "-1"},
                 {"startColorRed", "1"},
                 {"startColorGreen", "1"},
                 {"startColorBlue", "1"},
                 {"startColorAlpha", "1"},
                 {"finishColorRed", "1"},
                 {"finishColorGreen", "1"},
                 {"finishColorBlue", "1"},
                 {"finishColorAlpha", "1"}};
    // Later keys replace earlier ones when read.
    keys.insert(keys.end(), extra.begin(), extra.end());
    return keys;
}

// Turns groups of three bytes into four digits of six bits each. The bytes of "Man" make 0x4D616E,
// which splits into 19, 22, 5 and 46 and gives "TWFu". An empty input gives an empty string.
std::string base64(const std::string& bytes) {
    static const char* digits = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    std::size_t i = 0;
    // The bound is written as i + 2 < size because the size is unsigned: size - 2 would wrap round
    // for inputs shorter than two bytes and the loop would read past the end.
    for (; i + 2 < bytes.size(); i += 3) {
        // Each byte passes through uint8_t first. Where char is signed, a byte from 0x80 up would
        // otherwise widen to a negative number and set bits that belong to its neighbours.
        std::uint32_t v = (std::uint32_t(std::uint8_t(bytes[i])) << 16) |
                          (std::uint32_t(std::uint8_t(bytes[i + 1])) << 8) | std::uint8_t(bytes[i + 2]);
        for (int s = 18; s >= 0; s -= 6) out.push_back(digits[(v >> s) & 63]);
    }
    // One or two bytes may be left over. One byte fills two digits and two bytes fill three, with
    // "=" making up the four: a lone "M" gives "TQ==". With a length divisible by three neither
    // branch runs.
    if (i + 1 == bytes.size()) {
        std::uint32_t v = std::uint32_t(std::uint8_t(bytes[i])) << 16;
        out += {digits[(v >> 18) & 63], digits[(v >> 12) & 63], '=', '='};
    } else if (i + 2 == bytes.size()) {
        std::uint32_t v =
            (std::uint32_t(std::uint8_t(bytes[i])) << 16) | (std::uint32_t(std::uint8_t(bytes[i + 1])) << 8);
        out += {digits[(v >> 18) & 63], digits[(v >> 12) & 63], digits[(v >> 6) & 63], '='};
    }
    return out;
}

// Compresses the whole input in one call. Failures are recorded with EXPECT rather than ASSERT,
// because GoogleTest's fatal assertions can only be used in functions that return void.
std::string gzip(const std::string& bytes) {
    z_stream zs{};
    // 15 is the largest window, and the added 16 asks zlib for a gzip header and trailer instead
    // of its own wrapper.
    EXPECT_EQ(deflateInit2(&zs, 9, Z_DEFLATED, 15 + 16, 8, Z_DEFAULT_STRATEGY), Z_OK);
    // The bound is asked for after deflateInit2 because it depends on the stream's settings, the
    // gzip wrapper included. The buffer has to hold the complete result, since deflate is called
    // only once.
    std::string out(deflateBound(&zs, uLong(bytes.size())) + 32, '\0');
    // The const_cast is there for the type of next_in; deflate only reads its input.
    zs.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(bytes.data()));
    zs.avail_in = uInt(bytes.size());
    zs.next_out = reinterpret_cast<Bytef*>(out.data());
    zs.avail_out = uInt(out.size());
    // With Z_FINISH, Z_STREAM_END says that all input was consumed and the trailer written. Any
    // other result would mean a cut-off stream.
    EXPECT_EQ(deflate(&zs, Z_FINISH), Z_STREAM_END);
    // The buffer was sized for the worst case, so the unused tail is cut off. Left in place, it
    // would be encoded as extra zero bytes after the gzip trailer.
    out.resize(zs.total_out);
    deflateEnd(&zs);
    return out;
}

// Fixture for the particle tests. A test writes its property list into the assets, creates the
// system from that file, steps frames, and then reads either the particles themselves or the
// pixels of a screenshot.
class MediaParticles : public media_test::AssetsFixture {
protected:
    void SetUp() override {
        AssetsFixture::SetUp();
        runFreshScene();
    }
    // A system from the keys, added to the scene at `at`.
    ParticleSystem* system(const std::string& name, const Keys& keys, Vec2 at = {0, 0}, Node* parent = nullptr) {
        // The file has to exist before create() looks it up by name. Tests that run several cases
        // number their file names, since an embedded picture is cached under the file's name and
        // would otherwise share its key with the case before.
        asset(name, plistText(keys));
        ParticleSystem* ps = ParticleSystem::create(name);
        ps->setPosition(at);
        (parent ? parent : scene_)->addChild(ps);
        // The pointer is for use while the system hangs in the tree. A test that needs it after
        // the system may have left its parent retains it first.
        return ps;
    }
    // The bytes of a PNG file of the picture.
    static std::string pngBytes(Image* img) {
        // When encoding fails, the failure is recorded and the caller goes on with an empty
        // string.
        std::optional<std::string> bytes = img->pngBytes();
        EXPECT_TRUE(bytes.has_value());
        return bytes.value_or("");
    }
    // The bytes of an LZW-compressed RGBA TIFF file of the picture (straight
    // alpha).
    std::string tiffBytes(Image* img) const {
        // The same path is used on every call, and mode "w" starts the file afresh, so one picture
        // replaces the last. It lies in the writable directory, apart from the assets the particle
        // files are read from.
        std::string path = Files::join(writableDir(), "embedded.tif");
        TIFF* tif = TIFFOpen(path.c_str(), "w");
        EXPECT_NE(tif, nullptr);
        // EXPECT_NE does not end the function, so the null handle has to be caught here before the
        // calls below use it.
        if (!tif) return "";
        const auto w = std::uint32_t(img->width()), h = std::uint32_t(img->height());
        // Declares the fourth sample as alpha that has not been multiplied into the colours. The
        // engine then has to premultiply when it loads the picture, which the picture test checks
        // on a half-transparent pixel.
        const std::uint16_t extra[] = {EXTRASAMPLE_UNASSALPHA};
        TIFFSetField(tif, TIFFTAG_IMAGEWIDTH, w);
        TIFFSetField(tif, TIFFTAG_IMAGELENGTH, h);
        TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, 8);
        // Four samples with an RGB photometric leave one over, and the EXTRASAMPLES field says
        // what that one is.
        TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, 4);
        TIFFSetField(tif, TIFFTAG_EXTRASAMPLES, 1, extra);
        TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_RGB);
        TIFFSetField(tif, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
        TIFFSetField(tif, TIFFTAG_COMPRESSION, COMPRESSION_LZW);
        // One strip holds the whole picture, so the rows are written in order into a single
        // compressed block.
        TIFFSetField(tif, TIFFTAG_ROWSPERSTRIP, h);
        // Row y starts at byte y * w * 4, four bytes a pixel. The cast widens y before the
        // multiplication, so the product is not computed in 32 bits.
        for (std::uint32_t y = 0; y < h; ++y) TIFFWriteScanline(tif, &img->pixels()[std::size_t(y) * w * 4], y, 0);
        // Closing writes the pending strip and the directory that describes the picture. The file
        // is complete only after this, so it is read back afterwards.
        TIFFClose(tif);
        return Files::readAll(path).value_or("");
    }
    // Draws and captures the whole screen on every call, so three probes cost three screenshots.
    // The result packs red in the top byte, then green, blue and alpha.
    static std::uint32_t pixel(int x, int y) {
        // Screenshots count rows from the top; tests speak world y (up).
        Image* shot = Renderer::instance().screenshot();
        // On a screen 64 high, world y 0 is row 63 and world y 40 is row 23.
        return shot->rgbaAt(x, shot->height() - 1 - y);
    }
};

// The length of one step of frames(). The expected positions below are computed from it, so it has
// to agree with the step the fixture uses.
constexpr float kDt = 1.f / 60.f;

// ---- reading and emission -------------------------------------------------------------

TEST_F(MediaParticles, ReadsItsPropertyList) {
    // The numbers are written as <real> or <integer>, and the list mixes both, so the reader is
    // exercised on either element.
    asset("burst.plist", plistText({{"duration", "0.5"},
                                    {"maxParticles", "<integer>40</integer>"},
                                    {"particleLifespan", "0.8"},
                                    {"emissionRate", "50"},
                                    {"gravityx", "-12.5"},
                                    {"emitterType", "<integer>1</integer>"},
                                    {"positionType", "<integer>2</integer>"},
                                    {"blendFuncSource", "<integer>770</integer>"},
                                    {"blendFuncDestination", "<integer>1</integer>"},
                                    {"textureFileName", "<string>star.png</string>"}}));
    ParticleSystem* ps = ParticleSystem::create("burst.plist");
    ASSERT_NE(ps, nullptr);
    EXPECT_TRUE(ps->loaded());
    EXPECT_EQ(ps->file(), "burst.plist");
    EXPECT_FLOAT_EQ(ps->duration(), 0.5f);
    EXPECT_EQ(ps->maxParticles(), 40);
    // 0.8 has no exact binary form, hence the comparison within a few units of the last place.
    // -12.5 below is exact in binary and is compared with plain equality.
    EXPECT_FLOAT_EQ(ps->lifespan(), 0.8f);
    EXPECT_FLOAT_EQ(ps->emissionRate(), 50.f);
    EXPECT_EQ(ps->number("gravityx"), -12.5);
    EXPECT_EQ(ps->mode(), ParticleSystem::Mode::Radial);
    EXPECT_EQ(ps->positionType(), ParticleSystem::PositionType::Grouped);
    // Written for straight pictures; the engine's are premultiplied.
    EXPECT_EQ(ps->getBlendFunc(), (BlendFunc{BlendFactor::One, BlendFactor::One}));
    EXPECT_EQ(ps->textureFileName(), "star.png");
    // A picture that cannot be found still leaves a texture in place, so drawing code does not
    // meet a null one here.
    ASSERT_NE(ps->getTexture(), nullptr);
    EXPECT_TRUE(ps->getTexture()->isPlaceholder()) << "star.png is missing";

    scene_->addChild(ps, 14);
    EXPECT_TRUE(ps->isActive());
    // The last particle is born by 0.5 s and lives 0.8 s, so everything is over at about 1.3 s.
    // The extra tenth absorbs the rounding to whole frames.
    seconds(1.4);
    EXPECT_FALSE(ps->isActive()) << "emission and particles over";
    EXPECT_EQ(ps->getParent(), scene_) << "never removes itself unless asked";

    Sprite* source = Sprite::create("spark.png");
    // A texture set from outside replaces the one chosen from the file, here the placeholder.
    ps->setTexture(source->getTexture());
    EXPECT_EQ(ps->getTexture(), source->getTexture());
}

TEST_F(MediaParticles, MissingOrBrokenFilesGiveAnEmptyInertSystem) {
    // The text stops inside an open element, so parsing fails. The next file parses but has an
    // array where the dictionary belongs. Both end in the same log line.
    asset("broken.plist", "<plist><dict><key>duration</key><real>1");
    asset("nodict.plist", "<plist><array/></plist>");
    // A directory under the asset's name makes the path exist without being a readable file. This
    // separates "refused" from "missing" in the log.
    std::filesystem::create_directories(Files::join(assets_, "folder.plist"));
    struct Case {
        const char* file;
        const char* logText;
    };
    const Case cases[] = {
        {"nothing.plist", "missing file 'nothing.plist'"},
        {"broken.plist", "'broken.plist' is not a property list"},
        {"nodict.plist", "'nodict.plist' is not a property list"},
        // There, but refused by the file layer: not reported missing.
        {"folder.plist", "file 'folder.plist' refused (not a regular file"},
    };
    // create() returns a node even when loading fails, so callers can add it and step it without a
    // null check. What marks the failure is loaded() being false, together with the log line.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        ParticleSystem* ps = ParticleSystem::create(c.file);
        ASSERT_NE(ps, nullptr);
        scene_->addChild(ps);
        frames(5);
        EXPECT_FALSE(ps->loaded());
        EXPECT_FALSE(ps->isActive());
        EXPECT_EQ(ps->particleCount(), 0u);
        EXPECT_TRUE(logged(c.logText));
    }
    // Checks that the folder got one explanation and not two: a refusal must not also be reported
    // as a missing file.
    EXPECT_FALSE(logged("missing file 'folder.plist'"));
}

TEST_F(MediaParticles, EmissionFollowsRatePoolAndDuration) {
    // The alive counts are exact, not estimates, so they also catch an emitter that loses or gains
    // a particle through rounding over many frames.
    struct Case {
        const char* what;
        Keys keys;
        int frames;
        std::size_t alive;
    };
    // Worked from the rate: 50 a second over 30 frames is 25, and at 90 frames still 25, since
    // emission stopped at 0.5 s and lives last 10 s. A rate that is no number falls back to pool
    // over life, 60 / 2 = 30 a second. 1000 a second would give 50 in three frames, but the pool
    // stops at 40. At 60 a second with half-second lives, births and deaths balance at 30.
    // Duration 0 yields 600 / 60 = 10.
    const Case cases[] = {
        {"50 a second for half a second", {{"emissionRate", "50"}, {"duration", "0.5"}}, 30, 25},
        {"no more once the duration is over", {{"emissionRate", "50"}, {"duration", "0.5"}}, 90, 25},
        {"rate from pool and life: 30 a second",
         {{"emissionRate", "<string>none</string>"}, {"maxParticles", "60"}, {"particleLifespan", "2"}},
         60,
         30},
        {"never more than the pool", {{"emissionRate", "1000"}}, 3, 40},
        {"endless: as many die as are born", {{"emissionRate", "60"}, {"particleLifespan", "0.5"}}, 120, 30},
        {"no life: nothing lives", {{"emissionRate", "60"}, {"particleLifespan", "0"}}, 30, 0},
        {"duration 0 emits one frame's worth", {{"emissionRate", "600"}, {"duration", "0"}}, 30, 10},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Defaults for the table. The case's keys are appended behind them, so a case lists only
        // what it changes.
        Keys keys = {{"maxParticles", "40"}, {"duration", "-1"}, {"particleLifespan", "10"}};
        keys.insert(keys.end(), c.keys.begin(), c.keys.end());
        ParticleSystem* ps = system(named("rate", n++) + ".plist", keys);
        frames(c.frames);
        EXPECT_EQ(ps->particleCount(), c.alive);
        // Taken out so that only the current case's system is stepped in the next round.
        ps->removeFromParent();
    }
}

TEST_F(MediaParticles, FinishedBurstCostsNothingAndRemovesItselfWhenAsked) {
    for (bool autoRemove : {false, true}) {
        SCOPED_TRACE(autoRemove ? "auto-remove" : "kept");
        // 200 a second for 0.1 s is exactly the pool of 20. At frame 10 (0.17 s) emission is over
        // and nobody has died yet. The last death comes at about 0.6 s, before frame 40 (0.67 s).
        Keys keys = {{"maxParticles", "20"},      {"duration", "0.1"},        {"emissionRate", "200"},
                     {"particleLifespan", "0.5"}, {"startParticleSize", "8"}, {"startColorAlpha", "1"},
                     {"finishColorAlpha", "1"}};
        // Taken before the system exists, so the difference is the system's own update timer and
        // nothing else in the scene counts.
        std::size_t timersBefore = director().scheduler().timerCount();
        ParticleSystem* ps = system(autoRemove ? "gone.plist" : "kept.plist", keys, {30, 30});
        // Auto-removal drops the parent's hold on the system, and the checks after the burst still
        // use the pointer. The matching release is at the end of the loop.
        ps->retain();
        ps->setAutoRemoveOnFinish(autoRemove);
        EXPECT_EQ(director().scheduler().timerCount(), timersBefore + 1) << "updated while active";
        frames(10);
        EXPECT_EQ(ps->particleCount(), 20u);
        // Visiting the node directly queues its quads without drawing them, so their number can be
        // read from the renderer.
        ps->visit(Renderer::instance(), Affine::identity());
        EXPECT_EQ(Renderer::instance().queued(), 20u) << "one quad per particle";
        // Empties the queue again; quads left in it would be counted in the later check that a
        // finished system queues none.
        Renderer::instance().flush();
        frames(30);
        EXPECT_EQ(ps->particleCount(), 0u);
        EXPECT_FALSE(ps->isActive());
        EXPECT_EQ(director().scheduler().timerCount(), timersBefore) << "no longer updated";
        ps->visit(Renderer::instance(), Affine::identity());
        EXPECT_EQ(Renderer::instance().queued(), 0u) << "draws nothing";
        EXPECT_EQ(ps->getParent(), autoRemove ? nullptr : scene_);
        // The auto-removed system has no parent any more, so only the kept one has to be taken out
        // by hand.
        if (ps->getParent()) ps->removeFromParent();
        ps->release();
    }
}

TEST_F(MediaParticles, StopAndResetSystem) {
    ParticleSystem* ps =
        system("loop.plist",
               {{"maxParticles", "100"}, {"duration", "-1"}, {"emissionRate", "60"}, {"particleLifespan", "0.5"}});
    // One birth a frame at 60 a second, so counts equal frames until the first death after 30
    // frames.
    frames(10);
    EXPECT_EQ(ps->particleCount(), 10u);
    ps->stopSystem();
    // At frame 20 the oldest particle is 0.33 s old, short of its 0.5 s. That is why the count
    // still has to be 10, with neither births nor deaths.
    frames(10);
    EXPECT_EQ(ps->particleCount(), 10u) << "alive ones live on; nothing new";
    // Frame 50 in all. The youngest particle was born at frame 10 and is gone by about frame 40,
    // so the system has gone inactive by itself.
    frames(30);
    EXPECT_FALSE(ps->isActive());
    // The reset has to put the system back among the updated ones as well as restart emission. Six
    // frames then give six births, counted from an empty pool.
    ps->resetSystem();
    EXPECT_TRUE(ps->isEmitting());
    frames(6);
    EXPECT_EQ(ps->particleCount(), 6u) << "updated again after the reset";
}

TEST_F(MediaParticles, SameSeedSameParticles) {
    Keys keys = {{"maxParticles", "30"},
                 {"duration", "-1"},
                 {"emissionRate", "600"},
                 {"particleLifespan", "3"},
                 {"speed", "50"},
                 {"speedVariance", "40"},
                 {"angleVariance", "180"},
                 {"startParticleSize", "10"},
                 {"startParticleSizeVariance", "5"}};
    std::vector<Vec2> runs[2];
    for (auto& run : runs) {
        // Seeded before the system is created and stepped, so each run draws the same sequence of
        // random numbers from its start.
        random::seed(77);
        ParticleSystem* ps = system("seeded.plist", keys);
        // Ten births a frame fill the pool of 30 in three frames, and lives of 3 s outlast the
        // run. Both runs therefore compare the same 30 particles in the same order.
        frames(20);
        for (const auto& p : ps->particles()) run.push_back(p.pos);
        // The first system is gone before the second run seeds again, so no other emitter can draw
        // from the sequence.
        ps->removeFromParent();
    }
    ASSERT_EQ(runs[0].size(), 30u);
    EXPECT_EQ(runs[0], runs[1]);
    // The first two are born in the same frame at the same place, so only the random speed and
    // angle can tell their positions apart.
    EXPECT_NE(runs[0][0], runs[0][1]) << "the variances spread the particles";
}

// ---- simulation --------------------------------------------------------------------

TEST_F(MediaParticles, GravityModeMovesParticlesAfterNFrames) {
    // One particle, born in the first frame, then stepped once a frame.
    struct Case {
        const char* what;
        Keys keys;
        int frames;
        Vec2 expected;
        float tolerance;
    };
    const int steps = 60;
    // Sixty steps make one second. The cases ask for steps + 1 frames because the particle is born
    // in the first frame and moves from the second on.
    const float t = steps * kDt;
    // Stepped velocity then position: x = v t, y = g dt^2 n (n + 1) / 2.
    const float fall = -100.f * kDt * kDt * steps * (steps + 1) / 2.f;
    // With t = 1 the speed cases expect 100 points along their angle. Gravity gives -100 * 60 * 61
    // / 2 / 3600 = -50.83, not the -50 of continuous motion, and the tolerance of 0.01 tells the
    // two apart. The radial case uses the continuous formula, 10 + 50 = 60, so it needs a wider
    // tolerance. The tangential case runs 30 steps from a start along +x, and a positive y shows
    // the turn to be counter-clockwise.
    const Case cases[] = {
        {"speed along the angle", {{"speed", "100"}, {"angle", "90"}}, steps + 1, {0, 100 * t}, 1e-2f},
        {"speed and gravity", {{"speed", "100"}, {"gravityy", "-100"}}, steps + 1, {100 * t, fall}, 1e-2f},
        {"pushed away from the emitter",
         {{"speed", "10"}, {"radialAcceleration", "100"}},
         steps + 1,
         {10 * t + 50 * t * t, 0},
         1.0f},
        {"pushed across: turns counter-clockwise",
         {{"speed", "100"}, {"tangentialAcceleration", "400"}},
         31,
         {36.f, 45.f},
         1.5f},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ParticleSystem* ps = system(named("gravity", n++) + ".plist", still(c.keys), {100, 100});
        frames(c.frames);
        ASSERT_EQ(ps->particleCount(), 1u);
        // pos is measured from the emitter, which stands at (100, 100). worldPosition has to add
        // that back, as the checks below expect.
        Vec2 p = ps->particles()[0].pos;
        EXPECT_NEAR(p.x, c.expected.x, c.tolerance);
        EXPECT_NEAR(p.y, c.expected.y, c.tolerance);
        Vec2 world = ps->worldPosition(ps->particles()[0]);
        EXPECT_NEAR(world.x, 100 + p.x, 1e-3);
        EXPECT_NEAR(world.y, 100 + p.y, 1e-3);
        ps->removeFromParent();
    }
}

TEST_F(MediaParticles, RotationFollowsTheDirectionWhenAsked) {
    ParticleSystem* ps = system("dir.plist", still({{"speed", "100"}, {"angle", "90"}, {"rotationIsDir", "<true/>"}}));
    // The first frame gives birth to the particle and the second moves it, so the rotation is read
    // after a real step.
    frames(2);
    ASSERT_EQ(ps->particleCount(), 1u);
    // Straight up is a quarter turn counter-clockwise: -90 in the engine's
    // clockwise degrees.
    EXPECT_NEAR(ps->particles()[0].rotation, -90.f, 1e-3);
}

// The reference applies the flag in gravity mode only: a radial system
// keeps its spin.
TEST_F(MediaParticles, RadialModeSpinsWhateverRotationIsDirSays) {
    // rotationEnd is 90 after a life of 1 s, so the spin runs at 90 degrees a second on its own,
    // separate from rotatePerSecond, which moves the particle round the emitter.
    ParticleSystem* ps = system("radialdir.plist", still({{"emitterType", "<integer>1</integer>"},
                                                          {"particleLifespan", "1"},
                                                          {"maxRadius", "100"},
                                                          {"rotatePerSecond", "90"},
                                                          {"rotationStart", "0"},
                                                          {"rotationEnd", "90"},
                                                          {"rotationIsDir", "<true/>"}}));
    frames(1);
    ASSERT_EQ(ps->particleCount(), 1u);
    // Thirty steps after the birth frame are 0.5 s. The count is checked again because
    // particles()[0] must not be read from an empty list.
    frames(30);
    ASSERT_EQ(ps->particleCount(), 1u);
    EXPECT_NEAR(ps->particles()[0].rotation, 45.f, 1.f) << "half a life: half of the 90-degree spin";
}

TEST_F(MediaParticles, RadialModeCirclesTheEmitter) {
    ParticleSystem* ps = system("radial.plist", still({{"emitterType", "<integer>1</integer>"},
                                                       {"particleLifespan", "1"},
                                                       {"maxRadius", "100"},
                                                       {"minRadius", "0"},
                                                       {"rotatePerSecond", "90"}}));
    frames(1);
    ASSERT_EQ(ps->particleCount(), 1u);
    // Angle 0 lies on the negative x side: the position is minus the radius times the cosine and
    // sine of the angle.
    EXPECT_NEAR(ps->particles()[0].pos.x, -100.f, 1e-3) << "born at the start radius, angle 0";
    EXPECT_NEAR(ps->particles()[0].pos.y, 0.f, 1e-3);
    frames(30);  // half a second: a quarter of the way round, half the radius
    ASSERT_EQ(ps->particleCount(), 1u);
    // After 0.5 s the angle is 90 * 0.5 = 45 degrees and the radius has shrunk from 100 to 50.
    // Both coordinates are therefore -50 * 0.707 = -35.36.
    EXPECT_NEAR(ps->particles()[0].pos.x, -50.f * std::cos(3.14159265f / 4), 1e-2);
    EXPECT_NEAR(ps->particles()[0].pos.y, -50.f * std::sin(3.14159265f / 4), 1e-2);
}

TEST_F(MediaParticles, ColourSizeAndSpinGoFromBirthToDeath) {
    // Duration 0 matters here: emission lasts a single frame, so no new particle takes the place
    // of the dead one and the count at the end can be 0.
    ParticleSystem* ps = system("life.plist", still({{"duration", "0"},
                                                     {"particleLifespan", "1"},
                                                     {"startColorRed", "1"},
                                                     {"startColorGreen", "0.5"},
                                                     {"startColorBlue", "0"},
                                                     {"startColorAlpha", "1"},
                                                     {"finishColorRed", "0"},
                                                     {"finishColorGreen", "0.5"},
                                                     {"finishColorBlue", "1"},
                                                     {"finishColorAlpha", "0"},
                                                     {"startParticleSize", "40"},
                                                     {"finishParticleSize", "10"},
                                                     {"rotationStart", "0"},
                                                     {"rotationEnd", "90"}}));
    // The birth frame does not age the particle, so the start values can be compared as they were
    // written in the file.
    frames(1);
    ASSERT_EQ(ps->particleCount(), 1u);
    const ParticleSystem::Particle& born = ps->particles()[0];
    EXPECT_FLOAT_EQ(born.colour.r, 1.f);
    EXPECT_FLOAT_EQ(born.colour.g, 0.5f);
    EXPECT_FLOAT_EQ(born.colour.b, 0.f);
    EXPECT_FLOAT_EQ(born.colour.a, 1.f);
    EXPECT_FLOAT_EQ(born.size, 40.f);
    EXPECT_FLOAT_EQ(born.rotation, 0.f);
    // 59 of 60 steps are done. Red has fallen to 1/60 and blue has risen to 59/60. The size loses
    // 0.5 a step, 40 - 29.5 = 10.5, and the rotation gains 1.5 a step, reaching 88.5. Green starts
    // and ends at 0.5 and must not drift.
    frames(59);  // the last frame of its life: one frame short of the end
    ASSERT_EQ(ps->particleCount(), 1u);
    // Fetched anew rather than read through born, since a reference into the particle list need
    // not outlive the steps in between.
    const ParticleSystem::Particle& old = ps->particles()[0];
    EXPECT_NEAR(old.colour.r, 1.f / 60, 1e-3);
    EXPECT_NEAR(old.colour.g, 0.5f, 1e-3);
    EXPECT_NEAR(old.colour.b, 59.f / 60, 1e-3);
    EXPECT_NEAR(old.colour.a, 1.f / 60, 1e-3);
    EXPECT_NEAR(old.size, 10.f + 30.f / 60, 1e-2);
    EXPECT_NEAR(old.rotation, 90.f - 1.5f, 1e-2);
    frames(1);
    EXPECT_EQ(ps->particleCount(), 0u) << "dead after its second";
}

TEST_F(MediaParticles, VariancesAreClampedWhereTheValuesEnd) {
    // The variances reach well past the valid ranges: life 1 ± 3 spans -2 to 4, red 0.5 ± 2 spans
    // -1.5 to 2.5, and size 5 ± 20 spans -15 to 25. The rate would allow over 1600 births in one
    // frame, so it is the pool of 200 that limits them.
    ParticleSystem* ps = system("clamped.plist", {{"maxParticles", "200"},
                                                  {"duration", "-1"},
                                                  {"emissionRate", "100000"},
                                                  {"particleLifespan", "1"},
                                                  {"particleLifespanVariance", "3"},
                                                  {"startColorRed", "0.5"},
                                                  {"startColorVarianceRed", "2"},
                                                  {"startParticleSize", "5"},
                                                  {"startParticleSizeVariance", "20"},
                                                  {"finishParticleSize", "-1"}});
    frames(1);
    // Lives below 0 are never born: some of the 200 are missing.
    EXPECT_GT(ps->particleCount(), 50u);
    // A birth with a negative life uses up its turn and is not replaced within the frame;
    // otherwise the pool would be full.
    EXPECT_LT(ps->particleCount(), 200u);
    bool redAtBounds[2] = {false, false};
    bool sizeZero = false;
    for (const auto& p : ps->particles()) {
        EXPECT_GE(p.colour.r, 0.f);
        EXPECT_LE(p.colour.r, 1.f);
        // Exact equality is intended. Clamping puts out-of-range draws precisely on 0 or 1, so
        // hitting both bounds shows that values were clamped and not drawn again.
        redAtBounds[0] = redAtBounds[0] || p.colour.r == 0.f;
        redAtBounds[1] = redAtBounds[1] || p.colour.r == 1.f;
        EXPECT_GE(p.size, 0.f);
        sizeZero = sizeZero || p.size == 0.f;
        EXPECT_EQ(p.sizeDelta, 0.f) << "a finish size of -1 keeps the start size";
    }
    EXPECT_TRUE(redAtBounds[0] && redAtBounds[1]);
    EXPECT_TRUE(sizeZero);
}

TEST_F(MediaParticles, PositionTypeDecidesWhatMovesWithTheEmitter) {
    struct Case {
        const char* what;
        int type;
        // The particle itself has no speed, so any change of its world position comes from the
        // nodes above it.
        Vec2 shift;  // of the particle once node and parent have moved
    };
    // The node moves by (50, 0), its parent by (0, 30).
    const Case cases[] = {
        {"free: stays in the world", 0, {0, 0}},
        {"relative: moves with the parent only", 1, {0, 30}},
        {"grouped: moves with the node", 2, {50, 30}},
    };
    // The holder at (10, 10) and the system at (100, 100) put the particle at world (110, 110) in
    // all three types. They differ only once the nodes move.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Node* holder = Node::create();
        holder->setPosition(10, 10);
        scene_->addChild(holder);
        ParticleSystem* ps =
            system(named("type", c.type) + ".plist",
                   still({{"positionType", named("<integer>", c.type) + "</integer>"}}), {100, 100}, holder);
        frames(1);
        ASSERT_EQ(ps->particleCount(), 1u);
        Vec2 before = ps->worldPosition(ps->particles()[0]);
        EXPECT_NEAR(before.x, 110, 1e-3);
        EXPECT_NEAR(before.y, 110, 1e-3);
        // Both nodes move after the birth, in different directions: x shows whether the particle
        // follows the system, y whether it follows the parent. Relative particles end at (110,
        // 140) and grouped ones at (160, 140).
        ps->setPosition(150, 100);
        holder->setPosition(10, 40);
        frames(1);
        Vec2 after = ps->worldPosition(ps->particles()[0]);
        EXPECT_NEAR(after.x, before.x + c.shift.x, 1e-3);
        EXPECT_NEAR(after.y, before.y + c.shift.y, 1e-3);
        // Takes the system out along with its parent.
        holder->removeFromParent();
    }
}

// ---- pictures and pixels ---------------------------------------------------------

TEST_F(MediaParticles, PictureIsTheNamedFileElseTheEmbeddedElseAPlaceholder) {
    // The pictures differ in width so that the width alone tells which one was used: 4 for the
    // named file, 2 for gzip PNG, 3 for plain PNG and 5 for TIFF. The placeholder is 64 wide and
    // the plain dot 32.
    Image* red = makeImage(4, 4, [](int, int) { return rgba(255, 0, 0, 255); });
    red->savePng(Files::join(assets_, "dot.png"));
    std::string green = base64(gzip(pngBytes(makeImage(2, 2, [](int, int) { return rgba(0, 255, 0, 255); }))));
    std::string plain = base64(pngBytes(makeImage(3, 3, [](int, int) { return rgba(0, 0, 255, 255); })));
    std::string tiff =
        base64(gzip(tiffBytes(makeImage(5, 4, [](int x, int) { return rgba(255, 128, 0, x == 0 ? 0 : 128); }))));
    struct Case {
        const char* what;
        Keys keys;
        int width;
        bool placeholder;
    };
    // The order of these cases is fixed by the checks after the loop, which name pic5 (bad data)
    // and pic3 (the TIFF) by their position in the table.
    const Case cases[] = {
        {"named file present",
         {{"textureFileName", "<string>dot.png</string>"}, {"textureImageData", "<string>" + green + "</string>"}},
         4,
         false},
        {"named file missing: embedded gzip PNG",
         {{"textureFileName", "<string>gone.png</string>"}, {"textureImageData", "<string>" + green + "</string>"}},
         2,
         false},
        {"embedded PNG without compression", {{"textureImageData", "<string>" + plain + "</string>"}}, 3, false},
        {"embedded gzip TIFF", {{"textureImageData", "<string>" + tiff + "</string>"}}, 5, false},
        {"named file missing, no data: its placeholder", {{"textureFileName", "<string>gone.png</string>"}}, 64, true},
        {"named file missing, bad data: its placeholder",
         {{"textureFileName", "<string>gone.png</string>"}, {"textureImageData", "<string>@@@@</string>"}},
         64,
         true},
        {"nothing named: a plain dot", {}, 32, false},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        asset(named("pic", n) + ".plist", plistText(still(c.keys)));
        // n is advanced here and not in the line above, so both lines name the same file.
        ParticleSystem* ps = ParticleSystem::create(named("pic", n++) + ".plist");
        // The picture is chosen in create() already; these systems never join the scene or take a
        // step.
        ASSERT_NE(ps->getTexture(), nullptr);
        EXPECT_EQ(ps->getTexture()->pixelsWide(), c.width);
        EXPECT_EQ(ps->getTexture()->isPlaceholder(), c.placeholder);
    }
    EXPECT_TRUE(logged("'pic5.plist' has texture data that cannot be used (not base64)"));
    // The TIFF's pixels, premultiplied: clear, then orange at half alpha.
    Texture* fromTiff = TextureCache::instance().get("pic3.plist#textureImageData");
    EXPECT_EQ(fromTiff->premultiplied()[0], 0u);
    // Pixel 0 was orange with alpha 0 and must come out as all zeros. Pixel 1 has alpha 128, so
    // 255 becomes 128, and 128 * 128 / 255 is 64.
    EXPECT_EQ(fromTiff->premultiplied()[1], media_test::argb(128, 128, 64, 0));
}

TEST_F(MediaParticles, BurstIsDrawnWithItsColourSizeSpinAndBlend) {
    setVisibleSize({64, 64});
    // A picture of one colour drawn at its own size: a 20-point square at
    // (32, 32) covers the pixels 22..41.
    std::string picture = base64(gzip(pngBytes(makeImage(20, 20, [](int, int) { return rgba(235, 190, 112, 255); }))));
    Sprite* background = Sprite::createWithTexture(media_test::solidTexture("bg", 64, 64, rgba(255, 0, 0, 255)));
    background->setPosition(32, 32);
    background->retain();  // added and removed case by case
    struct Case {
        // The three probes tell the shapes apart. (40, 40) lies inside the upright square, which
        // reaches 10 points from the centre, but outside the turned one. (44, 32) is 12 points out
        // along the axis: outside the upright square, inside the diamond, whose tips reach 14.1.
        const char* what;
        Keys keys;
        std::uint8_t nodeOpacity;
        bool onBackground;
        std::uint32_t atCentre, inCorner, onAxis;  // (32,32), (40,40), (44,32)
    };
    const std::uint32_t black = rgba(0, 0, 0, 255), red = rgba(255, 0, 0, 255);
    // The tint multiplies channel by channel, so blue alone keeps 112. At half alpha over red the
    // mix is (235 + 255) / 2 = 245, 190 / 2 = 95 and 112 / 2 = 56. A node opacity of 128 must give
    // the same as a particle alpha of 0.5. Adding saturates: 255 + 235 stays at 255, while green
    // and blue pass unchanged.
    const Case cases[] = {
        {"white: the picture itself", {}, 255, false, rgba(235, 190, 112, 255), rgba(235, 190, 112, 255), black},
        {"blue tint keeps the picture's blue",
         {{"startColorRed", "0"}, {"startColorGreen", "0"}, {"finishColorRed", "0"}, {"finishColorGreen", "0"}},
         255,
         false,
         rgba(0, 0, 112, 255),
         rgba(0, 0, 112, 255),
         black},
        {"half alpha over red",
         {{"startColorAlpha", "0.5"}, {"finishColorAlpha", "0.5"}},
         255,
         true,
         rgba(245, 95, 56, 255),
         rgba(245, 95, 56, 255),
         red},
        {"half node opacity over red", {}, 128, true, rgba(245, 95, 56, 255), rgba(245, 95, 56, 255), red},
        {"added to red",
         {{"blendFuncSource", "<integer>770</integer>"}, {"blendFuncDestination", "<integer>1</integer>"}},
         255,
         true,
         rgba(255, 190, 112, 255),
         rgba(255, 190, 112, 255),
         red},
        {"turned 45 degrees: a diamond",
         {{"rotationStart", "45"}, {"rotationEnd", "45"}},
         255,
         false,
         rgba(235, 190, 112, 255),
         black,
         rgba(235, 190, 112, 255)},
        {"size 0: nothing", {{"startParticleSize", "0"}}, 255, false, black, black, black},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Added before the system, so it is drawn underneath.
        if (c.onBackground) scene_->addChild(background);
        Keys keys = {{"textureImageData", "<string>" + picture + "</string>"}};
        keys.insert(keys.end(), c.keys.begin(), c.keys.end());
        ParticleSystem* ps = system(named("drawn", n++) + ".plist", still(keys), {32, 32});
        ps->setOpacity(c.nodeOpacity);
        // One frame is enough: the particle is born at the emitter and its start and finish
        // colours are equal, so what is drawn does not depend on its age.
        frames(1);
        // Compares the four bytes one by one and allows a difference of 2 for the rounding in
        // premultiplying and blending. A difference of the packed numbers would let one channel
        // hide another.
        auto near = [](std::uint32_t got, std::uint32_t want) {
            for (int s = 0; s < 32; s += 8)
                if (std::abs(int((got >> s) & 0xff) - int((want >> s) & 0xff)) > 2) return false;
            return true;
        };
        // EXPECT_PRED2 prints both colours when the comparison fails, which a plain EXPECT_TRUE
        // would not.
        EXPECT_PRED2(near, pixel(32, 32), c.atCentre);
        EXPECT_PRED2(near, pixel(40, 40), c.inCorner);
        EXPECT_PRED2(near, pixel(44, 32), c.onAxis);
        EXPECT_EQ(pixel(2, 2), c.onBackground ? red : black) << "outside the particle";
        // Hiding the system while its particle is alive shows that visibility reaches the
        // particles too.
        ps->setVisible(false);
        frames(1);
        EXPECT_EQ(pixel(32, 32), c.onBackground ? red : black) << "a hidden system draws nothing";
        ps->removeFromParent();
        if (c.onBackground) background->removeFromParent();
    }
    // Gives back the reference taken before the loop, which kept the sprite alive between the
    // cases that use it.
    background->release();
}

// Pairs whose source factor is the source's alpha are drawn with one, the
// picture being premultiplied: exact unless the destination factor wants the
// straight colour, which is then said.
TEST_F(MediaParticles, BlendPairsDrawnApproximatelyAreLogged) {
    struct Case {
        int src, dst;
        bool approximated;
    };
    // The last pair shares its destination with the first but is exact, so the log line must
    // depend on source and destination together.
    const Case cases[] = {{770, 769, true}, {770, 768, true}, {770, 771, false}, {770, 1, false}, {1, 769, false}};
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.src << ", " << c.dst);
        // The name is part of the text searched for, so a line logged for an earlier case cannot
        // satisfy a later one.
        std::string name = named("blend", n++) + ".plist";
        system(name, still({{"blendFuncSource", named("<integer>", c.src) + "</integer>"},
                            {"blendFuncDestination", named("<integer>", c.dst) + "</integer>"}}));
        // Compared with the expected flag, not just tested for truth, so a needless log line fails
        // as well. No frame is stepped: the message has to come from loading the file.
        EXPECT_EQ(logged("'" + name + "' blends with (" + std::to_string(c.src) + ", " + std::to_string(c.dst) + ")"), c.approximated);
    }
}

// 10,000 particles of 4096 points, all on the screen, once took 12.5 s a
// frame: what a frame draws of one system is bounded by the screen area its
// particles cover, not their count.
TEST_F(MediaParticles, AFrameDrawsABoundedAreaOfParticles) {
    setVisibleSize({64, 64});
    std::string white = base64(pngBytes(makeImage(8, 8, [](int, int) { return rgba(255, 255, 255, 255); })));
    // Added up: each particle adds 2 of 255 to the red of the pixels it covers.
    auto additive = [&](const char* size) {
        // Alpha 0.008 of 255 is about 2, and with both blend factors at 1 the values simply add
        // up. The red of a pixel therefore counts the particles drawn over it, two for each, and a
        // hundred reach 200 without saturating.
        return still({{"maxParticles", "<integer>100</integer>"},
                      {"emissionRate", "100000"},
                      {"startParticleSize", size},
                      {"startColorGreen", "0"},
                      {"startColorBlue", "0"},
                      {"finishColorGreen", "0"},
                      {"finishColorBlue", "0"},
                      {"startColorAlpha", "0.008"},
                      {"finishColorAlpha", "0.008"},
                      {"blendFuncSource", "<integer>1</integer>"},
                      {"blendFuncDestination", "<integer>1</integer>"},
                      {"textureImageData", "<string>" + white + "</string>"}});
    };
    // A hundred small ones are all drawn.
    ParticleSystem* small = system("small.plist", additive("6"), {32, 32});
    // The rate fills the pool of 100 in a single frame.
    frames(2);
    ASSERT_EQ(small->particleCount(), 100u);
    // A hundred squares of 6 by 6 cover 3600 points in total, less than the 64 by 64 screen once,
    // so none may be left out. The shift takes the red byte.
    EXPECT_NEAR(int(pixel(32, 32) >> 24), 200, 4);
    EXPECT_FALSE(logged("'small.plist' covers more than"));
    // Its red would otherwise be added to the pixel measured next.
    small->removeFromParent();
    // A hundred that each cover the screen are not: far fewer are drawn,
    // with a log line.
    ParticleSystem* large = system("large.plist", additive("400"), {32, 32});
    // A square of 400 points covers all 4096 pixels of the screen, so a hundred of them would fill
    // it a hundred times over.
    frames(2);
    ASSERT_EQ(large->particleCount(), 100u);
    // Halved, this is the number of particles drawn: a red of 100 stands for 50. All hundred stay
    // alive in the simulation, as the count above shows; only the drawing is cut short.
    int red = int(pixel(32, 32) >> 24);
    // The limit may thin the system out but not make it vanish.
    EXPECT_GT(red, 0);
    EXPECT_LE(red, 100) << "at most half the particles";
    EXPECT_EQ(loggedCount("'large.plist' covers more than"), 1u);
    frames(3);
    EXPECT_EQ(loggedCount("'large.plist' covers more than"), 1u) << "said once";
}

// ---- hostile files ------------------------------------------------------------------

TEST_F(MediaParticles, HostileFilesNeverCrashAndStayBounded) {
    // Twenty megabytes of zeros shrink to a tiny fraction of that, so the file is small while its
    // unpacked size is not.
    std::string bomb = base64(gzip(std::string(20u * 1024 * 1024, '\0')));
    std::string bigPng = pngBytes(makeImage(1, 1, [](int, int) { return rgba(1, 2, 3, 255); }));
    // Bytes 16 to 19 of a PNG hold the width, behind the 8-byte signature and the length and type
    // of the first chunk. Four bytes of 0x7f claim 2139062143 pixels. The chunk's checksum is left
    // as it was, and the message expected is the one about the size.
    bigPng[16] = bigPng[17] = bigPng[18] = bigPng[19] = '\x7f';  // width in the header: 2^31 - ...
    std::string truncated = gzip(pngBytes(makeImage(8, 8, [](int, int) { return rgba(9, 9, 9, 255); })));
    // Half the stream is cut away: the gzip header is still there, so the data is recognised, but
    // it ends before its trailer.
    truncated.resize(truncated.size() / 2);
    struct Case {
        const char* what;
        Keys keys;
        const char* logText;  // "" when nothing need be said
    };
    // A case passes by staying within the bounds checked in the loop, with its log line where one
    // is given. The broken TIFF is built with an explicit length because its fourth byte is a
    // zero, which would end an ordinary string. In the last case the XML comment leaves its key
    // with no value at all, so the next key follows directly.
    const Case cases[] = {
        {"huge pool and rate",
         {{"maxParticles", "1e12"}, {"emissionRate", "1e15"}, {"particleLifespan", "1e9"}},
         "asks for 1e+12 particles"},
        {"negative everything",
         {{"maxParticles", "-5"},
          {"particleLifespan", "-3"},
          {"duration", "-7"},
          {"emissionRate", "-10"},
          {"startParticleSize", "-40"}},
         ""},
        {"not numbers",
         {{"maxParticles", "<real>nan</real>"},
          {"speed", "<real>inf</real>"},
          {"particleLifespan", "<integer>lots</integer>"},
          {"gravityy", "<real>1e999</real>"}},
         ""},
        {"absurd sizes, speeds and radii",
         {{"startParticleSize", "1e30"},
          {"finishParticleSize", "-1e30"},
          {"speed", "1e30"},
          {"gravityx", "-1e30"},
          {"radialAcceleration", "1e30"},
          {"tangentialAcceleration", "1e30"}},
         ""},
        {"absurd radial mode",
         {{"emitterType", "<integer>1</integer>"},
          {"maxRadius", "1e38"},
          {"rotatePerSecond", "1e38"},
          {"minRadius", "-1e38"}},
         ""},
        {"bad base64", {{"textureImageData", "<string>!!!!</string>"}}, "(not base64)"},
        {"base64 of nothing known",
         {{"textureImageData", "<string>" + base64("hello, world") + "</string>"}},
         "(neither PNG nor TIFF)"},
        {"decompression bomb", {{"textureImageData", "<string>" + bomb + "</string>"}}, "decompresses to more than"},
        {"damaged gzip",
         {{"textureImageData", "<string>" + base64(truncated) + "</string>"}},
         "compressed data is damaged"},
        {"picture claiming a huge size",
         {{"textureImageData", "<string>" + base64(bigPng) + "</string>"}},
         "is too large"},
        {"TIFF of a picture too large to embed",
         {{"textureImageData", "<string>" +
                                   base64(tiffBytes(makeImage(2049, 2, [](int, int) { return rgba(5, 5, 5, 255); }))) +
                                   "</string>"}},
         "picture of 2049 x 2 pixels is too large"},
        {"broken TIFF",
         {{"textureImageData", "<string>" + base64(std::string("II*\0rest", 8)) + "</string>"}},
         "(TIFF does not decode)"},
        {"picture outside the assets",
         {{"textureFileName", "<string>../../etc/passwd</string>"}},
         "refusing asset name"},
        {"absolute picture path", {{"textureFileName", "<string>/etc/passwd</string>"}}, "refusing asset name"},
        {"unknown blend factors", {{"blendFuncSource", "<integer>12345</integer>"}}, "unknown blendFuncSource 12345"},
        {"keys without values and nested values",
         {{"speed", ""},
          {"speedVariance", "<!-- nothing -->"},
          {"angle", "<dict><key>x</key></dict>"},
          {"x", "<array/>"}},
         ""},
    };
    setVisibleSize({64, 64});
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Ordinary values that make a working, visible emitter, with about 50 particles after
        // three frames. The odd value is thus met while particles are simulated and drawn, and not
        // just while the file is read.
        Keys keys = {{"maxParticles", "100"},   {"duration", "-1"},          {"emissionRate", "1000"},
                     {"particleLifespan", "5"}, {"startParticleSize", "10"}, {"startColorAlpha", "1"},
                     {"finishColorAlpha", "1"}};
        keys.insert(keys.end(), c.keys.begin(), c.keys.end());
        ParticleSystem* ps = system(named("hostile", n++) + ".plist", keys, {32, 32});
        frames(3);
        // The picture is not looked at; the call makes the renderer draw whatever particles the
        // file produced.
        Renderer::instance().screenshot();
        // The pool is capped whatever the file asks for, 1e12 included, and the particle count is
        // then held to the pool actually granted.
        EXPECT_LE(ps->maxParticles(), 10000);
        EXPECT_LE(ps->particleCount(), std::size_t(ps->maxParticles()));
        for (const auto& p : ps->particles()) {
            // Neither infinity nor NaN may reach a position, even with speeds and accelerations of
            // 1e30. The size cap matters as well, since a particle's size decides how many pixels
            // it costs to draw.
            EXPECT_TRUE(std::isfinite(p.pos.x) && std::isfinite(p.pos.y));
            EXPECT_LE(p.size, 4096.f);
        }
        // An empty text asks for no particular message; it does not forbid one.
        if (*c.logText) {
            EXPECT_TRUE(logged(c.logText)) << c.logText;
        }
        ps->removeFromParent();
    }
}

}  // namespace
}  // namespace eng::test
