#pragma once
// What the map's geometry job says of the portrait it was asked for: not
// asked for (the tab keeps the one it has), none could be made (the tab's
// portrait goes), or the portrait. Carried by MapGeometryReady.
#include <memory>

#include "gui/app/messages/define.hpp"
#include "gui/app/messages/records.hpp"
#include "gui/app/messages/types.hpp"

namespace corvane::ui {

CV_ENUM(PortraitState, NotRequested, None, Made)

// `portrait` is set exactly when the state is Made.
CV_STRUCT_N(PortraitOutcome,
            using State = PortraitState;
            static PortraitOutcome not_requested() { return PortraitOutcome{}; }
            static PortraitOutcome none() {
              PortraitOutcome o;
              o.state = State::None;
              return o;
            }
            static PortraitOutcome made(Shared<Portrait> p) {
              PortraitOutcome o;
              o.state = State::Made;
              o.portrait = std::move(p);
              return o;
            },
            (PortraitState, state), (Shared<Portrait>, portrait))

}  // namespace corvane::ui
