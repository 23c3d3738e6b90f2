// The skeleton player: a reader for skeleton JSON (both exporter spellings)
// and its text atlas, and the posing and drawing of one animation on track 0.
//
// Everything read comes from files the game does not control: the reader
// checks types, ranges and references, skips what it cannot use (one log
// line per file) and refuses a file whose bones or slots do not hold
// together.
#include "engine/skeleton.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <map>
#include <nlohmann/json.hpp>
#include <set>
#include <sstream>
#include <unordered_map>

#include "asset_limits.h"
#include "engine/files.h"
#include "engine/log.h"
#include "engine/renderer.h"
#include "engine/sprite.h"
#include "engine/texture.h"

namespace eng {

// Objects keep their members sorted: a tree that kept them in file order
// looks each new member up among all the earlier ones, so that an object of
// 330,000 members took a minute to read. The one order that matters, the
// animations' (they are listed in file order), is noted while the file is
// checked.
using Json = nlohmann::json;

namespace {

// Every skeleton that has nothing to show shares one generated picture, cached under this key;
// markerTexture() looks here before it paints a new one.
constexpr const char* kMarkerKey = "(skeleton marker)";
constexpr double kDegrees = 3.14159265358979323846 / 180.0;

// What a file asks for that the player leaves out, or gets wrong without
// spoiling the rest: named in one log line per file, the first few of them
// (a file can name hundreds of thousands).
class NoteList {
public:
    // Once kMaxLoggedItems distinct items are held, a new one only raises the counter, and an item
    // already held changes nothing. This bounds both the memory and the length of the log line
    // however often a file repeats its mistakes.
    void insert(std::string item) {
        if (items_.size() < kMaxLoggedItems || items_.count(item))
            items_.insert(std::move(item));
        else
            ++more_;
    }
    bool empty() const { return items_.empty(); }
    // The set hands its items out sorted, not in the order they were noted. With "clipping" and
    // "sequences" held and three later ones turned away, the result is "clipping, sequences and 3
    // more".
    std::string joined() const {
        std::string out;
        for (const auto& s : items_) out += (out.empty() ? "" : ", ") + s;
        if (more_ > 0) out += " and " + std::to_string(more_) + " more";
        return out;
    }

private:
    std::set<std::string> items_;
    std::size_t more_ = 0;
};

// ---- JSON access ----------------------------------------------------------------

// Checks the nesting and counts the values, bones and slots, before a tree
// is built (a tree of small objects costs thirty times their text), and
// notes the animations' names in file order. Only objects of the root's
// "bones" and "slots" lists are counted: the reader refuses a list holding
// anything else at its first such item, so it never builds more than this
// lets through.
class DepthCheck : public nlohmann::json_sax<Json> {
public:
    std::vector<std::string> animations;
    // Stays empty when the text is simply not JSON. parseJson() passes it on as the reason, and
    // SkeletonNode::create() chooses its log line by whether it is empty.
    std::string tooMany;  // why the file is refused, when it is

    // Each scalar costs one value of the budget. Returning false from any of these handlers makes
    // sax_parse stop at that point, so an oversized file is given up without reading the rest.
    bool null() override { return value(); }
    bool boolean(bool) override { return value(); }
    bool number_integer(number_integer_t) override { return value(); }
    bool number_unsigned(number_unsigned_t) override { return value(); }
    bool number_float(number_float_t, const string_t&) override { return value(); }
    bool string(string_t&) override { return value(); }
    bool binary(binary_t&) override { return value(); }
    // Here depth_ is still that of the enclosing container: 0 for the root, 1 for the value of a
    // root member, 2 for an item of a root list. In {"bones": [{...}]} the bone object arrives at
    // depth 2 while counted_ is set. The limit itself is allowed; the next object past it is
    // refused.
    bool start_object(std::size_t) override {
        if (!container()) return false;
        if (depth_ == 1) inAnimations_ = rootKey_ == "animations";
        if (depth_ == 2 && counted_ && ++count_ > limit_) {
            tooMany = "more than " + std::to_string(limit_) + " " + rootKey_;
            return false;
        }
        return deeper();
    }
    // At depth 1 the key belongs to the root and is remembered for the container that follows. At
    // depth 2 inside "animations" it is an animation's name. JSON may repeat a key, while the tree
    // keeps one member per name, so seen_ stops a repeated name from being listed, and later read,
    // twice.
    bool key(string_t& k) override {
        if (depth_ == 1) rootKey_ = k;
        if (depth_ == 2 && inAnimations_ && seen_.insert(k).second) animations.push_back(k);
        return true;
    }
    // Depth 1 after the decrement means a direct member of the root has just closed. Objects
    // closing deeper inside the animations leave the flag alone.
    bool end_object() override {
        if (--depth_ == 1) inAnimations_ = false;
        return true;
    }
    bool start_array(std::size_t) override {
        if (!container()) return false;
        // The count starts again for each list directly under the root, so bones and slots have
        // separate budgets. For other lists counted_ is false and the limit is not looked at.
        if (depth_ == 1) {
            counted_ = rootKey_ == "bones" || rootKey_ == "slots";
            limit_ = rootKey_ == "bones" ? kMaxSkeletonBones : kMaxSkeletonSlots;
            count_ = 0;
        }
        return deeper();
    }
    bool end_array() override {
        if (--depth_ == 1) counted_ = false;
        return true;
    }
    // Returning false without setting tooMany is what marks plain bad JSON, as opposed to a file
    // over a limit.
    bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) override { return false; }

private:
    bool value() {
        if (++values_ <= kMaxJsonValues) return true;
        tooMany = "more than " + std::to_string(kMaxJsonValues) + " values";
        return false;
    }
    bool deeper() {
        if (++depth_ <= kMaxJsonDepth) return true;
        tooMany = "more than " + std::to_string(kMaxJsonDepth) + " levels of nesting";
        return false;
    }
    // An object or list counts against two budgets, as a value and as a container, because an
    // empty container costs far more in the tree than its two characters of text.
    bool container() {
        if (!value()) return false;
        if (++containers_ <= kMaxJsonContainers) return true;
        tooMany = "more than " + std::to_string(kMaxJsonContainers) + " objects and lists";
        return false;
    }

    // The number of containers open now. It is raised by deeper() after the start handlers have
    // looked at it, and lowered by the end handlers before they look, so both see the depth of the
    // parent.
    int depth_ = 0;
    std::size_t values_ = 0, containers_ = 0;
    // The root's latest key. It says what the next container at depth 1 is, and names the list in
    // the "more than N" message.
    std::string rootKey_;
    bool inAnimations_ = false;
    bool counted_ = false;
    std::size_t count_ = 0, limit_ = 0;
    std::set<std::string> seen_;
};

// The tree, and the animations' names in file order; nullopt (with `why`
// when there is more to say than that it is not JSON) when refused.
std::optional<Json> parseJson(const std::string& text, std::vector<std::string>& animationOrder, std::string& why) {
    // The text is read twice: this pass only counts and builds no tree, so the limits are enforced
    // before the costly parse below begins.
    DepthCheck check;
    if (!Json::sax_parse(text, &check)) {
        why = check.tooMany;
        return std::nullopt;
    }
    // With exceptions turned off, text that cannot be parsed gives a discarded value instead of
    // throwing, hence the test that follows.
    Json j = Json::parse(text, nullptr, false);
    if (j.is_discarded()) return std::nullopt;
    animationOrder = std::move(check.animations);
    return j;
}

// Gives null both for a missing key and for a value that is not an object, so callers can probe
// input of any shape without testing it first. A member holding JSON null is still found. The
// pointer leads into the tree and lasts only as long as the tree does.
const Json* member(const Json& o, const char* key) {
    if (!o.is_object()) return nullptr;
    auto it = o.find(key);
    return it == o.end() ? nullptr : &*it;
}

// The bound of 1e30 lies well below the largest float, about 3.4e38, so narrowing the result to
// float cannot overflow. `out` may have been written even when the answer is false; callers must
// go by the return value.
bool finiteNumber(const Json& v, double& out) {
    if (!v.is_number()) return false;
    out = v.get<double>();
    return std::isfinite(out) && std::fabs(out) < 1e30;
}

// The fallback stands in for a missing member, a wrong type and a number out of range alike. Text
// is not converted: "x": "5" gives the fallback, not 5.
float number(const Json& o, const char* key, float fallback) {
    const Json* v = member(o, key);
    double d;
    return v && finiteNumber(*v, d) ? float(d) : fallback;
}

std::string text(const Json& o, const char* key, const std::string& fallback = "") {
    const Json* v = member(o, key);
    return v && v->is_string() ? v->get<std::string>() : fallback;
}

// A whole number in [0, limit), or -1.
long index(const Json& v, long limit) {
    // The number is judged as a double before it is converted, since converting one that does not
    // fit a long would be undefined. With limit 4, 3 and 3.0 give 3, while 2.5, -1 and 4 give -1.
    double d;
    if (!finiteNumber(v, d) || d != std::floor(d) || d < 0 || d >= double(limit)) return -1;
    return long(d);
}

// "RRGGBBAA" or "RRGGBB".
std::optional<SkeletonColor> hexColor(const std::string& s) {
    if (s.size() != 8 && s.size() != 6) return std::nullopt;
    // Alpha starts at 1 and is only replaced when a fourth pair of digits is there. "FF8000" gives
    // red 1, green 128/255 = 0.502, blue 0 and alpha 1.
    float c[4] = {1, 1, 1, 1};
    for (std::size_t i = 0; i < s.size(); i += 2) {
        int v = 0;
        for (std::size_t k = i; k < i + 2; ++k) {
            char ch = s[k];
            int d = ch >= '0' && ch <= '9'   ? ch - '0'
                    : ch >= 'a' && ch <= 'f' ? ch - 'a' + 10
                    : ch >= 'A' && ch <= 'F' ? ch - 'A' + 10
                                             : -1;
            if (d < 0) return std::nullopt;
            v = v * 16 + d;
        }
        c[i / 2] = float(v) / 255.f;
    }
    return SkeletonColor{c[0], c[1], c[2], c[3]};
}

// A missing colour and a malformed one end the same way, as a default-built SkeletonColor, and
// neither is noted.
SkeletonColor colorField(const Json& o, const char* key) {
    return hexColor(text(o, key)).value_or(SkeletonColor{});
}

// Channel by channel, alpha included. draw() multiplies the node's, the slot's and the
// attachment's colours this way, so a zero alpha in one of them hides the attachment.
SkeletonColor operator*(const SkeletonColor& x, const SkeletonColor& y) {
    return {x.r * y.r, x.g * y.g, x.b * y.b, x.a * y.a};
}

// Counter-clockwise for positive degrees, as skeleton files turn (y up).
Affine turn(float degrees) {
    // The first pair of the result is where the x axis goes and the second where the y axis goes.
    // For 90 degrees that is (0, 1) and (-1, 0), up to rounding.
    double r = double(degrees) * kDegrees;
    float c = float(std::cos(r)), s = float(std::sin(r));
    return {c, s, -s, c, 0.f, 0.f};
}

// ---- atlas ----------------------------------------------------------------------

struct AtlasRegion {
    std::string name;
    // An index into Atlas::pages, which is also the index that attachments and
    // SkeletonNode::Data::pages use.
    int page = -1;
    // In page pixels; w and h are the picture's own (before turning).
    float x = 0, y = 0, w = 0, h = 0;
    // The exporter may trim empty borders: offX and offY say where the stored part sits in the
    // untrimmed picture, measured from its lower left corner, and origW and origH give that
    // picture's size. readAtlas() fills the size from w and h when the atlas does not state it.
    float offX = 0, offY = 0, origW = 0, origH = 0;
    bool rotated = false;
    // Page pixels to texels of the page's texture: 1 but for a missing
    // page's placeholder, smaller than the page.
    float texelX = 1, texelY = 1;
};

struct Atlas {
    // An entry can be null, for a page name that was refused or a page past the cap. It still
    // takes its place, since regions refer to pages by position.
    std::vector<RefPtr<Texture>> pages;
    std::vector<AtlasRegion> regions;
    // The first region of each name.
    std::unordered_map<std::string, std::size_t> byName;

