#pragma once
// The demo vault: a sample family written into a vault folder once, by the
// same rewrite pass as any import; later opens find it built and leave it.
#include <cstdint>
#include <expected>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "model/records.hpp"
#include "vault/rewrite.hpp"

namespace corvane {

// The sample file's bytes to a family graph, or the text to show.
using DemoConvert = std::function<std::expected<FamilyTree, std::string>(std::string_view bytes)>;

struct DemoSample {
  std::string bytes;
  // Written into the vault folder before the import: (file name, contents).
  std::vector<std::pair<std::string, std::string>> extra_files;
  DemoConvert convert;
};

struct DemoBuild {
  bool built = false;  // false: the folder already held the demo
  std::uint64_t persons = 0, families = 0;
};

// Whether `folder` holds a built demo: a folder (not a link) "Persons".
bool demo_vault_built(const std::filesystem::path& folder);

// Builds the demo into `folder` unless it is built already: the folder with
// its parents, anything but a folder named "Persons" set aside (".bad"),
// the extra files (one that cannot be written is logged and
// skipped; a name that would leave the folder is refused), the conversion,
// then rewrite_vault in Fresh mode with the place steps, committed as
// "history.commit_demo" without a snapshot before it. A place-notes failure
// is logged and the build goes on; every other failure is the text returned.
// `before_commit` writes what else goes into that commit (the counters).
std::expected<DemoBuild, std::string> build_demo_vault(const std::filesystem::path& folder, const DemoSample& sample,
                                                       std::shared_ptr<RewritePlaceSteps> place_steps,
                                                       std::function<void(const FamilyTree&)> before_commit = {});

}  // namespace corvane
