#include "gui/app/message.hpp"
#include "gui/app/messages/groups.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "gui/app/box.hpp"
#include "gui/app/take_once.hpp"
#include "gui/app/ui_msg.hpp"
#include "gui/startup.hpp"
#include "edit/relative_edits.hpp"
#include "model/records.hpp"
#include "query/saved_query.hpp"
#include "tk/typed.hpp"

namespace corvane::ui {
namespace {

// An opened vault that holds only its path: enough to tell slots apart.
LoadedVault vault_named(const std::string& path) {
  LoadedVault vault;
  vault.vault_path = path;
  return vault;
}

struct DebugCase {
  Message message;
  std::string text;
};

TEST(MessageDebug, FormsOfEveryShape) {
  const std::vector<DebugCase> cases = {
      // No payload; positional; named.
      {m::StatusTick{}, "StatusTick"},
      {m::ToggleUpdateCheck{true}, "ToggleUpdateCheck(true)"},
      {m::GoToDetail{"I12"}, "GoToDetail { person_id: \"I12\" }"},
      {m::ResearchLogDate{3, "1901"}, "ResearchLogDate(3, \"1901\")"},
      // Texts are quoted and escaped.
      {m::OpenUrl{"https://a.example/\"q\"\n"}, "OpenUrl(\"https://a.example/\\\"q\\\"\\n\")"},
      // Optional paths: None and Some with the quoted path.
      {m::BackupFolderPicked{std::nullopt, true}, "BackupFolderPicked { dir: None, then_copy: true }"},
      {m::RestoreBackupPicked{std::filesystem::path("/tmp/b k.zip")}, "RestoreBackupPicked(Some(\"/tmp/b k.zip\"))"},
      // Results, with and without a value.
      {m::UpdateAnswered{UpdateAsk::FirstCheck, std::optional<std::string>("1.2.0")},
       "UpdateAnswered { ask: FirstCheck, result: Ok(Some(\"1.2.0\")) }"},
      {m::UpdateAnswered{UpdateAsk::Check, std::unexpected(std::string("timed out"))},
       "UpdateAnswered { ask: Check, result: Err(\"timed out\") }"},
      {m::MapPackRemoved{Done{}}, "MapPackRemoved(Ok(()))"},
      {m::EraPacksInstalled{7u}, "EraPacksInstalled(Ok(7))"},
      // Enumerations by name, also nested in records and enumerations with data.
      {m::MovePanel{PanelId::ResearchLog, PanelSide::Left}, "MovePanel(ResearchLog, Left)"},
      {m::WindowPresetPicked{WindowPreset::Portrait}, "WindowPresetPicked(Portrait)"},
      {m::Shortcut{ShortcutAction::QuickFind}, "Shortcut(QuickFind)"},
      {m::SelectView{view::Analysis{"ages"}}, "SelectView(Analysis(\"ages\"))"},
      {m::CloseView{view::Timeline{}}, "CloseView(Timeline)"},
      {m::SnapshotDone{std::filesystem::path("/v"), 2u, snapshot::Failed{"no git"}},
       "SnapshotDone(\"/v\", 2, Failed(\"no git\"))"},
      {m::SnapshotDone{std::filesystem::path("/v"), 2u, snapshot::Saved{"1.0.2", {}}},
       "SnapshotDone(\"/v\", 2, Saved { version: \"1.0.2\", log: [] })"},
      {m::ResearchStatusFilter{ResearchStatus::Solved}, "ResearchStatusFilter(Some(Solved))"},
      {m::KeybindCaptured{captured::Named{tk::NamedKey::F5}, tk::Modifiers{tk::Modifiers::kControl}},
       "KeybindCaptured { key: Named(F5), modifiers: Modifiers { shift: false, control: true, alt: false, logo: "
       "false } }"},
      // Floats in their shortest round-trip form; sizes as records.
      {m::WindowScale{1.25f}, "WindowScale(1.25)"},
      {m::WindowMetrics{0.1f, tk::Size{1920, 1080}},
       "WindowMetrics { scale: 0.1, monitor: Some(Size { width: 1920, height: 1080 }) }"},
      // 8-bit numbers as numbers; lists; pairs.
      {m::ShowAnniversariesOn{12, 31}, "ShowAnniversariesOn(12, 31)"},
      {m::NoteWriteErrors{{{"a.md", "bad"}}}, "NoteWriteErrors([(\"a.md\", \"bad\")])"},
      // A keyword field prints under its own name.
      {m::VocabRenamed{"Mill", "Watermill", std::nullopt},
       "VocabRenamed { old: \"Mill\", new: \"Watermill\", git_warning: None }"},
      // Boxed messages print the inner message.
      {m::ComboPick{Message(m::SetLanguage{"pl"})}, "ComboPick(SetLanguage(\"pl\"))"},
      {m::QueryInPane{1, Message(m::ContextPick{Message(m::ContextAddChild{})})},
       "QueryInPane(1, ContextPick(ContextAddChild))"},
      // Handles to other records: the record's name.
      {m::StatsReady{JobToken{2, 9, 41}, nullptr},
       "StatsReady(JobToken { slot: 2, generation: 9, tree: 41 }, Stats..)"},
      {m::CompareCandidates{"Lwów", nullptr}, "CompareCandidates(\"Lwów\", [PlaceCandidate..])"},
      // Enumerations with data, nested.
      {m::GraphHighlightMode{highlight::Hops{3}}, "GraphHighlightMode(Hops(3))"},
      {m::MapSetFilm{film::Unlimited{}}, "MapSetFilm(Unlimited)"},
      {m::EditCitationPage{fact::CoupleEvent{1, 2}, 0, 3, "p. 12"},
       "EditCitationPage(CoupleEvent(1, 2), 0, 3, \"p. 12\")"},
      {m::EditCitationCertainty{fact::Birth{}, 0, 1, Certainty::Primary},
       "EditCitationCertainty(Birth, 0, 1, Some(Primary))"},
      {m::EditAttributeKind{2, AttributeKind::Other}, "EditAttributeKind(2, Other)"},
      {m::QueryLeafOpChoice{{0, 2}, QueryOp::YearBetween, true}, "QueryLeafOpChoice([0, 2], YearBetween, true)"},
      {m::QueryLeafField{{}, QueryField::LinkedPeople}, "QueryLeafField([], LinkedPeople)"},
      {m::AddRelativeTo{"I3", RelativeKind::Spouse}, "AddRelativeTo { person_id: \"I3\", rel: Spouse }"},
      // Doubles, durations, instants; control characters escaped.
      {m::SetManualCoord{"Kraków", 50.0614, 19.9366},
       "SetManualCoord { place: \"Kraków\", lat: 50.0614, lon: 19.9366 }"},
      {m::StoryPlanReady{JobToken{0, 1, 2}, std::chrono::milliseconds(1500)},
       "StoryPlanReady(JobToken { slot: 0, generation: 1, tree: 2 }, 1.5s)"},
      {m::MapAnimFrame{}, "MapAnimFrame(Instant(..))"},
      {m::CopyToClipboard{"a\x01" "b"}, "CopyToClipboard(\"a\\u{1}b\")"},
      // Optional handles; a failed reload with its mark.
      {m::MapGeometryReady{JobToken{4, 5, 6}, nullptr, PortraitOutcome::none()},
       "MapGeometryReady(JobToken { slot: 4, generation: 5, tree: 6 }, MapGeometry.., PortraitOutcome { state: None, portrait: Portrait.. })"},
      {m::TreeReloaded{std::unexpected(ReloadFailure{QuietMark{"/v", 3, 7}, "gone"})},
       "TreeReloaded(Err(ReloadFailure { mark: QuietMark { vault: \"/v\", landed: 3, read: 7 }, error: \"gone\" }))"},
      // The slot taken once shows a placeholder, never its content.
      {m::VaultLoaded{TakeOnce<LoadedVault>(vault_named("x"))}, "VaultLoaded(Ok(TakeOnce(..)))"},
      {m::VaultLoaded{std::unexpected(std::string("no such folder"))}, "VaultLoaded(Err(\"no such folder\"))"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(debug_text(c.message), c.text);
  }
}

TEST(Message, ConvertsAndReadsBack) {
  Message a = m::OpenArchive{"Kowalscy"};
  ASSERT_NE(a.get_if<m::OpenArchive>(), nullptr);
  EXPECT_EQ(a.get_if<m::OpenArchive>()->v0, "Kowalscy");
  EXPECT_EQ(a.get_if<m::CreateArchive>(), nullptr);  // same group, other variant
  EXPECT_EQ(a.get_if<m::StatusTick>(), nullptr);      // other group
  EXPECT_NE(a.get_if<VaultArchiveMsgs>(), nullptr);
  EXPECT_EQ(a.get_if<ShellFrameMsgs>(), nullptr);
  EXPECT_EQ(variant_name(a), "OpenArchive");
  EXPECT_EQ(owner_of(a), Owner::Vault);
  a.get_if<m::OpenArchive>()->v0 = "Nowakowie";
  EXPECT_EQ(a, Message(m::OpenArchive{"Nowakowie"}));
  EXPECT_NE(a, Message(m::OpenArchive{"Kowalscy"}));
  EXPECT_NE(a, Message(m::ArchiveNameTyped{"Nowakowie"}));
}

TEST(Message, DefaultAndMovedFromValuesAreUsable) {
  Message d;
  EXPECT_EQ(d, Message(m::ToggleUpdateCheck{false}));
  EXPECT_EQ(owner_of(d), Owner::UpdateCheck);
  // Writing into a default message changes that message only.
  d.get_if<m::ToggleUpdateCheck>()->v0 = true;
  EXPECT_EQ(d, Message(m::ToggleUpdateCheck{true}));
  EXPECT_EQ(Message(), Message(m::ToggleUpdateCheck{false}));
  // A moved-from message reads as the default one.
  Message a = m::OpenUrl{"https://x.example"};
  Message b = std::move(a);
  EXPECT_EQ(variant_name(b), "OpenUrl");
  EXPECT_EQ(variant_name(a), "ToggleUpdateCheck");  // NOLINT: use after move is defined here
  a = b;
  EXPECT_EQ(a, b);
}

TEST(Box, CopiesDeeplyAndComparesByValue) {
  Message outer = m::ComboPick{Message(m::SetLanguage{"pl"})};
  Message copy = outer;
  EXPECT_EQ(copy, outer);
  // Changing the copy's inner message leaves the original alone.
  copy.get_if<m::ComboPick>()->v0->get_if<m::SetLanguage>()->v0 = "de";
  EXPECT_NE(copy, outer);
  EXPECT_EQ(debug_text(outer), "ComboPick(SetLanguage(\"pl\"))");
  // Equal inner values in different boxes are equal.
  EXPECT_EQ(Message(m::ComboPick{Message(m::SetLanguage{"de"})}), copy);
  // A moved-from box still reads as a value.
  Box<Message> a(Message(m::ClearStatus{}));
  Box<Message> b(std::move(a));
  EXPECT_EQ(variant_name(*b), "ClearStatus");
  a = b;
  EXPECT_EQ(a, b);
}

TEST(TakeOnce, CopiesShareOneSlotTakenOnce) {
  Message loaded = m::VaultLoaded{TakeOnce<LoadedVault>(vault_named("family"))};
  Message copy = loaded;
  EXPECT_EQ(copy, loaded);  // the same slot
  auto& slot = copy.get_if<m::VaultLoaded>()->v0.value();
  std::optional<LoadedVault> first = slot.take();
  ASSERT_TRUE(first.has_value());
  EXPECT_EQ(first->vault_path, "family");
  // Taken through the copy: the original's slot is empty as well.
  EXPECT_FALSE(loaded.get_if<m::VaultLoaded>()->v0.value().take().has_value());
  EXPECT_FALSE(slot.take().has_value());
  // Another slot with an equal value is another slot.
  Message other = m::VaultLoaded{TakeOnce<LoadedVault>(vault_named("family"))};
  EXPECT_NE(other, loaded);
  // No slot at all: nothing to take.
  EXPECT_FALSE(TakeOnce<LoadedVault>().take().has_value());
}

TEST(UiMsg, RoundTripsThroughTheToolkit) {
  tk::Message t = msg(m::TogglePanel{PanelId::Sources});
  const Message* back = message_of(t);
  ASSERT_NE(back, nullptr);
  EXPECT_EQ(*back, Message(m::TogglePanel{PanelId::Sources}));
  // A toolkit message of another type, or none, is not ours.
  EXPECT_EQ(message_of(tk::msg(42)), nullptr);
  EXPECT_EQ(message_of(tk::Message{}), nullptr);
}

TEST(Message, OwnerOfWrappersAndDispatcherCases) {
  EXPECT_EQ(owner_of(m::ConfirmAccept{}), Owner::Wrapper);
  EXPECT_EQ(owner_of(m::ComboPick{Message(m::StatusTick{})}), Owner::Wrapper);
  EXPECT_EQ(owner_of(m::TreeEventsReceived{}), Owner::Dispatcher);
  EXPECT_EQ(owner_of(m::WindowScale{2}), Owner::Window);
  EXPECT_EQ(owner_of(m::Settings{}), Owner::Settings);
  EXPECT_EQ(owner_of(m::StatusTick{}), Owner::Shell);
}

}  // namespace
}  // namespace corvane::ui