    const AtlasRegion* find(const std::string& name) const {
        auto it = byName.find(name);
        return it == byName.end() ? nullptr : &regions[it->second];
    }
};

// The carriage return is trimmed too, so files with Windows line ends read the same; getline has
// already taken the newline.
std::string trim(const std::string& s) {
    std::size_t a = s.find_first_not_of(" \t\r"), b = s.find_last_not_of(" \t\r");
    return a == std::string::npos ? std::string() : s.substr(a, b - a + 1);
}

// All or nothing: one part that is not a plain number in range empties the whole list. Callers
// test the length, so "2, 4" gives two numbers, while "2, x" gives none and the line is ignored.
std::vector<float> numbers(const std::string& values) {
    std::vector<float> out;
    std::stringstream in(values);
    std::string part;
    while (std::getline(in, part, ',')) {
        part = trim(part);
        char* end = nullptr;
        double d = std::strtod(part.c_str(), &end);
        if (part.empty() || *end != '\0' || !std::isfinite(d) || std::fabs(d) > 1e7) return {};
        out.push_back(float(d));
    }
    return out;
}

// The page picture next to the atlas. A premultiplied page keeps its pixels
// as stored instead of being premultiplied again.
Texture* loadPage(const std::string& atlasFile, const std::string& page, bool pma, Size size, NoteList& problems) {
    // The page name comes from the atlas text. When no asset name can be made of it the page
    // becomes null, which keeps its index but draws nothing.
    std::optional<std::string> beside = Files::assetBeside(atlasFile, page);
    if (!beside) {
        problems.insert("page name '" + page + "'");
        return nullptr;
    }
    const std::string& name = *beside;
    TextureCache& cache = TextureCache::instance();
    auto found = Files::instance().findAsset(name);
    // The premultiplied form has a cache key of its own, because the same picture may also be in
    // use as an ordinary texture, with different pixels. If the picture cannot be decoded or
    // added, the plain name is asked for instead.
    if (found && pma) {
        std::string key = name + " (premultiplied)";
        if (cache.contains(key)) return cache.get(key);
        Image* img = Image::fromFile(*found);
        Texture* t = img ? cache.addImage(img, key) : nullptr;
        if (!t) return cache.get(name);
        const auto& px = img->pixels();
        auto& data = t->premultiplied();
        // Overwrites the texture's pixels with the file's own bytes, packed from RGBA into one
        // ARGB word. The loop stops at the shorter of the two buffers.
        for (std::size_t i = 0; i < data.size() && i * 4 + 3 < px.size(); ++i) {
            std::uint32_t a = px[i * 4 + 3];
            // In premultiplied pixels no colour can exceed its alpha. A file that breaks this is
            // clamped: with alpha 100, a red of 130 is stored as 100.
            auto ch = [a](std::uint8_t c) { return std::min<std::uint32_t>(c, a); };
            data[i] = (a << 24) | (ch(px[i * 4]) << 16) | (ch(px[i * 4 + 1]) << 8) | ch(px[i * 4 + 2]);
        }
        return t;
    }
    // The placeholder's size must be set before cache.get() makes the texture. Both sides shrink
    // by one factor and stay at least 1. If the cap were 256, a 2048 x 1024 page would get k =
    // 0.125 and a 256 x 128 placeholder.
    if (!found && !cache.contains(name) && size.width >= 1 && size.height >= 1) {
        // A small picture of the page's shape stands for it, whatever size
        // the atlas states; its regions are drawn from it scaled.
        float k = std::min(1.f, float(kMaxPagePlaceholderSide) / std::max(size.width, size.height));
        cache.setPlaceholderSize(
            name, {std::max(1.f, std::round(size.width * k)), std::max(1.f, std::round(size.height * k))});
    }
    return cache.get(name);
}

// Pages separated by blank lines: the page's file name, its `key: values`
// lines, then regions (a name line, then its `key: values` lines).
Atlas readAtlas(const std::string& atlasFile, const std::string& content, NoteList& problems) {
    Atlas atlas;
    struct PendingPage {
        std::string name;
        bool pma = false;
        Size size;
    } page;
    // True from the page's name line until the page is loaded. finishPage() clears it, which lets
    // it be called at each place a page may end without loading one twice.
    bool inPage = false;
    // Points at the region added last. Adding another may move the vector's storage, so the
    // pointer is renewed at once after each push and cleared at a blank line.
    AtlasRegion* region = nullptr;
    // The size each page states, one entry per entry of atlas.pages. finishPage() adds to it
    // before its early return, so the two lists stay in step even past the page cap.
    std::vector<Size> stated;
    auto finishPage = [&] {
        if (!inPage) return;
        inPage = false;
        stated.push_back(page.size);
        if (atlas.pages.size() >= std::size_t(kMaxAtlasPages)) {
            // Its regions stay (attachments naming them are not reported
            // missing), drawn as nothing.
            problems.insert("pages past the first " + std::to_string(kMaxAtlasPages));
            atlas.pages.emplace_back(nullptr);
            return;
        }
        atlas.pages.emplace_back(loadPage(atlasFile, page.name, page.pma, page.size, problems));
    };
    // Page properties come before the first region and decide how the page
    // loads; regions refer to the page by index until then.
    std::stringstream in(content);
    std::string raw;
    // Starts true because the first line with text names a page without a blank line before it.
    bool expectPage = true;
    while (std::getline(in, raw)) {
        std::string line = trim(raw);
        if (line.empty()) {
            expectPage = true;
            region = nullptr;
            continue;
        }
        std::size_t colon = line.find(':');
        bool indented = raw[0] == ' ' || raw[0] == '\t';
        // A colon alone does not make a property, as a region's name may contain one. "bounds:
        // 2,2,64,64" is a property because no space comes before its colon; "big head: left" is a
        // region name unless the line is indented. The line after a blank one is a page name
        // whatever it holds.
        bool property = colon != std::string::npos && (indented || line.find(' ') >= colon) && !expectPage;
        if (!property) {
            if (expectPage) {
                // Loads the previous page when it ended without any region; otherwise its first
                // region has already done so and this does nothing.
                finishPage();
                page = PendingPage{line, false, {}};
                inPage = true;
                expectPage = false;
            } else {
                // The first region closes the page's header. By now the size and pma lines are
                // known, and once the page is added its index is the last one, which the new
                // region takes below.
                if (inPage) finishPage();
                atlas.regions.push_back(AtlasRegion{});
                region = &atlas.regions.back();
                region->name = line;
                region->page = int(atlas.pages.size()) - 1;
            }
            continue;
        }
        std::string key = trim(line.substr(0, colon)), value = trim(line.substr(colon + 1));
        // Values that are not numbers, such as "true", give an empty list, so the length tests
        // below simply fail for them.
        std::vector<float> v = numbers(value);
        if (!region) {
            // A size over the limit is ignored, which leaves the page without a stated size: no
            // placeholder is shaped for it and its regions keep a texel factor of 1.
            if (key == "size" && v.size() == 2 && v[0] <= kMaxPageSide && v[1] <= kMaxPageSide)
                page.size = {v[0], v[1]};
            else if (key == "pma")
                page.pma = value == "true";
            continue;
        }
        // Two spellings of the same data: "bounds" is "xy" and "size" in one line, "offsets" is
        // "offset" and "orig". A line with the wrong count of numbers leaves the fields as they
        // were.
        if (key == "bounds" && v.size() == 4) {
            region->x = v[0], region->y = v[1], region->w = v[2], region->h = v[3];
        } else if (key == "xy" && v.size() == 2) {
            region->x = v[0], region->y = v[1];
        } else if (key == "size" && v.size() == 2) {
            region->w = v[0], region->h = v[1];
        } else if (key == "offsets" && v.size() == 4) {
            region->offX = v[0], region->offY = v[1], region->origW = v[2], region->origH = v[3];
        } else if (key == "offset" && v.size() == 2) {
            region->offX = v[0], region->offY = v[1];
        } else if (key == "orig" && v.size() == 2) {
            region->origW = v[0], region->origH = v[1];
        } else if (key == "rotate") {
            // Only a quarter turn can be undone when drawing. Any other angle is noted, and the
            // region is then treated as not turned.
            region->rotated = value == "true" || value == "90";
            if (value != "true" && value != "false" && value != "90" && value != "0")
                problems.insert("region rotation " + value);
        }
    }
    // Loads a last page that no region followed.
    finishPage();
    for (std::size_t i = 0; i < atlas.regions.size(); ++i) {
        AtlasRegion& r = atlas.regions[i];
        // Without an original size the region counts as untrimmed, its original picture being the
        // stored part itself.
        if (r.origW <= 0 || r.origH <= 0) {
            r.origW = r.w;
            r.origH = r.h;
        }
        if (r.page >= 0) {
            const Texture* t = atlas.pages[std::size_t(r.page)].get();
            Size s = stated[std::size_t(r.page)];
            // A placeholder is smaller than the page that the regions' pixels refer to. For a 2048
            // wide page with a 256 wide placeholder the factor is 0.125, so a region at x = 512 is
            // read from texel 64.
            if (t && t->isPlaceholder() && s.width >= 1 && s.height >= 1) {
                r.texelX = float(t->pixelsWide()) / s.width;
                r.texelY = float(t->pixelsHigh()) / s.height;
            }
        }
        // emplace() leaves an existing entry alone, so of two regions with the same name the first
        // one wins.
        atlas.byName.emplace(r.name, i);
    }
    return atlas;
}

// ---- skeleton data --------------------------------------------------------------

struct BoneSetup {
    float x = 0, y = 0, rotation = 0, scaleX = 1, scaleY = 1, shearX = 0, shearY = 0;
};

struct BoneData {
    std::string name;
    // Less than the bone's own index, since readBones() looks among the bones already added; -1
    // for a root. posePlain() relies on this to compute all world transforms in one forward pass.
    int parent = -1;
    BoneSetup setup;
};

struct SlotData {
    std::string name;
    int bone = 0;
    SkeletonColor color;
    std::string attachment;
    BlendFunc blend = BlendFunc::alphaPremultiplied();
};

// The vertex as seen from one bone, in that bone's space, with the share w this bone has in the
// final position.
struct Weight {
    int bone;
    float x, y, w;
};

struct Attachment {
    std::string name;
    // Decides which of the fields below hold data: source, quad and place for a region, the lists
    // for a mesh.
    bool mesh = false;
    SkeletonColor color;
    int page = -1;
    // Region: the stored picture part, and its placement in the bone's space.
    Rect source;
    Size quad;
    Affine place;
    // Mesh: texels per vertex, vertex positions (bone space when plain,
    // weights otherwise), triangles.
    std::vector<float> uvs;
    // Computed from the uvs for one atlas region. The uvs are kept beside them because a linked
    // mesh reuses them with another region.
    std::vector<Vec2> texels;
    std::vector<Vec2> plain;
    // One entry more than there are vertices: the weights of vertex i run from weightStart[i] up
    // to weightStart[i + 1]. Vertices with 2 and 1 bones give 0, 2, 3. Empty for a plain mesh,
    // which is how draw() tells the two apart.
    std::vector<std::uint32_t> weightStart;
    std::vector<Weight> weights;
    std::vector<std::uint32_t> triangles;
};

enum class Curve : std::uint8_t { Linear, Stepped, Bezier };

// A key's curve shapes the span from this key to the next one, so the last key's curve has no
// effect. The number of values in use depends on the timeline's property, at most four.
struct Key {
    float time = 0;
    std::array<float, 4> v{};
    Curve curve = Curve::Linear;
    // Per value: (cx1, cy1, cx2, cy2) in seconds and the value's units.
    std::array<float, 16> bezier{};
};

// The order matters: posePlain() takes everything from Rgba on as a slot colour and everything
// before it as a bone property. A new bone property has to go before Rgba, or its target would be
// used as a slot index.
enum class Prop {
    Rotate,
    Translate,
    TranslateX,
    TranslateY,
    Scale,
    ScaleX,
    ScaleY,
    Shear,
    ShearX,
    ShearY,
    Rgba,
    Rgb,
    Alpha
};

struct CurveTimeline {
    Prop prop;
    int target;  // bone or slot
    int values;
    // Sorted by time and not empty once the timeline has been accepted; sampling and the duration
    // both depend on it.
    std::vector<Key> keys;
};

struct AttachmentTimeline {
    int slot;
    std::vector<std::pair<float, int>> keys;  // attachment index, -1 hidden
};

struct DrawOrderKey {
    float time;
    std::vector<int> order;  // empty: the setup order
};

struct Animation {
    std::string name;
    float duration = 0;
    std::vector<CurveTimeline> curves;
    std::vector<AttachmentTimeline> attachments;
    std::vector<DrawOrderKey> drawOrder;
};

}  // namespace

