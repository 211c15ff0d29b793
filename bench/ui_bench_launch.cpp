// The window's launch on a large vault, to the first frame of its home
// screen, beside the bare read of the same vault in the same run.
//
//   taskset -c 0,1 corvane-ui-launch-bench [--persons=50000] [--runs=5] [--threads=2] [--lists-on-gui=1]
//                                          [--drift-on-gui=1] [--loading-frame=0] [--backdrop-ahead=0]
//
// Each run reads the vault once (`read_family_tree`, the yardstick), then
// launches the App as the program does: a scratch HOME whose config.toml
// names the vault, launch(), its first task on the toolkit's runtime (a
// worker pool of --threads, the data-parallel pool limited alike), every
// message it yields through App::update on this thread, then one frame:
// the view built, laid out, drawn and painted offscreen. As in the window,
// the loading screen's frame is drawn while the job runs (--loading-frame=0
// leaves it out) and the home's backdrop is decoded on a thread of its own
// meanwhile (--backdrop-ahead=0: in the first loaded frame). Printed per
// run and as medians:
//
//   launch  launch() itself: settings, first state, first task
//   job     the opening job, from its start to its VaultLoaded arriving
//           (the read, then the lists the window derives, on the worker)
//   apply   App::update of VaultLoaded
//   lists   the people rows, labels and dashboard, when the update did not
//           build them itself ("in apply" then)
//   frame   theme, view, layout, subscriptions, title, drawing and paint
//   total   from launch() to the painted frame
//   gui     apply + lists + frame: the GUI thread's share after the job
//   step    the longest of them: the longest the GUI thread is held at once
//
// The first start of a vault sets up its git repository; that happens once
// on a copy of the benches' vault before the runs, as at every start but
// the first.
//
// Measured on 2 cores (taskset -c 0,1, --persons=50000 --runs=5, the binary
// before and after alternated 4 times, 20 runs each, other sessions busy on
// the machine), when the opening job came to make its lists side by side
// from one id order (the cited-by lists from the rows' names, the term
// index without the place lists its place state replaces, the place state
// on that order), to read the place index, vocabulary and gap rules side by
// side, and to fold accented names through a per-thread memo: total / load
// 2.54x (2.08-2.89) -> 2.02x (1.47-2.61), job 1,355 -> 1,118 ms against a
// load of 533 / 572 ms; step unchanged (9.4 -> 8.9 ms, the first run's frame
// ~140 ms in both). The job's CPU is still about twice the read's: the
// lists take some 700 ms of CPU and the walk for the files' times and the
// watcher another 200 ms beside the read, which keeps both cores busy.
// Reading each birth's and death's year once for the calendar and the year
// span, and taking the persons' id order from the read instead of sorting
// them again, were tried and measured the same way (10 alternated pairs of
// 5 runs): total / load 2.00x (1.90-2.46) -> 2.06x (1.94-2.21), no change
// beyond the noise, so neither is kept. A profile of the bench (self time)
// puts the date readings at about 1 % of its samples and the persons' sort
// under 1 %.
//
// Measured the same way (4 alternated pairs of 5 runs, 20 runs each, the
// whole test suite running on other cores meanwhile) when the opening came
// to take the files' times and the watcher's notes from its read instead
// of a walk of its own (the watch started before the read, told the notes'
// times after it and taking them in at its first change), and the calendar,
// the year span and the rows' search texts to read plain years and plain
// full dates without the general date reader: total / load 2.02x
// (1.79-2.31) -> 1.79x (1.53-2.02), job 933 -> 804 ms against a load of
// 498 / 461 ms; step unchanged (7.3 -> 7.1 ms; the first run's frame
// ~110 ms in both). What remains beside the read is mostly the lists' CPU
// (some 250 ms of the job on two cores) and the watch's start before the
// read (~25 ms, one core).
//
// Measured the same way (4 alternated pairs of 5 runs, 20 runs each, other
// sessions busy on the machine) when the rows' search texts, the year span
// and the calendar came to read "ABT 1850", "BEF 1850" and "AFT 1850"
// (about a tenth of the bench vault's dates) without the general date
// reader: total / load 1.85x (1.55-2.32) -> 1.80x (1.53-2.16), job 907 ->
// 879 ms against a load of 493 / 491 ms; step unchanged (the first run's
// frame ~105 ms in both). The lists' CPU beyond the dates (the rows' names
// and search texts, the cited-by lists, the place state) is what remains.
//
// Measured the same way (10 alternated pairs of 5 runs, 50 runs each, the
// machine otherwise idle) when the opening came to read the vocabulary, the
// gap rules, the calendar and the overlay beside the watch's start (the
// place index beside the read), the watch to list no folder its file system
// shows to have no subfolders, each note's migration question to take one
// look at its front matter (lines no key starts passed over), the persons'
// id order to come from the read, and the recent people to be chosen beside
// the cited-by lists: total / load 1.85x (1.52-2.30) -> 1.69x (1.26-1.97),
// job 828 -> 729 ms against a load of 459 / 464 ms. The migration question
// was about 600 M instructions a job before (callgrind), some 230 M after.
// What remains beside the read is the lists' CPU: some 200 ms of the job on
// two cores, the pool busy throughout.
//
// Measured the same way (24 alternated pairs of 5 runs, 120 runs each, the
// machine otherwise idle) when the opening came to start the watch on its
// own thread (a pool thread could come to it late, first freeing what the
// run before left it), to read the calendar, the overlay and the map
// warm-up beside the read instead of before it, and the lists to cost less:
// the search texts folded straight into place (plain ASCII eight bytes at
// a time, other texts' folds kept in slots chosen by the text), each row
// made where its names sort it, the cited-by order taken from the rows',
// the place references' linked ids looked up once each, and the migration
// question walking from line start to line start: total / load 1.62x
// (1.10-2.39) -> 1.60x (1.18-2.25), job / load 1.56x -> 1.52x, job 735 ->
// 686 ms against a load of 478 / 452 ms; the median each invocation prints
// 1.65x -> 1.61x. The lists were 608 M instructions a job before (callgrind,
// one thread), 389 M after; the migration question 234 M, 160 M after. On
// two cores the same work costs about 1.6 times its one-thread CPU, and the
// job's CPU is about 1.45 times the read's: what remains is CPU, not waiting.
//
// Measured the same way (24 alternated invocations of 5 runs, 120 runs
// each) when the lists came to walk the persons and families in id order,
// in which they lie in memory (the map's own order missed the cache on
// nearly every record: the year span's walk alone was 4.5 times slower),
// the rows to be made in id order and written to their places, the
// cited-by lists' citations to be gathered beside the rows, the recent
// people's file times to be looked up in id order, and the vocabulary and
// the gap rules to be read on the job's own thread after the watch's start
// (a pool thread given them could first have to take back what the run
// before freed, 40-55 ms the read then waited for): the median each
// invocation prints 1.63x (1.49-1.82) -> 1.49x (1.11-1.72), 13 of 24 at or
// under 1.5x against 1 of 24 before; total / load per run 1.62x -> 1.48x,
// job / load 1.55x -> 1.41x, job 747 -> 693 ms against a load of 485 / 498
// ms; step unchanged (9.4 -> 10.3 ms). Six invocations one after another
// on the quiet machine printed 1.30x-1.56x, five of them at or under 1.5x.
// The watch costs about 3 % of the load
// (its start walks every note of the persons' folder in the kernel, and
// each open, read and close of a note under it passes by the watch), the
// migration question another 3 %; the lists about 0.33 of the load.
//
// Measured on 2 cores (taskset -c 0,1, --persons=50000 --runs=5, 4
// alternated invocations each, other sessions busy on the machine) when
// git's drift listing left the update for a job of its own: apply 3.8-25.8
// ms with --drift-on-gui=1 (4.2-5.1 ms as medians) against 0.3-0.6 ms, the
// frame unchanged (5-30 ms after the first run). The first loaded frame of a
// process was 83-118 ms in both until the bench decoded the home's backdrop
// beside the job as the window does: 39-52 ms then, some 11 ms of it the
// first layout of the home's texts and most of the rest the backdrop's
// smooth scaling to the window.
//
// Measured on 2 cores (taskset -c 0,1, --persons=50000 --runs=5, the binary
// before and after alternated 4 times) when the launch came to make the
// frame that shows the vault ready while it loads: a stand-in of that frame
// (the home with no data and the panels the vault opens with, once with a
// status line and once without, and the dashboard's person tile and
// anniversary lines with words of no person) laid out and its texts painted
// on a worker, the backdrop and logo scaled to where they are drawn (a copy
// serving a place a pixel off, as a panel sliding in makes it), and the
// fonts and characters it draws loaded on the GUI thread when the worker's
// answer comes. The first loaded frame of a process 37.5-55.9 ms -> 9.0-11.3
// ms, no picture scaled in it; total / load (the median each invocation
// prints) 1.34x-1.51x -> 1.29x-1.49x. Without the tile and anniversary lines
// (other sessions' builds busy on the machine, 6 pairs) it was 17.0-25.4 ms
// against 41.8-67.8: the fonts that only a vault's data brings (the feast's
// bold line, its star drawn from a system font) were each thread's to load.
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include <fmt/format.h>
#include <oneapi/tbb/global_control.h>

