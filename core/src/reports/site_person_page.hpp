#pragma once
// The body of one person's page of the static site.
#include <cstdint>
#include <optional>
#include <string>

#include "model/records.hpp"
#include "reports/site_kit.hpp"

namespace corvane {

// The page body: crumb, header, facts, events, attributes, parents,
// families, mini-tree, gallery and notes; empty sections are left out.
std::string site_person_page(const SiteContext& context, const Person& person);
void append_site_person_page(std::string& out, const SiteContext& context, const Person& person);
// The whole document of a person's page: append_site_page_head (the
// person's name as its title, "../style.css"), append_site_person_page and
// append_site_page_tail, from the pieces the context made once per export
// where it holds them.
// `place`: the person's place in context.people, when the caller has it
// (the export's pages are taken from there), found by its id otherwise.
void append_site_person_document(std::string& out, const SiteContext& context, const Person& person,
                                 std::optional<std::uint32_t> place = std::nullopt);

// Date and place, value, cause, age, agency and address joined by " · ",
// then " — " and the note. Not escaped.
std::string site_event_details(const Event& event);

// A link to the person's page with the escaped name, or the escaped name
// alone (the bare id for a person the tree does not hold).
std::string site_person_link(const SiteContext& context, const std::string& person_id);
void append_site_person_link(std::string& out, const SiteContext& context, const std::string& person_id);

}  // namespace corvane
