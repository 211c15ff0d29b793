#pragma once
// Building the toolkit application of the window and running it.
#include <cstdint>
#include <expected>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "gui/app/profile.hpp"
#include "tk/application.hpp"

namespace corvane::ui {

struct WindowOptions {
  std::shared_ptr<const ProductProfile> profile;
  std::optional<tk::WindowIcon> icon;  // none: the system's default
  // Font files (TrueType or OpenType) the window may name; "Inter" is the
  // default family. Read in place: the bytes must live as long as the
  // program (the embedded assets do).
  std::vector<std::span<const std::uint8_t>> fonts;
};

// Runs the window until it closes. The error text when the window could not
// be created or run.
std::expected<void, std::string> run_window(const WindowOptions& options);

}  // namespace corvane::ui
