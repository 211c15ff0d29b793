// GEDCOM import against its floor: reading the file into a fresh buffer and
// counting its lines. Import = decoding the bytes + converting the text to
// the finished tree; the phases are measured one by one beside it.
//
//   taskset -c 0,1 corvane-import-bench [google benchmark flags]
//
// The file is the writer's export of the benches' 50,000-person vault, with
// the vault's place coordinates.
#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include <benchmark/benchmark.h>
#include <fmt/format.h>
#include <unistd.h>

#include "exporter/exporters.hpp"
#include "exporter/gedcom_writer.hpp"
#include "files.hpp"
#include "importer/gedcom/gedcom_convert.hpp"
#include "importer/gedcom/gedcom_import.hpp"
#include "importer/gedcom/gedcom_reader.hpp"
#include "importer/gedcom/import_text.hpp"
#include "importer/import_file.hpp"
#include "places/gazetteer.hpp"
#include "platform/file_ops.hpp"
#include "synthetic_vault.hpp"

namespace {

namespace fs = std::filesystem;
using namespace corvane;


const fs::path& scratch() {
  static const fs::path folder = [] {
    fs::path f = fs::temp_directory_path() / fmt::format("corvane-import-bench-{}", ::getpid());
    fs::create_directories(f);
    return f;
  }();
  return folder;
}

// The exported file, written once.
const fs::path& exported_file() {
  static const fs::path file = [] {
    const FamilyTree& tree = bench::bench_tree(bench::kBenchPersons);
    const fs::path vault = bench::bench_vault(bench::kBenchPersons);
    const Gazetteer places = load_place_index(vault);
    fs::path out = scratch() / "export.ged";
    if (auto written = write_file_atomically(out, write_gedcom(tree, vault_export_context(tree, vault, &places)), true);
        !written) {
      fmt::print(stderr, "{}\n", written.error().message);
      std::exit(1);
    }
    return out;
  }();
  return file;
}

std::string file_bytes() {
  auto bytes = platform::read_file_bytes(exported_file(), std::uint64_t{1} << 32);
  if (!bytes) {
    fmt::print(stderr, "{}\n", bytes.error().message);
    std::exit(1);
  }
  return std::move(*bytes);
}

const std::string& decoded_text() {
  static const std::string text = *decode_import_text(file_bytes());
  return text;
}

const PreparedGedcom& prepared_text() {
  static const PreparedGedcom prepared = prepare_gedcom_text(decoded_text());
  return prepared;
}

// The floor.
void BM_ReadFileCountLines(benchmark::State& state) {
  std::size_t lines = 0;
  for (auto _ : state) {
    auto bytes = platform::read_file_bytes(exported_file(), std::uint64_t{1} << 32);
    lines = static_cast<std::size_t>(std::count(bytes->begin(), bytes->end(), '\n'));
    benchmark::DoNotOptimize(lines);
  }
  state.counters["lines"] = static_cast<double>(lines);
  state.counters["MiB"] = static_cast<double>(fs::file_size(exported_file())) / (1 << 20);
}

// Phase: the bytes to text.
void BM_Decode(benchmark::State& state) {
  const std::string bytes = file_bytes();
  for (auto _ : state) {
    auto text = decode_import_text(bytes);
    benchmark::DoNotOptimize(text->data());
  }
}

// Phase: line ends, custom records and shared notes.
void BM_Prepare(benchmark::State& state) {
  for (auto _ : state) {
    PreparedGedcom prepared = prepare_gedcom_text(decoded_text());
    benchmark::DoNotOptimize(prepared.text.data());
  }
}

// Phase: the record reader alone (import_gedcom reads the text once too).
void BM_ReadRecords(benchmark::State& state) {
  for (auto _ : state) {
    auto records = read_gedcom_records(prepared_text().text);
    if (!records) state.SkipWithError(records.error().message.c_str());
    benchmark::DoNotOptimize(records);
  }
}

// Phase: the record mapping with the finishing step.
void BM_ImportGedcom(benchmark::State& state) {
  std::size_t persons = 0;
  for (auto _ : state) {
    auto imported = import_gedcom(prepared_text().text, prepared_text().shared_notes);
    if (!imported) {
      state.SkipWithError(imported.error().message.c_str());
      break;
    }
    ImportOutcome outcome = finish_gedcom_import(std::move(*imported), {});
    persons = outcome.tree.persons.size();
  }
  state.counters["persons"] = static_cast<double>(persons);
}

// The import as the importer row runs it: decode + convert.
void BM_Import(benchmark::State& state) {
  const std::string bytes = file_bytes();
  for (auto _ : state) {
    auto text = decode_import_text(bytes);
    auto outcome = convert_gedcom_text(*text);
    if (!outcome) {
      state.SkipWithError(outcome.error().message.c_str());
      break;
    }
    benchmark::DoNotOptimize(outcome->tree.persons.size());
  }
}

// Each round imports `file` into a new vault folder named after `stem`,
// as the import command does; the folder is removed outside the timing.
void import_into_fresh_vaults(benchmark::State& state, const fs::path& file, const std::string& stem) {
  std::size_t round = 0;
  for (auto _ : state) {
    const fs::path vault = scratch() / fmt::format("{}-{}", stem, round++);
    auto report = replace_import(file, vault, ImportMode::Fresh, {});
    if (!report) {
      state.SkipWithError(report.error().message.c_str());
      break;
    }
    state.PauseTiming();
    std::error_code ec;
    fs::remove_all(vault, ec);
    state.ResumeTiming();
  }
}

// Hostile text: one person whose birth place has `levels` comma-separated
// levels, imported into a fresh vault folder (notes, place notes, commit),
// as the import command runs it. Linear: ten times the levels, about ten
// times the time. Measured on 2 cores of a busy machine (wall, CPU):
//   levels    before the bounded prefix walk    after (whole vault-tool import)
//   10,000       5.5 s,   2.1 s                  0.52 s, 0.31 s
//   20,000      14.5 s,   8.3 s                  0.54 s, 0.27 s
//   40,000      46.7 s,  32.2 s                  0.41 s, 0.28 s
//  100,000     536   s, 215   s                  0.60 s, 0.32 s
// The conversion alone (BM_LongPlaceConvert) is 0.03 ms to 0.2 ms.
void BM_LongPlaceIntoVault(benchmark::State& state) {
  const auto levels = static_cast<std::size_t>(state.range(0));
  std::string place;
  place.reserve(levels * 8);
  for (std::size_t i = 0; i < levels; ++i) place += fmt::format("{}L{}", i ? ", " : "", i);
  const fs::path file = scratch() / fmt::format("place-{}.ged", levels);
  if (auto written = write_file_atomically(
          file, "0 HEAD\n1 CHAR UTF-8\n0 @I1@ INDI\n1 NAME Anna /Lis/\n1 BIRT\n2 DATE 1900\n2 PLAC " + place +
                    "\n0 TRLR\n",
          true);
      !written) {
    state.SkipWithError(written.error().message.c_str());
    return;
  }
  // Settings and data of the run stay in the scratch folder.
  ::setenv("XDG_CONFIG_HOME", (scratch() / "config").c_str(), 1);
  ::setenv("XDG_DATA_HOME", (scratch() / "data").c_str(), 1);
  import_into_fresh_vaults(state, file, fmt::format("place-vault-{}", levels));
  state.counters["levels"] = static_cast<double>(levels);
}

// The export of the benches' vault of `persons` persons, written once (the
// 50,000 one is exported_file()).
const fs::path& exported_file_of(std::size_t persons) {
  if (persons == bench::kBenchPersons) return exported_file();
  static std::map<std::size_t, fs::path> files;
  auto [it, fresh] = files.try_emplace(persons);
  if (fresh) {
    const FamilyTree& tree = bench::bench_tree(persons);
    const fs::path vault = bench::bench_vault(persons);
    const Gazetteer places = load_place_index(vault);
    it->second = scratch() / fmt::format("export-{}.ged", persons);
    if (auto written =
            write_file_atomically(it->second, write_gedcom(tree, vault_export_context(tree, vault, &places)), true);
        !written) {
      fmt::print(stderr, "{}\n", written.error().message);
      std::exit(1);
    }
  }
  return it->second;
}

// The floor of the end-to-end import: reading the file of range(0) persons
// and splitting it into lines.
void BM_ReadAndSplitLines(benchmark::State& state) {
  const fs::path& file = exported_file_of(static_cast<std::size_t>(state.range(0)));
  std::size_t lines = 0;
  for (auto _ : state) {
    auto bytes = platform::read_file_bytes(file, std::uint64_t{1} << 32);
    std::vector<std::string_view> split;
    std::string_view rest = *bytes;
    for (std::size_t end; (end = rest.find('\n')) != std::string_view::npos; rest.remove_prefix(end + 1))
      split.push_back(rest.substr(0, end));
    lines = split.size();
    benchmark::DoNotOptimize(split.data());
  }
  state.counters["lines"] = static_cast<double>(lines);
}

// The in-process import of the same file: decode + convert, the yardstick
// of the whole import command (import_command_bench.sh).
void BM_ImportFile(benchmark::State& state) {
  auto bytes = platform::read_file_bytes(exported_file_of(static_cast<std::size_t>(state.range(0))),
                                         std::uint64_t{1} << 32);
  for (auto _ : state) {
    auto text = decode_import_text(*bytes);
    auto outcome = convert_gedcom_text(*text);
    if (!outcome) {
      state.SkipWithError(outcome.error().message.c_str());
      break;
    }
    benchmark::DoNotOptimize(outcome->tree.persons.size());
  }
}

// The whole import into a new vault folder, as the vault tool's import
// command runs it: the file read and converted, every note written, the
// place notes, the git history with its one commit.
void BM_ImportIntoNewVault(benchmark::State& state) {
  const fs::path& file = exported_file_of(static_cast<std::size_t>(state.range(0)));
  import_into_fresh_vaults(state, file, fmt::format("vault-{}", state.range(0)));
}

// The same place converted in memory only.
void BM_LongPlaceConvert(benchmark::State& state) {
  const auto levels = static_cast<std::size_t>(state.range(0));
  std::string text = "0 HEAD\n1 CHAR UTF-8\n0 @I1@ INDI\n1 NAME Anna /Lis/\n1 BIRT\n2 PLAC ";
  for (std::size_t i = 0; i < levels; ++i) text += fmt::format("{}L{}", i ? ", " : "", i);
  text += "\n0 TRLR\n";
  for (auto _ : state) {
    auto outcome = convert_gedcom_text(text);
    if (!outcome) {
      state.SkipWithError(outcome.error().message.c_str());
      break;
    }
    benchmark::DoNotOptimize(outcome->tree.persons.size());
  }
  state.counters["levels"] = static_cast<double>(levels);
}

BENCHMARK(BM_LongPlaceConvert)->Arg(10000)->Arg(20000)->Arg(40000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LongPlaceIntoVault)->Arg(10000)->Arg(20000)->Arg(40000)->Arg(100000)->Unit(benchmark::kMillisecond)
    ->Iterations(1);
BENCHMARK(BM_ReadAndSplitLines)->Arg(2000)->Arg(50000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ImportFile)->Arg(2000)->Arg(50000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ImportIntoNewVault)->Arg(2000)->Arg(50000)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_ReadFileCountLines)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Decode)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Prepare)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadRecords)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ImportGedcom)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Import)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  // The export and the texts are made before any timing.
  (void)prepared_text();
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  std::error_code ec;
  fs::remove_all(scratch(), ec);
  return 0;
}
