/*
 * Lists the window's messages once, as a macro over U (no payload), P (payload types) and N (type
 * and name pairs), and hands that list to CV_DECLARE_MSGS to declare them as the WindowMsgs group.
 */
#pragma once
#include <vector>

#include "gui/app/messages/owner.hpp"
#include "gui/app/messages/types.hpp"
#include "gui/app/window_preset.hpp"
#include "tk/geometry.hpp"

namespace corvane::ui {

// In the order the window handler lists them. Sizes are logical.
#define CORVANE_MSGS_WINDOW(U, P, N)                                       \
  P(WindowResized, tk::Size)                                               \
  U(RemeasureWindow)                                                       \
  P(WindowPresetPicked, WindowPreset)                                      \
  P(WindowCustomW, std::string)                                            \
  P(WindowCustomH, std::string)                                            \
  U(WindowApply)                                                           \
  N(WindowMetrics, (float, scale), (std::optional<tk::Size>, monitor))     \
  N(WindowMaximizedIs, (bool, maximized), (tk::Size, logical))             \
  U(WindowPendingTimeout)                                                  \
  P(WindowScale, float)                                                    \
  P(FirstFramePrepared, Shared<std::vector<tk::SizedFont>>)

// Defined just for the declaration below and undefined right after it, so another message header,
// such as the wrappers' one, can set its own group name in the same translation unit.
#define CV_GROUP_NAME WindowMsgs
CV_DECLARE_MSGS(WindowMsgs, CORVANE_MSGS_WINDOW)
#undef CV_GROUP_NAME

}  // namespace corvane::ui
