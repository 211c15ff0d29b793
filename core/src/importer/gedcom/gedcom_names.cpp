#include "importer/gedcom/gedcom_names.hpp"

#include <algorithm>
#include <vector>

#include "exporter/gedcom_text.hpp"
#include "importer/gedcom/gedcom_lines.hpp"
#include "text.hpp"

namespace corvane {

namespace {

std::string ascii_lower(std::string_view s) {
  std::string out(s);
  for (char& c : out)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return out;
}

bool present_and_not_blank(OptionalTextRef s) { return s && !text::is_blank(*s); }

// Slashes as spaces, words joined by single spaces.
std::string display_form(std::string_view value) {
  std::string out;
  for (std::string_view word : text::split_white_space(value)) {
    // A slash only ever stands between words.
    std::size_t start = 0;
    while (start <= word.size()) {
      std::size_t slash = std::min(word.find('/', start), word.size());
      if (slash > start) {
        if (!out.empty()) out.push_back(' ');
        out.append(word.substr(start, slash - start));
      }
      start = slash + 1;
    }
  }
  return out;
}

// A NAME without slashes (valid GEDCOM, "John Smith") names its surname
// by its last word; the words before it are the given names.
std::optional<std::string> slashless_surname(std::string_view value) {
  if (value.find('/') != std::string_view::npos) return std::nullopt;
  const std::vector<std::string_view> words = text::split_white_space(value);
  if (words.size() < 2) return std::nullopt;
  return std::string(words.back());
}

// The trimmed text before the first slash, when there is a slash and it is
// not empty; without slashes every word but a last one.
std::optional<std::string> given_before_slash(std::string_view value) {
  std::size_t slash = value.find('/');
  if (slash == std::string_view::npos) {
    const std::vector<std::string_view> words = text::split_white_space(value);
    if (words.empty()) return std::nullopt;
    if (words.size() == 1) return std::string(words[0]);
    std::string given(words[0]);
    for (std::size_t i = 1; i + 1 < words.size(); ++i) given.append(" ").append(words[i]);
    return given;
  }
  std::string_view given = text::trim(value.substr(0, slash));
  if (given.empty()) return std::nullopt;
  return std::string(given);
}

// What follows the surname's closing slash ("John /Smith/ Jr."), trimmed:
// the suffix, when not empty.
std::optional<std::string> suffix_after_surname(std::string_view value) {
  std::size_t first = value.find('/');
  std::size_t last = value.rfind('/');
  if (first == std::string_view::npos || last == first) return std::nullopt;
  std::string_view suffix = text::trim(value.substr(last + 1));
  if (suffix.empty()) return std::nullopt;
  return std::string(suffix);
}

// The text strictly between the first slash and the `last`-th one.
std::optional<std::string_view> between_slashes(std::string_view value, bool up_to_last) {
  std::size_t first = value.find('/');
  if (first == std::string_view::npos) return std::nullopt;
  std::size_t second = up_to_last ? value.rfind('/') : value.find('/', first + 1);
  if (second == std::string_view::npos || second <= first) return std::nullopt;
  return value.substr(first + 1, second - first - 1);
}

// The given name: GIVN, unless the NAME line writes more given words that
// begin with it ("Joseph Tag /Torture/" beside GIVN Joseph): those words
// are the name as written, and a GIVN shorter than them would drop "Tag".
std::optional<std::string> given_of(const std::optional<std::string>& givn, std::optional<std::string_view> value) {
  std::optional<std::string> written = value ? given_before_slash(*value) : std::nullopt;
  if (!givn) return written;
  if (!written || value->find('/') == std::string_view::npos) return givn;
  const auto want = text::split_white_space(*givn);
  const auto have = text::split_white_space(*written);
  if (want.empty() || have.size() <= want.size() || !std::equal(want.begin(), want.end(), have.begin())) return givn;
  return written;
}

std::optional<std::string> kept_unless_blank(const std::optional<std::string>& s) {
  return present_and_not_blank(s) ? s : std::nullopt;
}

// SURN may list a name's surnames with commas between them ("Garner,
// Zieliński" for /Garner von Zieliński/): that list is an index form, and
// the surname is the one the NAME line writes between its slashes, when it
// writes one.
std::optional<std::string> surname_beside_listed_surn(std::string_view surn, std::string_view value) {
  if (surn.find(',') == std::string_view::npos) return std::nullopt;
  auto inner = between_slashes(value, true);
  if (!inner) return std::nullopt;
  std::string_view trimmed = text::trim(*inner);
  if (trimmed.empty()) return std::nullopt;
  return std::string(trimmed);
}

}  // namespace

std::string name_display_form(std::string_view value) { return display_form(value); }

std::string surname_part(std::string_view text) {
  auto inner = between_slashes(text, true);
  return std::string(text::trim(inner ? *inner : text));
}

std::optional<std::string> raw_name_surname(const RawNameRecord& name) {
  if (name.surn && name.value)
    if (auto written = surname_beside_listed_surn(*name.surn, *name.value)) return written;
  if (name.surn) return text::is_blank(*name.surn) ? std::nullopt : name.surn;
  if (!name.value) return std::nullopt;
  auto inner = between_slashes(*name.value, true);
  if (!inner) return std::nullopt;
  std::string_view trimmed = text::trim(*inner);
  if (trimmed.empty()) return std::nullopt;
  return std::string(trimmed);
}

bool is_maiden_name_type(const RawNameRecord& name) {
  if (!name.type) return false;
  const std::string type = ascii_lower(*name.type);
  return type.find("maiden") != std::string::npos || type == "birth name" || type == "birth";
}

bool is_married_name_type(const RawNameRecord& name) {
  return name.type && ascii_lower(*name.type).find("married") != std::string::npos;
}

std::optional<std::string> name_tag_surname(const GedcomNode& individual, std::string_view tag) {
  const GedcomNode* name = individual.child("NAME");
  if (name == nullptr) return std::nullopt;
  for (const GedcomNode& sub : name->children) {
    if (!sub.tag.starts_with('_') || !ascii_equal_ignoring_case(sub.tag, tag)) continue;
    if (sub.value.empty()) return std::nullopt;
    std::string surname = surname_part(sub.value);
    if (surname.empty()) return std::nullopt;
    return surname;
  }
  return std::nullopt;
}

PersonName assemble_person_name(const GedcomNode& individual, const std::vector<RawNameRecord>* raw) {
  PersonName name;
  std::optional<std::string> married;  // the married surname candidate
  bool first_is_maiden = false, first_is_married = false;

  // Step 1: the first NAME as the reader has it.
  if (const GedcomNode* node = individual.child("NAME")) {
    const std::string_view value = node->value;
    if (!value.empty()) name.full = display_form(value);
    name.given = given_of(child_text(*node, "GIVN"), value);
    name.surname = child_text(*node, "SURN");
    if (name.surname)
      if (auto written = surname_beside_listed_surn(*name.surname, value)) name.surname = std::move(written);
    if (!name.surname) {
      // The reader's own SURN rule first (first to second slash, as
      // written), then the import's (first to last slash, trimmed).
      auto inner = between_slashes(value, false);
      if (inner && !inner->empty()) {
        name.surname = std::string(*inner);
      } else if (auto wider = between_slashes(value, true); wider && !text::trim(*wider).empty()) {
        name.surname = std::string(text::trim(*wider));
      } else {
        name.surname = slashless_surname(value);
      }
    }
    name.nickname = child_text_unless_blank(*node, "NICK");
    name.prefix = child_text_unless_blank(*node, "NPFX");
    name.suffix = child_text_unless_blank(*node, "NSFX");
    if (!name.suffix) name.suffix = suffix_after_surname(value);
    name.surname_prefix = child_text_unless_blank(*node, "SPFX");
  }
  name.maiden = name_tag_surname(individual, "_MAIDEN");
  married = name_tag_surname(individual, "_MARNM");
  bool has_maiden_marker = name.maiden.has_value();

  // Step 2: the raw NAME structures, when the scan kept any.
  if (raw != nullptr && !raw->empty()) {
    const RawNameRecord& first = raw->front();
    if (first.value) {
      std::string full = display_form(*first.value);
      name.full = full.empty() ? std::nullopt : std::optional<std::string>(std::move(full));
    }
    name.given = given_of(first.givn, first.value ? std::optional<std::string_view>(*first.value) : std::nullopt);
    name.surname = raw_name_surname(first);
    if (!name.surname && !first.surn && first.value) name.surname = slashless_surname(*first.value);
    name.nickname = first.nick;
    name.prefix = first.npfx;
    name.suffix = first.nsfx;
    if (!name.suffix && first.value) name.suffix = suffix_after_surname(*first.value);
    name.surname_prefix = first.spfx;

    const RawNameRecord* with_maiden = nullptr;
    const RawNameRecord* with_marnm = nullptr;
    const RawNameRecord* maiden_typed = nullptr;
    const RawNameRecord* married_typed = nullptr;
    for (std::size_t i = 0; i < raw->size(); ++i) {
      const RawNameRecord& r = (*raw)[i];
      if (r.maiden && !with_maiden) with_maiden = &r;
      if (r.marnm && !with_marnm) with_marnm = &r;
      if (i > 0 && !maiden_typed && is_maiden_name_type(r)) maiden_typed = &r;
      if (i > 0 && !married_typed && is_married_name_type(r)) married_typed = &r;
    }
    if (with_maiden || maiden_typed) has_maiden_marker = true;

    std::optional<std::string> maiden;
    if (with_maiden) {
      maiden = surname_part(*with_maiden->maiden);
    } else if (name.maiden) {
      maiden = name.maiden.to_optional();
    } else if (maiden_typed) {
      maiden = raw_name_surname(*maiden_typed);
    }
    name.maiden = kept_unless_blank(maiden);

    std::optional<std::string> raw_married;
    if (with_marnm) {
      raw_married = surname_part(*with_marnm->marnm);
    } else if (married_typed) {
      raw_married = raw_name_surname(*married_typed);
    }
    if (present_and_not_blank(raw_married)) married = std::move(raw_married);

    first_is_maiden = is_maiden_name_type(first);
    first_is_married = is_married_name_type(first);
  }

  // Step 3: the surname carried, the birth surname and the display form.
  bool rebuild = false;
  if (first_is_married) {
    if (married) {
      name.surname = married;
      rebuild = true;
    }
  } else if (married && name.surname) {
    if (!ascii_equal_ignoring_case(*name.surname, *married) || first_is_maiden) name.maiden = name.surname;
    name.surname = married;
    rebuild = true;
  } else if (married) {
    name.surname = married;
    rebuild = true;
  } else if (name.surname && (first_is_maiden || !has_maiden_marker)) {
    name.maiden = std::exchange(name.surname, std::nullopt);
  }
  if (rebuild && present_and_not_blank(name.given)) {
    std::optional<std::string> family;
    if (present_and_not_blank(married)) {
      family = married;
    } else if (present_and_not_blank(name.maiden)) {
      family = name.maiden.to_optional();
    }
    name.full = join_name_parts(name.given, family);
  }
  if (name.surname && name.maiden && *name.surname == *name.maiden) name.surname.reset();
  return name;
}

}  // namespace corvane
