// Grid nodes: a container whose children are drawn through a grid that a
// grid effect (3D waves) deforms.
#pragma once

#include <cstdint>

#include "engine/action.h"
#include "engine/node.h"
#include "engine/ref.h"
#include "engine/render_texture.h"

namespace eng {

// The grid spans the visible rectangle of the screen in gridX x gridY cells,
// whatever the node's place: a wave lifts every vertex (x, y) of it (screen
// points from the visible origin) to
//     z = sin(phase + (x + y) * 0.01) * amplitude
// and the screen's perspective shows the lifted grid: an eye above the
// visible centre at height / 2 / tan(30 degrees), so that z = 0 is the screen
// itself. While a wave runs the children are drawn into an offscreen picture
// of their bounds on the screen and that picture through the mesh; flat, they
// are drawn as any node's children.
class GridNode : public Node {
public:
    static GridNode* create();
    // Current wave parameters (amplitude 0 = flat).
    bool isDeforming() const { return amplitude_ > 0.f && active_; }
    float waveAmplitude() const { return amplitude_; }
    void setWave(bool active, int gridX, int gridY, int waves, float amplitude, float phase);
    float wavePhase() const { return phase_; }
    int waveCount() const { return waves_; }
    int gridX() const { return gridX_; }
    int gridY() const { return gridY_; }
    // Vertex (i, j) of the grid, 0 <= i <= gridX, 0 <= j <= gridY: its height
    // above the screen and where it is seen (world), as drawn now.
    float vertexLift(int i, int j) const;
    Vec2 vertexOnScreen(int i, int j) const;
    // Which wave drives the grid: each started wave takes a new turn and
    // only the latest one may change or flatten the grid.
    std::uint64_t takeWaveTurn() { return ++waveTurn_; }
    bool isWaveTurn(std::uint64_t turn) const { return turn == waveTurn_; }
    void visit(Renderer& renderer, const Affine& parentToWorld) override;

    // More cells than this along a side are drawn as this many.
    static constexpr int kMaxCells = 256;

private:
    // Vertex (i, j) flat, from the visible origin, over a visible area of
    // `visible`; and its lift while the wave runs.
    Vec2 flatVertex(int i, int j, Size visible) const;
    float liftOf(Vec2 flat) const;
    std::uint64_t waveTurn_ = 0;
    bool active_ = false;
    int gridX_ = 1, gridY_ = 1, waves_ = 0;
    float amplitude_ = 0.f, phase_ = 0.f;
    // The children's picture while a wave runs, kept from frame to frame.
    RefPtr<RenderTexture> picture_;
};

namespace act {
// Runs on a GridNode; a new wave started while one runs replaces it: the
// older wave stops driving the grid at once and finishes (it is removed from
// the node's running actions at the next action phase), the newer one runs
// its full duration and flattens the grid when it ends.
Action* waves3D(float duration, int gridX, int gridY, int waves, float amplitude);
}  // namespace act

}  // namespace eng