#include "app_identity.hpp"
#include "bench_timing.hpp"
#include "config/settings_file.hpp"
#include "gui/app/app.hpp"
#include "gui/app/message.hpp"
#include "gui/app/ui_msg.hpp"
#include "gui/startup.hpp"
#include "gui/surface.hpp"
#include "gui/shell/home/art.hpp"
#include "gui/vault_ops/drift.hpp"
#include "load/vault_load.hpp"
#include "product_profile.hpp"
#include "synthetic_vault.hpp"
#include "tk/image.hpp"
#include "tk/platform.hpp"
#include "tk/render.hpp"
#include "tk/runtime.hpp"
#include "tk/user_interface.hpp"
#include "ui_bench_launch.hpp"

namespace {

namespace fs = std::filesystem;
using namespace corvane;
using bench::Clock;
using bench::ms_since;

struct Run {
  double load = 0, launch = 0, job = 0, apply = 0, lists = 0, frame = 0, total = 0;
  bool lists_in_apply = false;
  double gui() const { return apply + lists + frame; }
  double step() const { return std::max({apply, lists, frame}); }
};

bool write_text(const fs::path& path, const std::string& text) {
  fs::create_directories(path.parent_path());
  std::FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return false;
  const bool ok = std::fwrite(text.data(), 1, text.size(), f) == text.size();
  return std::fclose(f) == 0 && ok;
}

// The benches' vault, copied once so that its git set-up and the settings
// the window writes never touch the vault other benches read.
fs::path launch_vault(std::size_t persons) {
  const fs::path from = bench::bench_vault(persons);
  fs::path to = from;
  to += "-window";
  if (!fs::exists(to / "Persons")) {
    fs::remove_all(to);
    fs::copy(from, to, fs::copy_options::recursive);
  }
  return to;
}

// Keeps a result from being optimised away.
template <class T>
void benchmark_keep(const T& value) {
  asm volatile("" : : "r"(&value) : "memory");
}

Run one_run(const std::shared_ptr<const ui::ProductProfile>& profile, const fs::path& vault, std::size_t workers,
            bool lists_on_gui, bool drift_on_gui, bool loading_frame, bool backdrop_ahead) {
  Run run;
  {
    const auto start = Clock::now();
    auto tree = read_family_tree(vault);
    run.load = ms_since(start);
    if (!tree) {
      fmt::print(stderr, "read failed: {}\n", tree.error().display());
      std::exit(1);
    }
  }  // freeing the tree is not part of the load

  const tk::Size window{1280, 800};
  tk::UserInterface ui(window);
  tk::InterfaceHost host(ui);
  std::optional<ui::App> app;
  std::shared_ptr<void> lists;
  {
    tk::Runtime runtime(workers);
    const auto start = Clock::now();
    ui::Launched launched = ui::launch(profile);
    app.emplace(std::move(launched.app));
    run.launch = ms_since(start);
    // As the window does: the home's backdrop decoded on a thread of its
    // own while the vault loads (--backdrop-ahead=0: in the first frame).
    std::jthread backdrop;
    if (backdrop_ahead)
      backdrop = std::jthread([dark = app->theme().is_dark()] { tk::prepare_image(ui::home_backdrop_image(dark)); });

    const auto job_start = Clock::now();
    runtime.spawn(std::move(launched.task), &host);
    // The window shows the launch's own screen while the vault loads: its
    // frame is drawn before the loaded one, as the window draws it.
    if (loading_frame) {
      const tk::Theme theme = app->theme();
      ui.rebuild(app->view());
      tk::DrawList list;
      ui.draw(list, theme);
      tk::Surface surface(window);
      surface.paint(list, theme.palette().background);
    }
    bool applied = false;
    while (!applied) {
      runtime.wait_for(1, std::chrono::milliseconds(50));
      for (tk::Message& m : runtime.drain()) {
        const ui::Message* mine = ui::message_of(m);
        if (!mine) continue;
        const auto* vault_loaded = mine->get_if<ui::m::VaultLoaded>();
        const bool loaded = vault_loaded != nullptr;
        if (loaded) run.job = ms_since(job_start);
        // --lists-on-gui: the record without the job's lists, so that the
        // update makes them itself, as before the job made them.
        std::optional<ui::Message> bare;
        if (loaded && lists_on_gui && vault_loaded->v0)
          if (auto record = vault_loaded->v0->take()) {
            record->lists.reset();
            bare.emplace(ui::m::VaultLoaded{ui::TakeOnce<ui::LoadedVault>(std::move(*record))});
          }
        const auto t = Clock::now();
        tk::Task next = app->update(bare ? *bare : *mine);
        // --drift-on-gui: git's drift listing as the update ran it before it
        // became a job, on this thread inside the apply.
        if (loaded && drift_on_gui) benchmark_keep(ui::scan_drift_now(vault));
        if (loaded) {
          run.apply = ms_since(t);
          applied = true;
        }
        runtime.spawn(std::move(next), &host);
      }
    }
    const ui::VaultWorkspace* ws = app->workspace();
    if (!ws) {
      fmt::print(stderr, "the vault did not open\n");
      std::exit(1);
    }
    // Once the App builds the lists while it applies the vault, they are
    // part of `apply` and are not built again here.
    run.lists_in_apply = app->derived_lists_revision == ws->data_revision;
    if (!run.lists_in_apply) {
      const auto t = Clock::now();
      lists = bench::build_derived_lists(*ws->tree, ws->vault_root.native(), *profile);
      run.lists = ms_since(t);
    }

    const auto frame_start = Clock::now();
    const tk::Theme theme = app->theme();
    ui.rebuild(app->view());
    runtime.track(app->subscription());
    const std::string title = app->title();
    tk::DrawList list;
    ui.draw(list, theme);
    tk::Surface surface(window);
    surface.paint(list, theme.palette().background);
    run.frame = ms_since(frame_start);
    run.total = ms_since(start);
    (void)title;

    app.reset();
    lists.reset();
  }
  return run;
}

void print_row(const char* label, const Run& r) {
  fmt::print("{:<8} load {:7.1f}  launch {:6.1f}  job {:7.1f}  apply {:6.1f}  lists {:>6}  frame {:6.1f}  "
             "total {:7.1f} ({:.2f}x)  gui {:6.1f} ({:.2f}x)  step {:6.1f}\n",
             label, r.load, r.launch, r.job, r.apply, r.lists_in_apply ? "in app" : fmt::format("{:.1f}", r.lists),
             r.frame, r.total, r.total / r.load, r.gui(), r.gui() / r.load, r.step());
}

}  // namespace

