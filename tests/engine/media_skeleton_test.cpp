// The skeleton player on a rig of its own (three bones, a region with
// stripped whitespace, a weighted mesh, two animations) in both exporter
// spellings: world transforms at chosen times, looped and once, attachment,
// colour and draw-order keys, real pixels; hostile files; and the renderer's
// textured triangles the meshes are drawn with.
#include <nlohmann/json.hpp>

#include <cmath>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <functional>

#include "engine/files.h"
#include "engine/renderer.h"
#include "engine/scene.h"
#include "engine/skeleton.h"
#include "engine/sprite.h"
#include "media_support.h"

namespace eng::test {
namespace {

using Json = nlohmann::ordered_json;
using media_test::makeImage;
using media_test::named;
using media_test::rgba;

constexpr std::uint32_t kGreen = rgba(0, 255, 0, 255), kRed = rgba(255, 0, 0, 255), kBlue = rgba(0, 0, 255, 255),
                        kYellow = rgba(255, 255, 0, 255), kClear = 0;

// The page, 32 x 16: "square" (16 x 16 green at 0,0), "flag" (8 x 8 red at
// 16,0) and "arrow", an 8 x 4 picture (left half blue, right half yellow)
// stored turned a quarter clockwise at 24,0 (4 wide, 8 high: its left
// column is the stored top row, so blue above yellow).
std::uint32_t pagePixel(int x, int y) {
    if (x < 16) return kGreen;
    if (x < 24) return y < 8 ? kRed : kClear;
    if (y < 8) return y < 4 ? kBlue : kYellow;
    return kClear;
}

std::string atlasText(bool modern, const std::string& page = "rig.png", bool pma = false) {
    std::string pmaLine = pma ? "pma: true\n" : "";
    if (modern)
        return page + "\nsize: 32, 16\nfilter: Linear, Linear\n" + pmaLine +
               "square\n  bounds: 0, 0, 16, 16\n  offsets: 4, 0, 20, 20\n"
               "flag\n  bounds: 16, 0, 8, 8\n"
               "arrow\n  bounds: 24, 0, 8, 4\n  rotate: 90\n";
    return "\n" + page + "\nsize: 32,16\nformat: RGBA8888\nfilter: Linear,Linear\nrepeat: none\n" + pmaLine +
           "square\n  rotate: false\n  xy: 0, 0\n  size: 16, 16\n  orig: 20, 20\n  offset: 4, 0\n  index: -1\n"
           "flag\n  rotate: false\n  xy: 16, 0\n  size: 8, 8\n  orig: 8, 8\n  offset: 0, 0\n  index: -1\n"
           "arrow\n  rotate: true\n  xy: 24, 0\n  size: 8, 4\n  orig: 8, 4\n  offset: 0, 0\n  index: -1\n";
}

// root at the origin; arm at (100, 0) turned 90 (pointing up); hand 50 along
// the arm, at (100, 50). Slot "body" (root): the 40 x 40 square centred at
// (100, 10); slot "flag" (arm): a quad from (90, 0) to (110, 50), its lower
// corners on the arm, its upper ones on the hand (one shared half and half).
// "wave" (2 s): the arm turns 0 -> 90 linearly over 1 s, holds (stepped),
// back to 0 at 2 s; the flag fades to ff000080 over 1 s; the body shows
// "arrow" from 1 s, nothing from 1.5 s. "reach" (0.8 s): the hand moves (0,0) ->
// (10, 20) on an ease-out curve; from 0.4 s the body is drawn above the flag.
Json rigJson(bool modern) {
    Json bones = Json::array({{{"name", "root"}},
                              {{"name", "arm"}, {"parent", "root"}, {"x", 100}, {"rotation", 90}, {"length", 50}},
                              {{"name", "hand"}, {"parent", "arm"}, {"x", 50}}});
    bones[1][modern ? "inherit" : "transform"] = "normal";
    Json slots = Json::array({{{"name", "body"}, {"bone", "root"}, {"attachment", "square"}},
                              {{"name", "flag"}, {"bone", "arm"}, {"attachment", "flag"}, {"color", "ffffffff"}}});
    Json attachments = {
        {"body",
         {{"square", {{"x", 100}, {"y", 10}, {"width", 40}, {"height", 40}}},
          {"arrow", {{"x", -100}, {"width", 80}, {"height", 40}}}}},
        {"flag",
         {{"flag",
           {{"type", "mesh"},
            {"uvs", {0, 1, 1, 1, 1, 0, 0, 0}},
            {"triangles", {0, 1, 2, 0, 2, 3}},
            // bone count, then (bone, x, y, weight) per bone; bones 1 arm, 2 hand.
            {"vertices", {1, 1, 0, 10, 1, 1, 1, 0, -10, 1, 2, 2, 0, -10, 0.5, 1, 50, -10, 0.5, 1, 2, 0, 10, 1}},
            {"hull", 4}}}}}};
    Json skins =
        modern ? Json::array({{{"name", "default"}, {"attachments", attachments}}}) : Json{{"default", attachments}};
    const char* angle = modern ? "value" : "angle";
    Json firstTurn = {{angle, 0}};
    if (modern) firstTurn["time"] = 0;  // 3.x leaves the time of the first key out
    Json wave = {
        {"bones",
         {{"arm",
           {{"rotate", {firstTurn, {{"time", 1}, {angle, 90}, {"curve", "stepped"}}, {{"time", 2}, {angle, 0}}}}}}}},
        {"slots",
         {{"flag",
           {{modern ? "rgba" : "color", {{{"time", 0}, {"color", "ffffffff"}}, {{"time", 1}, {"color", "ff000080"}}}}}},
          {"body", {{"attachment", {{{"time", 1}, {"name", "arrow"}}, {{"time", 1.5}, {"name", nullptr}}}}}}}},
        {"events", Json::array()}};
    // x(s) = s^3, y(s) = 1 - (1 - s)^3 over the span: at a time fraction of
    // 1/8 the value is 7/8 of the way.
    Json curve = modern ? Json{0, 10, 0, 10, 0, 20, 0, 20} : Json{0, 1, 0, 1};
    Json reach = {
        {"bones",
         {{"hand",
           {{"translate",
             {{{"time", 0}, {"x", 0}, {"y", 0}, {"curve", curve}}, {{"time", 0.8}, {"x", 10}, {"y", 20}}}}}}}},
        {modern ? "drawOrder" : "draworder", {{{"time", 0.4}, {"offsets", {{{"slot", "body"}, {"offset", 1}}}}}}}};
    return {{"skeleton", {{"spine", modern ? "4.1.17" : "3.8.99"}, {"width", 200}, {"height", 100}}},
            {"bones", bones},
            {"slots", slots},
            {"skins", skins},
            {"animations", {{"wave", wave}, {"reach", reach}}}};
}

class MediaSkeleton : public media_test::AssetsFixture {
protected:
    void SetUp() override {
        AssetsFixture::SetUp();
        Image* page = makeImage(32, 16, pagePixel);
        ASSERT_TRUE(page->savePng(Files::join(assets_, "rig.png")));
        runFreshScene();
        Renderer::instance().attachToDirector(true);
    }
    // A rig on the scene with its root at (200, 300).
    SkeletonNode* rig(bool modern, const std::string& atlas = "") {
        asset("rig.json", rigJson(modern).dump());
        asset("rig.atlas", atlas.empty() ? atlasText(modern) : atlas);
        SkeletonNode* sk = SkeletonNode::create("rig.json", "rig.atlas", 1.f);
        sk->setPosition(200, 300);
        scene_->addChild(sk);
        return sk;
    }
    // The screen pixel at a point of the rig's space (root at 200, 300).
    static std::uint32_t at(float x, float y) {
        Image* shot = Renderer::instance().screenshot();
        return shot->rgbaAt(int(std::floor(200 + x)), int(std::floor(1024 - (300 + y))));
    }
    static Vec2 origin(const SkeletonNode* sk, const char* bone) {
        auto m = sk->boneWorld(bone);
        return m ? Vec2{m->tx, m->ty} : Vec2{NAN, NAN};
    }
};

void expectNear(Vec2 got, Vec2 want) {
    EXPECT_NEAR(got.x, want.x, 1e-3f);
    EXPECT_NEAR(got.y, want.y, 1e-3f);
}

void expectColour(std::uint32_t got, std::uint32_t want, int tolerance = 2) {
    for (int shift : {24, 16, 8, 0})
        EXPECT_NEAR(int((got >> shift) & 0xff), int((want >> shift) & 0xff), tolerance)
            << std::hex << "got " << got << " want " << want;
}

class BothSpellings : public MediaSkeleton, public ::testing::WithParamInterface<bool> {};

INSTANTIATE_TEST_SUITE_P(Skeleton, BothSpellings, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "Modern" : "Legacy"; });

TEST_P(BothSpellings, SetupPoseWorldTransforms) {
    SkeletonNode* sk = rig(GetParam());
    ASSERT_FALSE(sk->isEmpty());
    EXPECT_EQ(sk->animations(), (std::vector<std::string>{"wave", "reach"}));
    expectNear(origin(sk, "arm"), {100, 0});
    expectNear(origin(sk, "hand"), {100, 50});
    Affine hand = *sk->boneWorld("hand");
    // Turned 90 counter-clockwise: the bone's x axis points up.
    EXPECT_NEAR(hand.a, 0.f, 1e-6f);
    EXPECT_NEAR(hand.b, 1.f, 1e-6f);
    EXPECT_NEAR(hand.c, -1.f, 1e-6f);
    EXPECT_EQ(sk->drawOrder(), (std::vector<std::string>{"body", "flag"}));
    EXPECT_EQ(sk->slotAttachment("body"), "square");
    EXPECT_EQ(sk->slotColor("flag"), SkeletonColor{});
    EXPECT_FALSE(sk->boneWorld("tail"));
    EXPECT_EQ(loggedCount("skeleton:"), 0u) << "a rig of supported features logs nothing";
}

TEST_P(BothSpellings, LinearAndSteppedRotationWithColourAndAttachmentKeys) {
    SkeletonNode* sk = rig(GetParam());
    sk->setAnimation(0, "wave", true);
    EXPECT_FLOAT_EQ(sk->animationDuration(), 2.f);
    struct Case {
        int frames;  // from the start, 1/60 s each
        float armTurn;
        SkeletonColor flag;
        const char* attachment;
    };
    const float half = 1.f + (128.f / 255.f - 1.f) * 0.5f;
    const Case cases[] = {
        {30, 135.f, {1.f, 0.5f, 0.5f, half}, "square"},        // halfway through the first span
        {72, 180.f, {1.f, 0.f, 0.f, 128.f / 255.f}, "arrow"},  // 1.2 s: held by the stepped key
        {96, 180.f, {1.f, 0.f, 0.f, 128.f / 255.f}, ""},       // 1.6 s: hidden
        {150, 135.f, {1.f, 0.5f, 0.5f, half}, "square"},       // 2.5 s looped = 0.5 s
    };
    int done = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.frames);
        frames(c.frames - done);
        done = c.frames;
        Affine arm = *sk->boneWorld("arm");
        float turn = float(std::atan2(arm.b, arm.a) * 180.0 / M_PI);
        EXPECT_NEAR(std::fmod(turn + 360.f, 360.f), std::fmod(c.armTurn, 360.f), 1e-2f);
        // The hand rides on the arm, 50 along it.
        float r = c.armTurn * float(M_PI) / 180.f;
        expectNear(origin(sk, "hand"), {100 + 50 * std::cos(r), 50 * std::sin(r)});
        SkeletonColor flag = *sk->slotColor("flag");
        EXPECT_NEAR(flag.r, c.flag.r, 1e-3f);
        EXPECT_NEAR(flag.g, c.flag.g, 1e-3f);
        EXPECT_NEAR(flag.b, c.flag.b, 1e-3f);
        EXPECT_NEAR(flag.a, c.flag.a, 1e-3f);
        EXPECT_EQ(sk->slotColor("body"), SkeletonColor{});
        EXPECT_EQ(sk->slotAttachment("body"), c.attachment);
    }
    EXPECT_NEAR(sk->animationTime(), 0.5f, 1e-3f);
}

