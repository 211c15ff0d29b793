/*
 * Lists the person ids behind a record; a family without partners gives an empty list, never a
 * placeholder id.
 */
#include "model/record_persons.hpp"

namespace corvane {

std::vector<std::string> record_person_ids(const Person& person) { return {person.id}; }

std::vector<std::string> record_person_ids(const Family& family) {
  std::vector<std::string> out;
  if (family.partner1) out.push_back(*family.partner1);
  if (family.partner2) out.push_back(*family.partner2);
  return out;
}

}  // namespace corvane
