#pragma once
// What the window derives from an open vault's tree in one go, and throws
// away whole when the tree's data changes: the people rows and the
// source-category labels here, the dashboard in derived_dashboard.hpp.
#include <functional>
#include <string>
#include <unordered_map>
#include <vector>

#include "model/records.hpp"

namespace corvane::ui {

// One person as the person lists show, sort and search it. Owns its texts,
// so a list of rows is read without the tree.
struct PersonListRow {
  std::string id;
  std::string display_name;  // the formatted name, or "No name" in the current language
  std::string birth_date;    // stored date texts, as stored; empty when absent
  std::string birth_place;   // the birth place as written
  std::string death_date;
  std::string sort_name;    // display_name without diacritics, case kept
  std::string search_text;  // person_search_text of the person
  bool research = false;
  bool no_descendants = false;
  bool operator==(const PersonListRow&) const = default;
};

PersonListRow person_list_row(const Person& person);

// The order of the lists: sort_name, then display_name, then id, each as
// raw bytes (no collation, no case folding).
bool person_list_row_before(const PersonListRow& a, const PersonListRow& b);

// One row per person, built on the data-parallel pool, then sorted.
std::vector<PersonListRow> people_list_rows(const std::unordered_map<std::string, Person>& persons);

// The texts of the keys `keys` yields, in the current language, in order.
std::vector<std::string> translated_label_list(const std::function<std::vector<std::string>()>& keys);

}  // namespace corvane::ui
