#pragma once
// The product's logos as image handles, one pair per process: the start
// views and the map's watermark draw the same handles, so the painter
// decodes each logo once.
#include <optional>

#include "tk/image.hpp"

namespace corvane::ui {

class ProductProfile;

struct LogoHandles {
  tk::ImageHandle light, dark;
};
// Made from the first profile that asks; none when it has no logos. A
// profile with a single logo uses it in both themes.
const std::optional<LogoHandles>& shared_logo_handles(const ProductProfile& profile);

}  // namespace corvane::ui