int main(int argc, char** argv) {
  const std::size_t persons = bench::flag(argc, argv, "--persons=", 50'000);
  const std::size_t runs = std::max<std::size_t>(bench::flag(argc, argv, "--runs=", 5), 1);
  const std::size_t threads = std::max<std::size_t>(bench::flag(argc, argv, "--threads=", 2), 1);
  const bool lists_on_gui = bench::flag(argc, argv, "--lists-on-gui=", 0) != 0;
  const bool drift_on_gui = bench::flag(argc, argv, "--drift-on-gui=", 0) != 0;
  const bool loading_frame = bench::flag(argc, argv, "--loading-frame=", 1) != 0;
  const bool backdrop_ahead = bench::flag(argc, argv, "--backdrop-ahead=", 1) != 0;
  oneapi::tbb::global_control limit(oneapi::tbb::global_control::max_allowed_parallelism, threads);

  const fs::path vault = launch_vault(persons);
  const fs::path home = fs::temp_directory_path() / fmt::format("corvane-launch-bench-{}", ::getpid());
  bench::scratch_home(home);
  auto profile = desktop::product_profile();
  install_app_identity(profile->app_identity());
  if (!write_text(app_config_path(), fmt::format("update_check = false\n[[vaults]]\nid = \"bench\"\nname = "
                                                 "\"Bench\"\npath = \"{}\"\n",
                                                 vault.string()))) {
    fmt::print(stderr, "cannot write the settings\n");
    return 1;
  }

  bench::offscreen_window_platform();
  {
    // The first start sets up git on the copy; not measured.
    auto first = ui::open_vault_job(vault);
    if (!first) {
      fmt::print(stderr, "open failed: {}\n", first.error());
      return 1;
    }
  }

  fmt::print("{} persons, {} runs, {} workers\n", persons, runs, threads);
  std::vector<Run> all;
  for (std::size_t i = 0; i < runs; ++i) {
    all.push_back(one_run(profile, vault, threads, lists_on_gui, drift_on_gui, loading_frame, backdrop_ahead));
    print_row(fmt::format("run {}", i + 1).c_str(), all.back());
  }
  auto med = [&](double Run::*field) {
    std::vector<double> v;
    for (const Run& r : all) v.push_back(r.*field);
    return bench::median(std::move(v));
  };
  Run m;
  m.load = med(&Run::load);
  m.launch = med(&Run::launch);
  m.job = med(&Run::job);
  m.apply = med(&Run::apply);
  m.lists = med(&Run::lists);
  m.frame = med(&Run::frame);
  m.total = med(&Run::total);
  m.lists_in_apply = all.front().lists_in_apply;
  print_row("median", m);

  std::error_code ec;
  fs::remove_all(home, ec);
  return 0;
}
