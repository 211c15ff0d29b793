// Vault load against its floor: reading the same note files' bytes.
//
//   corvane-load-bench [--threads=N] [google benchmark flags]
//
// The goal, load ≤ 2× its floor, is read from BM_LoadOverFloor's
// "load/floor" (the median of five loads each against the floor read next
// to it).
//
// Synthetic vaults of 10,000, 50,000 and 200,000 persons are generated once under
// the temporary folder (kept between runs; delete them to regenerate). The
// data-parallel pool is limited to --threads workers (default 2).
//
// Its loads run one after another in one process: an allocator setting that
// keeps freed memory mapped (large OS pages, a committed arena) lets the
// later loads reuse pages the first one faulted in, which the CLI's single
// load never can (at 200,000 persons, large pages took the bench's loads
// from 575,000 page faults to 74,000). Judge such a setting by whole `stats`
// runs.
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>
#include <fmt/format.h>
#include <oneapi/tbb/global_control.h>
#include <oneapi/tbb/parallel_for.h>

#include "notes/parallel_parse.hpp"
#include "notes/person_build.hpp"
#include "notes/person_links.hpp"
#include "notes/person_straight.hpp"
#include "notes/reader.hpp"
#include "yaml/yaml.hpp"
#include "yaml/yaml_flat.hpp"
#include "load/vault_load.hpp"
#include "notes/walk.hpp"
#include "synthetic_vault.hpp"
#include "bench_timing.hpp"
#include "benchmark_main.hpp"

