#include "engine/particles.h"

#include <pugixml.hpp>

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "engine/files.h"
#include "engine/log.h"
#include "engine/renderer.h"
#include "engine/texture.h"

namespace eng {

namespace {

constexpr const char* kMarkerKey = "(particle marker)";
constexpr const char* kClockKey = "ParticleSystem.clock";
constexpr std::size_t kMaxPlistBytes = 8u * 1024 * 1024;

// A magenta ring with a cross: where a particle effect would play.
Texture* markerTexture() {
    TextureCache& cache = TextureCache::instance();
    if (cache.contains(kMarkerKey)) return cache.get(kMarkerKey);
    constexpr int n = 32;
    Image* img = Image::create(n, n);
    if (!img) return nullptr;
    auto& px = img->pixels();
    for (int y = 0; y < n; ++y) {
        for (int x = 0; x < n; ++x) {
            double dx = x + 0.5 - n / 2.0, dy = y + 0.5 - n / 2.0;
            double r = std::sqrt(dx * dx + dy * dy);
            bool ring = r > n / 2.0 - 3 && r < n / 2.0 - 0.5;
            bool cross = (std::abs(x - y) <= 1 || std::abs(x + y - (n - 1)) <= 1) && r < n / 2.0 - 3;
            if (!ring && !cross) continue;
            std::uint8_t* p = &px[std::size_t(y * n + x) * 4];
            p[0] = 255;
            p[1] = 0;
            p[2] = 255;
            p[3] = 200;
        }
    }
    return cache.addImage(img, kMarkerKey);
}

}  // namespace

ParticleSystem* ParticleSystem::create(const std::string& plistFile) {
    auto* ps = new ParticleSystem;
    ps->file_ = plistFile;
    ps->setAnchorPoint({0.5f, 0.5f});
    auto path = Files::instance().findAsset(plistFile);
    std::optional<std::string> text;
    if (path) text = Files::readAll(*path);
    if (!path || !text) {
        log("particles: missing file '%s'; the system has default settings", plistFile.c_str());
    } else if (text->size() > kMaxPlistBytes) {
        log("particles: '%s' is too large (%zu bytes); the system has default settings", plistFile.c_str(),
            text->size());
    } else {
        pugi::xml_document doc;
        pugi::xml_parse_result parsed = doc.load_buffer(text->data(), text->size());
        pugi::xml_node dict = doc.child("plist").child("dict");
        if (!parsed || !dict) {
            log("particles: '%s' is not a property list (%s); the system has default settings", plistFile.c_str(),
                parsed ? "no top-level dictionary" : parsed.description());
        } else {
            ps->loaded_ = true;
            for (pugi::xml_node key = dict.child("key"); key; key = key.next_sibling("key")) {
                pugi::xml_node value = key.next_sibling();
                std::string name = key.text().as_string();
                std::string kind = value.name();
                if (kind == "real" || kind == "integer") {
                    char* end = nullptr;
                    const char* s = value.text().as_string();
                    double v = std::strtod(s, &end);
                    if (end != s && std::isfinite(v)) ps->numbers_[name] = v;
                } else if (kind == "true" || kind == "false") {
                    ps->numbers_[name] = kind == "true" ? 1.0 : 0.0;
                } else if (kind == "string" && name == "textureFileName") {
                    ps->textureFile_ = value.text().as_string();
                }
            }
            if (auto d = ps->number("duration")) ps->duration_ = float(*d);
            if (auto m = ps->number("maxParticles")) ps->maxParticles_ = int(std::clamp(*m, 0.0, 1e6));
            if (auto l = ps->number("particleLifespan")) ps->lifespan_ = float(std::max(0.0, *l));
            if (auto r = ps->number("emissionRate"))
                ps->emissionRate_ = float(std::max(0.0, *r));
            else if (ps->lifespan_ > 0.f)
                ps->emissionRate_ = float(ps->maxParticles_) / ps->lifespan_;
        }
    }
    if (!ps->textureFile_.empty()) ps->texture_ = TextureCache::instance().get(ps->textureFile_);
    if (ps->duration_ >= 0.f) {
        ParticleSystem* self = ps;
        ps->schedule(
            [self](float dt) {
                self->elapsed_ += dt;
                if (!self->isActive()) self->unschedule(kClockKey);
            },
            kClockKey);
    }
    ps->autorelease();
    return ps;
}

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

bool ParticleSystem::isActive() const {
    if (duration_ < 0.f) return true;
    return elapsed_ < double(duration_) + double(lifespan_) - 1e-4;
}

void ParticleSystem::draw(Renderer& renderer, const Affine& nodeToWorld) {
    if (!isActive()) return;
    Size c = getContentSize();
    if (texture_ && texture_->pixelsWide() > 0) {
        Size t = texture_->contentSize();
        Affine m = nodeToWorld * Affine::translation((c.width - t.width) * 0.5f, (c.height - t.height) * 0.5f);
        renderer.drawQuad(texture_.get(), Rect({0, 0}, t), t, m, std::uint8_t(getOpacity() / 2), getColor(),
                          BlendFunc::alphaPremultiplied(), false, false, getGlobalZOrder());
    }
    if (Texture* marker = markerTexture()) {
        Size t = marker->contentSize();
        Affine m = nodeToWorld * Affine::translation((c.width - t.width) * 0.5f, (c.height - t.height) * 0.5f);
        renderer.drawQuad(marker, Rect({0, 0}, t), t, m, getOpacity(), BlendFunc::alphaPremultiplied(), false, false,
                          getGlobalZOrder());
    }
}

}  // namespace eng
