// Grid nodes: a container whose children are drawn through a grid that a
// grid effect (3D waves) deforms.
#pragma once

#include <cstdint>

#include "engine/action.h"
#include "engine/node.h"

namespace eng {

class GridNode : public Node {
public:
    static GridNode* create();
    // Current wave parameters (amplitude 0 = flat).
    bool isDeforming() const { return amplitude_ > 0.f && active_; }
    float waveAmplitude() const { return amplitude_; }
    void setWave(bool active, int gridX, int gridY, int waves, float amplitude, float phase);
    float wavePhase() const { return phase_; }
    int waveCount() const { return waves_; }
    // Which wave drives the grid: each started wave takes a new turn and
    // only the latest one may change or flatten the grid.
    std::uint64_t takeWaveTurn() { return ++waveTurn_; }
    bool isWaveTurn(std::uint64_t turn) const { return turn == waveTurn_; }
    void visit(Renderer& renderer, const Affine& parentToWorld) override;

private:
    std::uint64_t waveTurn_ = 0;
    bool active_ = false;
    int gridX_ = 1, gridY_ = 1, waves_ = 0;
    float amplitude_ = 0.f, phase_ = 0.f;
};

namespace act {
// Runs on a GridNode; a new wave started while one runs replaces it: the
// older wave stops driving the grid at once and finishes (it is removed from
// the node's running actions at the next action phase), the newer one runs
// its full duration and flattens the grid when it ends.
Action* waves3D(float duration, int gridX, int gridY, int waves, float amplitude);
}  // namespace act

}  // namespace eng
