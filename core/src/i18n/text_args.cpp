/*
 * Completes looked-up texts: a count picks the plural key and is grouped for the language, then
 * the placeholders are filled. lookup_plural_text combines these steps with the current language
 * from the locale tables.
 */
#include "i18n/text_args.hpp"

#include <charconv>

#include "i18n/locale.hpp"

namespace corvane {

std::string_view plural_suffix(PluralCategory category) {
  switch (category) {
    case PluralCategory::One: return "one";
    case PluralCategory::Few: return "few";
    // Many shares the final return, so the function yields a suffix for any value.
    case PluralCategory::Many: break;
  }
  return "many";
}

PluralCategory plural_category(std::string_view language, std::uint64_t count) {
  if (count == 1) return PluralCategory::One;
  if (language == "pl") {
    std::uint64_t last = count % 10;
    std::uint64_t last_two = count % 100;
    // In Polish 22 is Few, but 12 to 14 and 112 to 114 are Many; so are 0 and 21.
    if (last >= 2 && last <= 4 && (last_two < 12 || last_two > 14)) return PluralCategory::Few;
  }
  return PluralCategory::Many;
}

std::string fill_placeholders(std::string text, const TextArgs& args) {
  // Each argument searches the result of the one before, so a placeholder inside an inserted value
  // is filled if its name comes later in the list.
  for (const auto& [name, value] : args) {
    std::string placeholder = "{" + name + "}";
    std::size_t found = text.find(placeholder);
    if (found == std::string::npos) continue;
    std::string out;
    out.reserve(text.size() + value.size());
    std::size_t pos = 0;
    while (found != std::string::npos) {
      out.append(text, pos, found - pos);
      out += value;
      // Continuing after the placeholder in the old text means a value containing its own
      // placeholder is not expanded again.
      pos = found + placeholder.size();
      found = text.find(placeholder, pos);
    }
    out.append(text, pos, std::string::npos);
    text = std::move(out);
  }
  return text;
}

std::string format_count(std::string_view language, std::uint64_t count) {
  char digits[24];
  auto [end, ec] = std::to_chars(digits, digits + sizeof digits, count);
  (void)ec;  // 24 bytes always hold a 64-bit number
  std::string_view plain(digits, static_cast<std::size_t>(end - digits));

  std::string_view separator = ",";
  // The fewest digits that get separators: with 5, 1234 stays whole and 12345 is grouped.
  std::size_t grouped_from = 4;
  if (language == "pl") {
    separator = "\u00A0";
    grouped_from = 5;
  } else if (language == "fr") {
    separator = "\u202F";
  } else if (language == "de") {
    separator = ".";
  } else if (language == "es") {
    separator = ".";
    grouped_from = 5;
  }
  if (plain.size() < grouped_from) return std::string(plain);

  std::string out;
  out.reserve(plain.size() + (plain.size() / 3) * separator.size());
  for (std::size_t i = 0; i < plain.size(); ++i) {
    std::size_t after = plain.size() - i;
    // Counts the digits still to write: 12345 gets its separator before the 3, while `i > 0` keeps
    // 123456 from starting with one.
    if (i > 0 && after % 3 == 0) out += separator;
    out += plain[i];
  }
  return out;
}

std::string format_count(std::uint64_t count) { return format_count(current_language(), count); }

std::string lookup_text_with_args(std::string_view key, const TextArgs& args) {
  return fill_placeholders(lookup_text(key), args);
}

std::string lookup_plural_text(std::string_view base_key, std::uint64_t count,
                               const TextArgs& args) {
  LanguageCode language = current_language();
  PluralCategory category = plural_category(language, count);
  TextArgs all;
  all.reserve(args.size() + 1);
  // Placed first, so the count fills "{n}" before an argument of the same name could.
  all.emplace_back("n", format_count(language, count));
  all.insert(all.end(), args.begin(), args.end());
  std::string key(base_key);
  key += "_";
  key += plural_suffix(category);
  return lookup_text_with_args(key, all);
}

}  // namespace corvane
