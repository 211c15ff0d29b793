#pragma once
// The relief request after each message: while the main tab shows a map
// whose camera has a stage, with the relief look on, the world wrapping
// sideways and a relief installed, the tiles the camera shows that are
// neither decoded nor on their way are decoded in one job off the GUI
// thread; the answer comes back as ReliefTilesReady.
#include "gui/jobs/starters.hpp"

namespace corvane::ui {

JobStarter relief_tiles_starter();

}  // namespace corvane::ui
