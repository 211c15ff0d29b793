// Two programs writing one vault at once: every command that writes more
// than one note takes the vault's pass lock before it reads and holds it to
// its end, so that a command started while a replace runs ends as if it ran
// before or after it, never woven into it.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include <fmt/format.h>

#include "cli_run.hpp"
#include "platform/process.hpp"

namespace corvane::testing::pass_beside_test {
namespace {

struct ToolRun {
  int exit_code = -1;
  std::string out;
  std::string err;
};

ToolRun tool(const CliHome& home, const std::vector<std::string>& args) {
  platform::ProcessOptions options;
  options.cwd = home.dir;
  options.env = {{"HOME", home.dir.string()},
                 {"XDG_CONFIG_HOME", home.config.string()},
                 {"XDG_DATA_HOME", (home.dir / "data").string()},
                 {"GIT_AUTHOR_NAME", "T"},
                 {"GIT_AUTHOR_EMAIL", "t@example.org"},
                 {"GIT_COMMITTER_NAME", "T"},
                 {"GIT_COMMITTER_EMAIL", "t@example.org"}};
  auto done = platform::run_process(CORVANE_VAULT_TOOL_PROGRAM, args, options);
  ToolRun out;
  if (!done) {
    ADD_FAILURE() << done.error().message;
    return out;
  }
  out.exit_code = done->exit_code.value_or(-1);
  out.out = std::move(done->stdout_text);
  out.err = std::move(done->stderr_text);
  return out;
}

// The notes of a vault (not its history nor its safety net), by path.
std::map<std::string, std::string> notes_of(const fs::path& vault) {
  std::map<std::string, std::string> out;
  for (auto it = fs::recursive_directory_iterator(vault); it != fs::recursive_directory_iterator(); ++it) {
    const std::string name = it->path().filename().string();
    if (it->is_directory() && name.starts_with('.')) {
      it.disable_recursion_pending();
      continue;
    }
    if (it->is_regular_file() && name.ends_with(".md"))
      out[it->path().lexically_relative(vault).generic_string()] = slurp(it->path());
  }
  return out;
}

std::string uncommitted(const fs::path& vault) {
  auto out = platform::run_process("git", {"-C", vault.string(), "status", "--porcelain"});
  return out ? out->stdout_text : "git failed";
}

struct Command {
  const char* name;
  std::vector<std::string> args;  // "V" stands for the vault
  bool commits = true;            // what it writes is committed
};

std::vector<std::string> with_vault(std::vector<std::string> args, const fs::path& vault) {
  for (auto& arg : args)
    if (arg == "V") arg = vault.string();
  return args;
}

void commit_everything(const fs::path& vault, const char* message) {
  for (std::vector<std::string> args :
       {std::vector<std::string>{"init", "-q"}, {"add", "-A"},
        {"-c", "user.name=T", "-c", "user.email=t@example.org", "commit", "-q", "--allow-empty", "-m", message}}) {
    args.insert(args.begin(), {"-C", vault.string()});
    auto run = platform::run_process("git", args);
    ASSERT_TRUE(run && run->exit_code == 0) << (run ? run->stderr_text : run.error().message);
  }
}

// The notes and the settings files a command may write, by path.
std::map<std::string, std::string> state_of(const fs::path& vault) {
  auto out = notes_of(vault);
  for (const char* file : {"queries.toml", "vocab.toml"})
    if (fs::exists(vault / file)) out[file] = slurp(vault / file);
  return out;
}

// Every command of the tool that writes into a vault (its usage lists
// them; the command-line program only reads), each beside a real replace
// of the whole vault at ten timings spread over the replace's run: each
// ends as one of the two sequential orders, or refused in words with the
// replace's vault as it made it. `export`, `reports`, `site`, `tree-svg`
// and the map commands write outside the vault only.
TEST(PassBeside, EveryWritingCommandBesideAReplaceEndsAsOneOfTheTwoOrdersOrIsRefused) {
  CliHome home;
  const fs::path base = home.dir / "base";
  const fs::path other = home.dir / "other";
  ASSERT_EQ(tool(home, {"generate", base.string(), "400", "1"}).exit_code, 0);
  ASSERT_EQ(tool(home, {"generate", other.string(), "400", "2"}).exit_code, 0);
  const fs::path incoming = home.dir / "new.ged";
  ASSERT_EQ(tool(home, {"export", other.string(), incoming.string(), "--keep-living"}).exit_code, 0);
  const fs::path small = home.dir / "old.ged";
  ASSERT_EQ(tool(home, {"export", base.string(), small.string(), "--keep-living"}).exit_code, 0);
  // The base vault as the history knows it, with saved queries as the
  // tool writes them.
  ASSERT_EQ(tool(home, {"rewrite", base.string()}).exit_code, 0);
  spit(base / "queries.toml",
       "[[query]]\nname = \"Born somewhere with an a\"\nentity = \"people\"\ncolumns = [\"birth_place\"]\n\n"
       "[[query.root.children]]\nleaf = { field = \"birth_place\", op = \"contains\", value = \"a\" }\n");
  ASSERT_EQ(tool(home, {"queries-resave", base.string()}).exit_code, 0);
  commit_everything(base, "base");

  const std::vector<std::string> replace{"import", incoming.string(), "V", "--replace", "--force"};
  const Command commands[] = {
      {"rewrite", {"rewrite", "V"}, false},
      {"merge", {"import", small.string(), "V", "--merge"}},
      {"replace", {"import", small.string(), "V", "--replace", "--force"}},
      {"merge-duplicate", {"merge-duplicate", "V", "I1", "I2"}},
      {"queries-resave", {"queries-resave", "V"}},
      {"generate", {"generate", "V", "60", "9"}, false},
      {"demo", {"demo", "V"}},
  };
  std::atomic<int> copy_number{0};
  auto fresh_copy = [&] {
    const fs::path copy = home.dir / fmt::format("v{}", copy_number++);
    fs::copy(base, copy, fs::copy_options::recursive);
    return copy;
  };
  for (const Command& command : commands) {
    SCOPED_TRACE(command.name);
    // The two sequential orders, each on its own copy; the replace alone
    // is timed to spread the timings over its run.
    std::vector<std::map<std::string, std::string>> orders;
    const fs::path first = fresh_copy();
    const auto start = std::chrono::steady_clock::now();
    tool(home, with_vault(replace, first));
    const auto replace_ms =
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start).count();
    tool(home, with_vault(command.args, first));
    orders.push_back(state_of(first));
    const fs::path second = fresh_copy();
    tool(home, with_vault(command.args, second));
    tool(home, with_vault(replace, second));
    orders.push_back(state_of(second));

    // Ten timings from the replace's start to a little past its end, five
    // pairs of processes at a time (each on its own copy).
    constexpr int kTimings = 10;
    constexpr int kAtOnce = 5;
    for (int batch = 0; batch < kTimings; batch += kAtOnce) {
      std::vector<std::thread> runs;
      for (int timing = batch; timing < std::min(kTimings, batch + kAtOnce); ++timing) {
        const long delay_ms = replace_ms * 11 / 10 * timing / (kTimings - 1);
        const fs::path vault = fresh_copy();
        runs.emplace_back([&, delay_ms, vault] {
          SCOPED_TRACE(command.name);
          SCOPED_TRACE(fmt::format("{} ms after the replace began (it takes {} ms)", delay_ms, replace_ms));
          ToolRun replaced;
          std::thread replacing([&] { replaced = tool(home, with_vault(replace, vault)); });
          std::this_thread::sleep_for(std::chrono::milliseconds(delay_ms));
          const ToolRun beside = tool(home, with_vault(command.args, vault));
          replacing.join();
          EXPECT_EQ(replaced.exit_code, 0) << replaced.err;
          const auto state = state_of(vault);
          if (beside.exit_code == 0) {
            EXPECT_TRUE(state == orders[0] || state == orders[1])
                << "the vault is neither order's; " << state.size() << " files against " << orders[0].size()
                << " and " << orders[1].size() << "\n"
                << beside.err;
          } else {
            // Refused in words, the replace's vault as it made it.
            EXPECT_NE(beside.err.find("another change is being written"), std::string::npos) << beside.err;
          }
          EXPECT_EQ(fs::exists(vault / ".corvane-family-backup/pass-journal"), false);
          if (command.commits) {
            EXPECT_EQ(uncommitted(vault), "");
          }
        });
      }
      for (std::thread& run : runs) run.join();
    }
  }
}

// The example vault as shipped, merged with its own export: whatever the
// merge writes is committed, and nothing is left modified.
TEST(PassBeside, AMergeIntoTheExampleVaultLeavesNothingUncommitted) {
  CliHome home;
  const fs::path vault = home.dir / "example";
  fs::copy(source_dir() / "examples/vault", vault, fs::copy_options::recursive);
  for (std::vector<std::string> args : {std::vector<std::string>{"init", "-q"}, {"add", "-A"},
                                        {"-c", "user.name=T", "-c", "user.email=t@example.org", "commit", "-q", "-m", "c"}}) {
    args.insert(args.begin(), {"-C", vault.string()});
    auto run = platform::run_process("git", args);
    ASSERT_TRUE(run && run->exit_code == 0);
  }
  const fs::path own = home.dir / "own.ged";
  ASSERT_EQ(tool(home, {"export", vault.string(), own.string(), "--keep-living"}).exit_code, 0);
  const ToolRun merged = tool(home, {"import", own.string(), vault.string(), "--merge"});
  EXPECT_EQ(merged.exit_code, 0) << merged.err;
  EXPECT_EQ(uncommitted(vault), "");
}

// A history git cannot write (its index lock a folder, which git never
// takes away) is told in one sentence: git's own lines of advice stay out.
TEST(ToolHistoryWarning, AHistoryThatCannotBeRecordedIsToldInOneLine) {
  CliHome home;
  const fs::path base = home.dir / "base";
  ASSERT_EQ(tool(home, {"generate", base.string(), "40", "3"}).exit_code, 0);
  ASSERT_EQ(tool(home, {"rewrite", base.string()}).exit_code, 0);
  const fs::path own = home.dir / "own.ged";
  ASSERT_EQ(tool(home, {"export", base.string(), own.string(), "--keep-living"}).exit_code, 0);
  std::string ged = slurp(own);
  const auto trailer = ged.rfind("0 TRLR");
  ASSERT_NE(trailer, std::string::npos);
  ged.insert(trailer, "0 @I900@ INDI\n1 NAME Added /Person/\n1 SEX F\n1 OCCU weaver\n");
  spit(home.dir / "edited.ged", ged);
  for (std::vector<std::string> args : {std::vector<std::string>{"init", "-q"}, {"add", "-A"},
                                        {"-c", "user.name=T", "-c", "user.email=t@example.org", "commit", "-q", "-m", "c"}}) {
    args.insert(args.begin(), {"-C", base.string()});
    auto run = platform::run_process("git", args);
    ASSERT_TRUE(run && run->exit_code == 0);
  }
  const Command commands[] = {
      {"merge", {"import", (home.dir / "edited.ged").string(), "V", "--merge"}},
      {"merge-duplicate", {"merge-duplicate", "V", "I1", "I2"}},
      {"replace", {"import", (home.dir / "edited.ged").string(), "V", "--replace", "--force"}},
  };
  int copy_number = 0;
  for (const Command& command : commands) {
    SCOPED_TRACE(command.name);
    const fs::path vault = home.dir / fmt::format("h{}", copy_number++);
    fs::copy(base, vault, fs::copy_options::recursive);
    fs::create_directories(vault / ".git/index.lock");
    const ToolRun run = tool(home, with_vault(command.args, vault));
    EXPECT_EQ(run.exit_code, 3) << run.out << run.err;
    const auto said = run.err.find("warning: the history was not recorded");
    ASSERT_NE(said, std::string::npos) << run.err;
    const std::string line = run.err.substr(said, run.err.find('\n', said) - said);
    EXPECT_NE(line.find("index.lock"), std::string::npos) << line;
    // Nothing of git's follows the line: no advice, no blank line.
    EXPECT_EQ(run.err.find("Another git process"), std::string::npos) << run.err;
    EXPECT_EQ(run.err.find("\n\n"), std::string::npos) << run.err;
  }
}

}  // namespace
}  // namespace corvane::testing::pass_beside_test
