#pragma once
// What the window derives from an open vault's tree, built again when the
// tree's data changes (keeping the rows of unchanged persons): the people
// rows and the source-category labels here, the dashboard elsewhere.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "gui/app/derived_records.hpp"
#include "gui/state/derived_order.hpp"
#include "model/records.hpp"

namespace corvane::ui {

PersonListRow person_list_row(const Person& person);

// The order of the lists: sort_name, then display_name, then id, each as
// raw bytes (no collation, no case folding).
bool person_list_row_before(const PersonListRow& a, const PersonListRow& b);

// One row per person, built on the data-parallel pool, then sorted.
std::vector<PersonListRow> people_list_rows(const std::unordered_map<std::string, Person>& persons);

// The id order of `tree` through the memo of its rows: the rows are made
// again after every edit, and the order they walk is then kept with them
// (see tree_id_order with a memo). `memo` is created when null.
TreeIdOrder tree_id_order_of_rows(const FamilyTree& tree, std::shared_ptr<PeopleRowsMemo>& memo);
// The same, keeping the last order without a walk when `records_unmoved`
// (no record added, removed or moved since) and `tree` is the very graph
// object that order was taken from.
TreeIdOrder tree_id_order_of_rows(const std::shared_ptr<const FamilyTree>& tree, std::shared_ptr<PeopleRowsMemo>& memo,
                                  bool records_unmoved);

// people_list_rows of the persons of `order`, and in `names` one entry per
// person in id order, views into the rows returned, as
// update_people_list_rows gives them: for a first build, which has no
// earlier rows to keep and no memo to fill.
std::vector<PersonListRow> people_list_rows(const TreeIdOrder& order, std::vector<RowName>& names);

// The rows of the persons of `order`, equal to people_list_rows of the same
// persons. `previous` is the list the last call with the same `memo`
// returned (or any list, when `memo` does not know it: then every row is
// made): the rows whose person's texts are unchanged move from it, the
// others are made again. What stays in `previous` is the caller's to free.
// `memo` is created when null. When `names` is given it gets one entry per
// person in id order, views into the rows returned.
std::vector<PersonListRow> update_people_list_rows(const TreeIdOrder& order, std::vector<PersonListRow>& previous,
                                                   std::shared_ptr<PeopleRowsMemo>& memo,
                                                   std::vector<RowName>* names = nullptr);

// The texts of the keys `keys` yields, in the current language, in order.
std::vector<std::string> translated_label_list(const std::function<std::vector<std::string>()>& keys);

}  // namespace corvane::ui