TEST_P(BothSpellings, BezierCurveLoopedAndOnce) {
    // The hand's translation at a time fraction f of the 0.8 s span is
    // (10, 20) * (1 - (1 - f^(1/3))^3).
    auto hand = [](double seconds) {
        double s = std::cbrt(seconds / 0.8), k = 1 - std::pow(1 - s, 3);
        // Arm space (x up the arm) into the rig: x -> up, y -> left.
        return Vec2{float(100 - 20 * k), float(50 + 10 * k)};
    };
    struct Case {
        bool loop;
        int frames;
        Vec2 want;
        bool complete;
    };
    const Case cases[] = {
        {true, 6, hand(0.1), false},   // f = 1/8: 7/8 of the way
        {true, 60, hand(0.2), false},  // 1 s looped: 0.2 s
        {false, 6, hand(0.1), false},
        {false, 60, {80, 60}, true},  // once: held at the last key
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << (c.loop ? "loop " : "once ") << c.frames);
        SkeletonNode* sk = rig(GetParam());
        sk->setAnimation(0, "reach", c.loop);
        frames(c.frames);
        expectNear(origin(sk, "hand"), c.want);
        EXPECT_EQ(sk->isAnimationComplete(), c.complete);
        EXPECT_EQ(sk->isLooping(), c.loop);
        scene_->removeChild(sk);
    }
}

