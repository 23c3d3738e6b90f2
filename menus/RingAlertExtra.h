// The dialog overlay: one class whose content is chosen by AlertIndexEx when
// it is built (recipe card, exit prompt, video offer, eat-or-serve choice,
// social panel, loading screen).
#pragma once

#include "engine/scene.h"

class RingAlertExtra : public eng::Layer {
public:
    // Reads AlertIndexEx now; the opener writes it first.
    static RingAlertExtra* create();
};
