/*
 * Raises a vault's counters to the highest numbers found and never lowers one. Both forms of
 * seed_vault_counters gather maxima, either from the whole tree or from given records joined with
 * the tree's notes, and pass them to seed_vault_counters_with. That helper does its raising inside
 * one update_counters callback, whose result says whether any counter rose. The hook for a new
 * vault seeds first and then stamps the format version.
 */
#include "load/counter_seed.hpp"

#include <optional>
#include <string>
#include <string_view>
#include <system_error>

#include "load/id_maxima.hpp"
#include "load/id_numbers.hpp"
#include "logging.hpp"
#include "notes/note_paths.hpp"
#include "notes/parallel_parse.hpp"
#include "notes/walk.hpp"

namespace corvane {

namespace fs = std::filesystem;

namespace {

constexpr const char* kCounterSeedLog = "corvane_core::markdown::reader";

// A number taken from the file name of an unreadable note.
void raise_from_unreadable_name(Counters& counters, const std::string& rel, bool& rose) {
  // Without a slash the whole of `rel` is the name. "a/b/I12.md" is cut to "I12.md" here and to
  // "I12" below.
  std::size_t slash = rel.rfind('/');
  std::string_view name = slash == std::string::npos ? std::string_view(rel) : std::string_view(rel).substr(slash + 1);
  if (!name.ends_with(".md")) return;
  name.remove_suffix(3);
  struct Kind {
    char letter;
    std::uint64_t* counter;
  };
  // Pointers into the caller's counters, so a raise below writes straight to them. union_ is not
  // among these kinds, so file names leave it as it is.
  const Kind kinds[] = {{'I', &counters.person}, {'S', &counters.source}, {'Q', &counters.research},
                        {'L', &counters.place}};
  for (const auto& k : kinds) {
    auto n = parse_id_number(k.letter, name);
    // An equal number changes nothing, and `rose` is only set here, so a raise noted earlier by
    // the caller is kept.
    if (n && *n > *k.counter) {
      *k.counter = *n;
      rose = true;
    }
  }
}

// Why counters.toml is not the seed's to replace; none for a regular file
// or none at all.
std::optional<std::string_view> not_a_plain_counters_file(const fs::path& path) {
  std::error_code ec;
  // Looks at the link itself; fs::status would follow it, and a link to a regular file would pass
  // as plain.
  const fs::file_status st = fs::symlink_status(path, ec);
  if (ec || st.type() == fs::file_type::not_found || fs::is_regular_file(st)) return std::nullopt;
  if (fs::is_symlink(st)) return "a symbolic link";
  if (fs::is_fifo(st)) return "a FIFO";
  if (fs::is_directory(st)) return "a folder";
  return "not a regular file";
}

}  // namespace

namespace {

bool seed_counters_from_maxima(Counters& counters, const IdNumberMaxima& m) {
  bool rose = false;
  auto apply = [&](std::uint64_t& counter, std::uint64_t highest) {
    if (highest > counter) {
      counter = highest;
      rose = true;
    }
  };
  apply(counters.person, m.person);
  apply(counters.source, m.source);
  apply(counters.research, m.research);
  apply(counters.place, m.place);
  apply(counters.union_, m.union_);
  return rose;
}

}  // namespace

bool seed_counters_from_tree(Counters& counters, const FamilyTree& tree) {
  return seed_counters_from_maxima(counters, id_number_maxima(tree));
}

std::uint64_t highest_place_note_number(const fs::path& vault) {
  // Stays 0 when no name gives a number, which raises nothing, since a counter moves only for a
  // greater one.
  std::uint64_t highest = 0;
  for (const auto& path : list_markdown_files(vault / kPlacesFolder)) {
    std::string stem = note_file_stem(path);
    if (stem.empty()) continue;
    auto n = parse_id_number('L', stem);
    if (n && *n > highest) highest = *n;
  }
  return highest;
}

namespace {

void seed_vault_counters_with(const fs::path& vault, const FamilyTree& tree, std::uint64_t place_note_number,
                              const IdNumberMaxima& maxima) {
  if (auto why = not_a_plain_counters_file(vault / "counters.toml")) {
    LOG_WARN(kCounterSeedLog, "counters.toml: {}, left alone; the counters are taken from the notes", *why);
    return;
  }
  auto seeded = update_counters(vault, [&](Counters& counters) {
    bool rose = seed_counters_from_maxima(counters, maxima);
    // With the counter at 4, 6 in the maxima and 9 among the note names, it goes to 6 above and to
    // 9 here.
    if (place_note_number > counters.place) {
      counters.place = place_note_number;
      rose = true;
    }
    for (const auto& problem : tree.unreadable_notes) raise_from_unreadable_name(counters, problem.rel, rose);
    return rose;
  });
  if (!seeded) LOG_WARN(kCounterSeedLog, "counters.toml: the open-time seed failed to persist: {}", seeded.error().message);
}

}  // namespace

void seed_vault_counters(const fs::path& vault, const FamilyTree& tree, std::uint64_t place_note_number) {
  seed_vault_counters_with(vault, tree, place_note_number, id_number_maxima(tree));
}

std::function<void(const FamilyTree&)> new_vault_counters_before_commit(const fs::path& vault) {
  // The path is captured by copy because the returned function outlives this call and may outlive
  // the caller's path.
  return [vault](const FamilyTree& written) {
    seed_vault_counters(vault, written, highest_place_note_number(vault));
    stamp_counters_format_version(vault);
  };
}

void seed_vault_counters(const fs::path& vault, const FamilyTree& tree, std::uint64_t place_note_number,
                         const IdNumberMaxima& records) {
  IdNumberMaxima maxima = records;
  join_id_maxima(maxima, id_number_maxima_of_notes(tree));
  seed_vault_counters_with(vault, tree, place_note_number, maxima);
}

}  // namespace corvane