// What was read from the files, linked by indices. skin, setupAttachment and attachmentByName run
// parallel to slots, and an attachment's page indexes pages. The nodes' changing state is in Pose,
// and the RefPtrs keep the page textures alive as long as this data.
struct SkeletonNode::Data {
    std::vector<BoneData> bones;
    std::vector<SlotData> slots;
    std::vector<std::vector<Attachment>> skin;  // per slot
    std::vector<int> setupAttachment;           // per slot, -1 none
    std::vector<Animation> animations;
    std::vector<RefPtr<Texture>> pages;
    // The first of each name, as the file lists them.
    std::unordered_map<std::string, int> boneByName, slotByName;
    std::vector<std::unordered_map<std::string, int>> attachmentByName;  // per slot

    // The map entry is made first, while the size of the list is still the new bone's index. Of
    // bones sharing a name, the first is the one found by that name; the later ones are still kept
    // in the list.
    void addBone(BoneData b) {
        boneByName.emplace(b.name, int(bones.size()));
        bones.push_back(std::move(b));
    }
    void addSlot(SlotData s) {
        slotByName.emplace(s.name, int(slots.size()));
        slots.push_back(std::move(s));
    }
    // skin and attachmentByName must already have one entry per slot, which readSkin() sees to
    // before it adds anything.
    void addAttachment(int slot, Attachment a) {
        auto& list = skin[std::size_t(slot)];
        attachmentByName[std::size_t(slot)].emplace(a.name, int(list.size()));
        list.push_back(std::move(a));
    }
    static int lookUp(const std::unordered_map<std::string, int>& names, const std::string& n) {
        auto it = names.find(n);
        return it == names.end() ? -1 : it->second;
    }
    int boneIndex(const std::string& n) const { return lookUp(boneByName, n); }
    int slotIndex(const std::string& n) const { return lookUp(slotByName, n); }
    int attachmentIndex(int slot, const std::string& n) const { return lookUp(attachmentByName[std::size_t(slot)], n); }
};

// The result of posePlain() for one moment: local and world per bone, attachment and color per
// slot, and order as slot indices from back to front. An attachment of -1 means the slot shows
// nothing. The vectors are reused from one pose to the next.
struct SkeletonNode::Pose {
    std::vector<BoneSetup> local;
    std::vector<Affine> world;
    std::vector<int> attachment;
    std::vector<SkeletonColor> color;
    std::vector<int> order;
};

namespace {

using Data = SkeletonNode::Data;

// What a file asks for that the player leaves out, and what it gets wrong
// without spoiling the rest; logged once when the file is read.
struct Notes {
    NoteList unsupported;
    NoteList problems;
};

class Reader {
public:
    // The root, the name list, the atlas and the notes are held by reference, so they must outlive
    // the reader.
    Reader(const Json& root, const std::vector<std::string>& animationOrder, const Atlas& atlas, float scale,
           Notes& notes)
        : root_(root), animationOrder_(animationOrder), atlas_(atlas), scale_(scale), notes_(notes) {}

    // False (with the reason) when bones or slots do not hold together.
    bool read(Data& d, std::string& why) {
        // The order of the steps is fixed: the format decides how curves are read, slots look up
        // bones, the skin needs the slots, and animations look up bones, slots and attachments by
        // name.
        modern_ = isModern();
        if (!readBones(d, why) || !readSlots(d, why)) return false;
        readSkin(d);
        for (const char* k : {"ik", "transform", "path", "physics"}) {
            const Json* c = member(root_, k);
            if (c && c->is_array() && !c->empty()) notes_.unsupported.insert(std::string(k) + " constraints");
        }
        // Walks the names noted during the check, because the tree itself would give the
        // animations in alphabetical order.
        if (const Json* anims = member(root_, "animations"); anims && anims->is_object())
            for (const std::string& name : animationOrder_)
                if (const Json* a = member(*anims, name.c_str())) d.animations.push_back(readAnimation(d, name, *a));
        return true;
    }

private:
    // 4.x files give times and values in their curves, 3.x fractions; the
    // version says which, and without one the skin layout does.
    bool isModern() const {
        std::string version = text(member(root_, "skeleton") ? *member(root_, "skeleton") : Json(), "spine");
        // atoi stops at the first dot: "3.8" gives 3 and takes the old rules, "4.1" gives 4 and
        // takes the new ones.
        if (!version.empty() && version[0] >= '0' && version[0] <= '9') return std::atoi(version.c_str()) >= 4;
        const Json* skins = member(root_, "skins");
        return !(skins && skins->is_object());
    }

