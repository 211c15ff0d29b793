#pragma once
// The relief download button's text, shared by the map side panel and the
// settings dialog's map card.
#include <string>

namespace corvane::ui {

// "Download terrain relief (5 MB)" in English.
std::string relief_download_label();

}  // namespace corvane::ui
