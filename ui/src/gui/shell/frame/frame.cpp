#include "gui/shell/frame/frame.hpp"

namespace corvane::ui {

tk::Element shell_frame_view(ShellFrameInput input) { return std::move(input.content); }

}  // namespace corvane::ui
