// Two programs writing one vault at once: every command that writes more
// than one note takes the vault's pass lock before it reads and holds it to
// its end, so that a command started while a replace runs ends as if it ran
// before or after it, never woven into it.
#include <gtest/gtest.h>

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
};

std::vector<std::string> with_vault(std::vector<std::string> args, const fs::path& vault) {
  for (auto& arg : args)
    if (arg == "V") arg = vault.string();
  return args;
}

TEST(PassBeside, EveryWritingCommandBesideAReplaceEndsAsOneOfTheTwoOrdersOrIsRefused) {
  CliHome home;
  const fs::path base = home.dir / "base";
  const fs::path other = home.dir / "other";
  ASSERT_EQ(tool(home, {"generate", base.string(), "1500", "1"}).exit_code, 0);
  ASSERT_EQ(tool(home, {"generate", other.string(), "1500", "2"}).exit_code, 0);
  const fs::path incoming = home.dir / "new.ged";
  ASSERT_EQ(tool(home, {"export", other.string(), incoming.string(), "--keep-living"}).exit_code, 0);
  const fs::path small = home.dir / "old.ged";
  ASSERT_EQ(tool(home, {"export", base.string(), small.string(), "--keep-living"}).exit_code, 0);
  // The base vault as the history knows it.
  ASSERT_EQ(tool(home, {"rewrite", base.string()}).exit_code, 0);
  {
    auto init = platform::run_process("git", {"-C", base.string(), "init", "-q"});
    ASSERT_TRUE(init && init->exit_code == 0);
    auto add = platform::run_process("git", {"-C", base.string(), "add", "-A"});
    ASSERT_TRUE(add && add->exit_code == 0);
    auto commit = platform::run_process(
        "git", {"-C", base.string(), "-c", "user.name=T", "-c", "user.email=t@example.org", "commit", "-q", "-m", "base"});
    ASSERT_TRUE(commit && commit->exit_code == 0);
  }
  const std::vector<std::string> replace{"import", incoming.string(), "V", "--replace", "--force"};
  const Command commands[] = {
      {"rewrite", {"rewrite", "V"}},
      {"merge", {"import", small.string(), "V", "--merge"}},
      {"merge-duplicate", {"merge-duplicate", "V", "I1", "I2"}},
  };
  int copy_number = 0;
  auto fresh_copy = [&] {
    const fs::path copy = home.dir / fmt::format("v{}", copy_number++);
    fs::copy(base, copy, fs::copy_options::recursive);
    return copy;
  };
  for (const Command& command : commands) {
    SCOPED_TRACE(command.name);
    // The two sequential orders, each on its own copy.
    std::vector<std::map<std::string, std::string>> orders;
    {
      const fs::path first = fresh_copy();
      tool(home, with_vault(replace, first));
      tool(home, with_vault(command.args, first));
      orders.push_back(notes_of(first));
      const fs::path second = fresh_copy();
      tool(home, with_vault(command.args, second));
      tool(home, with_vault(replace, second));
      orders.push_back(notes_of(second));
    }
    for (int delay_ms : {0, 150, 400, 800}) {
      SCOPED_TRACE(delay_ms);
      const fs::path vault = fresh_copy();
      ToolRun replaced;
      std::thread replacing([&] { replaced = tool(home, with_vault(replace, vault)); });
      std::this_thread::sleep_for(std::chrono::milliseconds(delay_ms));
      const ToolRun beside = tool(home, with_vault(command.args, vault));
      replacing.join();
      EXPECT_EQ(replaced.exit_code, 0) << replaced.err;
      const auto notes = notes_of(vault);
      if (beside.exit_code == 0) {
        EXPECT_TRUE(notes == orders[0] || notes == orders[1])
            << "the vault is neither order's; " << notes.size() << " notes against " << orders[0].size() << " and "
            << orders[1].size() << "\n" << beside.err;
      } else {
        // Refused in words, the replace's vault as it made it.
        EXPECT_NE(beside.err.find("another change is being written"), std::string::npos) << beside.err;
      }
      EXPECT_EQ(fs::exists(vault / ".corvane-family-backup/pass-journal"), false);
      if (command.args.front() != "rewrite") {
        EXPECT_EQ(uncommitted(vault), "");
      }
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

}  // namespace
}  // namespace corvane::testing::pass_beside_test
