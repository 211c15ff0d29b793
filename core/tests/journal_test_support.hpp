#pragma once
// Helpers of the tests that leave a journaled pass cut off: the process that
// ran it gone, its journal all that is left.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "platform/process.hpp"
#include "test_support.hpp"
#include "vault/journal.hpp"

namespace corvane::testing_journal {

// A pid no process has: the journal's writer is gone.
inline long dead_pid() {
  auto out = platform::run_process("sh", {"-c", "echo $$"});
  EXPECT_TRUE(out.has_value());
  return out ? std::stol(out->stdout_text) : 999999;
}

// Closes `pass` as a killed process leaves it: its journal stays in `vault`,
// naming a process now gone.
inline void leave_cut_off(JournaledPass& pass, const std::filesystem::path& vault) {
  const std::filesystem::path journal = pass_journal_path(vault);
  auto text = parse_pass_journal(corvane::testing::slurp(journal));
  ASSERT_TRUE(text.has_value());
  pass.close();
  text->pid = dead_pid();
  corvane::testing::spit(journal, pass_journal_text(*text));
}

}  // namespace corvane::testing_journal
