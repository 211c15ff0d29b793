// The place database's download and install from a server on 127.0.0.1 (a
// child process serving a 200 MB archive), beside the toolkit's text-rows
// frame (run on two cores with taskset). Goals:
// - BM_PlaceDataInstallPeak (fetched, unpacked into the staging folder,
//   checked, swapped in): the peak resident memory above what the process
//   held before <= 1.3 x the archive's size (counters peak_mb, archive_mb,
//   ratio);
// - BM_FrameDuringPlaceDataInstall (the whole window on the 50,000-person
//   vault, laid out, drawn and painted at 1280 x 800, while installs run
//   one after another on a worker) <= 1.5 x BM_TextRowsFrame.
#include <benchmark/benchmark.h>
#include <httplib.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>
#include <zip.h>

#include <atomic>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include <fmt/format.h>

#include "benchmark_main.hpp"
#include "gui/app/app.hpp"
#include "gui/app/status.hpp"
#include "gui/handlers/place_data.hpp"
#include "i18n/locale.hpp"
#include "places/data_download.hpp"
#include "places/pack.hpp"
#include "product_profile.hpp"
#include "synthetic_vault.hpp"
#include "tk/render.hpp"
#include "tk/user_interface.hpp"
#include "ui_bench_launch.hpp"

namespace {

using namespace corvane;
namespace fs = std::filesystem;

constexpr std::size_t kArchiveTarget = 200u * 1000u * 1000u;
std::size_t served_archive_bytes = 0;
pid_t server_child = -1;

// A format-3 pack whose places.tsv makes the archive about 200 MB, stored
// (not compressed): the download is the archive's whole size.
std::string download_bench_archive(const fs::path& dir) {
  std::string places;
  places.reserve(kArchiveTarget);
  for (std::size_t i = 0; places.size() < kArchiveTarget; ++i)
    places += fmt::format("{}\tPlace {}\tPL\t{}\t{}.{}\t{}.{}\n", i, i, i % 16, 50 + i % 5, i % 997, 19 + i % 7, i % 991);
  const std::vector<std::pair<std::string, std::string>> entries = {
      {"MANIFEST.toml", "format = 3\nplaces = 1\n"}, {"places.tsv", std::move(places)}, {"aliases.tsv", ""},
      {"by_region.tsv", ""}};
  const fs::path file = dir / "bench-places.zip";
  int err = 0;
  zip_t* za = zip_open(file.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &err);
  if (!za) return {};
  for (const auto& [name, data] : entries) {
    zip_source_t* src = zip_source_buffer(za, data.data(), data.size(), 0);
    const zip_int64_t idx = zip_file_add(za, name.c_str(), src, ZIP_FL_ENC_UTF_8);
    zip_set_file_compression(za, static_cast<zip_uint64_t>(idx), ZIP_CM_STORE, 0);
  }
  if (zip_close(za) != 0) return {};
  std::ifstream in(file, std::ios::binary);
  std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  fs::remove(file);
  return bytes;
}

// Forks the server before this process starts any thread: the child makes
// the archive, serves it and tells the port and the size through a pipe.
bool start_download_bench_server(const fs::path& dir) {
  int pipe_fds[2];
  if (::pipe(pipe_fds) != 0) return false;
  server_child = ::fork();
  if (server_child < 0) return false;
  if (server_child == 0) {
    ::prctl(PR_SET_PDEATHSIG, SIGKILL);
    ::close(pipe_fds[0]);
    std::string archive = download_bench_archive(dir);
    httplib::Server server;
    server.Get(std::string(kPlaceDataArchivePath), [&](const httplib::Request&, httplib::Response& res) {
      res.set_content(archive.data(), archive.size(), "application/zip");
    });
    const int port = server.bind_to_any_port("127.0.0.1");
    const std::string said = fmt::format("{} {}\n", port, archive.size());
    if (::write(pipe_fds[1], said.data(), said.size()) < 0) ::_exit(1);
    ::close(pipe_fds[1]);
    server.listen_after_bind();
    ::_exit(0);
  }
  ::close(pipe_fds[1]);
  std::string said;
  char c = 0;
  while (::read(pipe_fds[0], &c, 1) == 1 && c != '\n') said.push_back(c);
  ::close(pipe_fds[0]);
  int port = 0;
  if (std::sscanf(said.c_str(), "%d %zu", &port, &served_archive_bytes) != 2 || port <= 0) return false;
  ::setenv("CORVANE_DATA_HOST_URL", fmt::format("http://127.0.0.1:{}", port).c_str(), 1);
  return true;
}

// A line of /proc/self/status in kB ("VmHWM", "VmRSS").
std::uint64_t proc_status_kb(std::string_view key) {
  std::ifstream in("/proc/self/status");
  std::string line;
  while (std::getline(in, line))
    if (line.starts_with(key) && line.size() > key.size() && line[key.size()] == ':') {
      std::uint64_t kb = 0;
      std::sscanf(line.c_str() + key.size() + 1, "%lu", &kb);
      return kb;
    }
  return 0;
}

void BM_PlaceDataInstallPeak(benchmark::State& state) {
  double peak_mb = 0;
  for (auto _ : state) {
    { std::ofstream("/proc/self/clear_refs") << "5"; }  // the peak starts again from here
    const std::uint64_t before = proc_status_kb("VmRSS");
    auto outcome = ui::place_data_install_job();
    const std::uint64_t peak = proc_status_kb("VmHWM");
    if (!outcome) state.SkipWithError(outcome.error().c_str());
    peak_mb = static_cast<double>(peak - before) / 1024.0;
    unload_place_pack();
  }
  const double archive_mb = static_cast<double>(served_archive_bytes) / (1024.0 * 1024.0);
  state.counters["archive_mb"] = archive_mb;
  state.counters["peak_mb"] = peak_mb;
  state.counters["ratio"] = archive_mb > 0 ? peak_mb / archive_mb : 0;
}
BENCHMARK(BM_PlaceDataInstallPeak)->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_FrameDuringPlaceDataInstall(benchmark::State& state) {
  auto app = std::make_unique<ui::App>();
  app->clock = std::make_shared<ui::FakeClock>();
  app->profile = desktop::product_profile();
  ui::VaultWorkspace ws;
  ws.vault_root = "/bench/vault";
  ws.tree = std::shared_ptr<const FamilyTree>(&bench::bench_tree(bench::kBenchPersons), [](const FamilyTree*) {});
  ws.data_revision = ui::next_revision();
  app->phase = ui::Ready{std::move(ws)};
  (void)app->update(ui::m::StatusTick{});  // the derived lists, once
  app->replace_status(ui::StatusLine::ordinary(lookup_text("status.place_data_downloading")));

  std::atomic<bool> stop = false;
  std::atomic<int> installs = 0;
  std::thread worker([&] {
    while (!stop) {
      (void)ui::place_data_install_job();
      unload_place_pack();
      ++installs;
    }
  });
  const tk::Size window{1280, 800};
  tk::UserInterface user(window);
  tk::Surface surface(window);
  const tk::Theme theme = app->theme();
  for (auto _ : state) {
    user.rebuild(app->view());
    tk::DrawList list;
    user.draw(list, theme);
    surface.paint(list, theme.palette().background);
  }
  stop = true;
  worker.join();
  state.counters["installs"] = installs.load();
}
BENCHMARK(BM_FrameDuringPlaceDataInstall)->Unit(benchmark::kMillisecond)->MinTime(5.0);

}  // namespace

int main(int argc, char** argv) {
  const fs::path root = fs::temp_directory_path() / "corvane-place-data-download-bench";
  fs::remove_all(root);
  fs::create_directories(root);
  if (!start_download_bench_server(root)) {
    fmt::print(stderr, "the loopback server did not start\n");
    return 1;
  }
  bench::scratch_home(root / "home");
  bench::offscreen_window_platform();
  std::vector<char*> args(argv, argv + argc);
  static char filter[] = "--benchmark_filter=BM_TextRowsFrame|BM_PlaceDataInstallPeak|BM_FrameDuringPlaceDataInstall";
  bool filtered = false;
  for (char* a : args) filtered = filtered || std::string_view(a).starts_with("--benchmark_filter");
  if (!filtered) args.push_back(filter);
  const int status = corvane::bench::run_benchmarks(static_cast<int>(args.size()), args.data());
  ::kill(server_child, SIGKILL);
  ::waitpid(server_child, nullptr, 0);
  fs::remove_all(root);
  return status;
}