namespace {

namespace fs = std::filesystem;
using namespace corvane;

const fs::path& vault_of(std::size_t persons) {
  static std::map<std::size_t, fs::path> vaults;
  auto it = vaults.find(persons);
  if (it != vaults.end()) return it->second;
  return vaults.emplace(persons, bench::bench_vault(persons)).first->second;
}

// The floor: list the notes and read every file's bytes, on the same pool.
std::size_t read_every_note(const fs::path& vault) {
  std::vector<fs::path> special;
  auto paths = list_note_paths_checked(vault, special);
  std::atomic<std::size_t> total{0};
  oneapi::tbb::parallel_for(std::size_t{0}, paths->size(), [&](std::size_t i) {
    auto file = read_note_file(paths->path(i));
    if (file) total.fetch_add(file->text.size(), std::memory_order_relaxed);
  });
  return total.load();
}

void BM_ReadNoteBytes(benchmark::State& state) {
  const fs::path& vault = vault_of(static_cast<std::size_t>(state.range(0)));
  std::size_t bytes = 0;
  for (auto _ : state) {
    bytes = read_every_note(vault);
    benchmark::DoNotOptimize(bytes);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(bytes) * state.iterations());
}

// The load against its floor, run by turns on the same vault: a load, then
// the floor, as many times as there are iterations. The floor moves with
// whatever else the machine is doing, so each load is set against the floor
// read next to it: "load/floor" is the median of those ratios (the goal is
// at most 2), beside the median times of both.
void BM_LoadOverFloor(benchmark::State& state) {
  const fs::path& vault = vault_of(static_cast<std::size_t>(state.range(0)));
  std::vector<double> loads, floors, ratios;
  for (auto _ : state) {
    const auto start = bench::Clock::now();
    auto tree = read_family_tree(vault);
    const double load = bench::ms_since(start);
    if (!tree) {
      state.SkipWithError(tree.error().display().c_str());
      return;
    }
    { FamilyTree gone = std::move(*tree); }
    const auto floor_start = bench::Clock::now();
    benchmark::DoNotOptimize(read_every_note(vault));
    const double floor = bench::ms_since(floor_start);
    state.SetIterationTime(load / 1000.0);
    loads.push_back(load);
    floors.push_back(floor);
    ratios.push_back(load / floor);
  }
  state.counters["load_ms"] = bench::median(loads);
  state.counters["floor_ms"] = bench::median(floors);
  state.counters["load/floor"] = bench::median(ratios);
}

// The parallel part of a load alone: the walk and every note parsed.
void BM_ParseNotes(benchmark::State& state) {
  const fs::path& vault = vault_of(static_cast<std::size_t>(state.range(0)));
  for (auto _ : state) {
    std::vector<fs::path> special;
    auto paths = list_note_paths_checked(vault, special);
    auto outcomes = parse_person_notes_parallel(*paths, NoteTextVisitor());
    benchmark::DoNotOptimize(outcomes);
  }
}

void BM_LoadVault(benchmark::State& state) {
  const fs::path& vault = vault_of(static_cast<std::size_t>(state.range(0)));
  std::size_t persons = 0;
  for (auto _ : state) {
    auto tree = read_family_tree(vault);
    if (!tree) {
      state.SkipWithError(tree.error().display().c_str());
      return;
    }
    persons = tree->persons.size();
    benchmark::DoNotOptimize(persons);
    // Freeing the tree is what closing the vault costs, not its load; it is
    // measured on its own (BM_FreeTree).
    state.PauseTiming();
    { FamilyTree gone = std::move(*tree); }
    state.ResumeTiming();
  }
  state.counters["persons"] = static_cast<double>(persons);
}

// Every note's path and text, read once and kept in memory.
const std::vector<std::pair<fs::path, std::string>>& note_texts(std::size_t persons) {
  static std::map<std::size_t, std::vector<std::pair<fs::path, std::string>>> cache;
  auto& notes = cache[persons];
  if (notes.empty()) {
    auto paths = list_markdown_files_checked(vault_of(persons));
    for (const auto& path : *paths)
      if (auto file = read_note_file(path)) notes.emplace_back(path, std::move(file->text));
  }
  return notes;
}

// The front matter of every note, already in memory, read into YAML trees
// on one thread: by the block reader (0), by libyaml alone (1), and by the
// block reader into its flat nodes, with no tree (2).
void BM_ReadYamlBlocks(benchmark::State& state) {
  std::vector<std::string_view> blocks;
  for (const auto& [path, text] : note_texts(static_cast<std::size_t>(state.range(0))))
    if (auto block = split_front_matter(text)) blocks.push_back(*block);
  const bool libyaml = state.range(1) == 1;
  const bool flat = state.range(1) == 2;
  yaml::FlatDocument nodes_of;
  for (auto _ : state) {
    std::size_t nodes = 0;
    for (const auto& block : blocks) {
      if (flat) {
        if (yaml::read_block_flat(block, nodes_of)) nodes += nodes_of.node_count();
      } else if (libyaml) {
        if (auto doc = yaml::parse_document_with_libyaml(block)) nodes += doc->arena.size();
      } else if (auto doc = yaml::parse_simple_block_document(block)) {
        nodes += doc->arena.size();
      }
    }
    benchmark::DoNotOptimize(nodes);
  }
}

// The person notes' documents, already read, made into persons and their
// relation entries on one thread, the persons kept until all are made as
// in a load: through the front-matter record (0), straight from the
// document (1, where it takes the note; the record's road for the rest),
// and straight from the block reader's flat nodes (2, the same).
void BM_PersonsFromDocuments(benchmark::State& state) {
  std::vector<std::string_view> blocks;
  for (const auto& [path, text] : note_texts(static_cast<std::size_t>(state.range(0))))
    if (auto block = split_front_matter(text); block && text.find("type: person") != std::string::npos)
      blocks.push_back(*block);
  const bool straight = state.range(1) != 0;
  const bool flat = state.range(1) == 2;
  std::size_t taken = 0;
  // The documents are read outside the timing, a batch at a time (each
  // holds a 16 KiB chunk).
  constexpr std::size_t kBatch = 2000;
  std::vector<yaml::Document> documents;
  std::vector<yaml::FlatDocument> flats(kBatch);
  std::vector<char> in_flat(kBatch);
  for (auto _ : state) {
    std::vector<std::pair<Person, RelationEntries>> made(blocks.size());
    taken = 0;
    for (std::size_t from = 0; from < blocks.size(); from += kBatch) {
      state.PauseTiming();
      documents.clear();
      for (std::size_t i = from; i < std::min(blocks.size(), from + kBatch); ++i) {
        auto doc = yaml::parse_document_over(blocks[i]);
        if (!doc) continue;
        documents.push_back(std::move(*doc));
        if (flat) in_flat[documents.size() - 1] = yaml::read_block_flat(blocks[i], flats[documents.size() - 1]);
      }
      state.ResumeTiming();
      for (std::size_t i = 0; i < documents.size(); ++i) {
        auto& [person, links] = made[from + i];
        if (flat && in_flat[i] && read_person_straight(flats[i], person, links)) {
          ++taken;
          continue;
        }
        if (straight && !flat && read_person_straight(documents[i], person, links)) {
          ++taken;
          continue;
        }
        if (auto record = read_person_front_matter(documents[i]))
          person_from_front_matter(std::move(*record), std::nullopt, person, links);
      }
    }
    benchmark::DoNotOptimize(made);
    state.PauseTiming();
    made.clear();
    state.ResumeTiming();
  }
  state.counters["straight"] = static_cast<double>(taken);
}

// Every note in memory parsed on one thread, its outcome kept until all
// are parsed as in a load.
void BM_ParseNoteTexts(benchmark::State& state) {
  const auto& notes = note_texts(static_cast<std::size_t>(state.range(0)));
  for (auto _ : state) {
    std::vector<PersonNoteOutcome> outcomes;
    outcomes.reserve(notes.size());
    for (const auto& [path, text] : notes) outcomes.push_back(parse_person_note_text(path, text));
    benchmark::DoNotOptimize(outcomes);
    state.PauseTiming();
    outcomes.clear();
    state.ResumeTiming();
  }
}

// Freeing a loaded tree, as closing or reloading a vault does.
void BM_FreeTree(benchmark::State& state) {
  const fs::path& vault = vault_of(static_cast<std::size_t>(state.range(0)));
  for (auto _ : state) {
    state.PauseTiming();
    auto tree = read_family_tree(vault);
    state.ResumeTiming();
    { FamilyTree dead = std::move(*tree); }
  }
}
BENCHMARK(BM_FreeTree)->Arg(50000)->Iterations(5)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ParseNoteTexts)->Arg(50000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PersonsFromDocuments)->Args({50000, 0})->Args({50000, 1})->Args({50000, 2})->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadYamlBlocks)->Args({50000, 0})->Args({50000, 1})->Args({50000, 2})->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadNoteBytes)->Arg(10000)->Arg(50000)->Arg(200000)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ParseNotes)->Arg(10000)->Arg(50000)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_LoadVault)->Arg(10000)->Arg(50000)->Arg(200000)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_LoadOverFloor)->Arg(10000)->Arg(50000)->Arg(200000)->Iterations(5)->UseManualTime()->Unit(
    benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  return corvane::bench::run_benchmarks(argc, argv);
}
