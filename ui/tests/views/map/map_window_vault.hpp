/*
 * Writes Markdown notes with front matter into a scratch home, then settings that list their
 * folder as a vault, so an App started on that home can open it. Persons refer to places by id, so
 * an id passed for a birthplace must be one that was written as a place.
 */
#pragma once
// A small vault on disk for the map tests that drive the App: two places
// with coordinates, three persons born there.
#include <filesystem>

#include <fmt/format.h>

#include "support/scratch_home.hpp"
#include "test_support.hpp"

namespace corvane::ui::map_testing {

inline void write_map_window_vault(testing::ScratchHome& home) {
  namespace fs = std::filesystem;
  const fs::path vault = home.root() / "Map family";
  const auto place = [&](const char* id, const char* name, const char* lat, const char* lon) {
    corvane::testing::spit(vault / "Places" / fmt::format("{}.md", id),
                           fmt::format("---\ntype: place\nid: {}\nname: {}\nlat: {}\nlon: {}\nsource: manual\n---\n", id,
                                       name, lat, lon));
  };
  place("L1", "Lipowiec", "50.02", "20.11");
  place("L2", "Boston", "42.36", "-71.06");
  // The birthplace link is quoted because YAML would otherwise read its opening brackets as a
  // nested list.
  const auto person = [&](const char* id, const char* given, const char* born, const char* at) {
    corvane::testing::spit(vault / "Persons" / fmt::format("{}.md", id),
                           fmt::format("---\ntype: person\nid: {}\ngiven: {}\nsurname: Wrona\nborn: {}\nbirthplace: '[[{}|Place]]'\n---\n",
                                       id, given, born, at));
  };
  // Two persons share L1 and one has L2, so the places differ in their number of births.
  person("I1", "Wojciech", "1840-04-23", "L1");
  person("I2", "Jan", "1866-02-01", "L1");
  person("I3", "Anna", "1895-07-09", "L2");
  home.write_settings(fmt::format("update_check = false\n[[vaults]]\nid = \"map\"\nname = \"Map\"\npath = \"{}\"\n",
                                  vault.string()));
}

}  // namespace corvane::ui::map_testing
