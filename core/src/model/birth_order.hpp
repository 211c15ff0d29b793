#pragma once
// Persons put in order of birth: the order of children in reports, site
// pages and map layers.
#include <string>
#include <vector>

#include "model/records.hpp"

namespace corvane {

// Whether `a` orders before `b`: by birth year (unknown years, and ids that
// are no person, last), then by id in byte order.
bool compare_by_birth_year(const FamilyTree& tree, const std::string& a, const std::string& b);

// Sorts `ids` in place by compare_by_birth_year.
void sort_person_ids_by_birth_year(std::vector<std::string>& ids, const FamilyTree& tree);

}  // namespace corvane