    bool readBones(Data& d, std::string& why) {
        const Json* bones = member(root_, "bones");
        // A file without a bone list is accepted and has no bones, but a slot would then fail for
        // lack of one.
        if (!bones) return true;
        if (!bones->is_array()) return why = "'bones' is not a list", false;
        for (const Json& b : *bones) {
            BoneData bone;
            bone.name = text(b, "name");
            if (bone.name.empty()) return why = "a bone without a name", false;
            if (const Json* p = member(b, "parent")) {
                // The bone itself is not in the list yet, so neither naming itself nor naming a
                // later bone can succeed. This rules out cycles, and with them an endless or
                // out-of-order pass when posing.
                bone.parent = p->is_string() ? d.boneIndex(p->get<std::string>()) : -1;
                if (bone.parent < 0) return why = "bone '" + bone.name + "' has no earlier parent", false;
            }
            BoneSetup& s = bone.setup;
            // Only lengths take the skeleton's scale. Angles and scale factors are ratios, and
            // scaling them as well would enlarge child bones twice.
            s.x = number(b, "x", 0) * scale_;
            s.y = number(b, "y", 0) * scale_;
            s.rotation = number(b, "rotation", 0);
            s.scaleX = number(b, "scaleX", 1);
            s.scaleY = number(b, "scaleY", 1);
            s.shearX = number(b, "shearX", 0);
            s.shearY = number(b, "shearY", 0);
            // The newer spelling is tried first, then the older one. Any mode but "normal" is only
            // noted, because posing always joins a bone to its parent's full transform.
            std::string inherit = text(b, "inherit", text(b, "transform", "normal"));
            if (inherit != "normal") notes_.unsupported.insert("bone inheritance '" + inherit + "' (drawn as normal)");
            d.addBone(std::move(bone));
        }
        return true;
    }

    bool readSlots(Data& d, std::string& why) {
        const Json* slots = member(root_, "slots");
        if (!slots) return true;
        if (!slots->is_array()) return why = "'slots' is not a list", false;
        for (const Json& s : *slots) {
            SlotData slot;
            slot.name = text(s, "name");
            slot.bone = d.boneIndex(text(s, "bone"));
            // An unknown bone refuses the whole file, as draw() uses the slot's bone as an index
            // without testing it again.
            if (slot.name.empty() || slot.bone < 0) return why = "slot '" + slot.name + "' has no bone", false;
            slot.color = colorField(s, "color");
            slot.attachment = text(s, "attachment");
            if (member(s, "dark")) notes_.unsupported.insert("two-colour tint");
            std::string blend = text(s, "blend", "normal");
            using F = BlendFactor;
            // The factors are for colours already multiplied by alpha, which is why the source
            // factor is One rather than the source alpha in the additive and screen cases. An
            // unknown name keeps the normal blending set by default and is noted.
            if (blend == "additive")
                slot.blend = {F::One, F::One};
            else if (blend == "multiply")
                slot.blend = {F::DstColor, F::OneMinusSrcAlpha};
            else if (blend == "screen")
                slot.blend = {F::One, F::OneMinusSrcColor};
            else if (blend != "normal")
                notes_.problems.insert("blend '" + blend + "'");
            d.addSlot(std::move(slot));
        }
        return true;
    }

    const Json* defaultSkin() const {
        // Handles two layouts: an object from skin names to slots, or a list of objects with a
        // "name" and the slots under "attachments". Both lead to the same thing, an object keyed
        // by slot name.
        const Json* skins = member(root_, "skins");
        if (!skins) return nullptr;
        if (skins->is_object()) return member(*skins, "default");
        if (skins->is_array())
            for (const Json& s : *skins)
                if (text(s, "name") == "default") return member(s, "attachments");
        return nullptr;
    }

    void readSkin(Data& d) {
        // Done even when there is no skin to read: attachment lookups index these lists by slot,
        // for the setup pose and for animations alike.
        d.skin.assign(d.slots.size(), {});
        d.attachmentByName.assign(d.slots.size(), {});
        const Json* skin = defaultSkin();
        if (!skin || !skin->is_object()) {
            // A skeleton of bare bones, with no skins and no slot naming an attachment, loses
            // nothing and is not reported.
            bool attached =
                std::any_of(d.slots.begin(), d.slots.end(), [](const SlotData& s) { return !s.attachment.empty(); });
            if (member(root_, "skins") || attached) notes_.problems.insert("the 'default' skin (no attachments)");
        }
        if (skin && skin->is_object()) {
            struct Linked {
                int slot;
                std::string name, parent;
                const Json* json;
            };
            // Linked meshes wait until the ordinary attachments are in. A slot's members come in
            // alphabetical order, so a linked mesh may be met before its parent.
            std::vector<Linked> linked;
            for (auto slotIt = skin->begin(); slotIt != skin->end(); ++slotIt) {
                int slot = d.slotIndex(slotIt.key());
                if (slot < 0 || !slotIt->is_object()) {
                    notes_.problems.insert("skin slot '" + slotIt.key() + "'");
                    continue;
                }
                for (auto a = slotIt->begin(); a != slotIt->end(); ++a) {
                    std::string type = text(*a, "type", "region");
                    if (type == "linkedmesh")
                        linked.push_back({slot, a.key(), text(*a, "parent"), &*a});
                    else if (auto att = readAttachment(d, a.key(), type, *a))
                        d.addAttachment(slot, std::move(*att));
                }
            }
            for (const Linked& l : linked) {
                // The parent is looked for in the same slot and must be a mesh. Since each linked
                // mesh is added as it is finished, it can itself be the parent of a later one.
                int parent = d.attachmentIndex(l.slot, l.parent);
                if (parent < 0 || !d.skin[std::size_t(l.slot)][std::size_t(parent)].mesh) {
                    notes_.problems.insert("linked mesh '" + l.name + "' without its parent");
                    continue;
                }
                // The parent's uvs and vertices on a region of its own.
                Attachment att = d.skin[std::size_t(l.slot)][std::size_t(parent)];
                // att is a copy and not a reference, because adding an attachment to the slot may
                // move the list that holds the parent. The parent's vertices, weights and
                // triangles stay; name, colour, page and texels are replaced.
                att.name = l.name;
                att.color = colorField(*l.json, "color");
                const AtlasRegion* region = regionFor(l.name, *l.json);
                if (!region) continue;
                att.page = region->page;
                att.texels = texelsOf(*region, att.uvs);
                d.addAttachment(l.slot, std::move(att));
            }
        }
        d.setupAttachment.assign(d.slots.size(), -1);
        for (std::size_t s = 0; s < d.slots.size(); ++s) {
            if (d.slots[s].attachment.empty()) continue;
            // Stays -1, so that the slot starts out showing nothing, when the name is unknown or
            // when its attachment was left out while reading.
            d.setupAttachment[s] = d.attachmentIndex(int(s), d.slots[s].attachment);
            if (d.setupAttachment[s] < 0)
                notes_.problems.insert("attachment '" + d.slots[s].attachment + "' of slot '" + d.slots[s].name +
                                       "' (not in the skin)");
        }
    }

    const AtlasRegion* regionFor(const std::string& key, const Json& a) {
        // The region's name is the "path" if given, otherwise the "name", otherwise the
        // attachment's key in the skin.
        std::string path = text(a, "path", text(a, "name", key));
        const AtlasRegion* r = atlas_.find(path);
        if (!r) notes_.problems.insert("region '" + path + "' missing from the atlas");
        return r;
    }

    // Turns uvs, fractions of the region's own picture, into texels of the page. For a turned
    // region at (10, 20) with w = 40 and h = 30, uv (0, 0) lands on (40, 20), uv (0, 1) on (10,
    // 20) and uv (1, 0) on (40, 60).
    static std::vector<Vec2> texelsOf(const AtlasRegion& r, const std::vector<float>& uvs) {
        std::vector<Vec2> out;
        out.reserve(uvs.size() / 2);
        for (std::size_t i = 0; i + 1 < uvs.size(); i += 2) {
            float u = uvs[i], v = uvs[i + 1];
            // Stored turned a quarter clockwise: the picture's left column
            // is the stored top row, read right to left.
            Vec2 at = r.rotated ? Vec2{r.x + r.h * (1.f - v), r.y + r.w * u} : Vec2{r.x + r.w * u, r.y + r.h * v};
            out.push_back({at.x * r.texelX, at.y * r.texelY});
        }
        return out;
    }

    std::optional<Attachment> readAttachment(const Data& d, const std::string& key, const std::string& type,
                                             const Json& a) {
        // These types have no picture, so leaving them out changes nothing on screen and is not
        // noted.
        if (type == "boundingbox" || type == "point" || type == "path") return std::nullopt;
        // Noted because, without the clipping, parts that should be cut off stay visible.
        if (type == "clipping") {
            notes_.unsupported.insert("clipping");
            return std::nullopt;
        }
        if (type != "region" && type != "mesh") {
            notes_.unsupported.insert("attachment type '" + type + "'");
            return std::nullopt;
        }
        // Only a note: the attachment is still read and shows the one region its path names.
        if (member(a, "sequence")) notes_.unsupported.insert("sequences");
        const AtlasRegion* region = regionFor(key, a);
        if (!region) return std::nullopt;
        Attachment att;
        att.name = key;
        att.page = region->page;
        att.color = colorField(a, "color");
        if (type == "region") {
            placeRegion(att, *region, a);
            return att;
        }
        // A failed mesh may leave att half filled; it is dropped here and never reaches the skin.
        if (!readMesh(d, att, *region, a)) {
            notes_.problems.insert("mesh '" + key + "'");
            return std::nullopt;
        }
        return att;
    }

