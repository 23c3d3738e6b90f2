#include "engine/grid.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>
#include <vector>

#include "engine/director.h"
#include "engine/log.h"
#include "engine/particles.h"
#include "engine/renderer.h"
#include "engine/skeleton.h"
#include "mesh_clip.h"
#include "texture_internal.h"

namespace eng {

GridNode* GridNode::create() {
    return createWith(new GridNode);
}

void GridNode::setWave(bool active, int gridX, int gridY, int waves, float amplitude, float phase) {
    active_ = active;
    gridX_ = std::clamp(gridX, 1, kMaxCells);
    gridY_ = std::clamp(gridY, 1, kMaxCells);
    waves_ = waves;
    amplitude_ = amplitude;
    phase_ = phase;
}

namespace {

// The eye of the screen's perspective: above the visible centre, at the
// distance from which a 60 degree view takes in the visible height.
double eyeDistance(Size visible) {
    return double(visible.height) * 0.5 / std::tan(std::numbers::pi / 6.0);
}

// A point lifted by `z` towards the eye at `eye` (eyeDistance), seen on the
// screen (both relative to the visible origin). Lifts near the eye are held
// short of it.
Vec2 seen(double x, double y, double z, Size visible, double eye) {
    z = std::min(z, eye * 0.9);
    const double k = eye / (eye - z), cx = visible.width * 0.5, cy = visible.height * 0.5;
    return {float(cx + (x - cx) * k), float(cy + (y - cy) * k)};
}

// Particles and skeletons draw beyond their content size.
bool drawsAnywhere(const Node* n) {
    return dynamic_cast<const ParticleSystem*>(n) || dynamic_cast<const SkeletonNode*>(n);
}

// The world box of what the visible subtree under `n` draws; `anywhere` when
// some of it may draw outside any box the nodes state.
void addBounds(const Node* n, const Affine& parentToWorld, Rect& box, bool& any, bool& anywhere) {
    if (!n->isVisible()) return;
    const Affine toWorld = parentToWorld * n->nodeToParent();
    if (drawsAnywhere(n)) anywhere = true;
    const Size s = n->getContentSize();
    if (s.width > 0.f && s.height > 0.f) {
        const Rect r = toWorld.apply(Rect(0, 0, s.width, s.height));
        box = any ? box.unionWith(r) : r;
        any = true;
    }
    for (const Node* kid : n->getChildren()) addBounds(kid, toWorld, box, any, anywhere);
}

}  // namespace

Vec2 GridNode::flatVertex(int i, int j, Size visible) const {
    return {visible.width * float(i) / float(gridX_), visible.height * float(j) / float(gridY_)};
}

float GridNode::liftOf(Vec2 flat) const {
    return std::sin(phase_ + (flat.x + flat.y) * 0.01f) * amplitude_;
}

float GridNode::vertexLift(int i, int j) const {
    if (!isDeforming()) return 0.f;
    return liftOf(flatVertex(i, j, director().getVisibleSize()));
}

Vec2 GridNode::vertexOnScreen(int i, int j) const {
    const Size vis = director().getVisibleSize();
    const Vec2 f = flatVertex(i, j, vis);
    const Vec2 origin = director().getVisibleOrigin();
    if (!isDeforming()) return origin + f;
    return origin + seen(f.x, f.y, liftOf(f), vis, eyeDistance(vis));
}

void GridNode::visit(Renderer& renderer, const Affine& parentToWorld) {
    if (!isVisible()) return;
    const Size vis = director().getVisibleSize();
    if (!isDeforming() || !(vis.width >= 1.f && vis.height >= 1.f)) {
        picture_ = nullptr;
        Node::visit(renderer, parentToWorld);
        return;
    }
    // What the children draw, on the screen, in whole pixels from the visible
    // origin, with a transparent pixel around it: the mesh's cells reach past
    // the picture, and sampling past its edge then reads nothing.
    const Vec2 origin = director().getVisibleOrigin();
    const Affine toWorld = parentToWorld * nodeToParent();
    Rect box;
    bool any = false, anywhere = false;
    for (const Node* kid : getChildren()) addBounds(kid, toWorld, box, any, anywhere);
    if (anywhere) box = Rect(origin, vis);
    if (!any && !anywhere) return;
    const double W = vis.width, H = vis.height;
    const double left = std::clamp(double(box.minX() - origin.x), 0.0, W);
    const double right = std::clamp(double(box.maxX() - origin.x), 0.0, W);
    const double bottom = std::clamp(double(box.minY() - origin.y), 0.0, H);
    const double top = std::clamp(double(box.maxY() - origin.y), 0.0, H);
    if (!(right > left) || !(top > bottom)) return;
    const int x0 = int(std::floor(left)) - 1, x1 = int(std::ceil(right)) + 1;
    const int y0 = int(std::floor(bottom)) - 1, y1 = int(std::ceil(top)) + 1;
    const int w = x1 - x0, h = y1 - y0;
    if (!picture_ || picture_->pixelsWide() != w || picture_->pixelsHigh() != h) {
        // A turning picture's box changes size from frame to frame: its
        // storage is reused.
        if (!picture_ || !RenderTextureAccess::resizeUnshared(*picture_, w, h)) picture_ = RenderTexture::create(w, h);
        if (!picture_ || picture_->pixelsWide() != w || picture_->pixelsHigh() != h) {
            picture_ = nullptr;
            Node::visit(renderer, parentToWorld);
            return;
        }
    }
    const float z = getGlobalZOrder();
    picture_->setGlobalZOrder(z);
    picture_->beginWithClear(0, 0, 0, 0);
    Node::visit(renderer, Affine::translation(-(origin.x + float(x0)), -(origin.y + float(y0))) * parentToWorld);
    picture_->end();

    // The cells over the picture, each as two triangles cut to the picture.
    const double cw = W / gridX_, ch = H / gridY_;
    const int i0 = std::clamp(int(std::floor(x0 / cw)), 0, gridX_ - 1);
    const int i1 = std::clamp(int(std::ceil(x1 / cw)), 1, gridX_);
    const int j0 = std::clamp(int(std::floor(y0 / ch)), 0, gridY_ - 1);
    const int j1 = std::clamp(int(std::ceil(y1 / ch)), 1, gridY_);
    const int across = i1 - i0 + 1;
    std::vector<mesh::Corner> corners;
    corners.reserve(std::size_t(across) * std::size_t(j1 - j0 + 1));
    const double eye = eyeDistance(vis);
    for (int j = j0; j <= j1; ++j)
        for (int i = i0; i <= i1; ++i) {
            // vertexOnScreen's point less the origin, to the last bit.
            const Vec2 f = flatVertex(i, j, vis), s = origin + seen(f.x, f.y, liftOf(f), vis, eye);
            corners.push_back({f.x, f.y, s.x - origin.x, s.y - origin.y});
        }
    auto at = [&](int i, int j) -> const mesh::Corner& {
        return corners[std::size_t(j - j0) * std::size_t(across) + std::size_t(i - i0)];
    };
    std::vector<TexturedVertex> vertices;
    std::vector<std::uint32_t> indices;
    const std::size_t cells = std::size_t(i1 - i0) * std::size_t(j1 - j0);
    vertices.reserve(cells * 6);
    indices.reserve(cells * 6);
    mesh::Polygon poly;
    for (int j = j0; j < j1; ++j)
        for (int i = i0; i < i1; ++i) {
            const mesh::Corner &a = at(i, j), &b = at(i + 1, j), &c = at(i + 1, j + 1), &d = at(i, j + 1);
            for (const auto& tri : {std::array{a, b, d}, std::array{b, c, d}}) {
                poly.assign(tri.begin(), tri.end());
                mesh::keepInside(poly, x0, y0, x1, y1);
                mesh::appendFan(poly, mesh::StoredAt{double(x0), double(y0)}, vertices, indices);
            }
        }
    renderer.drawTriangles(picture_->getTexture(), std::move(vertices), std::move(indices),
                           Affine::translation(origin.x, origin.y), 255, Color3B{}, BlendFunc::alphaPremultiplied(), z);
}

namespace {

class Waves3D : public TimedAction {
public:
    Waves3D(float duration, int gx, int gy, int waves, float amplitude)
        : TimedAction(duration), gx_(gx), gy_(gy), waves_(waves), amplitude_(amplitude) {}