// The skeleton's scale applies to a curve's control values as to its keys:
// the path at scale 2 is the path at scale 1 made twice as large.
TEST_P(BothSpellings, BezierCurveScalesWithTheSkeleton) {
    asset("rig.json", rigJson(GetParam()).dump());
    asset("rig.atlas", atlasText(GetParam()));
    for (int frameCount : {3, 6, 24}) {
        SCOPED_TRACE(frameCount);
        Vec2 at[2];
        for (int i = 0; i < 2; ++i) {
            SkeletonNode* sk = SkeletonNode::create("rig.json", "rig.atlas", float(i + 1));
            scene_->addChild(sk);
            sk->setAnimation(0, "reach", false);
            frames(frameCount);
            at[i] = origin(sk, "hand");
            scene_->removeChild(sk);
        }
        expectNear(at[1], at[0] * 2.f);
    }
}

TEST_P(BothSpellings, DrawOrderKeysAndRealPixels) {
    SkeletonNode* sk = rig(GetParam());
    frames(1);
    // Setup: the flag (a weighted mesh, red) above the square (green). The
    // square's picture is 16 of 20 pixels wide, 4 stripped on the left, so
    // it covers x 88..120 and y -10..22 of the 40 x 40 box at (100, 10).
    expectColour(at(115, -5), kGreen);
    expectColour(at(86, -5), rgba(0, 0, 0, 255));  // the stripped whitespace stays empty
    expectColour(at(100, 5), kRed);
    expectColour(at(100, 40), kRed);
    expectColour(at(100, 52), rgba(0, 0, 0, 255));
    expectColour(at(87, 30), rgba(0, 0, 0, 255));
    // Every pixel along the diagonal the two triangles share is fully red
    // (away from the picture's edges, where the filter reads its neighbours).
    for (int i = 6; i < 45; ++i) expectColour(at(90.f + i * 20.f / 50.f + 0.5f, float(i)), kRed);

    sk->setAnimation(0, "reach", false);
    frames(12);  // 0.2 s: setup order
    EXPECT_EQ(sk->drawOrder(), (std::vector<std::string>{"body", "flag"}));
    expectColour(at(100, 5), kRed);
    frames(18);  // 0.5 s: the body above the flag
    EXPECT_EQ(sk->drawOrder(), (std::vector<std::string>{"flag", "body"}));
    expectColour(at(100, 5), kGreen);
    // The hand's corners moved: up and to the left.
    Vec2 hand = origin(sk, "hand");
    EXPECT_LT(hand.x, 90.f);
    expectColour(at(hand.x, hand.y - 5), kRed);

    sk->setAnimation(0, "wave", false);
    frames(30);  // the arm turned to 135, the flag faded to (1, .5, .5, .75)
    expectColour(at(115, -5), kGreen);
    expectColour(at(100, 40), rgba(0, 0, 0, 255));  // the flag turned away
    Affine arm = *sk->boneWorld("arm");
    Vec2 mid = arm.apply({25, 0});
    expectColour(at(mid.x, mid.y), rgba(191, 0, 0, 255));

    sk->setOpacity(128);
    frames(1);
    expectColour(at(mid.x, mid.y), rgba(96, 0, 0, 255), 3);
    expectColour(at(115, -5), rgba(0, 128, 0, 255), 3);
    sk->setVisible(false);
    frames(1);
    expectColour(at(mid.x, mid.y), rgba(0, 0, 0, 255));
}