    void placeRegion(Attachment& att, const AtlasRegion& r, const Json& a) const {
        // The size defaults to the untrimmed picture's, so without a "width" or "height" one
        // picture pixel becomes one unit times the skeleton's scale. sx and sy are units per
        // picture pixel, with a zero size guarded against division.
        float width = number(a, "width", r.origW) * scale_, height = number(a, "height", r.origH) * scale_;
        float sx = r.origW > 0 ? width / r.origW : 0.f, sy = r.origH > 0 ? height / r.origH : 0.f;
        // Read from right to left: picture pixels become units, the untrimmed picture's centre is
        // moved to the origin, and then come scale, rotation and position. With origW 100, width
        // 50, offX 10 and a scale of 1, sx is 0.5 and the stored part's left edge lies at -25 + 5
        // = -20.
        Affine local = Affine::translation(number(a, "x", 0) * scale_, number(a, "y", 0) * scale_) *
                       turn(number(a, "rotation", 0)) * Affine::scale(number(a, "scaleX", 1), number(a, "scaleY", 1)) *
                       Affine::translation(-width / 2 + r.offX * sx, -height / 2 + r.offY * sy) * Affine::scale(sx, sy);
        if (r.rotated) {
            // The stored part (h wide, w high) turned back a quarter
            // counter-clockwise onto the picture's own w x h.
            att.source = Rect(r.x * r.texelX, r.y * r.texelY, r.h * r.texelX, r.w * r.texelY);
            att.quad = Size(r.h, r.w);
            // Maps a point (x, y) of the stored quad to (w - y, x) in the upright picture: (0, 0)
            // goes to (w, 0) and (h, w) goes to (0, h), so the quad exactly covers the w x h area
            // that `local` expects.
            att.place = local * Affine{0.f, 1.f, -1.f, 0.f, r.w, 0.f};
        } else {
            att.source = Rect(r.x * r.texelX, r.y * r.texelY, r.w * r.texelX, r.h * r.texelY);
            att.quad = Size(r.w, r.h);
            att.place = local;
        }
    }

    bool readMesh(const Data& d, Attachment& att, const AtlasRegion& r, const Json& a) const {
        const Json *uvsJ = member(a, "uvs"), *trisJ = member(a, "triangles"), *vertsJ = member(a, "vertices");
        if (!uvsJ || !trisJ || !vertsJ || !uvsJ->is_array() || !trisJ->is_array() || !vertsJ->is_array()) return false;
        std::vector<float> uvs;
        for (const Json& v : *uvsJ) {
            double x;
            if (!finiteNumber(v, x)) return false;
            uvs.push_back(float(x));
        }
        if (uvs.size() % 2 != 0 || uvs.empty()) return false;
        // The number of vertices. The triangle indices and the layout of "vertices" are both
        // checked against it.
        std::size_t n = uvs.size() / 2;
        if (trisJ->size() % 3 != 0) return false;
        for (const Json& t : *trisJ) {
            long i = index(t, long(n));
            if (i < 0) return false;
            att.triangles.push_back(std::uint32_t(i));
        }
        // Kept as doubles because weighted data mixes bone counts and indices with coordinates,
        // and the whole-number tests below should see them unrounded.
        std::vector<double> vs;
        for (const Json& v : *vertsJ) {
            double x;
            if (!finiteNumber(v, x)) return false;
            vs.push_back(x);
        }
        // The length alone tells the two layouts apart: 4 vertices with exactly 8 numbers are
        // plain positions, and any other length is read as weighted.
        if (vs.size() == 2 * n) {
            for (std::size_t i = 0; i < n; ++i)
                att.plain.push_back({float(vs[2 * i]) * scale_, float(vs[2 * i + 1]) * scale_});
        } else {
            // Per vertex: bone count, then (bone, x, y, weight) per bone.
            std::size_t at = 0;
            for (std::size_t i = 0; i < n; ++i) {
                att.weightStart.push_back(std::uint32_t(att.weights.size()));
                if (at >= vs.size()) return false;
                double count = vs[at++];
                // The count is checked to be whole, not negative and no larger than the number of
                // bones before it is converted and multiplied, so the conversion is defined and
                // the read stays inside the list. A vertex on two bones takes 1 + 2 * 4 = 9
                // numbers.
                if (count != std::floor(count) || count < 0 || count > double(d.bones.size()) ||
                    at + std::size_t(count) * 4 > vs.size())
                    return false;
                for (std::size_t k = 0; k < std::size_t(count); ++k, at += 4) {
                    double bone = vs[at];
                    if (bone != std::floor(bone) || bone < 0 || bone >= double(d.bones.size())) return false;
                    att.weights.push_back(
                        {int(bone), float(vs[at + 1]) * scale_, float(vs[at + 2]) * scale_, float(vs[at + 3])});
                }
            }
            // Numbers left over mean the data was not laid out as assumed, so the mesh is refused
            // rather than drawn wrongly.
            if (at != vs.size()) return false;
            // The closing entry, which gives the last vertex's weights their end.
            att.weightStart.push_back(std::uint32_t(att.weights.size()));
        }
        att.mesh = true;
        att.uvs = uvs;
        att.texels = texelsOf(r, uvs);
        return true;
    }

    // ---- animations ----

    static int valueCount(Prop p) {
        switch (p) {
            case Prop::Translate:
            case Prop::Scale:
            case Prop::Shear:
                return 2;
            case Prop::Rgb:
                return 3;
            case Prop::Rgba:
                return 4;
            default:
                return 1;
        }
    }

    bool readKey(const Json& k, Prop p, Key& key) const {
        // False here makes readCurveTimeline() refuse the whole timeline, not just this key.
        if (!k.is_object()) return false;
        key.time = std::max(0.f, number(k, "time", 0));
        float unit = (p == Prop::Translate || p == Prop::TranslateX || p == Prop::TranslateY) ? scale_ : 1.f;
        bool isScale = p == Prop::Scale || p == Prop::ScaleX || p == Prop::ScaleY;
        // What a key means when its value is left out: no change. posePlain() multiplies scale
        // keys into the setup pose and adds the other bone keys to it, so the neutral values are 1
        // and 0.
        float fallback = isScale ? 1.f : 0.f;
        switch (p) {
            case Prop::Translate:
            case Prop::Scale:
            case Prop::Shear:
                key.v[0] = number(k, "x", fallback) * unit;
                key.v[1] = number(k, "y", fallback) * unit;
                break;
            case Prop::Rotate:
                // "value" is the newer spelling and "angle" the older; the inner call supplies the
                // fallback for the outer one.
                key.v[0] = number(k, "value", number(k, "angle", 0));
                break;
            case Prop::Rgba:
            case Prop::Rgb: {
                std::string hex = text(k, "color");
                auto c = hexColor(hex);
                // The digits must match the property, eight for Rgba and six for Rgb. hexColor()
                // alone would accept either.
                if (!c || hex.size() != (p == Prop::Rgba ? 8u : 6u)) return false;
                key.v = {c->r, c->g, c->b, c->a};
                break;
            }
            default:
                key.v[0] = number(k, "value", fallback) * unit;
        }
        const Json* curve = member(k, "curve");
        if (!curve) return true;
        int n = valueCount(p);
        if (curve->is_string()) {
            key.curve = curve->get<std::string>() == "stepped" ? Curve::Stepped : Curve::Linear;
        } else if (curve->is_array()) {
            // 3.x: one (cx1, cy1, cx2, cy2) of fractions for every value;
            // 4.x: four numbers per value, in seconds and value units.
            std::size_t need = modern_ ? std::size_t(4 * n) : 4u;
            // A curve that is too short, or that holds something other than numbers, does not
            // spoil the key: key.curve is still Linear here, and the control values filled in so
            // far are not looked at.
            if (curve->size() < need) return true;
            for (std::size_t i = 0; i < std::size_t(4 * n); ++i) {
                double c;
                if (!finiteNumber((*curve)[modern_ ? i : i % 4], c)) return true;
                // 4.x control values are in the value's units, which the
                // skeleton's scale applies to as it does to the keys.
                key.bezier[i] = float(c) * (modern_ && i % 2 == 1 ? unit : 1.f);
            }
            key.curve = Curve::Bezier;
        } else if (double c1; !modern_ && finiteNumber(*curve, c1)) {
            std::array<float, 4> c = {float(c1), number(k, "c2", 0), number(k, "c3", 1), number(k, "c4", 1)};
            for (int i = 0; i < 4 * n; ++i) key.bezier[std::size_t(i)] = c[std::size_t(i % 4)];
            key.curve = Curve::Bezier;
        }
        return true;
    }

    bool readCurveTimeline(const Json& keys, Prop p, int target, CurveTimeline& out) const {
        if (!keys.is_array()) return false;
        out.prop = p;
        out.target = target;
        out.values = valueCount(p);
        for (const Json& k : keys) {
            Key key;
            if (!readKey(k, p, key)) return false;
            out.keys.push_back(key);
        }
        // A stable sort keeps the file's order among keys at the same time, so the later one in
        // the file is the one that holds from that moment on.
        std::stable_sort(out.keys.begin(), out.keys.end(), [](const Key& a, const Key& b) { return a.time < b.time; });
        if (!modern_) {
            // Fractions of the span to the next key, into seconds and units.
            for (std::size_t i = 0; i + 1 < out.keys.size(); ++i) {
                // Must follow the sort, since fractions only mean something against the true next
                // key. Between (1 s, value 10) and (3 s, value 30), the fractions (0.25, 0, 0.75,
                // 1) become (1.5, 10, 2.5, 30). The last key keeps its fractions, which are not
                // used.
                Key& k = out.keys[i];
                if (k.curve != Curve::Bezier) continue;
                const Key& next = out.keys[i + 1];
                float dt = next.time - k.time;
                for (int j = 0; j < out.values; ++j) {
                    float dv = next.v[std::size_t(j)] - k.v[std::size_t(j)];
                    float* c = &k.bezier[std::size_t(4 * j)];
                    c[0] = k.time + c[0] * dt;
                    c[1] = k.v[std::size_t(j)] + c[1] * dv;
                    c[2] = k.time + c[2] * dt;
                    c[3] = k.v[std::size_t(j)] + c[3] * dv;
                }
            }
        }
        // An empty list counts as a failure, which guarantees that an accepted timeline has a last
        // key.
        return !out.keys.empty();
    }

