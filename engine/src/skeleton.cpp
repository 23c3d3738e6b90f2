#include "engine/skeleton.h"

#include "engine/files.h"
#include "engine/log.h"
#include "engine/renderer.h"
#include "engine/texture.h"
#include "json_keys.h"

namespace eng {

namespace {

constexpr std::size_t kMaxSkeletonBytes = 32u * 1024 * 1024;
constexpr const char* kMarkerKey = "(skeleton marker)";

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

SkeletonNode* SkeletonNode::create(const std::string& jsonFile, const std::string& atlasFile, float scale) {
    auto* node = new SkeletonNode;
    node->json_ = jsonFile;
    node->atlas_ = atlasFile;
    node->scale_ = scale;
    auto jsonPath = Files::instance().findAsset(jsonFile);
    auto atlasPath = Files::instance().findAsset(atlasFile);
    std::optional<std::string> text;
    if (jsonPath) text = Files::readAll(*jsonPath);
    if (!jsonPath || !text) {
        log("skeleton: missing file '%s'; the skeleton is empty", jsonFile.c_str());
    } else if (!atlasPath) {
        log("skeleton: missing atlas '%s' for '%s'; the skeleton is empty", atlasFile.c_str(), jsonFile.c_str());
    } else if (text->size() > kMaxSkeletonBytes) {
        log("skeleton: '%s' is too large (%zu bytes); the skeleton is empty", jsonFile.c_str(), text->size());
    } else if (auto names = json::objectKeys(*text, {"animations"})) {
        node->names_ = std::move(*names);
        node->empty_ = false;
    } else if (json::objectKeys(*text, {})) {
        // Valid, without animations.
        node->empty_ = false;
    } else {
        log("skeleton: '%s' is not valid skeleton JSON; the skeleton is empty", jsonFile.c_str());
    }
    node->autorelease();
    return node;
}

void SkeletonNode::setAnimation(int track, const std::string& name, bool loop) {
    if (track != 0) {
        log("skeleton: track %d is not supported (only track 0)", track);
        return;
    }
    if (!empty_) {
        bool known = false;
        for (const auto& n : names_) known = known || n == name;
        if (!known) {
            log("skeleton: animation '%s' not found in '%s'", name.c_str(), json_.c_str());
            return;
        }
    }
    current_ = name;
    loop_ = loop;
}

void SkeletonNode::draw(Renderer& renderer, const Affine& nodeToWorld) {
    Texture* marker = markerTexture();
    if (!marker) return;
    Size t = marker->contentSize();
    // Standing on the node's position, as a skeleton's root bone does.
    Affine m = nodeToWorld * Affine::scale(scale_, scale_) * Affine::translation(-t.width * 0.5f, 0.f);
    renderer.drawQuad(marker, Rect({0, 0}, t), t, m, getOpacity(), getColor(), BlendFunc::alphaPremultiplied(), false,
                      false, getGlobalZOrder());
}

}  // namespace eng