// A half-transparent character is its parts each drawn at half strength
// over what lies below it, the lower parts showing through the upper ones
// (as GL draws them), not one flattened picture at half strength.
TEST_P(BothSpellings, HalfOpacityShowsEveryPartThrough) {
    SkeletonNode* sk = rig(GetParam());
    sk->setOpacity(128);
    frames(1);
    expectColour(at(100, 5), rgba(128, 64, 0, 255), 3);  // the flag over the square
    expectColour(at(115, -5), rgba(0, 128, 0, 255), 3);  // the square alone
    expectColour(at(100, 40), rgba(128, 0, 0, 255), 3);  // the flag alone
}

TEST_P(BothSpellings, RotatedRegionAndPremultipliedPage) {
    // The arrow is 80 x 40 at (-100, 0): blue on the left, yellow on the right.
    Json j = rigJson(GetParam());
    j["slots"][0]["attachment"] = "arrow";
    asset("arrow.json", j.dump());
    asset("arrow.atlas", atlasText(GetParam()));
    SkeletonNode* sk = SkeletonNode::create("arrow.json", "arrow.atlas");
    sk->setPosition(200, 300);
    scene_->addChild(sk);
    frames(1);
    expectColour(at(-130, -10), kBlue);
    expectColour(at(-130, 10), kBlue);
    expectColour(at(-70, -10), kYellow);
    expectColour(at(-70, 10), kYellow);
    expectColour(at(-100, 25), rgba(0, 0, 0, 255));
    scene_->removeChild(sk);

    // A page stored premultiplied is not premultiplied again.
    Image* dim = makeImage(32, 16, [](int, int) { return rgba(128, 0, 0, 128); });
    ASSERT_TRUE(dim->savePng(Files::join(assets_, "dim.png")));
    for (bool pma : {true, false}) {
        SCOPED_TRACE(pma);
        asset(pma ? "pma.atlas" : "plain.atlas", atlasText(GetParam(), "dim.png", pma));
        asset("dim.json", rigJson(GetParam()).dump());
        SkeletonNode* d = SkeletonNode::create("dim.json", pma ? "pma.atlas" : "plain.atlas");
        d->setPosition(200, 300);
        scene_->addChild(d);
        frames(1);
        expectColour(at(115, -5), pma ? rgba(128, 0, 0, 255) : rgba(64, 0, 0, 255));
        scene_->removeChild(d);
    }
}

TEST_F(MediaSkeleton, UnknownAnimationLeavesThePoseAsItIs) {
    SkeletonNode* sk = rig(true);
    sk->setAnimation(0, "wave", true);
    frames(30);
    Vec2 before = origin(sk, "hand");
    sk->setAnimation(0, "dance", false);
    EXPECT_EQ(loggedCount("'dance' not found"), 1u);
    EXPECT_EQ(sk->currentAnimation(), "wave");
    expectNear(origin(sk, "hand"), before);
    frames(30);
    EXPECT_NEAR(sk->animationTime(), 1.f, 1e-3f) << "the animation plays on";
}

