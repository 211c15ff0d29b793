#pragma once
// Deriving the families of a vault from the resolved links of its persons.
#include <functional>
#include <span>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "notes/person_links.hpp"
#include "model/records.hpp"

namespace corvane {

// Builds one family per (couple, union number) named anywhere, numbers them
// "@F1@", "@F2@"... in key order, and rewrites the persons' family lists,
// unresolved parent unions and research marks. Independent of map order.
// The resolved links are moved from.
std::unordered_map<std::string, Family> build_families_from_links(
    std::unordered_map<std::string, Person>& persons, std::unordered_map<std::string, PersonLinks>& links);

// Each person's id with its links, in id order, ids unique; the ids the
// links point at outlive the call. The links' union entries are moved from
// and their parent couples and parent unions emptied.
using PersonLinksById = std::vector<std::pair<const std::string*, FamilyLinks*>>;
std::unordered_map<std::string, Family> build_families_from_links(std::unordered_map<std::string, Person>& persons,
                                                                  const PersonLinksById& links);
// The same for a load, where `links` hold every person of the tree and
// `persons_of_links[p]` is the person of `links[p]`: the persons are reached
// through these alone, so that they may enter their map meanwhile.
// `in_number_order`, when given, receives the families made, "@F1@" first.
// `finish`, when given, is called with each family once it is whole, on the
// thread that made it (several threads at once, each family once): a load
// finishes the family there while its records are at hand.
using FamilyFinish = std::function<void(Family&)>;
std::unordered_map<std::string, Family> build_families_from_links(const PersonLinksById& links,
                                                                  std::span<Person* const> persons_of_links,
                                                                  std::vector<Family*>* in_number_order = nullptr,
                                                                  const FamilyFinish& finish = {});

}  // namespace corvane
