/*
 * Turns a particle effect's property list into a running effect: it reads the settings, simulates
 * the particles and queues one textured quad for each visible one. Loading fills a table of
 * numbers, derives the settings from it and picks a texture; a file that fails leaves a system
 * that never emits. Each update first ages and moves the living particles, then adds new ones and
 * stops the updates once nothing is left to do. Particles keep positions relative to the emitter
 * plus the emitter's place at their birth, and drawing joins the two. Simulation, emission and
 * drawing share one particle pool, so its order and size matter to all three.
 */
#include "engine/particles.h"

#include <zlib.h>
#include <pugixml.hpp>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "asset_limits.h"
#include "engine/director.h"
#include "engine/files.h"
#include "engine/log.h"
#include "engine/renderer.h"
#include "engine/texture.h"

namespace eng {

namespace {

// No effect of the game comes near these (asset_limits.h); a file that asks
// for more is hostile or broken, and the bounds keep its memory and drawing
// time small.
constexpr double kMaxMagnitude = 1e7;
// Drawn particles farther than this from the world origin are off every
// screen (and would overflow pixel arithmetic).
constexpr float kFarAway = 1e6f;
// The dot is made in memory and has no file, so this key stands in for a path in the texture
// cache, and systems without a picture share one texture.
constexpr const char* kDotKey = "(particle dot)";

constexpr float kDegToRad = float(3.14159265358979323846 / 180.0);

// Uniform in [-1, 1] from the engine's random source.
float spread() {
    // A draw of 0 gives -1 and a draw of 4294967295 gives 1. The division is done in double
    // because a float cannot hold every 32-bit integer.
    return float(double(random::next()) / 4294967295.0 * 2.0 - 1.0);
}

// A value spread by its variance; no random number is drawn for a variance of
// 0, so effects without spread leave the game's random sequence alone.
float vary(float value, float variance) {
    // The result lies within the variance on either side of the value: 10 with a variance of 3
    // gives 7 to 13.
    return variance == 0.f ? value : value + variance * spread();
}

float clamp01(float v) {
    return std::clamp(v, 0.f, 1.f);
}

// Maps the OpenGL constants that the files store as plain integers. An unlisted number gives no
// value, so that the caller can log it and choose its own fallback.
std::optional<BlendFactor> glBlendFactor(int gl) {
    switch (gl) {
        case 0:
            return BlendFactor::Zero;
        case 1:
            return BlendFactor::One;
        case 768:
            return BlendFactor::SrcColor;
        case 769:
            return BlendFactor::OneMinusSrcColor;
        case 770:
            return BlendFactor::SrcAlpha;
        case 771:
            return BlendFactor::OneMinusSrcAlpha;
        case 772:
            return BlendFactor::DstAlpha;
        case 773:
            return BlendFactor::OneMinusDstAlpha;
        case 774:
            return BlendFactor::DstColor;
        case 775:
            return BlendFactor::OneMinusDstColor;
        default:
            return std::nullopt;
    }
}

// Accepts text broken over lines, since blanks are skipped wherever they stand. After the first
// '=' only blanks and more '=' may follow. Empty input gives an empty string, not a failure.
std::optional<std::string> base64Decode(const std::string& in) {
    // Built once, at the first call. Entries of -1 mark bytes that are not base64 digits, which is
    // why the element type is signed.
    static const std::array<std::int8_t, 256> table = [] {
        std::array<std::int8_t, 256> t{};
        t.fill(-1);
        const char* digits = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
        for (int i = 0; i < 64; ++i) t[std::size_t(static_cast<unsigned char>(digits[i]))] = std::int8_t(i);
        return t;
    }();
    std::string out;
    out.reserve(in.size() / 4 * 3);
    std::uint32_t bits = 0;
    int count = 0;
    bool padding = false;
    for (char ch : in) {
        auto c = static_cast<unsigned char>(ch);
        if (c == ' ' || c == '\n' || c == '\r' || c == '\t') continue;
        if (c == '=') {
            padding = true;
            continue;
        }
        if (padding || table[c] < 0) return std::nullopt;
        // Each digit brings 6 bits, so four fill 24 bits, or three bytes: "TWFu" has the values
        // 19, 22, 5 and 46 and gives "Man".
        bits = (bits << 6) | std::uint32_t(table[c]);
        if (++count == 4) {
            out.push_back(char((bits >> 16) & 0xff));
            out.push_back(char((bits >> 8) & 0xff));
            out.push_back(char(bits & 0xff));
            bits = 0;
            count = 0;
        }
    }
    // What is left after the last full group. One digit has 6 bits, too few for a byte. Two have
    // 12 bits, of which the top 8 count: "TQ" gives 19 * 64 + 16 = 1232, and 1232 >> 4 is 77, 'M'.
    // Three have 18 bits, giving two bytes and 2 spare bits.
    if (count == 1) return std::nullopt;
    if (count == 2) out.push_back(char((bits >> 4) & 0xff));
    if (count == 3) {
        out.push_back(char((bits >> 10) & 0xff));
        out.push_back(char((bits >> 2) & 0xff));
    }
    return out;
}

// gzip or zlib data inflated, refused past `limit` bytes.
std::optional<std::string> inflateBounded(const std::string& in, std::size_t limit, std::string& why) {
    z_stream zs{};
    // 15 asks for the largest window, and the added 32 makes zlib tell gzip from zlib by the
    // header, so one function serves both.
    if (inflateInit2(&zs, 15 + 32) != Z_OK) {
        why = "cannot start decompression";
        return std::nullopt;
    }
    // zlib's input pointer is not const, but inflate only reads through it. The input string must
    // stay unchanged until the loop is done.
    zs.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(in.data()));
    zs.avail_in = uInt(in.size());
    std::string out;
    std::array<char, 64 * 1024> chunk{};
    int rc = Z_OK;
    while (rc == Z_OK) {
        zs.next_out = reinterpret_cast<Bytef*>(chunk.data());
        zs.avail_out = uInt(chunk.size());
        rc = inflate(&zs, Z_NO_FLUSH);
        if (rc != Z_OK && rc != Z_STREAM_END) break;
        out.append(chunk.data(), chunk.size() - zs.avail_out);
        // Checked after each chunk, so the output passes the limit by at most one chunk of 65536
        // bytes before it is given up. This early return has to free the stream itself.
        if (out.size() > limit) {
            inflateEnd(&zs);
            why = "decompresses to more than " + std::to_string(limit) + " bytes";
            return std::nullopt;
        }
        // A completely filled chunk may mean that more output is waiting inside zlib, so exhausted
        // input counts as a cut-off stream only when the chunk had room left.
        if (rc == Z_OK && zs.avail_in == 0 && zs.avail_out != 0) {
            rc = Z_BUF_ERROR;  // input ended before the stream did
            break;
        }
    }
    inflateEnd(&zs);
    // Only the end of the stream counts as success, because zlib compares the data with its
    // checksum there. Output gathered before an error is thrown away.
    if (rc != Z_STREAM_END) {
        why = "compressed data is damaged";
        return std::nullopt;
    }
    return out;
}

// The picture embedded in a file ("textureImageData"), or null with a log
// line saying why.
Image* decodeEmbedded(const std::string& base64, const std::string& file) {
    std::string why;
    // The format is told from the bytes themselves: base64 first, then an optional gzip or zlib
    // layer, then PNG or TIFF. Data with neither compression header goes on to the picture test as
    // it is.
    std::optional<std::string> bytes = base64Decode(base64);
    if (!bytes) {
        why = "not base64";
    } else if (bytes->size() >= 2 && static_cast<unsigned char>((*bytes)[0]) == 0x1f &&
               static_cast<unsigned char>((*bytes)[1]) == 0x8b) {
        // The old bytes are read during the call and replaced only after it returns, so the input
        // stays alive while it is inflated.
        bytes = inflateBounded(*bytes, kMaxEmbeddedBytes, why);
    } else if (bytes->size() >= 2 && static_cast<unsigned char>((*bytes)[0]) == 0x78 &&
               ((static_cast<unsigned char>((*bytes)[0]) << 8) | static_cast<unsigned char>((*bytes)[1])) % 31 == 0) {
        // A zlib header read as one 16-bit number is a multiple of 31: 0x789c is 30876, or 31 *
        // 996. Testing this as well as the first byte keeps other data that starts with 0x78 out
        // of here.
        bytes = inflateBounded(*bytes, kMaxEmbeddedBytes, why);
    }
    if (bytes) {
        const auto* p = reinterpret_cast<const std::uint8_t*>(bytes->data());
        std::size_t n = bytes->size();
        static const std::uint8_t kPng[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
        // 24 bytes cover the signature (8), the first chunk's length and type (8) and the width
        // and height (8), so the two reads at 16 and 20 stay inside the data.
        bool png = n >= 24 && std::memcmp(p, kPng, 8) == 0;
        bool tiff = n >= 4 && (std::memcmp(p, "II*\0", 4) == 0 || std::memcmp(p, "MM\0*", 4) == 0);
        if (png) {
            // The header's size, checked before any pixel is decoded.
            auto be32 = [p](std::size_t at) {
                return (std::uint32_t(p[at]) << 24) | (std::uint32_t(p[at + 1]) << 16) |
                       (std::uint32_t(p[at + 2]) << 8) | std::uint32_t(p[at + 3]);
            };
            std::uint32_t w = be32(16), h = be32(20);
            if (w > kMaxEmbeddedSide || h > kMaxEmbeddedSide) {
                why = "picture of " + std::to_string(w) + " x " + std::to_string(h) + " pixels is too large";
            } else if (Image* img = Image::fromPngBytes(p, n, file + " (embedded texture)")) {
                return img;
            } else {
                why = "PNG does not decode";
            }
        } else if (tiff) {
            // libtiff says the size only as it decodes; the picture is
            // dropped after that, before it becomes a texture.
            Image* img = Image::fromTiffBytes(p, n, file + " (embedded texture)");
            // The casts to unsigned turn a negative side into a huge one, so the same comparison
            // refuses it.
            if (img &&
                (std::uint32_t(img->width()) > kMaxEmbeddedSide || std::uint32_t(img->height()) > kMaxEmbeddedSide))
                why = "picture of " + std::to_string(img->width()) + " x " + std::to_string(img->height()) +
                      " pixels is too large";
            else if (img)
                return img;
            else
                why = "TIFF does not decode";
        } else if (why.empty()) {
            why = "neither PNG nor TIFF";
        }
    }
    log("particles: '%s' has texture data that cannot be used (%s)", file.c_str(), why.c_str());
    return nullptr;
}

// A soft white dot: the picture of a file that names none.
Texture* dotTexture() {
    TextureCache& cache = TextureCache::instance();
    if (cache.contains(kDotKey)) return cache.get(kDotKey);
    constexpr int n = 32;
    Image* img = Image::create(n, n);
    if (!img) return nullptr;
    auto& px = img->pixels();
    for (int y = 0; y < n; ++y) {
        for (int x = 0; x < n; ++x) {
            // Samples at pixel centres, scaled so that the picture spans -1 to 1. This makes the
            // dot symmetric although 32 is even and no pixel lies at the middle.
            double dx = (x + 0.5) / n * 2.0 - 1.0, dy = (y + 0.5) / n * 2.0 - 1.0;
            // Opacity falls in a straight line from the centre to zero at distance 1. Pixel (15,
            // 15) is 0.044 away and gets alpha 244; the corners, about 1.37 away, are clamped to
            // 0.
            double fall = std::clamp(1.0 - std::sqrt(dx * dx + dy * dy), 0.0, 1.0);
            std::uint8_t* p = &px[std::size_t(y * n + x) * 4];
            p[0] = p[1] = p[2] = 255;
            p[3] = std::uint8_t(std::lround(fall * 255.0));
        }
    }
    return cache.addImage(img, kDotKey);
}

// How a particle's simulated position becomes a drawn one: where the emitter
// is now, and the node's own turn and scale undone, to shift free and
// relative particles back to where they were born.
struct Placement {
    // False when the node's turn and scale cannot be undone, as at scale 0. Drawing then skips the
    // whole system.
    bool ok = true;
    // Stays false for grouped particles, which move with the emitter and are drawn at their
    // simulated position.
    bool shifted = false;
    // In the same space as the origin that emit() stores: the world for free particles, the parent
    // for relative ones. The two could not be subtracted otherwise.
    Vec2 emitterNow;
    Affine undoLinear;
};

Placement placementOf(const ParticleSystem& ps) {
    Placement pl;
    if (ps.positionType() == ParticleSystem::PositionType::Grouped) return pl;
    Affine m = ps.positionType() == ParticleSystem::PositionType::Free ? ps.nodeToWorld() : ps.nodeToParent();
    pl.emitterNow = {m.tx, m.ty};
    Affine linear = m;
    // The shift to be undone is a difference between two points, so only turn and scale apply to
    // it. With the translation left in, it would be moved a second time.
    linear.tx = linear.ty = 0.f;
    if (!linear.isInvertible()) {
        pl.ok = false;
        return pl;
    }
    pl.undoLinear = linear.inverse();
    pl.shifted = true;
    return pl;
}

// Example: a particle was born with the emitter at (100, 0), and the emitter, scaled by 2, is now
// at (130, 0). The shift is (-30, 0) / 2 = (-15, 0); the node's transform makes that -30 and adds
// 130, so the particle stays at 100.
Vec2 drawnAt(const ParticleSystem::Particle& p, const Placement& pl) {
    if (!pl.shifted) return p.pos;
    return p.pos + pl.undoLinear.apply(p.origin - pl.emitterNow);
}

bool finite(Vec2 v) {
    return std::isfinite(v.x) && std::isfinite(v.y);
}

}  // namespace

// Returns a system even when the file is missing or refused. It then has no settings and does not
// emit, so callers need no special case for a bad file.
ParticleSystem* ParticleSystem::create(const std::string& plistFile) {
    auto* ps = new ParticleSystem;
    ps->file_ = plistFile;
    ps->setAnchorPoint({0.5f, 0.5f});
    ReadResult text = Files::instance().readAsset(plistFile, FileKind::Plist);
    if (!text) {
        if (text.status == ReadStatus::Missing)
            log("particles: missing file '%s'; the system stays empty", plistFile.c_str());
        else
            log("particles: file '%s' refused (%s); the system stays empty", plistFile.c_str(), text.reason.c_str());
    } else {
        ps->readPlist(text.data);
    }
    ps->emitting_ = ps->loaded_ && ps->maxParticles_ > 0 && ps->emissionRate_ > 0.f;
    ps->autorelease();
    return ps;
}

void ParticleSystem::readPlist(const std::string& text) {
    pugi::xml_document doc;
    pugi::xml_parse_result parsed = doc.load_buffer(text.data(), text.size());
    pugi::xml_node dict = doc.child("plist").child("dict");
    if (!parsed || !dict) {
        log("particles: '%s' is not a property list (%s); the system stays empty", file_.c_str(),
            parsed ? "no top-level dictionary" : parsed.description());
        return;
    }
    // Set only once a dictionary was found. Both create() and resetSystem() test it, so a system
    // whose file failed cannot be started later.
    loaded_ = true;
    std::string imageData;
    // Keys and values are siblings in turn, so each value is the node after its key. Values of
    // other kinds, such as nested dictionaries, are passed over, and a repeated number key keeps
    // its last usable value.
    for (pugi::xml_node key = dict.child("key"); key; key = key.next_sibling("key")) {
        pugi::xml_node value = key.next_sibling();
        std::string name = key.text().as_string();
        std::string kind = value.name();
        if (kind == "real" || kind == "integer") {
            char* end = nullptr;
            const char* s = value.text().as_string();
            double v = std::strtod(s, &end);
            // Text without a number and values such as "nan" or 1e999 are dropped as if the key
            // were absent, so the defaults apply and later code sees finite settings only.
            if (end != s && std::isfinite(v)) numbers_[name] = v;
        } else if (kind == "true" || kind == "false") {
            // Stored as numbers so that a flag reads the same whether the file writes it as true
            // or as 1.
            numbers_[name] = kind == "true" ? 1.0 : 0.0;
        } else if (kind == "string" && name == "textureFileName") {
            textureFile_ = value.text().as_string();
        } else if (kind == "string" && name == "textureImageData") {
            imageData = value.text().as_string();
        }
    }

    // Every number bounded: a hostile file can ask for nothing that
    // overflows the simulation.
    auto num = [this](const char* key, double fallback = 0.0) {
        // The bound of 1e7 also fits an int, which the conversions of the type and blend settings
        // below depend on.
        double v = number(key).value_or(fallback);
        return float(std::clamp(v, -kMaxMagnitude, kMaxMagnitude));
    };
    float d = num("duration");
    // A duration of -1 means endless, and update() knows it by its sign. Other negative values
    // become 0, which ends the emission after the first update.
    duration_ = std::fabs(d + 1.f) < 1e-6f ? -1.f : std::max(0.f, d);
    double pool = std::max(0.0, number("maxParticles").value_or(0.0));
    if (pool > kMaxParticlePool) log("particles: '%s' asks for %g particles; the pool holds %d", file_.c_str(), pool, kMaxParticlePool);
    // The minimum is taken in double, before the conversion, because the number in the file may be
    // too large for an int.
    maxParticles_ = int(std::min(pool, double(kMaxParticlePool)));
    mode_ = int(num("emitterType")) == 1 ? Mode::Radial : Mode::Gravity;
    lifespan_ = std::max(0.f, num("particleLifespan"));
    // Without a rate of its own, the effect emits just enough to keep the pool full: 100 particles
    // living 4 seconds need 25 a second. With no lifespan either, the rate is 0 and nothing is
    // emitted.
    if (number("emissionRate"))
        emissionRate_ = std::max(0.f, num("emissionRate"));
    else
        emissionRate_ = lifespan_ > 0.f ? float(maxParticles_) / lifespan_ : 0.f;
    int type = int(num("positionType"));
    positionType_ = type == 1 ? PositionType::Relative : type == 2 ? PositionType::Grouped : PositionType::Free;

    // Pictures are kept premultiplied, so a source factor of the source's
    // alpha (written for straight pictures) is already in the colour: one.
    if (number("blendFuncSource") || number("blendFuncDestination")) {
        auto factor = [&](const char* key, BlendFactor fallback) {
            int gl = int(num(key));
            std::optional<BlendFactor> f = glBlendFactor(gl);
            if (!f) log("particles: '%s' has an unknown %s %d (ignored)", file_.c_str(), key, gl);
            return f.value_or(fallback);
        };
        blend_.src = factor("blendFuncSource", BlendFactor::One);
        blend_.dst = factor("blendFuncDestination", BlendFactor::OneMinusSrcAlpha);
        if (blend_.src == BlendFactor::SrcAlpha) {
            blend_.src = BlendFactor::One;
            // A destination factor of the source's colour wants the straight
            // colour, which a premultiplied picture keeps only where it is
            // opaque.
            if (blend_.dst == BlendFactor::SrcColor || blend_.dst == BlendFactor::OneMinusSrcColor)
                log("particles: '%s' blends with (770, %d), drawn as (1, %d) on its premultiplied picture: "
                    "approximated where the picture is not opaque",
                    file_.c_str(), int(num("blendFuncDestination")), int(num("blendFuncDestination")));
        }
    }

    // Base values and variances are kept apart; emit() combines them anew for each particle.
    Settings& s = settings_;
    s.life = lifespan_;
    s.lifeVar = num("particleLifespanVariance");
    s.angle = num("angle");
    s.angleVar = num("angleVariance");
    s.spreadX = num("sourcePositionVariancex");
    s.spreadY = num("sourcePositionVariancey");
    s.startSize = num("startParticleSize");
    s.startSizeVar = num("startParticleSizeVariance");
    s.endSize = num("finishParticleSize");
    s.endSizeVar = num("finishParticleSizeVariance");
    s.startSpin = num("rotationStart");
    s.startSpinVar = num("rotationStartVariance");
    s.endSpin = num("rotationEnd");
    s.endSpinVar = num("rotationEndVariance");
    // Builds the four key names from a prefix: "startColor" reads "startColorRed" and so on,
    // "startColorVariance" reads "startColorVarianceRed".
    auto colour = [&](const char* prefix) {
        std::string p = prefix;
        return Colour{num((p + "Red").c_str()), num((p + "Green").c_str()), num((p + "Blue").c_str()),
                      num((p + "Alpha").c_str())};
    };
    s.startColour = colour("startColor");
    s.startColourVar = colour("startColorVariance");
    s.endColour = colour("finishColor");
    s.endColourVar = colour("finishColorVariance");
    s.gravityX = num("gravityx");
    s.gravityY = num("gravityy");
    s.speed = num("speed");
    s.speedVar = num("speedVariance");
    s.radialAccel = num("radialAcceleration");
    s.radialAccelVar = num("radialAccelVariance");
    s.tangentialAccel = num("tangentialAcceleration");
    s.tangentialAccelVar = num("tangentialAccelVariance");
    // Only gravity mode has a velocity for the quads to follow.
    s.rotationIsDir = mode_ == Mode::Gravity && num("rotationIsDir") != 0.f;
    // In radial mode the particles travel from the maximum radius to the minimum one, so the
    // maximum is the start.
    s.startRadius = num("maxRadius");
    s.startRadiusVar = num("maxRadiusVariance");
    s.endRadius = num("minRadius");
    s.endRadiusVar = num("minRadiusVariance");
    s.spinAround = num("rotatePerSecond");
    s.spinAroundVar = num("rotatePerSecondVariance");

    // Has to wait until the loop above is done, since the picture's name and its embedded data may
    // come in either order.
    chooseTexture(imageData);
}

// The named picture when it is there, else the embedded one, else the named
// picture's placeholder. A name that leaves the asset folders finds no file
// (the file layer refuses it), so it falls back the same way.
void ParticleSystem::chooseTexture(const std::string& imageData) {
    TextureCache& cache = TextureCache::instance();
    if (!textureFile_.empty() && Files::instance().findAsset(textureFile_)) {
        texture_ = cache.get(textureFile_);
        return;
    }
    if (!imageData.empty()) {
        // The key carries the effect file's name, so the picture is decoded once per file and
        // later systems made from that file take it from the cache.
        std::string key = file_ + "#textureImageData";
        if (cache.contains(key)) {
            texture_ = cache.get(key);
            return;
        }
        if (Image* img = decodeEmbedded(imageData, file_)) {
            texture_ = cache.addImage(img, key);
            return;
        }
    }
    texture_ = textureFile_.empty() ? dotTexture() : cache.get(textureFile_);
}

// Returns no value for an absent key, which lets callers tell it from a stored 0.
std::optional<double> ParticleSystem::number(const std::string& key) const {
    auto it = numbers_.find(key);
    if (it == numbers_.end()) return std::nullopt;
    return it->second;
}

void ParticleSystem::setTexture(Texture* texture) {
    texture_ = texture;
}
Texture* ParticleSystem::getTexture() const {
    return texture_.get();
}

// When the node's transform cannot be undone, the shift is left out and the plain simulated
// position is used.
Vec2 ParticleSystem::worldPosition(const Particle& p) const {
    Placement pl = placementOf(*this);
    return nodeToWorld().apply(drawnAt(p, pl));
}

void ParticleSystem::stopSystem() {
    emitting_ = false;
}

// Removes living particles at once, unlike stopSystem(), and starts the emission from zero. A
// finished system has ended its own updates, so they are scheduled again here if the node is
// running; otherwise onEnter() does it.
void ParticleSystem::resetSystem() {
    particles_.clear();
    elapsed_ = 0.0;
    emitCounter_ = 0.0;
    emitting_ = loaded_ && maxParticles_ > 0 && emissionRate_ > 0.f;
    if (isRunning()) ensureUpdating();
}

void ParticleSystem::ensureUpdating() {
    // The flag keeps the update from being scheduled twice, as both onEnter() and resetSystem()
    // come through here.
    if (updating_ || !isActive()) return;
    scheduleUpdate();
    updating_ = true;
}

void ParticleSystem::onEnter() {
    Node::onEnter();
    ensureUpdating();
}

void ParticleSystem::cleanup() {
    Node::cleanup();
    // Without this a system that is entered again would believe it is still scheduled and would
    // stand still.
    updating_ = false;
}

void ParticleSystem::update(float dt) {
    // Written as a negation so that a NaN frame time is turned away along with zero and negative
    // ones.
    if (!(dt > 0.f)) return;
    // Runs before the emission so that places freed in this frame can be refilled, and new
    // particles are first drawn in their birth state.
    step(dt);
    if (emitting_) {
        if (int(particles_.size()) < maxParticles_) {
            // The fraction is carried over: 90 a second at 1/60 s adds 1.5, so one particle is
            // emitted and 0.5 kept, then two. Nothing builds up while the pool is full, so no
            // burst follows when room appears.
            emitCounter_ += double(emissionRate_) * double(dt);
            // The small allowance keeps a whole number of particles per
            // second whole despite the rounding of the frame time.
            double whole = std::floor(emitCounter_ + 1e-6);
            // The allowance can round up to a whole number just above the counter, hence the floor
            // at 0. Particles that find no room are dropped here, not carried over.
            emitCounter_ = std::max(0.0, emitCounter_ - whole);
            int room = maxParticles_ - int(particles_.size());
            emit(int(std::min(whole, double(room))));
        }
        elapsed_ += dt;
        if (duration_ >= 0.f && elapsed_ >= double(duration_) - 1e-6) emitting_ = false;
    }
    if (isActive()) return;
    // Finished: nothing more to update or draw.
    unscheduleUpdate();
    updating_ = false;
    // Kept last because the parent may hold the last reference to this system, after which no
    // member may be touched.
    if (autoRemove_ && getParent()) removeFromParent();
}

void ParticleSystem::emit(int count) {
    if (count <= 0) return;
    const Settings& s = settings_;
    // Grouped systems keep the default origin, which drawnAt() does not read for them.
    Vec2 origin;
    if (positionType_ == PositionType::Free) {
        Affine m = nodeToWorld();
        origin = {m.tx, m.ty};
    } else if (positionType_ == PositionType::Relative) {
        Affine m = nodeToParent();
        origin = {m.tx, m.ty};
    }
    particles_.reserve(std::min(std::size_t(maxParticles_), particles_.size() + std::size_t(count)));
    for (int i = 0; i < count; ++i) {
        Particle p;
        // Each call of vary() with a variance takes the next random number, so reordering the
        // calls below would change how an effect looks for the same random sequence.
        p.life = std::max(0.f, vary(s.life, s.lifeVar));
        p.origin = origin;
        p.pos = {vary(0.f, s.spreadX), vary(0.f, s.spreadY)};
        auto colour = [](const Colour& c, const Colour& var) {
            // Braces evaluate their elements from left to right, so the random numbers go to red,
            // green, blue and alpha in that order.
            return Colour{clamp01(vary(c.r, var.r)), clamp01(vary(c.g, var.g)), clamp01(vary(c.b, var.b)),
                          clamp01(vary(c.a, var.a))};
        };
        p.colour = colour(s.startColour, s.startColourVar);
        Colour end = colour(s.endColour, s.endColourVar);
        p.size = std::min(kMaxParticleSize, std::max(0.f, vary(s.startSize, s.startSizeVar)));
        // A finish size of exactly -1 means that the particle keeps its start size. The size
        // change per second then comes out as 0, and no random number is drawn for it.
        float endSize =
            s.endSize == -1.f ? p.size : std::min(kMaxParticleSize, std::max(0.f, vary(s.endSize, s.endSizeVar)));
        p.rotation = vary(s.startSpin, s.startSpinVar);
        float endRotation = vary(s.endSpin, s.endSpinVar);
        if (mode_ == Mode::Gravity) {
            float a = vary(s.angle, s.angleVar) * kDegToRad;
            float speed = vary(s.speed, s.speedVar);
            p.velocity = {std::cos(a) * speed, std::sin(a) * speed};
            p.radialAccel = vary(s.radialAccel, s.radialAccelVar);
            p.tangentialAccel = vary(s.tangentialAccel, s.tangentialAccelVar);
            // The drawn rotation runs opposite to the mathematical angle, hence the minus sign: a
            // velocity of (0, 1) gives -90 degrees.
            if (s.rotationIsDir) p.rotation = -std::atan2(p.velocity.y, p.velocity.x) / kDegToRad;
        } else {
            p.radius = vary(s.startRadius, s.startRadiusVar);
            float endRadius = vary(s.endRadius, s.endRadiusVar);
            p.angle = vary(s.angle, s.angleVar) * kDegToRad;
            p.angularSpeed = vary(s.spinAround, s.spinAroundVar) * kDegToRad;
            // The radius changes evenly over the whole life: from 100 to 20 in 4 seconds is -20 a
            // second.
            p.radiusDelta = p.life > 0.f ? (endRadius - p.radius) / p.life : 0.f;
            // Replaces the random start position set above. The minus signs put angle 0 on the
            // negative x side: radius 50 gives (-50, 0).
            p.pos = {-std::cos(p.angle) * p.radius, -std::sin(p.angle) * p.radius};
        }
        // A particle without life still took its turn of the emission.
        if (!(p.life > 0.f)) continue;
        // Life is above 0 here, so the division is sound. Red going from 1 to 0 in 2 seconds
        // changes by -0.5 a second.
        float perSecond = 1.f / p.life;
        p.colourDelta = {(end.r - p.colour.r) * perSecond, (end.g - p.colour.g) * perSecond,
                         (end.b - p.colour.b) * perSecond, (end.a - p.colour.a) * perSecond};
        p.sizeDelta = (endSize - p.size) * perSecond;
        p.rotationDelta = (endRotation - p.rotation) * perSecond;
        particles_.push_back(p);
    }
}

void ParticleSystem::step(float dt) {
    const Settings& s = settings_;
    const Vec2 gravity{s.gravityX, s.gravityY};
    // The index advances only past survivors. A removal puts another particle in the same place,
    // and that one must be stepped too.
    for (std::size_t i = 0; i < particles_.size();) {
        Particle& p = particles_[i];
        p.life -= dt;
        if (mode_ == Mode::Gravity) {
            float len = p.pos.length();
            // A particle exactly at the emitter has no outward direction. The zero vector leaves
            // it with gravity alone and avoids a division by 0.
            Vec2 out = len > 0.f ? p.pos / len : Vec2{};
            Vec2 across{-out.y, out.x};
            Vec2 accel = out * p.radialAccel + across * p.tangentialAccel + gravity;
            // Velocity changes before position, so the new speed already counts in this frame;
            // swapping the two lines would alter the paths.
            p.velocity += accel * dt;
            p.pos += p.velocity * dt;
            if (s.rotationIsDir) p.rotation = -std::atan2(p.velocity.y, p.velocity.x) / kDegToRad;
        } else {
            p.angle += p.angularSpeed * dt;
            p.radius += p.radiusDelta * dt;
            p.pos = {-std::cos(p.angle) * p.radius, -std::sin(p.angle) * p.radius};
        }
        p.colour.r += p.colourDelta.r * dt;
        p.colour.g += p.colourDelta.g * dt;
        p.colour.b += p.colourDelta.b * dt;
        p.colour.a += p.colourDelta.a * dt;
        // Only the size is held at 0 here. Colours may run slightly out of range and are clamped
        // when drawn.
        p.size = std::max(0.f, p.size + p.sizeDelta * dt);
        if (!s.rotationIsDir) p.rotation += p.rotationDelta * dt;
        // Dead at the end of its life; the allowance keeps a life of a whole
        // number of frames whole despite the rounding of the frame time.
        bool dead = p.life <= dt * 1e-3f || !finite(p.pos) || !finite(p.velocity);
        if (dead) {
            // The last particle fills the gap, so a removal moves no other particle. The pool is
            // therefore not in order of birth, and neither is the drawing.
            if (i + 1 != particles_.size()) p = particles_.back();
            particles_.pop_back();
            continue;
        }
        ++i;
    }
}

void ParticleSystem::draw(Renderer& renderer, const Affine& nodeToWorld) {
    if (particles_.empty() || !texture_ || texture_->pixelsWide() <= 0 || texture_->pixelsHigh() <= 0) return;
    Placement pl = placementOf(*this);
    if (!pl.ok) return;
    const float tw = float(texture_->pixelsWide()), th = float(texture_->pixelsHigh());
    const Rect source({0, 0}, {tw, th});
    const float nodeOpacity = getOpacity() / 255.f;
    const float z = getGlobalZOrder();
    auto channel = [](float v) { return std::uint8_t(std::lround(clamp01(v) * 255.f)); };
    // What the frame's particles may cover of the screen, each counted by
    // its box on the screen, cut to the screen.
    const Size screen = director().getVisibleSize();
    // Measured in whole screens, so the cap on overlapping particles scales with the resolution.
    const double budget = double(kMaxParticleScreensPerFrame) * double(screen.width) * double(screen.height);
    double covered = 0.0;
    for (const Particle& p : particles_) {
        if (p.size <= 0.f) continue;
        std::uint8_t opacity = channel(p.colour.a * nodeOpacity);
        if (opacity == 0) continue;
        Vec2 at = drawnAt(p, pl);
        // Applied from right to left: centre the picture on the origin, scale it to the particle's
        // size, turn it, move it to its place, then apply the node's transform. A 64-pixel picture
        // at size 16 is scaled by 0.25, and one that is not square is squeezed into a square.
        Affine m = nodeToWorld * Affine::translation(at.x, at.y) * Affine::rotation(p.rotation) *
                   Affine::scale(p.size / tw, p.size / th) * Affine::translation(-tw * 0.5f, -th * 0.5f);
        Vec2 centre = nodeToWorld.apply(at);
        if (!finite(centre) || std::fabs(centre.x) > kFarAway || std::fabs(centre.y) > kFarAway) continue;
        // A turned quad is not aligned with the screen, so its box is taken from all four
        // transformed corners.
        Vec2 corners[4] = {m.apply({0, 0}), m.apply({tw, 0}), m.apply({tw, th}), m.apply({0, th})};
        float x0 = corners[0].x, x1 = x0, y0 = corners[0].y, y1 = y0;
        for (const Vec2& c : corners) {
            x0 = std::min(x0, c.x), x1 = std::max(x1, c.x);
            y0 = std::min(y0, c.y), y1 = std::max(y1, c.y);
        }
        // Both edges are cut to the screen before they are subtracted: from -20 to 30 counts as
        // 30, and a box wholly outside counts as 0.
        double w = std::clamp(x1, 0.f, screen.width) - std::clamp(x0, 0.f, screen.width);
        double h = std::clamp(y1, 0.f, screen.height) - std::clamp(y0, 0.f, screen.height);
        covered += w * h;
        // The particle that exceeds the budget is already left out, along with those after it in
        // the pool. The simulation goes on unaffected.
        if (covered > budget) {
            if (!areaCapped_)
                log("particles: '%s' covers more than %g screens in a frame; the rest of its particles are left "
                    "out of such frames",
                    file_.c_str(), double(kMaxParticleScreensPerFrame));
            // Keeps the message to one per system, as resetSystem() does not clear the flag.
            areaCapped_ = true;
            break;
        }
        Color3B tint{channel(p.colour.r), channel(p.colour.g), channel(p.colour.b)};
        renderer.drawQuad(texture_.get(), source, {tw, th}, m, opacity, tint, blend_, false, false, z);
    }
}

}  // namespace eng
