// corvane-vault-tool reports <vault> <person> <folder> [--year Y]: the seven
// PDF reports of one person, written under their default file names.
#include <charconv>
#include <filesystem>
#include <string>

#include <fmt/format.h>

#include "config/app_config.hpp"
#include "files.hpp"
#include "load/vault_load.hpp"
#include "model/privacy.hpp"
#include "reports/report_entry.hpp"

namespace corvane::bench {

// Returns the exit code; 2 for a wrong command line.
int write_report_samples(int argc, char** argv) {
  // argv: program, "reports", vault, person, folder [, "--year", Y]
  if (argc != 5 && !(argc == 7 && std::string_view(argv[5]) == "--year")) {
    fmt::print(stderr, "usage: corvane-vault-tool reports <vault> <person> <folder> [--year Y]\n");
    return 2;
  }
  const std::filesystem::path vault = argv[2];
  std::string person = argv[3];
  const std::filesystem::path folder = argv[4];

  // The tool has no settings file: the absent setting counts as on, so the
  // view is always taken, for the given year or the current one.
  std::optional<std::int32_t> year = privacy_reference_year(effective_anonymize_living_on_export(AppConfig{}));
  if (argc == 7) {
    std::string_view text = argv[6];
    std::int32_t value = 0;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (ec != std::errc() || end != text.data() + text.size()) {
      fmt::print(stderr, "not a year: {}\n", text);
      return 2;
    }
    year = value;
  }

  auto loaded = read_family_tree(vault);
  if (!loaded) {
    fmt::print(stderr, "{}\n", loaded.error().display());
    return 1;
  }
  SharedTree view = build_privacy_view(std::make_shared<const FamilyTree>(std::move(*loaded)), year);
  // "I12" names the person "@I12@".
  if (!view->persons.contains(person) && view->persons.contains(fmt::format("@{}@", person)))
    person = fmt::format("@{}@", person);
  if (!view->persons.contains(person)) {
    fmt::print(stderr, "nothing to render for {}\n", person);
    return 1;
  }

  std::error_code ec;
  std::filesystem::create_directories(folder, ec);
  for (const ReportKindEntry& row : report_kind_entries()) {
    auto bytes = row.render(*view, person);
    if (!bytes) {
      fmt::print(stderr, "{}: {}\n", row.id, bytes.error().message);
      return 1;
    }
    const std::filesystem::path target = folder / row.default_file_name;
    if (auto written = write_file_atomically(target, *bytes, true); !written) {
      fmt::print(stderr, "{}: {}\n", target.string(), written.error().message);
      return 1;
    }
    fmt::print("{}\t{} bytes\n", target.string(), bytes->size());
  }
  return 0;
}

}  // namespace corvane::bench
