#pragma once
// The kill harness of the journaled passes: the pass runs in a real child
// process (this test program again, with the child's filter and the vault
// in CORVANE_TEST_CHILD_VAULT) that ends as a kill would at step boundary
// 1, 2, 3, ... in turn; after each kill and one open the vault must be
// exactly its old state or its new one, every file byte for byte.
#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <filesystem>
#include <functional>
#include <random>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include <fmt/format.h>

#if defined(__linux__)
#include <sys/prctl.h>
#include <sys/wait.h>
#endif

#include "load/vault_load.hpp"
#include "platform/process.hpp"
#include "test_support.hpp"
#include "vault/journal.hpp"

namespace corvane::testing_kill {

namespace fs = std::filesystem;

// Vault-relative path -> bytes.
using VaultFiles = std::map<std::string, std::string>;

// A killed child may leave a process of its own running (a git commit it
// had started), which goes on writing the vault after the kill. This
// process takes such orphans in (a subreaper), and every check of a vault
// first waits for them to end, as a person reopening the vault would find
// them ended; otherwise the check races their writes and the cleanup.
inline void adopt_orphans() {
#if defined(__linux__)
  static const bool adopted = ::prctl(PR_SET_CHILD_SUBREAPER, 1) == 0;
  (void)adopted;
#endif
}

inline void wait_for_orphans() {
#if defined(__linux__)
  int status = 0;
  while (::waitpid(-1, &status, 0) > 0 || errno == EINTR) {
  }
#endif
}

// The vault's files after one open, which completes or undoes a pass cut
// off. Dot-folders (history, safety net) are left out, and the counters:
// numbers handed out stay handed out, also when the pass is undone.
inline VaultFiles files_after_open(const fs::path& vault) {
  wait_for_orphans();
  EXPECT_TRUE(read_family_tree(vault).has_value());
  VaultFiles out;
  for (auto it = fs::recursive_directory_iterator(vault); it != fs::recursive_directory_iterator(); ++it) {
    const std::string name = it->path().filename().string();
    if (it->is_directory() && name.starts_with('.')) {
      it.disable_recursion_pending();
      continue;
    }
    if (it->is_regular_file() && name != "counters.toml")
      out[it->path().lexically_relative(vault).generic_string()] = corvane::testing::slurp(it->path());
  }
  return out;
}

struct KillChild {
  std::string filter;                             // the child's test, as a gtest filter
  std::function<void(const fs::path&)> prepare;  // writes the old vault at a path
};

// The temporary folder of the child that works on `vault`: a killed child
// leaves its scratch files there, and they go with the run's folder.
inline fs::path kill_child_temp(const fs::path& vault) { return vault.string() + "-tmp"; }

// Runs the child on `vault`; it ends at boundary `step`, or runs through
// for 0. No value when it could not be started.
inline std::optional<platform::ProcessOutput> run_kill_child(const KillChild& child, const fs::path& vault, int step) {
  adopt_orphans();
  fs::create_directories(kill_child_temp(vault));
  platform::ProcessOptions options;
  options.env = {{"CORVANE_TEST_CHILD_VAULT", vault.string()}, {"TMPDIR", kill_child_temp(vault).string()}};
  if (step > 0) options.env.emplace_back("CORVANE_TEST_KILL_AT_STEP", std::to_string(step));
  auto out = platform::run_process(fs::read_symlink("/proc/self/exe").string(), {"--gtest_filter=" + child.filter},
                                   options);
  if (!out) return std::nullopt;
  return std::move(*out);
}

// How many step boundaries the child's pass has: the largest step at which
// a kill still lands (found by doubling, then halving), each probe on a
// fresh old vault under `base`. 0 when even the first one is passed by.
inline int count_pass_boundaries(const fs::path& base, const KillChild& child) {
  int probes = 0;
  const auto killed_at = [&](int step) {
    const fs::path vault = base / fmt::format("probe-{}", ++probes);
    child.prepare(vault);
    const auto out = run_kill_child(child, vault, step);
    EXPECT_TRUE(out.has_value());
    wait_for_orphans();
    fs::remove_all(vault);
    fs::remove_all(kill_child_temp(vault));
    return out && !out->exit_code;
  };
  if (!killed_at(1)) return 0;
  int low = 1, high = 2;  // killed at low, not yet known at high
  while (high < 4096 && killed_at(high)) {
    low = high;
    high *= 2;
  }
  while (high - low > 1) {
    const int mid = low + (high - low) / 2;
    (killed_at(mid) ? low : high) = mid;
  }
  return low;
}

// The vault before the pass and after it ran through, each as one open
// leaves it, and how long the run took: what every kill is held against.
struct PassStates {
  VaultFiles old_state, new_state;
  std::chrono::milliseconds run_time{0};
  std::string run_output;  // the uninterrupted child's output
  bool ran = false;        // it started and ended with 0
};

inline PassStates run_pass_through(const fs::path& base, const KillChild& child) {
  PassStates states;
  child.prepare(base / "old");
  states.old_state = files_after_open(base / "old");
  child.prepare(base / "new");
  const auto started = std::chrono::steady_clock::now();
  const auto ran = run_kill_child(child, base / "new", 0);
  states.run_time =
      std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - started);
  states.ran = ran && ran->exit_code == 0;
  if (ran) states.run_output = ran->stdout_text;
  states.new_state = files_after_open(base / "new");
  return states;
}