TEST_F(MediaSkeleton, UnsupportedFeaturesAreLoggedOncePerFile) {
    Json j = rigJson(true);
    j["ik"] = Json::array({{{"name", "reach"}, {"bones", {"arm", "hand"}}, {"target", "root"}}});
    j["slots"][1]["dark"] = "000000";
    j["skins"][0]["attachments"]["body"]["clip"] = {{"type", "clipping"}, {"end", "flag"}};
    j["skins"][0]["attachments"]["body"]["box"] = {{"type", "boundingbox"}, {"vertices", {0, 0, 1, 1}}};
    j["animations"]["wave"]["attachments"] = {{"default", Json::object()}};
    j["animations"]["wave"]["ik"] = Json::object();
    j["animations"]["wave"]["slots"]["flag"]["rgba2"] = Json::array();
    asset("busy.json", j.dump());
    asset("busy.atlas", atlasText(true));
    SkeletonNode* sk = SkeletonNode::create("busy.json", "busy.atlas");
    scene_->addChild(sk);
    sk->setAnimation(0, "wave", true);
    frames(30);
    EXPECT_EQ(loggedCount("does not support"), 1u);
    for (const char* what : {"ik constraints", "ik timelines", "two-colour tint", "clipping", "deform timelines"})
        EXPECT_EQ(loggedCount(what), 1u) << what;
    EXPECT_EQ(loggedCount("boundingbox"), 0u) << "nothing to draw, nothing missing";
    // What is supported still plays.
    expectNear(origin(sk, "hand"), {100 + 50 * std::cos(float(M_PI) * 0.75f), 50 * std::sin(float(M_PI) * 0.75f)});
}