    Animation readAnimation(const Data& d, const std::string& name, const Json& a) {
        Animation anim;
        anim.name = name;
        // A fault inside an animation is noted under the animation's name and costs just the part
        // concerned; the animation itself is still listed and can be played.
        auto bad = [&](const std::string& what) { notes_.problems.insert("animation '" + name + "': " + what); };
        static const std::map<std::string, Prop> boneProps = {
            {"rotate", Prop::Rotate},         {"translate", Prop::Translate}, {"translatex", Prop::TranslateX},
            {"translatey", Prop::TranslateY}, {"scale", Prop::Scale},         {"scalex", Prop::ScaleX},
            {"scaley", Prop::ScaleY},         {"shear", Prop::Shear},         {"shearx", Prop::ShearX},
            {"sheary", Prop::ShearY}};
        static const std::map<std::string, Prop> slotProps = {
            {"color", Prop::Rgba}, {"rgba", Prop::Rgba}, {"rgb", Prop::Rgb}, {"alpha", Prop::Alpha}};
        if (const Json* bones = member(a, "bones"); bones && bones->is_object()) {
            for (auto b = bones->begin(); b != bones->end(); ++b) {
                int bone = d.boneIndex(b.key());
                if (bone < 0 || !b->is_object()) {
                    bad("bone '" + b.key() + "'");
                    continue;
                }
                for (auto t = b->begin(); t != b->end(); ++t) {
                    auto prop = boneProps.find(t.key());
                    if (prop == boneProps.end()) {
                        notes_.unsupported.insert("bone timeline '" + t.key() + "'");
                        continue;
                    }
                    CurveTimeline tl;
                    if (readCurveTimeline(*t, prop->second, bone, tl))
                        anim.curves.push_back(std::move(tl));
                    else
                        bad(t.key() + " of '" + b.key() + "'");
                }
            }
        }
        if (const Json* slots = member(a, "slots"); slots && slots->is_object()) {
            for (auto s = slots->begin(); s != slots->end(); ++s) {
                int slot = d.slotIndex(s.key());
                if (slot < 0 || !s->is_object()) {
                    bad("slot '" + s.key() + "'");
                    continue;
                }
                for (auto t = s->begin(); t != s->end(); ++t) {
                    // Handled apart from the curve timelines because its keys hold names, which
                    // switch at their time and are not blended.
                    if (t.key() == "attachment") {
                        AttachmentTimeline tl{slot, {}};
                        if (!t->is_array()) {
                            bad("attachment of '" + s.key() + "'");
                            continue;
                        }
                        for (const Json& k : *t) {
                            const Json* n = member(k, "name");
                            // A key without a name, or with a null one, is the file's way of
                            // hiding the slot and is not a fault. An unknown name hides the slot
                            // too, but is noted.
                            int att = n && n->is_string() ? d.attachmentIndex(slot, n->get<std::string>()) : -1;
                            if (n && n->is_string() && att < 0)
                                bad("attachment '" + n->get<std::string>() + "' of slot '" + s.key() +
                                    "' (not in the skin; hidden)");
                            tl.keys.push_back({std::max(0.f, number(k, "time", 0)), att});
                        }
                        std::stable_sort(tl.keys.begin(), tl.keys.end(),
                                         [](const auto& x, const auto& y) { return x.first < y.first; });
                        if (!tl.keys.empty()) anim.attachments.push_back(std::move(tl));
                        continue;
                    }
                    auto prop = slotProps.find(t.key());
                    if (prop == slotProps.end()) {
                        // Three spellings of one missing feature share a single text, so the log
                        // names it once.
                        notes_.unsupported.insert(t.key() == "twoColor" || t.key() == "rgba2" || t.key() == "rgb2"
                                                      ? std::string("two-colour tint")
                                                      : "slot timeline '" + t.key() + "'");
                        continue;
                    }
                    CurveTimeline tl;
                    if (readCurveTimeline(*t, prop->second, slot, tl))
                        anim.curves.push_back(std::move(tl));
                    else
                        bad(t.key() + " of '" + s.key() + "'");
                }
            }
        }
        // Both spellings occur in files; the second is tried when the first is absent.
        const Json* order = member(a, "drawOrder");
        if (!order) order = member(a, "draworder");
        if (order && order->is_array()) {
            for (const Json& k : *order) {
                DrawOrderKey key{std::max(0.f, number(k, "time", 0)), {}};
                // Each key holds the whole order: their count times the
                // slots' is bounded.
                if (member(k, "offsets") && drawOrderSlots_ + d.slots.size() > kMaxDrawOrderSlots) {
                    // A key over the budget is dropped altogether, so the order before it goes on
                    // holding. A key that is malformed, by contrast, is kept below and returns to
                    // the setup order.
                    bad("draw order keys past " + std::to_string(kMaxDrawOrderSlots) + " slots in all");
                    continue;
                }
                if (!drawOrderOf(d, k, key.order)) {
                    bad("draw order key");
                    // drawOrderOf() may fail with the list half filled, and posing would use its
                    // -1 entries as slot indices. An empty list stands for the setup order.
                    key.order.clear();
                }
                // The budget is shared by all animations of the file. Keys without offsets store
                // no list and cost nothing.
                drawOrderSlots_ += key.order.size();
                anim.drawOrder.push_back(std::move(key));
            }
            std::stable_sort(anim.drawOrder.begin(), anim.drawOrder.end(),
                             [](const DrawOrderKey& x, const DrawOrderKey& y) { return x.time < y.time; });
        }
        for (const char* k : {"ik", "transform", "path", "physics"})
            if (member(a, k)) notes_.unsupported.insert(std::string(k) + " timelines");
        for (const char* k : {"deform", "ffd", "attachments"})
            if (member(a, k)) notes_.unsupported.insert("deform timelines");
        // The duration is the last key of any timeline, events included.
        auto last = [&](float t) { anim.duration = std::max(anim.duration, t); };
        // Taking the last element is enough here, because these timelines are sorted and not
        // empty. The events below are not sorted, so each one is looked at.
        for (const auto& tl : anim.curves) last(tl.keys.back().time);
        for (const auto& tl : anim.attachments) last(tl.keys.back().first);
        if (!anim.drawOrder.empty()) last(anim.drawOrder.back().time);
        if (const Json* events = member(a, "events"); events && events->is_array())
            for (const Json& e : *events) last(std::max(0.f, number(e, "time", 0)));
        return anim;
    }

    // Listed slots move by their offsets; the others keep their order in
    // the places left.
    static bool drawOrderOf(const Data& d, const Json& key, std::vector<int>& order) {
        const Json* offsets = member(key, "offsets");
        if (!offsets) return true;  // the setup order
        if (!offsets->is_array()) return false;
        int n = int(d.slots.size());
        // Works in two steps: place the moved slots, then fill the gaps. With slots a, b, c, d and
        // a moved by 2, the order is first (-, -, a, -); b, c and d are then filled in from the
        // back, giving (b, c, a, d).
        order.assign(std::size_t(n), -1);
        std::vector<int> unchanged;
        int original = 0;
        for (const Json& o : *offsets) {
            int slot = d.slotIndex(text(o, "slot"));
            const Json* off = member(o, "offset");
            double offset;
            // The moved slots must be listed in rising setup order, since `original` only walks
            // forward. An unknown slot gives -1 and fails the same test.
            if (slot < original || !off || !finiteNumber(*off, offset) || offset != std::floor(offset)) return false;
            while (original != slot) unchanged.push_back(original++);
            double place = double(original) + offset;
            // A place outside the list, or one already taken, refuses the key; otherwise a slot
            // would be lost from the order.
            if (place < 0 || place >= n || order[std::size_t(place)] != -1) return false;
            order[std::size_t(place)] = original++;
        }
        while (original < n) unchanged.push_back(original++);
        for (int i = n - 1; i >= 0; --i)
            if (order[std::size_t(i)] == -1) {
                if (unchanged.empty()) return false;
                order[std::size_t(i)] = unchanged.back();
                unchanged.pop_back();
            }
        return true;
    }

