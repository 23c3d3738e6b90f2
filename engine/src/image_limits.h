// Size limits for pictures, with every other bound on what a file costs.
#pragma once

#include "asset_limits.h"