TEST_F(MediaSkeleton, HostileFilesNeverCrash) {
    struct Case {
        const char* what;
        std::function<void(Json&)> spoil;
        const char* atlas;  // null: the good atlas
        bool empty;
        const char* logText;
    };
    auto mesh = [](Json& j) -> Json& { return j["skins"][0]["attachments"]["flag"]["flag"]; };
    const Case cases[] = {
        {"unknown parent", [](Json& j) { j["bones"][1]["parent"] = "nobody"; }, nullptr, true, "no earlier parent"},
        {"child before parent", [](Json& j) { std::swap(j["bones"][1], j["bones"][2]); }, nullptr, true,
         "no earlier parent"},
        {"slot without bone", [](Json& j) { j["slots"][0]["bone"] = 3; }, nullptr, true, "has no bone"},
        {"bones not a list", [](Json& j) { j["bones"] = 5; }, nullptr, true, "not a list"},
        {"triangle out of range", [&](Json& j) { mesh(j)["triangles"][4] = 9; }, nullptr, false, "mesh 'flag'"},
        {"weight bone out of range", [&](Json& j) { mesh(j)["vertices"][1] = 7; }, nullptr, false, "mesh 'flag'"},
        {"weights cut short", [&](Json& j) { mesh(j)["vertices"].erase(23); }, nullptr, false, "mesh 'flag'"},
        {"uvs of strings", [&](Json& j) { mesh(j)["uvs"][0] = "x"; }, nullptr, false, "mesh 'flag'"},
        {"region missing", [](Json& j) { j["skins"][0]["attachments"]["body"]["square"]["path"] = "nope"; }, nullptr,
         false, "region 'nope' missing"},
        {"no default skin", [](Json& j) { j["skins"][0]["name"] = "summer"; }, nullptr, false, "the 'default' skin"},
        {"no skins", [](Json& j) { j.erase("skins"); }, nullptr, false, "the 'default' skin"},
        {"key naming an attachment the skin lacks",
         [](Json& j) { j["animations"]["wave"]["slots"]["body"]["attachment"][0]["name"] = "ghost"; }, nullptr, false,
         "attachment 'ghost' of slot 'body' (not in the skin"},
        {"setup attachment the skin lacks", [](Json& j) { j["slots"][1]["attachment"] = "ghost"; }, nullptr, false,
         "attachment 'ghost' of slot 'flag' (not in the skin)"},
        {"keys of the wrong types",
         [](Json& j) {
             j["animations"]["wave"]["bones"]["arm"]["rotate"] = {1, "two", {{"time", "x"}, {"curve", {1, 2}}}};
             j["animations"]["wave"]["slots"]["body"]["rgba"] = {{{"color", "zz"}}};
             j["animations"]["reach"]["bones"]["hand"]["translate"][0]["curve"] = "sideways";
         },
         nullptr, false, "animation 'wave'"},
        {"draw order off the end",
         [](Json& j) { j["animations"]["reach"]["drawOrder"][0]["offsets"][0]["offset"] = 5; }, nullptr, false,
         "draw order key"},
        {"numbers out of range", [](Json& j) { j["bones"][1]["x"] = 1e300; }, nullptr, false, nullptr},
        {"page outside its folder", nullptr, "../../rig.png\nsize: 32, 16\nsquare\n  bounds: 0, 0, 16, 16\n", false,
         "page name '../../rig.png'"},
        {"atlas of junk", nullptr, "\x01\x02:\n\n:::\n  bounds: a, b\nx\n  bounds: 1e99, 0, 5, 5\n", false,
         "missing from the atlas"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Json j = rigJson(true);
        if (c.spoil) c.spoil(j);
        asset("bad.json", j.dump());
        asset("bad.atlas", c.atlas ? c.atlas : atlasText(true));
        SkeletonNode* sk = SkeletonNode::create("bad.json", "bad.atlas");
        sk->setPosition(200, 300);
        scene_->addChild(sk);
        EXPECT_EQ(sk->isEmpty(), c.empty);
        if (c.logText) {
            EXPECT_GE(loggedCount(c.logText), 1u);
        }
        for (const char* name : {"wave", "reach"}) {
            sk->setAnimation(0, name, true);
            frames(40);
        }
        EXPECT_NE(Renderer::instance().screenshot(), nullptr);
        scene_->removeChild(sk);
    }
    asset("deep.json", "{\"bones\":" + std::string(500, '[') + std::string(500, ']') + "}");
    EXPECT_TRUE(SkeletonNode::create("deep.json", "bad.atlas")->isEmpty());
    EXPECT_GE(loggedCount("'deep.json' is not valid"), 1u);
}

// A file that is there but refused by the file layer is not reported missing.
TEST_F(MediaSkeleton, RefusedFilesAreLoggedAsRefused) {
    asset("rig.json", rigJson(true).dump());
    asset("rig.atlas", atlasText(true));
    std::filesystem::create_directories(Files::join(assets_, "folder.json"));
    std::filesystem::create_directories(Files::join(assets_, "folder.atlas"));
    EXPECT_TRUE(SkeletonNode::create("folder.json", "rig.atlas")->isEmpty());
    EXPECT_TRUE(logged("file 'folder.json' refused (not a regular file"));
    EXPECT_TRUE(SkeletonNode::create("rig.json", "folder.atlas")->isEmpty());
    EXPECT_TRUE(logged("atlas 'folder.atlas' for 'rig.json' refused (not a regular file"));
    EXPECT_FALSE(logged("missing"));
}

// An atlas of 1.6 KB naming 64 missing pages of 5792 x 5792 once cost 128 MB
// a page. A missing page gets a small placeholder of its shape, from which
// its regions are drawn at their full size; pages past a bound are not
// loaded at all.
TEST_F(MediaSkeleton, MissingPagesCostASmallPlaceholderEach) {
    setVisibleSize({768, 1024});
    std::string atlas;
    for (int p = 0; p < 64; ++p)
        atlas += named("page", p) + ".png\nsize: 5792, 2896\nsquare" + std::to_string(p) +
                 "\n  bounds: 0, 0, 2896, 2896\n\n";
    asset("pages.atlas", atlas);
    Json j = rigJson(true);
    j["skins"][0]["attachments"]["body"]["square"] = {{"path", "square0"}, {"x", 100}, {"width", 200}, {"height", 200}};
    j["skins"][0]["attachments"]["flag"] = Json::object();
    asset("pages.json", j.dump());
    SkeletonNode* sk = SkeletonNode::create("pages.json", "pages.atlas");
    ASSERT_FALSE(sk->isEmpty());
    sk->setPosition(200, 300);
    scene_->addChild(sk);
    frames(1);
    std::uint64_t pixels = 0;
    for (int p = 0; p < 64; ++p) {
        std::string page = named("page", p) + ".png";
        if (!TextureCache::instance().contains(page)) continue;
        const Texture* t = TextureCache::instance().get(page);
        EXPECT_TRUE(t->isPlaceholder());
        EXPECT_EQ(t->pixelsWide(), 2 * t->pixelsHigh()) << "the page's shape";
        pixels += std::uint64_t(t->pixelsWide()) * std::uint64_t(t->pixelsHigh());
    }
    EXPECT_GT(pixels, 0u);
    EXPECT_LE(pixels * 4, 16u * 1024 * 1024) << "the pages' placeholders together";
    EXPECT_TRUE(logged("pages past the first"));
    // The square (200 x 200 about (100, 0)) is drawn from its page's
    // placeholder, over all of its size.
    for (Vec2 inside : {Vec2{10, -90}, Vec2{190, 90}, Vec2{100, 0}})
        EXPECT_NE(at(inside.x, inside.y), rgba(0, 0, 0, 255));
    for (Vec2 outside : {Vec2{-10, 0}, Vec2{210, 0}, Vec2{100, 110}})
        EXPECT_EQ(at(outside.x, outside.y), rgba(0, 0, 0, 255));
}

// A skeleton of N chained bones, N slots and 3N attachments naming regions
// missing from an atlas of N regions, two thirds of them in one slot: four times
// the file takes about four times as long (a chain of 200,000 bones once
// took 21 s, 330,000 attachments of one slot a minute, names being looked up
// among all the earlier ones).
TEST_F(MediaSkeleton, LoadTimeGrowsLinearlyWithTheFile) {
    auto write = [&](int n) {
        std::string atlas = "page.png\nsize: 64, 64\n";
        Json bones = Json::array({{{"name", "b0"}}}), slots = Json::array(), skin = Json::object();
        for (int i = 0; i < n; ++i) {
            atlas += named("r", i) + "\n  bounds: 0, 0, 1, 1\n";
            if (i > 0) bones.push_back({{"name", named("b", i)}, {"parent", named("b", i - 1)}});
            slots.push_back({{"name", named("s", i)}, {"bone", named("b", i)}});
            skin[named("s", i)][named("m", i)] = Json::object();
            skin["s0"][named("n", i)] = Json::object();
            skin["s0"][named("o", i)] = Json::object();
        }
        asset("chain.atlas", atlas);
        asset("chain.json", Json{{"bones", bones},
                                 {"slots", slots},
                                 {"skins", Json::array({{{"name", "default"}, {"attachments", skin}}})}}
                                .dump());
    };
    auto seconds = [&](int n) {
        write(n);
        double best = 1e9;
        for (int run = 0; run < 3; ++run) {
            std::clock_t start = std::clock();
            SkeletonNode* sk = SkeletonNode::create("chain.json", "chain.atlas");
            best = std::min(best, double(std::clock() - start) / CLOCKS_PER_SEC);
            EXPECT_FALSE(sk->isEmpty());
        }
        return best;
    };
    double small = seconds(2000), large = seconds(8000);
    EXPECT_LT(large, small * 9) << small << " s, then " << large << " s";
    EXPECT_TRUE(logged("missing from the atlas and 23980 more")) << "the missing regions named, the rest counted";
}

// The tree of a file under its cap could cost gigabytes: "{}," is 3 bytes of
// text and 64 of tree. What a file may hold is counted before the tree is
// built: as much as a bound allows is a skeleton, one more is refused with
// the reason. The root object and the list holding the items are among the
// file's objects and values, and the root is its first level of nesting.
TEST_F(MediaSkeleton, CountsAreBoundedAtTheirEdges) {
    asset("any.atlas", atlasText(true));
    // `n` items in a list under `key` of the root, after `before` (members
    // of the root ending in a comma).
    auto list = [](const char* key, long n, const std::function<std::string(long)>& item, std::string before = "") {
        std::string out = "{" + before + "\"" + key + "\":[";
        for (long i = 0; i < n; ++i) {
            if (i > 0) out += ',';
            out += item(i);
        }
        return out + "]}";
    };
    auto bone = [](long i) { return "{\"name\":\"" + named("b", i) + "\"}"; };
    auto slot = [](long i) { return "{\"name\":\"" + named("s", i) + "\",\"bone\":\"root\"}"; };
    auto object = [](long) { return std::string("{}"); };
    auto zero = [](long) { return std::string("0"); };
    auto nested = [](int levels) {
        return "{\"events\":" + std::string(std::size_t(levels - 1), '[') + std::string(std::size_t(levels - 1), ']') +
               "}";
    };
    const std::string oneBone = "\"bones\":[{\"name\":\"root\"}],";
    struct Case {
        const char* file;
        std::string json;
        const char* refusal;  // null: a skeleton
    };
    const Case cases[] = {
        {"bones-10000.json", list("bones", 10000, bone), nullptr},
        {"bones-10001.json", list("bones", 10001, bone), "more than 10000 bones"},
        // Only objects are counted; the reader stops at anything else.
        {"bones-and-null.json", list("bones", 10001, [&](long i) { return i < 10000 ? bone(i) : "null"; }),
         "a bone without a name"},
        {"slots-10000.json", list("slots", 10000, slot, oneBone), nullptr},
        {"slots-10001.json", list("slots", 10001, slot, oneBone), "more than 10000 slots"},
        {"objects-100000.json", list("events", 100000 - 2, object), nullptr},
        {"objects-100001.json", list("events", 100001 - 2, object), "more than 100000 objects and lists"},
        {"values-1000000.json", list("events", 1000000 - 2, zero), nullptr},
        {"values-1000001.json", list("events", 1000001 - 2, zero), "more than 1000000 values"},
        {"levels-64.json", nested(64), nullptr},
        {"levels-65.json", nested(65), "more than 64 levels of nesting"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        asset(c.file, c.json);
        EXPECT_EQ(SkeletonNode::create(c.file, "any.atlas")->isEmpty(), c.refusal != nullptr);
        // Appended: GCC 12 at -O3 sees a false overlap (-Wrestrict) in
        // operator+(const char*, string&&).
        std::string refused = "'";
        refused += c.file;
        refused += "' is not valid skeleton JSON";
        if (c.refusal)
            EXPECT_TRUE(logged(refused + " (" + c.refusal + ")"));
        else
            EXPECT_FALSE(logged(refused));
    }
}

// Every draw-order key holds the order of every slot: the keys past the
// bound on their slots together are left out.
TEST_F(MediaSkeleton, DrawOrderKeysAreBounded) {
    asset("any.atlas", atlasText(true));
    Json j = rigJson(true);
    for (int i = 0; i < 2000; ++i) j["slots"].push_back({{"name", named("extra", i)}, {"bone", "root"}});
    Json keys = Json::array();
    for (int i = 0; i < 1000; ++i)
        keys.push_back({{"time", i * 0.01}, {"offsets", {{{"slot", "body"}, {"offset", 1}}}}});
    j["animations"]["reach"]["drawOrder"] = keys;
    asset("orders.json", j.dump());
    SkeletonNode* sk = SkeletonNode::create("orders.json", "any.atlas");
    ASSERT_FALSE(sk->isEmpty());
    EXPECT_TRUE(logged("draw order keys past 1000000 slots in all"));
    scene_->addChild(sk);
    sk->setAnimation(0, "reach", false);
    frames(3);
    EXPECT_EQ(sk->drawOrder()[0], "flag") << "the keys within the bound still apply";
}

// ---- textured triangles ----------------------------------------------------------

// Draws a fixed triangle list when visited.
class Triangles : public Node {
public:
    static Triangles* make(Texture* t, std::vector<TexturedVertex> v, std::vector<std::uint32_t> i) {
        auto* n = new Triangles;
        n->texture = t;
        n->vertices = std::move(v);
        n->indices = std::move(i);
        n->autorelease();
        return n;
    }
    void draw(Renderer& r, const Affine& toWorld) override {
        if (clip.width > 0) r.beginClip(toWorld, clip, getGlobalZOrder());
        r.drawTriangles(texture, vertices, indices, toWorld, getOpacity(), getColor(), blend, getGlobalZOrder());
        if (clip.width > 0) r.endClip();
    }
    Texture* texture = nullptr;
    std::vector<TexturedVertex> vertices;
    std::vector<std::uint32_t> indices;
    BlendFunc blend;
    Size clip;
};

TEST_F(MediaSkeleton, TexturedTrianglesMapTheirTexelsAffinely) {
    // A 2 x 2 picture of four colours drawn onto a 100 x 100 square turned
    // a quarter: the picture's top-left (red) lands at the square's
    // bottom-left.
    Texture* quad = TextureCache::instance().addImage(
        makeImage(2, 2, [](int x, int y) { return y == 0 ? (x == 0 ? kRed : kGreen) : (x == 0 ? kBlue : kYellow); }),
        "quadrants");
    std::vector<TexturedVertex> v = {{{0, 0}, {0, 0}}, {{0, 100}, {2, 0}}, {{100, 100}, {2, 2}}, {{100, 0}, {0, 2}}};
    Triangles* t = Triangles::make(quad, v, {0, 1, 2, 0, 2, 3, 0, 1, 99, 7});
    t->setPosition(200, 300);
    scene_->addChild(t);
    frames(1);
    expectColour(at(10, 10), kRed);
    expectColour(at(10, 90), kGreen);
    expectColour(at(90, 90), kYellow);
    expectColour(at(90, 10), kBlue);
    expectColour(at(-2, 50), rgba(0, 0, 0, 255));
    expectColour(at(102, 50), rgba(0, 0, 0, 255));

    // Tint and opacity multiply the picture; additive adds.
    Texture* grey = media_test::solidTexture("grey", 4, 4, rgba(200, 200, 200, 255));
    Triangles* lit = Triangles::make(grey, {{{0, 0}, {0, 0}}, {{50, 0}, {4, 0}}, {{0, 50}, {0, 4}}}, {0, 1, 2});
    lit->setPosition(400, 300);
    lit->setColor({255, 128, 0});
    lit->setOpacity(128);
    scene_->addChild(lit);
    Triangles* added = Triangles::make(grey, {{{0, 0}, {0, 0}}, {{50, 0}, {4, 0}}, {{0, 50}, {0, 4}}}, {0, 1, 2});
    added->setPosition(400, 300);
    added->setColor({0, 0, 255});
    added->blend = {BlendFactor::One, BlendFactor::One};
    scene_->addChild(added);
    frames(1);
    expectColour(at(210, 10), rgba(100, 50, 200, 255), 3);
    expectColour(at(260, 10), rgba(0, 0, 0, 255));

    // A copying blend replaces the covered pixels only; a clip bounds them.
    Sprite* white = Sprite::createWithTexture(media_test::solidTexture("white", 100, 100, rgba(255, 255, 255, 255)));
    white->setAnchorPoint({0, 0});
    white->setPosition(500, 300);
    scene_->addChild(white);
    Triangles* copy = Triangles::make(quad, v, {0, 1, 2});
    copy->blend = {BlendFactor::One, BlendFactor::Zero};
    copy->setPosition(500, 300);
    scene_->addChild(copy);
    Triangles* clipped = Triangles::make(quad, v, {0, 1, 2, 0, 2, 3});
    clipped->clip = {50, 100};
    clipped->setPosition(500, 450);
    scene_->addChild(clipped);
    frames(1);
    expectColour(at(310, 20), kRed);
    expectColour(at(380, 20), rgba(255, 255, 255, 255));
    expectColour(at(310, 170), kRed);
    expectColour(at(380, 170), rgba(0, 0, 0, 255));
}

}  // namespace
}  // namespace eng::test
