/*
 * Draws a node's subtree with a wave shown as a pulsing scale, and supplies the timed action that
 * drives it. The action writes amplitude and phase through setWave, and visit turns them into a
 * scale when it next draws. A turn number taken at start decides whether an action may still write
 * to the node, so one that lost its turn leaves the wave alone.
 */
#include "engine/grid.h"

#include <cmath>
#include <numbers>

#include "engine/director.h"
#include "engine/log.h"
#include "engine/renderer.h"

namespace eng {

GridNode* GridNode::create() {
    return createWith(new GridNode);
}

void GridNode::setWave(bool active, int gridX, int gridY, int waves, float amplitude, float phase) {
    active_ = active;
    gridX_ = gridX;
    gridY_ = gridY;
    waves_ = waves;
    amplitude_ = amplitude;
    phase_ = phase;
}

void GridNode::visit(Renderer& renderer, const Affine& parentToWorld) {
    if (!isDeforming()) {
        Node::visit(renderer, parentToWorld);
        return;
    }
    // The waves lift the picture towards the viewer and back; drawn without
    // a mesh, the lift shows as a scale about the screen centre, as the
    // perspective of a 60 degree view would.
    Size vis = director().getVisibleSize();
    Vec2 centre = director().getVisibleOrigin() + Vec2{vis.width * 0.5f, vis.height * 0.5f};
    float eye = vis.height * 0.5f / std::tan(float(std::numbers::pi) / 6.f);
    float z = std::sin(phase_) * amplitude_;
    // With a visible height of 600, eye is about 520, and a lift of 100 gives k = 520 / 420, about
    // 1.24. A lift that reaches the eye would divide by zero or flip the picture, so k stays 1
    // there.
    float k = eye > z + 1.f ? eye / (eye - z) : 1.f;
    Affine lift =
        Affine::translation(centre.x, centre.y) * Affine::scale(k, k) * Affine::translation(-centre.x, -centre.y);
    // lift stands on the left so that it acts after the parent transform, in the coordinates the
    // screen centre is given in.
    Node::visit(renderer, lift * parentToWorld);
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
