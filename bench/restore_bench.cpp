// Restoring a copy of the 50,000-person synthetic vault as the window does
// (the restore job: a claimed folder, every entry checked, streamed to disk)
// against `unzip -q` of the same zip into a fresh folder. Goal: at most
// 1.5 x unzip's time.
//
//   corvane-restore-bench [--persons=N] [--runs=N]
//
// Run it on two cores (taskset -c 0,1), as the job shares the machine with
// the window. The vault is the benches' shared one under the temporary
// folder (generated when missing); the copy and the restores go to a
// scratch folder removed at the end.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include <fmt/format.h>
#include <unistd.h>

#include "bench_timing.hpp"
#include "gui/background/backup_jobs.hpp"
#include "synthetic_vault.hpp"
#include "vault/backup.hpp"

namespace {

namespace fs = std::filesystem;
using namespace corvane;
using bench::Clock;
using bench::flag;
using bench::median;
using bench::ms_since;

std::size_t files_below(const fs::path& root) {
  std::size_t n = 0;
  for (const auto& e : fs::recursive_directory_iterator(root))
    if (e.is_regular_file()) ++n;
  return n;
}

}  // namespace

int main(int argc, char** argv) {
  const std::size_t persons = flag(argc, argv, "--persons=", 50000);
  const std::size_t runs = std::max<std::size_t>(1, flag(argc, argv, "--runs=", 5));
  const fs::path vault = bench::bench_vault(persons);
  const fs::path scratch = fs::temp_directory_path() / fmt::format("corvane-restore-bench-{}", ::getpid());
  fs::create_directories(scratch / "data");
  // The restore claims its folder under the archives folder of the data home.
  ::setenv("XDG_DATA_HOME", (scratch / "data").c_str(), 1);

  auto copy = write_vault_backup(vault, "bench", scratch / "copies", 10);
  if (!copy) {
    std::fprintf(stderr, "copy failed: %s\n", copy.error().text().c_str());
    return 1;
  }

  std::vector<double> restores;
  std::vector<double> unzips;
  std::size_t restored_files = 0;
  std::size_t unzipped_files = 0;
  for (std::size_t i = 0; i < runs; ++i) {
    // Alternating, so neither side always runs on a warmer cache.
    auto start = Clock::now();
    auto restored = ui::restore_backup_job({}, "Bench", copy->path);
    restores.push_back(ms_since(start));
    if (!restored) {
      std::fprintf(stderr, "restore failed: %s\n", restored.error().c_str());
      return 1;
    }
    restored_files = files_below(restored->path);
    fs::remove_all(restored->path);

    const fs::path out = scratch / fmt::format("unzip-{}", i);
    const std::string command = fmt::format("unzip -q '{}' -d '{}'", copy->path.string(), out.string());
    start = Clock::now();
    const int rc = std::system(command.c_str());
    unzips.push_back(ms_since(start));
    if (rc != 0) {
      std::fprintf(stderr, "unzip failed (%d)\n", rc);
      return 1;
    }
    unzipped_files = files_below(out);
    fs::remove_all(out);
  }
  fs::remove_all(scratch);

  const double restore_ms = median(restores);
  const double unzip_ms = median(unzips);
  fmt::print("copy of {} persons: {} files, {:.1f} MiB zip\n", persons, copy->files,
             static_cast<double>(copy->bytes) / (1 << 20));
  fmt::print("restore job (median of {}): {:.1f} ms, {} files\n", runs, restore_ms, restored_files);
  fmt::print("unzip -q    (median of {}): {:.1f} ms, {} files\n", runs, unzip_ms, unzipped_files);
  fmt::print("ratio: {:.2f} x (goal <= 1.5 x)\n", restore_ms / unzip_ms);
  return restored_files == unzipped_files ? 0 : 1;
}