    void start(Node* target) override {
        TimedAction::start(target);
        grid_ = dynamic_cast<GridNode*>(target);
        if (!grid_) {
            log("waves3D: the target is not a grid node; nothing to deform");
            return;
        }
        turn_ = grid_->takeWaveTurn();
        grid_->setWave(true, gx_, gy_, waves_, amplitude_, 0.f);
    }

    void update(float t) override {
        if (!current()) return;
        // Each wave is one full sine turn, so the lift is back at zero when t = 1; with 5 waves
        // the first peak comes at t = 0.05.
        float phase = t * float(std::numbers::pi) * float(waves_) * 2.f;
        grid_->setWave(true, gx_, gy_, waves_, amplitude_, phase);
    }

    // Losing the turn ends the action early; on a target that is no grid node it runs its full
    // time without effect.
    bool isDone() const override { return TimedAction::isDone() || (grid_ && !current()); }

    void stop() override {
        if (current()) grid_->setWave(false, gx_, gy_, waves_, 0.f, 0.f);
        TimedAction::stop();
    }

private:
    bool current() const { return grid_ && grid_->isWaveTurn(turn_); }
    GridNode* grid_ = nullptr;
    std::uint64_t turn_ = 0;
    int gx_, gy_, waves_;
    float amplitude_;
};

}  // namespace

namespace act {
Action* waves3D(float duration, int gridX, int gridY, int waves, float amplitude) {
    auto* a = new Waves3D(duration, gridX, gridY, waves, amplitude);
    a->autorelease();
    return a;
}
}  // namespace act

}  // namespace eng