// The outcome of each kill, in step order.
struct KillTable {
  std::vector<std::pair<int, std::string>> rows;  // step, "old" / "new" / "mixed"
  int killed = 0;
  int old_count = 0;
  int new_count = 0;

  std::string text() const {
    std::string out = "step  after one open\n";
    for (const auto& [step, outcome] : rows) out += fmt::format("{:>4}  {}\n", step, outcome);
    out += fmt::format("killed {}: old {}, new {}, mixed {}\n", killed, old_count, new_count,
                       killed - old_count - new_count);
    return out;
  }
};

// Kills the child at every boundary it reaches, each time on a fresh old
// vault under `base`, until it runs to its end; every state after the kill
// and one open is checked against `old_state` and `new_state`.
inline KillTable kill_at_every_step(const fs::path& base, const KillChild& child, const VaultFiles& old_state,
                                    const VaultFiles& new_state) {
  KillTable table;
  for (int step = 1; step < 500; ++step) {
    const fs::path vault = base / fmt::format("run-{}", step);
    child.prepare(vault);
    auto out = run_kill_child(child, vault, step);
    EXPECT_TRUE(out.has_value());
    if (!out) break;
    if (out->exit_code) {
      EXPECT_EQ(*out->exit_code, 0) << out->stdout_text;
      fs::remove_all(kill_child_temp(vault));
      break;  // it ran to the end: every boundary was tried
    }
    ++table.killed;
    const VaultFiles after = files_after_open(vault);
    const bool is_old = after == old_state;
    const bool is_new = after == new_state;
    table.old_count += is_old ? 1 : 0;
    table.new_count += is_new ? 1 : 0;
    table.rows.emplace_back(step, is_old ? "old" : is_new ? "new" : "mixed");
    EXPECT_TRUE(is_old || is_new) << "killed at step " << step;
    EXPECT_FALSE(fs::exists(pass_journal_path(vault))) << step;
    fs::remove_all(vault);
    fs::remove_all(kill_child_temp(vault));
  }
  return table;
}

// Real kills besides the boundaries: the child is started on a fresh old
// vault `count` times and sent SIGKILL after a delay spread evenly over
// `run_time` (its run from start to end), wherever it is then. Counted in
// `table` (rows at step -1).
inline void kill_at_random_moments(const fs::path& base, const KillChild& child, const VaultFiles& old_state,
                                   const VaultFiles& new_state, int count, std::chrono::milliseconds run_time,
                                   KillTable& table) {
  adopt_orphans();
  std::mt19937 random(1);
  for (int i = 0; i < count; ++i) {
    const fs::path vault = base / fmt::format("random-{}", i);
    child.prepare(vault);
    fs::create_directories(kill_child_temp(vault));
    const double delay = std::uniform_real_distribution<double>(0.0, run_time.count() / 1000.0)(random);
    platform::ProcessOptions options;
    options.env = {{"CORVANE_TEST_CHILD_VAULT", vault.string()}, {"TMPDIR", kill_child_temp(vault).string()}};
    const std::string script = fmt::format(
        "\"$0\" --gtest_filter=\"$1\" >/dev/null 2>&1 & child=$!; sleep {:.3f}; kill -9 $child 2>/dev/null; wait $child",
        delay);
    auto out = platform::run_process(
        "sh", {"-c", script, fs::read_symlink("/proc/self/exe").string(), child.filter}, options);
    EXPECT_TRUE(out.has_value());
    ++table.killed;
    const VaultFiles after = files_after_open(vault);
    const bool is_old = after == old_state;
    const bool is_new = after == new_state;
    table.old_count += is_old ? 1 : 0;
    table.new_count += is_new ? 1 : 0;
    table.rows.emplace_back(-1, fmt::format("{} (SIGKILL after {:.3f} s)", is_old ? "old" : is_new ? "new" : "mixed", delay));
    EXPECT_TRUE(is_old || is_new) << "killed after " << delay << " s";
    EXPECT_FALSE(fs::exists(pass_journal_path(vault))) << delay;
    fs::remove_all(vault);
    fs::remove_all(kill_child_temp(vault));
  }
}

}  // namespace corvane::testing_kill