    const Json& root_;
    const std::vector<std::string>& animationOrder_;
    const Atlas& atlas_;
    float scale_;
    Notes& notes_;
    bool modern_ = true;
    std::size_t drawOrderSlots_ = 0;  // of every draw-order key read
};

// ---- posing -----------------------------------------------------------------------

float cubic(float p0, float p1, float p2, float p3, float s) {
    // The Bernstein form of a cubic Bezier: s = 0 gives p0 and s = 1 gives p3. bezierAt() uses it
    // once for time and once for the value.
    float r = 1.f - s;
    return r * r * r * p0 + 3.f * r * r * s * p1 + 3.f * r * s * s * p2 + s * s * s * p3;
}

// The value at time t on the Bezier from (t0, v0) to (t1, v1). Control
// times are kept inside the span, so time grows along the curve and the
// curve parameter can be found by halving.
float bezierAt(float t, float t0, float v0, float t1, float v1, const float* c) {
    float x1 = std::clamp(c[0], t0, t1), x2 = std::clamp(c[2], t0, t1);
    float lo = 0.f, hi = 1.f;
    // Each step halves the range that holds the wanted parameter. After 24 steps it is about 6e-8
    // wide, roughly as fine as a float can tell near 1, so more steps would gain nothing.
    for (int i = 0; i < 24; ++i) {
        float mid = (lo + hi) * 0.5f;
        (cubic(t0, x1, x2, t1, mid) < t ? lo : hi) = mid;
    }
    // The control values are not clamped as the control times are, so a curve may swing past both
    // of its keys' values.
    return cubic(v0, c[1], c[3], v1, (lo + hi) * 0.5f);
}

// Values of the timeline at t; false before its first key.
bool sample(const CurveTimeline& tl, float t, std::array<float, 4>& out) {
    const auto& keys = tl.keys;
    // False tells posePlain() to leave the setup value alone until the timeline begins. The test
    // also guarantees that a key exists before `next` below.
    if (keys.empty() || t < keys.front().time) return false;
    auto next = std::upper_bound(keys.begin(), keys.end(), t, [](float x, const Key& k) { return x < k.time; });
    const Key& k = *(next - 1);
    // At and after the last key its value holds, and a stepped key holds until the next one
    // begins.
    if (next == keys.end() || k.curve == Curve::Stepped) {
        out = k.v;
        return true;
    }
    float span = next->time - k.time;
    // A linear example: between (1 s, value 10) and (3 s, value 30) at t = 2, f is 0.5 and the
    // result is 20.
    float f = span > 0.f ? (t - k.time) / span : 1.f;
    for (int j = 0; j < tl.values; ++j) {
        std::size_t i = std::size_t(j);
        if (k.curve == Curve::Bezier)
            out[i] = bezierAt(t, k.time, k.v[i], next->time, next->v[i], &k.bezier[4 * i]);
        else
            out[i] = k.v[i] + (next->v[i] - k.v[i]) * f;
    }
    return true;
}

// A binary search that relies on the keys being sorted by time. A key counts from its exact time
// on, and null means that t is before the first key, in which case the caller keeps the setup
// state.
template <class K, class TimeOf>
const K* lastAtOrBefore(const std::vector<K>& keys, float t, TimeOf timeOf) {
    auto next = std::upper_bound(keys.begin(), keys.end(), t, [&](float x, const K& k) { return x < timeOf(k); });
    return next == keys.begin() ? nullptr : &*(next - 1);
}

Affine localTransform(const BoneSetup& b) {
    // The two axes are turned separately: shearX tilts the x axis and shearY the y axis, which
    // otherwise stands 90 degrees ahead. Without shear and with scales of 1 this is a plain
    // rotation.
    double rx = double(b.rotation + b.shearX) * kDegrees, ry = double(b.rotation + 90.f + b.shearY) * kDegrees;
    return {float(std::cos(rx)) * b.scaleX,
            float(std::sin(rx)) * b.scaleX,
            float(std::cos(ry)) * b.scaleY,
            float(std::sin(ry)) * b.scaleY,
            b.x,
            b.y};
}

// Starts from the setup pose each time instead of from the previous frame. The result depends only
// on the animation and t, so skipped frames and jumps in time leave nothing behind.
void posePlain(const Data& d, const Animation* anim, float t, SkeletonNode::Pose& p) {
    std::size_t nb = d.bones.size(), ns = d.slots.size();
    p.local.resize(nb);
    for (std::size_t i = 0; i < nb; ++i) p.local[i] = d.bones[i].setup;
    p.attachment = d.setupAttachment;
    p.color.resize(ns);
    for (std::size_t i = 0; i < ns; ++i) p.color[i] = d.slots[i].color;
    p.order.resize(ns);
    for (std::size_t i = 0; i < ns; ++i) p.order[i] = int(i);
    if (anim) {
        for (const CurveTimeline& tl : anim->curves) {
            std::array<float, 4> v{};
            if (!sample(tl, t, v)) continue;
            // Depends on the order of Prop: from Rgba on, the target is a slot, and before it a
            // bone.
            if (tl.prop >= Prop::Rgba) {
                SkeletonColor& c = p.color[std::size_t(tl.target)];
                if (tl.prop == Prop::Alpha) {
                    c.a = v[0];
                } else {
                    c.r = v[0], c.g = v[1], c.b = v[2];
                    if (tl.prop == Prop::Rgba) c.a = v[3];
                }
                // Bezier curves may overshoot, so the colour is brought back into range before it
                // is multiplied with others.
                c = {std::clamp(c.r, 0.f, 1.f), std::clamp(c.g, 0.f, 1.f), std::clamp(c.b, 0.f, 1.f),
                     std::clamp(c.a, 0.f, 1.f)};
                continue;
            }
            // Keys are relative to the setup pose, not to the value already in b. A setup rotation
            // of 30 with a key of 15 gives 45, and a setup scale of 2 with a key of 0.5 gives 1.
            BoneSetup& b = p.local[std::size_t(tl.target)];
            const BoneSetup& s = d.bones[std::size_t(tl.target)].setup;
            switch (tl.prop) {
                case Prop::Rotate:
                    b.rotation = s.rotation + v[0];
                    break;
                case Prop::Translate:
                    b.x = s.x + v[0], b.y = s.y + v[1];
                    break;
                case Prop::TranslateX:
                    b.x = s.x + v[0];
                    break;
                case Prop::TranslateY:
                    b.y = s.y + v[0];
                    break;
                case Prop::Scale:
                    b.scaleX = s.scaleX * v[0], b.scaleY = s.scaleY * v[1];
                    break;
                case Prop::ScaleX:
                    b.scaleX = s.scaleX * v[0];
                    break;
                case Prop::ScaleY:
                    b.scaleY = s.scaleY * v[0];
                    break;
                case Prop::Shear:
                    b.shearX = s.shearX + v[0], b.shearY = s.shearY + v[1];
                    break;
                case Prop::ShearX:
                    b.shearX = s.shearX + v[0];
                    break;
                case Prop::ShearY:
                    b.shearY = s.shearY + v[0];
                    break;
                default:
                    break;
            }
        }
        for (const AttachmentTimeline& tl : anim->attachments)
            if (const auto* k = lastAtOrBefore(tl.keys, t, [](const auto& x) { return x.first; }))
                p.attachment[std::size_t(tl.slot)] = k->second;
        if (const auto* k = lastAtOrBefore(anim->drawOrder, t, [](const DrawOrderKey& x) { return x.time; }))
            if (!k->order.empty()) p.order = k->order;
    }
    p.world.resize(nb);
    // One pass is enough, because a bone's parent stands earlier in the list and its world
    // transform is already done.
    for (std::size_t i = 0; i < nb; ++i) {
        Affine local = localTransform(p.local[i]);
        int parent = d.bones[i].parent;
        p.world[i] = parent >= 0 ? p.world[std::size_t(parent)] * local : local;
    }
}

// An outlined figure box where the animated character stands.
Texture* markerTexture() {
    TextureCache& cache = TextureCache::instance();
    if (cache.contains(kMarkerKey)) return cache.get(kMarkerKey);
    constexpr int w = 48, h = 96;
    Image* img = Image::create(w, h);
    if (!img) return nullptr;
    auto& px = img->pixels();
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            // The frame is 2 pixels wide, and the head is a filled circle with a radius of about
            // 10 around (24, 20). Other pixels are left as the new image has them.
            bool edge = x < 2 || y < 2 || x >= w - 2 || y >= h - 2;
            bool head = (x - w / 2) * (x - w / 2) + (y - 20) * (y - 20) < 100;
            if (!edge && !head) continue;
            std::uint8_t* p = &px[std::size_t(y * w + x) * 4];
            p[0] = 0;
            p[1] = 160;
            p[2] = 255;
            p[3] = 220;
        }
    return cache.addImage(img, kMarkerKey);
}

}  // namespace

// Defined here, where Data and Pose are complete types: the node's smart pointers need the full
// type of Pose to destroy it.
SkeletonNode::SkeletonNode() = default;
SkeletonNode::~SkeletonNode() = default;

// Gives back a node on every path. When something cannot be used the reason is logged and the node
// draws a marker instead, so callers need no null check. The node is autoreleased, so a caller
// that wants to keep it must retain it or add it to a parent.
SkeletonNode* SkeletonNode::create(const std::string& jsonFile, const std::string& atlasFile, float scale) {
    auto* node = new SkeletonNode;
    node->json_ = jsonFile;
    node->atlas_ = atlasFile;
    node->scale_ = scale;
    node->autorelease();
    const char* json = jsonFile.c_str();
    ReadResult content = Files::instance().readAsset(jsonFile, FileKind::SkeletonJson);
    ReadResult atlasText = Files::instance().readAsset(atlasFile, FileKind::Atlas);
    if (!content) {
        if (content.status == ReadStatus::Missing)
            log("skeleton: missing file '%s'; the skeleton is empty", json);
        else
            log("skeleton: file '%s' refused (%s); the skeleton is empty", json, content.reason.c_str());
        return node;
    }
    if (!atlasText) {
        if (atlasText.status == ReadStatus::Missing)
            log("skeleton: missing atlas '%s' for '%s'; the skeleton is empty", atlasFile.c_str(), json);
        else
            log("skeleton: atlas '%s' for '%s' refused (%s); the skeleton is empty", atlasFile.c_str(), json,
                atlasText.reason.c_str());
        return node;
    }
    std::vector<std::string> animationOrder;
    std::string refused;
    std::optional<Json> root = parseJson(content.data, animationOrder, refused);
    // A reason is only given when a limit was exceeded; text that is not JSON, or whose root is
    // not an object, gets the plainer message below.
    if (!refused.empty()) {
        log("skeleton: '%s' is not valid skeleton JSON (%s); the skeleton is empty", json, refused.c_str());
        return node;
    }
    if (!root || !root->is_object()) {
        log("skeleton: '%s' is not valid skeleton JSON; the skeleton is empty", json);
        return node;
    }
    Notes notes;
    // The atlas has to come first, because each attachment looks up its region while the skeleton
    // is read.
    Atlas atlas = readAtlas(atlasFile, atlasText.data, notes.problems);
    auto data = std::make_shared<Data>();
    std::string why;
    // The scale multiplies positions throughout, so one infinite or NaN value would ruin the whole
    // pose; 1 is used in its place.
    if (!Reader(*root, animationOrder, atlas, std::isfinite(scale) ? scale : 1.f, notes).read(*data, why)) {
        log("skeleton: '%s' is not valid skeleton JSON (%s); the skeleton is empty", json, why.c_str());
        return node;
    }
    // Moved only after the reader is done with the atlas. The order of the pages does not change,
    // so the attachments' page indices stay right.
    data->pages = std::move(atlas.pages);
    if (!notes.unsupported.empty())
        log("skeleton: '%s' uses what the player does not support, skipped: %s", json,
            notes.unsupported.joined().c_str());
    if (!notes.problems.empty())
        log("skeleton: '%s' with '%s': left out: %s", json, atlasFile.c_str(), notes.problems.joined().c_str());
    for (const auto& a : data->animations) node->names_.push_back(a.name);
    // Set only once reading has fully succeeded, so a half-read skeleton never becomes visible to
    // the other methods.
    node->data_ = std::move(data);
    node->empty_ = false;
    return node;
}

