#pragma once
// The persons that a citing record stands for.
#include <cstdint>
#include <string>
#include <variant>
#include <vector>

#include "model/records.hpp"

namespace corvane {

// Record kind 0: a person (its own id); 1: a family (its partners, in order).
std::vector<std::string> record_person_ids(const Person& person);
std::vector<std::string> record_person_ids(const Family& family);

}  // namespace corvane
