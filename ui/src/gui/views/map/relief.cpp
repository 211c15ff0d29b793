#include "gui/views/map/relief.hpp"

#include "i18n/text_args.hpp"

namespace corvane::ui {

std::string relief_download_label() { return lookup_text_with_args("map.look_relief_install", {{"mb", "5"}}); }

}  // namespace corvane::ui
