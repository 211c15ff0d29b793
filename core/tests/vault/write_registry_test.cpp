/*
 * Checks how writes to a vault are tracked by root folder: a start opens a write, a finish closes
 * it and raises the generation by one, and the idle query gives no number while a write is open.
 * The state is reached through free functions and keyed by root, so each test uses a root of its
 * own and counts from 0. Sessions tie the same start and finish to the lifetime of an object.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "vault/write_registry.hpp"

namespace write_registry_test {

namespace {

using namespace corvane;

TEST(WriteRegistry, CountsWritesInFlightAndFinished) {
  const std::filesystem::path root = "/registry-test/counts";
  EXPECT_FALSE(vault_write_in_flight(root));
  EXPECT_EQ(vault_write_generation(root), 0u);
  EXPECT_EQ(vault_write_generation_if_idle(root), 0u);

  note_vault_write_finished(root);  // no start: nothing moves
  EXPECT_EQ(vault_write_generation(root), 0u);

  note_vault_write_started(root);
  note_vault_write_started(root);
  note_vault_write_finished(root);
  // Two starts and one finish leave one write open, so the generation is already 1 but the idle
  // query has to hold it back.
  EXPECT_TRUE(vault_write_in_flight(root));
  EXPECT_EQ(vault_write_generation(root), 1u);
  EXPECT_EQ(vault_write_generation_if_idle(root), std::nullopt);
  note_vault_write_finished(root);
  EXPECT_FALSE(vault_write_in_flight(root));
  EXPECT_EQ(vault_write_generation(root), 2u);
  EXPECT_EQ(vault_write_generation_if_idle(root), 2u);
}

TEST(WriteRegistry, OneVaultInAnySpellingOfItsSeparators) {
  note_vault_write_started("C:\\Users\\ann\\Vault\\");
  EXPECT_TRUE(vault_write_in_flight("C:/Users/ann/Vault"));
  EXPECT_TRUE(vault_write_in_flight("C:/Users//ann/./Vault/"));
  // Only separators and dot segments are evened out; letter case still tells two vaults apart.
  EXPECT_FALSE(vault_write_in_flight("c:/users/ann/vault"));
  note_vault_write_finished("C:/Users/ann/Vault");
  EXPECT_FALSE(vault_write_in_flight("C:\\Users\\ann\\Vault"));
  EXPECT_EQ(vault_write_generation("C:\\Users\\ann\\Vault"), 1u);
  EXPECT_FALSE(vault_write_in_flight("/registry-test/relative/x"));
}

TEST(WriteRegistry, IdleGenerationNeverShowsAHalfFinishedWrite) {
  const std::filesystem::path root = "/registry-test/race";
  std::atomic<bool> done{false};
  std::atomic<std::uint64_t> finished{0};
  std::thread writer([&] {
    for (int i = 0; i < 20000; ++i) {
      note_vault_write_started(root);
      note_vault_write_finished(root);
      finished.fetch_add(1);
    }
    done = true;
  });
  std::uint64_t last = 0;
  bool went_down = false, too_far = false;
  while (!done) {
    if (auto g = vault_write_generation_if_idle(root)) {
      // The writer raises its own count after noting the finish, so the generation may run one
      // ahead: after the fifth finish it can read 5 while the count is still 4.
      if (*g < last) went_down = true;
      // A value returned while idle can never exceed what has finished.
      if (*g > finished.load() + 1) too_far = true;
      last = *g;
    }
  }
  writer.join();
  EXPECT_FALSE(went_down);
  EXPECT_FALSE(too_far);
  EXPECT_EQ(vault_write_generation_if_idle(root), 20000u);
}

TEST(WriteSession, EndsExactlyOnceAlsoOnEarlyExit) {
  const std::filesystem::path root = "/registry-test/session";
  std::uint64_t seq1 = 0;
  {
    auto session = begin_vault_write(root);
    seq1 = session.sequence;
    EXPECT_TRUE(vault_write_in_flight(root));
    // Stops the test here on failure, because the next line dereferences the optional.
    ASSERT_TRUE(session.safety_net);
    EXPECT_EQ(session.safety_net->parent_path().parent_path(), root);
    EXPECT_FALSE(session.skip_flush);
    auto moved = std::move(session);  // moving does not end it
    EXPECT_TRUE(vault_write_in_flight(root));
    end_vault_write(std::move(moved));
    EXPECT_FALSE(vault_write_in_flight(root));
  }
  // Still 1 after the scope closed: neither the moved-from session nor the one already ended
  // counted a second finish.
  EXPECT_EQ(vault_write_generation(root), 1u);
  {
    auto session = begin_vault_write(root);
    EXPECT_GT(session.sequence, seq1);
    // Leaving the scope without end_vault_write still ends it.
  }
  EXPECT_FALSE(vault_write_in_flight(root));
  EXPECT_EQ(vault_write_generation(root), 2u);

  // An unregistered session opens no write, so the root stays idle while it lives.
  auto pass = VaultWriteSession::unregistered(root);
  EXPECT_TRUE(pass.skip_flush);
  EXPECT_FALSE(pass.safety_net);
  EXPECT_FALSE(vault_write_in_flight(root));
}

}  // namespace

}  // namespace write_registry_test
