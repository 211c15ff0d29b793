#pragma once
// The two fixed client-side texts of the static site: the stylesheet and
// the index page's search script.
#include <string>
#include <string_view>

namespace corvane {

// The whole of "style.css".
std::string_view site_stylesheet();

// The search script that follows the index's "<script>" line, ending with
// "</script>". Its fold table and mark ranges are those of strip_diacritics,
// so a typed query folds as the index keys were folded.
std::string site_search_script();

}  // namespace corvane
