#pragma once
// Filling the placeholders of looked-up texts and choosing plural forms.
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace corvane {

// One placeholder name (without braces) and the value that replaces it.
using TextArg = std::pair<std::string, std::string>;
using TextArgs = std::vector<TextArg>;

enum class PluralCategory : std::uint8_t { One, Few, Many };

// "one", "few" or "many".
std::string_view plural_suffix(PluralCategory category);

// The plural form of `count` in `language` (Few only for exactly "pl").
PluralCategory plural_category(std::string_view language, std::uint64_t count);

// `text` with every "{name}" replaced, argument by argument in list order.
std::string fill_placeholders(std::string text, const TextArgs& args);

// The count in decimal with the digit grouping of `language`.
std::string format_count(std::string_view language, std::uint64_t count);
// The same in the current language.
std::string format_count(std::uint64_t count);

// lookup_text of `key` with its placeholders filled.
std::string lookup_text_with_args(std::string_view key, const TextArgs& args);

// The text of `base_key` + "_one" / "_few" / "_many" as `count` selects it in
// the current language, with "{n}" filled by the grouped count, then `args`.
std::string lookup_plural_text(std::string_view base_key, std::uint64_t count,
                               const TextArgs& args = {});

}  // namespace corvane
