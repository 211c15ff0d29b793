#pragma once
// The parts of the edit form kept across frames: a part is built again only
// when what it reads changes (its draft fields, the graph and the lists by
// revision, the open pick list, the language and the other settings), and
// is handed to the toolkit as the same kept element otherwise, so a key
// typed in one event row costs neither building, diffing nor laying out the
// rest of the form.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "gui/app/combo_id.hpp"
#include "gui/app/revision.hpp"
#include "gui/detail_view/settings_stamp.hpp"
#include "gui/edit/citations.hpp"
#include "tk/kept.hpp"

namespace corvane {
struct FamilyTree;
}

namespace corvane::ui {

class ProductProfile;
struct PersonListRow;

// Where a list lives and how long it is: the term index and the people rows
// are rebuilt, never changed in place, under a new derived-lists revision.
struct ListStamp {
  const void* data = nullptr;
  std::size_t size = 0;
  template <class T> static ListStamp of(std::span<const T> list) { return {list.data(), list.size()}; }
  bool operator==(const ListStamp&) const = default;
};

// What every kept part reads beside its own fields.
struct FormPartsStamp {
  std::string note_id;
  const FamilyTree* tree = nullptr;
  Revision data = 0, derived = 0;
  ListStamp people_rows, place_names, source_titles, categories, vault_tags, vault_keys;
  const ProductProfile* profile = nullptr;
  std::filesystem::path vault_root;
  std::optional<ComboId> open;
  ViewSettingsStamp settings;
  bool operator==(const FormPartsStamp&) const = default;
};

// One kept element and the inputs it was built from.
template <class Key> struct KeptPart {
  std::optional<Key> key;
  tk::Element element;

  // `same` tells whether a kept key still fits; `make` copies the live
  // inputs into a key, only when the part is built again.
  template <class Same, class Make, class Build> tk::Element get(Same&& same, Make&& make, Build&& build) {
    if (!key || !same(*key)) {
      element = tk::kept(build());
      key = make();
    }
    return element;
  }
};

// Hands back row `index` of a list, built by `build` or kept from an earlier frame.
using RowKeeper = std::function<tk::Element(std::size_t index, const std::function<tk::Element()>& build)>;

// While one lives on this thread the form builds every part afresh and keeps
// nothing (the tests' reference build).
class FreshEditFormScope {
 public:
  FreshEditFormScope();
  ~FreshEditFormScope();
  FreshEditFormScope(const FreshEditFormScope&) = delete;
  FreshEditFormScope& operator=(const FreshEditFormScope&) = delete;
  static bool active();
};

}  // namespace corvane::ui
