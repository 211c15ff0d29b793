#pragma once
// The home screen's pictures and headings: the backdrop under every face,
// the brand header with the product's logo, and the person tile.
#include <optional>
#include <string>

#include "gui/app/message.hpp"
#include "gui/kit/logo.hpp"
#include "tk/column.hpp"
#include "tk/element.hpp"
#include "tk/image.hpp"

namespace corvane::ui {

class ProductProfile;

// The backdrop picture of a theme (1920 × 1120, with alpha), made into an
// image handle once per process.
const tk::ImageHandle& home_backdrop_image(bool dark);
// The backdrop covering the whole area: proportions kept, overflow cropped.
tk::Element home_backdrop(bool dark);

// The profile's light and dark logos as image handles, made on first use and
// shared by every start view and the map's watermark (shared_logo_handles).
const std::optional<LogoHandles>& shell_logo_handles(const ProductProfile& profile);

// Logo (210 wide, by theme; left out without logos), the title (Fraunces
// semibold 30) and the accent bar, centred, spacing 14: callers append more.
tk::Column home_brand_header(const ProductProfile& profile, bool dark, std::string title);

// A 264-wide card button: the name's initials in a round badge, the caption
// over the name, and "›"; sends `message`.
tk::Element home_tile_button(std::string caption, std::string name, Message message);

}  // namespace corvane::ui
