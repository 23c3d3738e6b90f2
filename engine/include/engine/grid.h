// Grid nodes: a container whose children are drawn through a grid that a
// grid effect (3D waves) deforms.
#pragma once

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
    void visit(Renderer& renderer, const Affine& parentToWorld) override;

private:
    bool active_ = false;
    int gridX_ = 1, gridY_ = 1, waves_ = 0;
    float amplitude_ = 0.f, phase_ = 0.f;
};

namespace act {
// Runs on a GridNode; a new wave started while one runs replaces it.
Action* waves3D(float duration, int gridX, int gridY, int waves, float amplitude);
}  // namespace act

}  // namespace eng