void SkeletonNode::setAnimation(int track, const std::string& name, bool loop) {
    if (track != 0) {
        log("skeleton: track %d is not supported (only track 0)", track);
        return;
    }
    // An empty skeleton accepts any name: the request is recorded, but animation_ becomes -1 and
    // no time passes. In a loaded skeleton an unknown name is logged and the animation that was
    // playing goes on.
    int found = -1;
    if (!empty_) {
        for (std::size_t i = 0; i < data_->animations.size(); ++i)
            if (data_->animations[i].name == name) found = int(i);
        if (found < 0) {
            log("skeleton: animation '%s' not found in '%s'", name.c_str(), json_.c_str());
            return;
        }
    }
    current_ = name;
    loop_ = loop;
    animation_ = found;
    // Asking for the animation already playing starts it again from the beginning.
    time_ = 0.f;
    poseStale_ = true;
}

float SkeletonNode::animationDuration() const {
    return animation_ >= 0 ? data_->animations[std::size_t(animation_)].duration : 0.f;
}

float SkeletonNode::animationTime() const {
    return time_;
}

bool SkeletonNode::isAnimationComplete() const {
    // update() stops a one-shot animation exactly at its duration, so the comparison is reached
    // without rounding trouble. An animation of zero length is complete at once, and a looping one
    // never is.
    return animation_ >= 0 && !loop_ && time_ >= animationDuration();
}

void SkeletonNode::onEnter() {
    Node::onEnter();
    scheduleUpdate();
}

void SkeletonNode::update(float dt) {
    // Written as !(dt > 0) so that a NaN step is turned away along with zero and negative ones;
    // once in time_, a NaN would stay there.
    if (animation_ < 0 || !(dt > 0.f)) return;
    float duration = animationDuration();
    time_ += dt;
    // Looping keeps the remainder: 0.9 s plus a step of 0.3 s in a 1 s animation gives 0.2 s. A
    // duration of zero is handled apart, because fmod by zero gives NaN.
    if (loop_)
        time_ = duration > 0.f ? std::fmod(time_, duration) : 0.f;
    else
        time_ = std::min(time_, duration);
    poseStale_ = true;
}

const SkeletonNode::Pose& SkeletonNode::pose() const {
    // Computed on demand and kept until the time or the animation changes, so drawing and the
    // queries below share one calculation per step. Without data the pose is empty, which is why
    // callers test data_ before indexing it.
    if (!pose_) pose_ = std::make_unique<Pose>();
    if (poseStale_ && data_) {
        const Animation* anim = animation_ >= 0 ? &data_->animations[std::size_t(animation_)] : nullptr;
        posePlain(*data_, anim, time_, *pose_);
        poseStale_ = false;
    }
    return *pose_;
}

std::optional<Affine> SkeletonNode::boneWorld(const std::string& bone) const {
    // The transform is relative to the skeleton, without the node's own position in the scene. An
    // unknown bone and an empty skeleton both give nullopt.
    int i = data_ ? data_->boneIndex(bone) : -1;
    if (i < 0) return std::nullopt;
    return pose().world[std::size_t(i)];
}

std::optional<std::string> SkeletonNode::slotAttachment(const std::string& slot) const {
    int i = data_ ? data_->slotIndex(slot) : -1;
    if (i < 0) return std::nullopt;
    // Two different answers: nullopt means that there is no such slot, an empty string that the
    // slot exists but shows nothing now.
    int a = pose().attachment[std::size_t(i)];
    return a < 0 ? std::string() : data_->skin[std::size_t(i)][std::size_t(a)].name;
}

std::optional<SkeletonColor> SkeletonNode::slotColor(const std::string& slot) const {
    int i = data_ ? data_->slotIndex(slot) : -1;
    if (i < 0) return std::nullopt;
    return pose().color[std::size_t(i)];
}

std::vector<std::string> SkeletonNode::drawOrder() const {
    std::vector<std::string> out;
    if (!data_) return out;
    for (int s : pose().order) out.push_back(data_->slots[std::size_t(s)].name);
    return out;
}

void SkeletonNode::drawMarker(Renderer& renderer, const Affine& nodeToWorld) {
    // The marker takes the node's scale, opacity, colour and z order, so it stands about where and
    // how the missing figure would.
    Texture* marker = markerTexture();
    if (!marker) return;
    Size t = marker->contentSize();
    // Standing on the node's position, as a skeleton's root bone does.
    Affine m = nodeToWorld * Affine::scale(scale_, scale_) * Affine::translation(-t.width * 0.5f, 0.f);
    renderer.drawQuad(marker, Rect({0, 0}, t), t, m, getOpacity(), getColor(), BlendFunc::alphaPremultiplied(), false,
                      false, getGlobalZOrder());
}

// Regions and meshes alike are drawn as textured triangles, a region as the
// two halves of its quad: the triangles path costs about a third of a turned
// quad's per pixel. Consecutive attachments that would be blended the same
// way (one page, tint and opacity, normal blending) go to the renderer as one
// batch: laid over each other, then drawn over the target, they give what
// drawing them one by one gives, at the cost of one layer instead of many.
void SkeletonNode::draw(Renderer& renderer, const Affine& nodeToWorld) {
    if (empty_ || !data_) {
        drawMarker(renderer, nodeToWorld);
        return;
    }
    const Data& d = *data_;
    const Pose& p = pose();
    Color3B nc = getColor();
    SkeletonColor node{nc.r / 255.f, nc.g / 255.f, nc.b / 255.f, getOpacity() / 255.f};
    // Rounds to the nearest step, so a byte that was divided by 255 comes back as itself when
    // nothing tints it.
    auto byte = [](float v) { return std::uint8_t(std::lround(std::clamp(v, 0.f, 1.f) * 255.f)); };

    // Attachments collected for one draw call. The fields before the vertices must be the same for
    // everything in it; a null page means that no batch is open.
    struct Batch {
        Texture* page = nullptr;
        std::uint8_t opacity = 0;
        Color3B tint;
        BlendFunc blend;
        std::vector<TexturedVertex> vertices;
        std::vector<std::uint32_t> indices;
    } batch;
    // The vectors are moved into the call, and clearing them afterwards puts them back into a
    // known empty state for the next batch. The vertices are in skeleton space; nodeToWorld is
    // applied by the renderer.
    auto flush = [&] {
        if (batch.page && !batch.indices.empty())
            renderer.drawTriangles(batch.page, std::move(batch.vertices), std::move(batch.indices), nodeToWorld,
                                   batch.opacity, batch.tint, batch.blend, getGlobalZOrder());
        batch.vertices.clear();
        batch.indices.clear();
        batch.page = nullptr;
    };

    for (int s : p.order) {
        int a = p.attachment[std::size_t(s)];
        if (a < 0) continue;
        const Attachment& att = d.skin[std::size_t(s)][std::size_t(a)];
        const SlotData& slot = d.slots[std::size_t(s)];
        Texture* page =
            att.page >= 0 && std::size_t(att.page) < d.pages.size() ? d.pages[std::size_t(att.page)].get() : nullptr;
        SkeletonColor c = node * p.color[std::size_t(s)] * att.color;
        std::uint8_t opacity = byte(c.a);
        // Skips what would draw nothing before it can break up the batch: invisible attachments
        // and pages that could not be provided.
        if (!page || opacity == 0) continue;
        Color3B tint{byte(c.r), byte(c.g), byte(c.b)};
        // Other blend modes never join, not even two equal ones in a row, since laying such
        // attachments over each other first would give another picture. After a flush the page is
        // null, so the next attachment opens a new batch.
        bool joins = batch.page == page && batch.opacity == opacity && batch.tint == tint &&
                     batch.blend == slot.blend && slot.blend == BlendFunc::alphaPremultiplied();
        if (!joins) {
            flush();
            batch.page = page;
            batch.opacity = opacity;
            batch.tint = tint;
            batch.blend = slot.blend;
        }
        const Affine& bone = p.world[std::size_t(slot.bone)];
        // Indices count from the start of the batch, so each attachment adds the number of
        // vertices already there. A second region in a batch starts at 4.
        const auto first = std::uint32_t(batch.vertices.size());
        if (!att.mesh) {
            // The quad (0,0)-(w,h) shows the stored part upright, its top
            // row at the quad's top edge.
            const Affine m = bone * att.place;
            const float w = att.quad.width, h = att.quad.height;
            const float u0 = att.source.minX(), u1 = att.source.maxX();
            const float v0 = att.source.minY(), v1 = att.source.maxY();
            // The lower edge takes v1 and the upper edge v0, because texel rows run downwards
            // while the skeleton's y axis points up.
            batch.vertices.push_back({m.apply({0, 0}), {u0, v1}});
            batch.vertices.push_back({m.apply({w, 0}), {u1, v1}});
            batch.vertices.push_back({m.apply({w, h}), {u1, v0}});
            batch.vertices.push_back({m.apply({0, h}), {u0, v0}});
            batch.indices.insert(batch.indices.end(), {first, first + 1, first + 2, first, first + 2, first + 3});
            continue;
        }
        for (std::size_t i = 0; i < att.texels.size(); ++i) {
            TexturedVertex v;
            v.texel = att.texels[i];
            // Plain vertices lie in the space of the slot's bone. Weighted ones ignore that bone
            // and blend the positions their own bones give: halves of (10, 0) and (20, 0) make
            // (15, 0).
            if (att.weightStart.empty()) {
                v.position = bone.apply(att.plain[i]);
            } else {
                for (std::uint32_t k = att.weightStart[i]; k < att.weightStart[i + 1]; ++k) {
                    const Weight& w = att.weights[k];
                    v.position += p.world[std::size_t(w.bone)].apply({w.x, w.y}) * w.w;
                }
            }
            batch.vertices.push_back(v);
        }
        // Indices past this mesh's vertices would reach into the next
        // attachment's: such triangles (and a trailing partial one) are left
        // out, as the renderer leaves them out of a call of their own.
        const auto n = std::uint32_t(att.texels.size());
        for (std::size_t k = 0; k + 2 < att.triangles.size(); k += 3) {
            const std::uint32_t i = att.triangles[k], j = att.triangles[k + 1], l = att.triangles[k + 2];
            if (i < n && j < n && l < n) batch.indices.insert(batch.indices.end(), {first + i, first + j, first + l});
        }
    }
    // The last batch has no following attachment to push it out.
    flush();
}

}  // namespace eng
