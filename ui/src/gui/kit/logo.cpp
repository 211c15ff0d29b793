/*
 * Builds the process's one pair of logo handles under std::call_once, so threads racing for the
 * first call wait until the pair is ready.
 */
#include "gui/kit/logo.hpp"

#include <mutex>
#include <vector>

#include "gui/app/profile.hpp"

namespace corvane::ui {

const std::optional<LogoHandles>& shared_logo_handles(const ProductProfile& profile) {
  static std::once_flag once;
  static std::optional<LogoHandles> handles;
  std::call_once(once, [&profile] {
    const std::vector<LogoImage> logos = profile.logo_images();
    // Returning counts as done, so later calls get nullopt too, whatever their profile.
    if (logos.empty()) return;
    auto handle = [](const LogoImage& logo) {
      return tk::ImageHandle::from_bytes(std::vector<std::uint8_t>(logo.png.begin(), logo.png.end()));
    };
    handles = LogoHandles{handle(logos.front()), handle(logos.size() > 1 ? logos[1] : logos.front())};
  });
  return handles;
}

}  // namespace corvane::ui
