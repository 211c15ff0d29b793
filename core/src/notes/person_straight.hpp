#pragma once
// A person note in the form our writer gives it, read from its document
// straight into the person and its relation entries: no record of
// front-matter texts in between, each text copied once from the document
// into its place.
#include <cstddef>
#include <optional>
#include <string_view>
#include <utility>

#include "notes/person_links.hpp"
#include "yaml/fm_read.hpp"
#include "yaml/yaml.hpp"
#include "yaml/yaml_flat.hpp"
#include "model/records.hpp"

namespace corvane {

// What read_person_front_matter and person_from_front_matter give together
// (and the relation entries made of its links), the note's text aside,
// into a default-made `person` and `links`, for a document whose keys and
// values are all of the shapes this reader takes: block lists and mappings
// of texts, the usual keys of a person, its unions, events and citations,
// no custom key but a `type` naming a person. False for any other document
// (anything it is unsure of, every error among them), with `person` and
// `links` untouched: the full reading then takes the note.
bool read_person_straight(const yaml::Document& document, Person& person, RelationEntries& links);
// The same into the person and links `place` gives, called only once the
// document is known to be taken.
using StraightPlace = fm::FunctionRef<std::pair<Person*, RelationEntries*>()>;
bool read_person_straight(const yaml::Document& document, StraightPlace place);
// The same over the flat form of the block reader, which needs no tree.
bool read_person_straight(const yaml::FlatDocument& document, Person& person, RelationEntries& links);
bool read_person_straight(const yaml::FlatDocument& document, StraightPlace place);

// The person reader's fields by number (below person_front_matter_field_count()):
// the number of a key (older spellings give their main key's), and each
// number's main key.
std::optional<std::size_t> person_front_matter_field(std::string_view key);
std::size_t person_front_matter_field_count();
std::string_view person_front_matter_field_key(std::size_t field);
// Every key the person reader takes (older spellings among them), each with
// its field's number.
void for_each_person_front_matter_key(fm::FunctionRef<void(std::string_view key, std::size_t field)> f);

}  // namespace corvane
