#include <algorithm>
#include <mutex>
#include <set>

#include "model/kind_labels.hpp"
#include "model/place_name_key.hpp"
#include "places/gunzip.hpp"
#include "places/pack.hpp"
#include "places/table_text.hpp"
#include "text.hpp"

namespace corvane {

namespace {

using places_detail::ascii_upper;
using places_detail::split_columns;

// Sorted by English name (bytes, stable), the first of equal names kept.
void sort_and_thin(std::vector<LocalizedNames>& names) {
  std::stable_sort(names.begin(), names.end(),
                   [](const LocalizedNames& a, const LocalizedNames& b) { return a.en < b.en; });
  auto last = std::unique(names.begin(), names.end(),
                          [](const LocalizedNames& a, const LocalizedNames& b) { return a.en == b.en; });
  names.erase(last, names.end());
}

}  // namespace

std::string admin_key(std::string_view a, std::string_view b) {
  std::string key;
  key.reserve(a.size() + b.size() + 1);
  key.append(a).append(1, '\t').append(b);
  return key;
}

std::string admin_key(std::string_view a, std::string_view b, std::string_view c) {
  std::string key;
  key.reserve(a.size() + b.size() + c.size() + 2);
  key.append(a).append(1, '\t').append(b).append(1, '\t').append(c);
  return key;
}

std::string_view pick_localized_name(const LocalizedNames& names) {
  return pick_localized_text(names.en, names.pl, names.de, names.fr, names.es);
}

LocalizedNames localized_names_from_row(const std::vector<std::string_view>& columns) {
  auto name = [&](std::size_t n) { return std::string(text::trim(places_detail::column(columns, n))); };
  return LocalizedNames{name(4), name(5), name(6), name(7), name(8)};
}

namespace {

// The name keys and codes a batch's look-ups ask the table for.
struct AdminLookups {
  std::set<std::string, std::less<>> keys;   // place_name_key of each text
  std::set<std::string, std::less<>> codes;  // each text trimmed, in ASCII upper case
};

// Every row, or (with `only`) the region and county rows a look-up of those
// keys and codes can reach, and every country row.
AdminNameTable parse_admin_rows(std::string_view table_text, const AdminLookups* only) {
  AdminNameTable table;
  std::vector<std::string_view> cols;
  places_detail::for_each_line(table_text, [&](std::string_view line) {
    split_columns(line, cols);
    if (cols[0].size() != 1) return;
    switch (cols[0][0]) {
      case '1': {
        if (cols.size() < 4) return;
        if (only && !only->keys.contains(cols[2]) && !only->codes.contains(ascii_upper(cols[3]))) return;
        std::string code(cols[3]);
        table.admin1_by_name[admin_key(cols[1], cols[2])] = code;
        table.admin1_by_code[admin_key(cols[1], ascii_upper(code))] = code;
        LocalizedNames names = localized_names_from_row(cols);
        if (names.all_empty()) return;
        table.admin1_names_by_code.try_emplace(admin_key(ascii_upper(cols[1]), ascii_upper(code)), names);
        table.admin1_names_by_country[std::string(cols[1])].push_back(std::move(names));
        return;
      }
      case '2':
        if (cols.size() < 5) return;
        if (only && !only->keys.contains(cols[3])) return;
        table.admin2_by_name[admin_key(cols[1], cols[2], cols[3])] = std::string(cols[4]);
        return;
      case 'C': {
        if (cols.size() < 3) return;
        bool has_admin1 = cols.size() > 3 && !cols[3].empty();
        CountryByName country{std::string(cols[2]),
                              has_admin1 ? std::optional<std::string>(cols[3]) : std::nullopt};
        table.country_by_name[std::string(cols[1])] = std::move(country);
        LocalizedNames names = localized_names_from_row(cols);
        if (names.all_empty()) return;
        if (!has_admin1) table.country_names_by_code.try_emplace(ascii_upper(cols[2]), names);
        table.countries.push_back(std::move(names));
        return;
      }
      default:
        return;
    }
  });
  sort_and_thin(table.countries);
  for (auto& [country, names] : table.admin1_names_by_country) sort_and_thin(names);
  return table;
}

}  // namespace

AdminNameTable parse_admin_names(std::string_view table_text) { return parse_admin_rows(table_text, nullptr); }

AdminNameTable parse_admin_names_for(std::string_view table_text, const std::vector<std::string>& texts) {
  AdminLookups only;
  for (const std::string& text : texts) {
    only.keys.insert(place_name_key(text));
    only.codes.insert(ascii_upper(text::trim(text)));
  }
  return parse_admin_rows(table_text, &only);
}

const AdminNameTable& builtin_admin_names() {
  // A function-local static is the one-time guard: concurrent first callers
  // wait for the one that builds it. Never destroyed: freeing its hundred
  // thousand names made a command's exit wait a fifth as long as reading
  // them.
  static const AdminNameTable& table = *new AdminNameTable([] {
    auto text = gunzip_embedded_text(kBuiltinAdminNamesAsset);
    return text ? parse_admin_names(*text) : AdminNameTable{};
  }());
  return table;
}

}  // namespace corvane
