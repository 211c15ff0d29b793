/*
 * Builds the person edit form from one frame's inputs: a scrolling stack of sections over an
 * action bar. The view reads the draft, the stored baseline and the diff, and what the person does
 * leaves as messages. Some cards and rows are kept between frames in one shared store, guarded at
 * two levels: a stamp over the inputs they share, whose change empties the store, and a key per
 * part with the values it was built from. Whatever a kept part reads must therefore be in the
 * stamp or in its key, or an outdated element stays on screen.
 */
#include "gui/edit/form.hpp"

#include <memory>
#include <utility>
#include <vector>

#include "edit/draft.hpp"
#include "gui/app/edit_state.hpp"
#include "gui/app/profile.hpp"
#include "gui/app/ui_msg.hpp"
#include "gui/detail_view/header.hpp"
#include "gui/detail_view/media.hpp"
#include "gui/edit/events.hpp"
#include "gui/edit/family.hpp"
#include "gui/edit/identity.hpp"
#include "gui/edit/kept_parts.hpp"
#include "gui/edit/life.hpp"
#include "gui/edit/meta.hpp"
#include "gui/edit/sections.hpp"
#include "gui/edit/spouses.hpp"
#include "gui/edit/widgets.hpp"
#include "gui/kit/form.hpp"
#include "gui/kit/form_styles.hpp"
#include "gui/kit/helpers.hpp"
#include "gui/kit/styles.hpp"
#include "gui/state/edit_states.hpp"
#include "i18n/locale.hpp"
#include "model/records.hpp"
#include "tk/widgets.hpp"

namespace corvane::ui {

namespace {

namespace fs = std::filesystem;

tk::Element column_of(std::vector<tk::Element> items, float spacing) {
  return tk::element(tk::column(std::move(items)).spacing(spacing).width(tk::fill()));
}

// The body of a collapsed section, which the card drops.
tk::Element pending_body() { return tk::element(tk::column({})); }

// The number of live FreshEditFormScope objects on this thread. A count and not a flag, so the end
// of an inner scope does not turn keeping back on while an outer one is alive.
thread_local int g_fresh_form_scopes = 0;

// The draft fields each kept part reads (the card builders and the core's
// couple checks they call), compared field by field against the live draft.
#define CORVANE_PARENTS_FIELDS(X) X(id) X(parent_couples)
// Parents, children and birth date stand beside the unions because a change in them can change
// this card. A builder that starts to read another draft field needs it added to its list;
// otherwise the kept card would still fit after that field changed.
#define CORVANE_UNIONS_FIELDS(X) X(id) X(unions) X(partner_search) X(parent_couples) X(children) X(birth_date)
#define CORVANE_CHILDREN_FIELDS(X) X(id) X(children) X(child_kinds) X(child_search) X(parent_couples)
#define CORVANE_RELATIONS_FIELDS(X) X(id) X(relation_rows)
#define CORVANE_ATTRIBUTES_FIELDS(X) X(attribute_rows)
// This macro and the next two are applied to each name in a field list, to declare, compare and
// copy the member. One list drives all three, so they cannot drift apart.
#define CORVANE_DRAFT_FIELD(name) decltype(PersonDraft::name) name;
// Starts with the operator so that it can follow the `true` in fits(). For ParentsKey the test
// becomes true && id == d.id && parent_couples == d.parent_couples.
#define CORVANE_SAME_FIELD(name) &&name == d.name
#define CORVANE_COPY_FIELD(name) k.name = d.name;
// fits() and of() handle only the listed draft fields. The three vectors stay empty unless a
// caller fills them, and that caller must also compare what it filled in.
#define CORVANE_DRAFT_KEY(Name, FIELDS)                                                \
  struct Name {                                                                     \
    FIELDS(CORVANE_DRAFT_FIELD)                                                     \
    std::vector<std::string> options;                                               \
    std::vector<UnionDraft> stored_unions;                                          \
    std::vector<AttributeRow> stored_attributes;                                    \
    bool fits(const PersonDraft& d) const { return true FIELDS(CORVANE_SAME_FIELD); } \
    static Name of(const PersonDraft& d) {                                          \
      Name k;                                                                       \
      FIELDS(CORVANE_COPY_FIELD)                                                    \
      return k;                                                                     \
    }                                                                               \
  };
// The field lists are expanded here, so the helper macros can be undefined right after.
CORVANE_DRAFT_KEY(ParentsKey, CORVANE_PARENTS_FIELDS)
CORVANE_DRAFT_KEY(UnionsKey, CORVANE_UNIONS_FIELDS)
CORVANE_DRAFT_KEY(ChildrenKey, CORVANE_CHILDREN_FIELDS)
CORVANE_DRAFT_KEY(RelationsKey, CORVANE_RELATIONS_FIELDS)
CORVANE_DRAFT_KEY(AttributesKey, CORVANE_ATTRIBUTES_FIELDS)
#undef CORVANE_DRAFT_KEY
#undef CORVANE_COPY_FIELD
#undef CORVANE_SAME_FIELD
#undef CORVANE_DRAFT_FIELD

struct EventRowKey {
  // The draft's row as it stood when the element was built.
  EventRow row;
  // The baseline's row at the same position, empty for a row past the baseline's end.
  std::optional<EventRow> stored;
};

// Everything the form keeps, for one stamp; a new stamp starts afresh.
struct KeptFormParts {
  // Empty until the first build that may keep parts.
  std::optional<FormPartsStamp> stamp;
  // The kinds on offer when event_rows were built. They are held once for the list, as the rows'
  // keys do not include them.
  std::vector<std::string> event_kinds;
  // One slot per draft row, matched by position.
  std::vector<KeptPart<EventRowKey>> event_rows;
  KeptPart<ParentsKey> parents;
  KeptPart<UnionsKey> unions;
  KeptPart<ChildrenKey> children;
  KeptPart<RelationsKey> relations;
  KeptPart<AttributesKey> attributes;
  // Keyed on the tag's text alone; the vault's tag list is covered by the stamp.
  std::vector<KeptPart<std::string>> tag_rows;
  std::vector<KeptPart<CustomFieldRow>> property_rows;
};

// Keeps row i of a list in `slots`, keyed on the row's value.
template <class Row>
RowKeeper list_row_keeper(std::vector<KeptPart<Row>>& slots, std::span<const Row> rows) {
  // Surplus slots at the end go, and new ones start empty. When the first of the tags a, b, c is
  // removed, slot 0 still holds the key a while row 0 is now b, so the key no longer fits.
  slots.resize(rows.size());
  // The keeper refers to `slots` and views `rows`, so both must outlive it and neither may change
  // size while it is in use. The index is not checked.
  return [&slots, rows](std::size_t i, const std::function<tk::Element()>& build) {
    return slots[i].get([&](const Row& k) { return k == rows[i]; }, [&] { return rows[i]; }, build);
  };
}

// One store for the whole process, without a lock: forms that keep parts must be built on one
// thread.
KeptFormParts& kept_form_parts() {
  static KeptFormParts parts;
  return parts;
}

// Gathers the inputs the kept parts share. The option lists made from the vocabulary are not among
// them, so parts that offer such kinds hold them in their keys or, for events, in event_kinds.
FormPartsStamp form_parts_stamp(const EditFormInputs& in) {
  FormPartsStamp s;
  s.note_id = std::string(in.note_id);
  s.tree = in.tree;
  // The revision stands for the graph's content, which is why nothing is kept while it is 0.
  s.data = in.data_revision;
  s.derived = in.derived_revision;
  s.people_rows = ListStamp::of(in.people_rows);
  s.place_names = ListStamp::of(in.place_names);
  s.source_titles = ListStamp::of(in.citation_lists.source_titles);
  s.categories = ListStamp::of(in.citation_lists.categories);
  s.vault_tags = ListStamp::of(in.vault_tags);
  s.vault_keys = ListStamp::of(in.vault_property_keys);
  s.profile = in.profile;
  if (in.vault_root) s.vault_root = *in.vault_root;
  // Opening or closing a combo changes the stamp and so drops every kept part; in return no key
  // has to record which combo is open.
  s.open = in.open_combo;
  s.settings = ViewSettingsStamp::current();
  return s;
}

// The kept parts for this frame's inputs, or none when nothing may be kept
// (no revision to key the graph on, or a fresh build asked for).
KeptFormParts* kept_parts_for(const EditFormInputs& in) {
  // Returns without touching the store, so a later ordinary build with an equal stamp can still
  // use what is in it.
  if (FreshEditFormScope::active() || in.data_revision == 0) return nullptr;
  KeptFormParts& parts = kept_form_parts();
  FormPartsStamp live = form_parts_stamp(in);
  if (!parts.stamp || !(*parts.stamp == live)) {
    // Everything goes at once, so no part built under another stamp survives. That is what lets
    // the keys leave out the shared inputs.
    parts = KeptFormParts{};
    parts.stamp = std::move(live);
  }
  return &parts;
}

tk::Element notes_section_body(const EditState& state) {
  return tk::element(tk::text_editor(state.notes_editor)
                         .height(tk::fixed(100))
                         .style(notes_editor_style)
                         .on_action([](tk::editor::Action action) {
                           // The action travels behind a shared pointer, so copies of the message
                           // share one action.
                           return msg(m::EditNotesAction{std::make_shared<const tk::editor::Action>(std::move(action))});
                         }));
}

// Attributes are kept as a single block, tags and properties row by row.
tk::Element meta_section_body(const EditFormInputs& in, KeptFormParts* kept) {
  const PersonDraft& draft = in.state->draft;
  const std::vector<std::string> kind_options = attribute_kind_options(in.vocabulary, in.attribute_types_in_use);
  std::vector<tk::Element> parts;
  auto append = [&parts](std::vector<tk::Element> more) {
    for (tk::Element& e : more) parts.push_back(std::move(e));
  };
  parts.push_back(form_subheading("section.attributes"));
  // Both branches below use this builder, so a kept block and a fresh one have the same content.
  const auto attributes = [&] {
    return column_of(attributes_block(draft, in.state->baseline, kind_options, in.citation_lists, in.open_combo), 8);
  };
  if (kept) {
    // Part of the key because the block is built from the baseline as well as from the draft.
    const std::vector<AttributeRow>& stored = in.state->baseline.attribute_rows;
    parts.push_back(kept->attributes.get(
        [&](const AttributesKey& k) {
          return k.fits(draft) && k.options == kind_options && k.stored_attributes == stored;
        },
        [&] {
          // The key owns copies and does not point into the draft, since it is compared in later
          // frames, when the draft may have changed.
          AttributesKey k = AttributesKey::of(draft);
          k.options = kind_options;
          k.stored_attributes = stored;
          return k;
        },
        attributes));
  } else {
    parts.push_back(attributes());
  }
  parts.push_back(thin_divider());
  parts.push_back(form_subheading("field.tags"));
  if (kept) {
    // Passed on by address, so it must live until tag_rows returns.
    const RowKeeper keep = list_row_keeper(kept->tag_rows, std::span<const std::string>(draft.tags));
    append(tag_rows(draft.tags, in.vault_tags, &keep));
  } else {
    append(tag_rows(draft.tags, in.vault_tags));
  }
  parts.push_back(thin_divider());
  parts.push_back(form_subheading("section.properties"));
  if (kept) {
    const RowKeeper keep = list_row_keeper(kept->property_rows, std::span<const CustomFieldRow>(draft.custom_rows));
    append(property_rows(draft.custom_rows, in.vault_property_keys, &keep));
  } else {
    append(property_rows(draft.custom_rows, in.vault_property_keys));
  }
  return column_of(std::move(parts), 8);
}

EventRowLists event_row_lists(const EditFormInputs& in, std::span<const std::string> kinds) {
  EventRowLists lists;
  lists.kind_options = kinds;
  lists.open = in.open_combo;
  lists.citation_lists = in.citation_lists;
  lists.place_names = in.place_names;
  lists.tree = in.tree;
  lists.people_rows = in.people_rows;
  // May be null: date_input_hint then uses date_text_year.
  lists.parse_year = in.profile ? in.profile->date_parser_fn() : nullptr;
  return lists;
}

// Each row is kept on its own, so an edit to one event leaves the elements of the others in use.
tk::Element events_section_body(const EditFormInputs& in, KeptFormParts* kept) {
  const std::vector<std::string> kinds = event_kind_options(in.vocabulary, in.event_types_in_use);
  const PersonDraft& draft = in.state->draft;
  const PersonDraft& baseline = in.state->baseline;
  if (!kept) return column_of(events_block(draft, baseline, event_row_lists(in, kinds)), 8);
  // With a new list of kinds all rows must go, or they would still offer the old one.
  if (kept->event_kinds != kinds) {
    kept->event_rows.clear();
    kept->event_kinds = kinds;
  }
  // Comes after the clearing, so that each draft row has a slot; the keeper indexes without a
  // check.
  kept->event_rows.resize(draft.event_rows.size());
  const RowKeeper keep = [&](Index i, const std::function<tk::Element()>& build) {
    const EventRow& row = draft.event_rows[i];
    // Rows are paired by position: with three draft rows and two in the baseline, rows 0 and 1 get
    // a stored row and row 2 gets none.
    const EventRow* stored = i < baseline.event_rows.size() ? &baseline.event_rows[i] : nullptr;
    return kept->event_rows[i].get(
        [&](const EventRowKey& k) {
          // A row that gains or loses its stored counterpart no longer fits, even when the row
          // itself is unchanged.
          return k.row == row && (stored ? k.stored && *k.stored == *stored : !k.stored);
        },
        [&] { return EventRowKey{row, stored ? std::optional<EventRow>(*stored) : std::nullopt}; }, build);
  };
  return column_of(events_block(draft, baseline, event_row_lists(in, kinds), &keep), 8);
}

// Parents, spouses and unions, children, other relations; then the warnings.
// Builds `build` through `slot` when parts are kept, else at once.
template <class Key, class Build>
tk::Element kept_card(KeptFormParts* kept, KeptPart<Key> KeptFormParts::*slot, const PersonDraft& draft,
                      const std::vector<std::string>& options, const std::vector<UnionDraft>& stored_unions,
                      Build&& build) {
  if (!kept) return build();
  // `slot` picks the member of the store, so one function serves the four family cards. The first
  // function tests a kept key, the second makes the key for a new build.
  return (kept->*slot).get(
      [&](const Key& k) { return k.fits(draft) && k.options == options && k.stored_unions == stored_unions; },
      [&] {
        Key k = Key::of(draft);
        k.options = options;
        k.stored_unions = stored_unions;
        return k;
      },
      build);
}

tk::Element family_section_body(const EditFormInputs& in, KeptFormParts* kept) {
  const PersonDraft& draft = in.state->draft;
  // Static, so references to these empty values stay valid and they are not made anew for each
  // frame. An empty tree stands in for a null one, so the card builders need no null test.
  static const FamilyTree kNoTree;
  static const std::vector<std::string> kNoOptions;
  static const std::vector<UnionDraft> kNoUnions;
  const FamilyTree& tree = in.tree ? *in.tree : kNoTree;
  std::vector<tk::Element> parts;
  // This card has no option list and no stored unions, so it passes the empty ones and those two
  // comparisons hold.
  parts.push_back(kept_card(kept, &KeptFormParts::parents, draft, kNoOptions, kNoUnions,
                            [&] { return parents_card(draft, tree, in.people_rows, in.open_combo, in.people_matches); }));
  // Worked out on every build, even when the card is kept, because the list is part of the card's
  // key.
  const std::vector<std::string> couple_kinds = couple_event_kind_options(draft, in.vocabulary, in.event_types_in_use);
  // The baseline's unions are in the key because the editor is given them too.
  parts.push_back(kept_card(kept, &KeptFormParts::unions, draft, couple_kinds, in.state->baseline.unions, [&] {
    return form_subcard(
        spouses_unions_editor(draft, in.state->baseline.unions, tree, event_row_lists(in, couple_kinds)));
  }));
  parts.push_back(kept_card(kept, &KeptFormParts::children, draft, kNoOptions, kNoUnions,
                            [&] { return children_card(draft, tree, in.people_rows, in.open_combo, in.people_matches); }));
  const std::vector<std::string> relation_kinds = relation_kind_options(in.relation_kinds_in_use);
  parts.push_back(kept_card(kept, &KeptFormParts::relations, draft, relation_kinds, kNoUnions, [&] {
    return relations_card(draft, tree, in.people_rows, in.open_combo, relation_kinds, in.people_matches);
  }));
  // Not kept: the warnings are worked out from the draft and the tree on every build.
  for (tk::Element& line : link_warning_lines(draft, tree)) parts.push_back(std::move(line));
  return column_of(std::move(parts), 8);
}

// Counts partners and not couples. One couple with two partners, one union, three children and no
// other relation give 2 + 1 + 3 = 6; a couple without partners adds nothing.
std::uint64_t family_count(const PersonDraft& d) {
  std::uint64_t parents = 0;
  for (const ParentCoupleDraft& couple : d.parent_couples) parents += couple.partners.size();
  return parents + d.unions.size() + d.children.size() + d.relation_rows.size();
}

// The count beside a title, only when above 0.
std::optional<std::uint64_t> shown_count(std::uint64_t n) {
  if (n == 0) return std::nullopt;
  return n;
}

// One collapsed section is enough for the button to offer expanding. Its message carries the same
// flag, true to expand and false to collapse, so label and effect agree.
tk::Element header_row(const std::set<std::uint8_t>& collapsed) {
  bool any_collapsed = false;
  // Only codes below kEditSectionCount are looked at; another number in the set has no effect.
  for (std::uint8_t code = 0; code < kEditSectionCount; ++code) any_collapsed = any_collapsed || collapsed.contains(code);
  tk::Button all = tk::button(sized_text(lookup_text(any_collapsed ? "form.expand_all" : "form.collapse_all"), 12))
                       .padding(tk::Padding(3, 8))
                       .style(pill_button_style)
                       .on_press(msg(m::EditSetAllSections{any_collapsed}));
  return tk::element(tk::row({tk::element(sized_text(lookup_text("title.edit_person"), 24)),
                              tk::element(tk::Space(tk::fill(), tk::shrink())), tk::element(std::move(all))})
                         .spacing(8)
                         .align_y(tk::Alignment::Center));
}

// A person the edit creates: its patch removes the person when written back
// (the graph holds only a placeholder, so there is nothing to preview).
bool creates_person(const EditState& state, std::string_view id) {
  if (!state.graph_patch) return false;
  // An entry for the person that still has a record does not count, as it writes a record back
  // instead of removing one.
  for (const auto& [patched, record] : state.graph_patch->persons)
    if (patched == id && !record) return true;
  return false;
}

}  // namespace

tk::Element photos_section_body(std::span<const std::string> media, const fs::path& vault_root) {
  std::vector<tk::Element> rows;
  // This and the portrait are looked up once for the whole list, and not at all when it is empty.
  const std::optional<fs::path> real_root = media.empty() ? std::nullopt : vault_real_root(vault_root);
  const std::optional<std::string> portrait = media.empty() ? std::nullopt : vault_portrait_entry(vault_root, media);
  for (Index i = 0; i < media.size(); ++i) {
    const std::string& entry = media[i];
    std::vector<tk::Element> row;
    row.push_back(media_tile(vault_root, entry));
    // Shows the part after the last slash: "photos/1890/anna.jpg" becomes "anna.jpg". An entry
    // without a slash is shown whole.
    const std::size_t slash = entry.rfind('/');
    row.push_back(tk::element(
        sized_text(slash == std::string::npos ? entry : entry.substr(slash + 1), 12).width(tk::fill())));
    // Compared by text, so an entry listed twice is marked in both rows.
    if (portrait && *portrait == entry) {
      row.push_back(tk::element(sized_text(lookup_text("media.primary"), 11).style(muted_text_style)));
    } else if (path_extension_in(entry, IMAGE_EXTENSIONS) && vault_media_file(vault_root, real_root, entry)) {
      // Offered only for an entry with an image extension whose file is found in the vault; other
      // rows get just the remove button.
      row.push_back(tk::element(tk::button(sized_text(lookup_text("media.set_primary"), 12))
                                    .padding(tk::Padding(2, 6))
                                    .style(ghost_button_style)
                                    .on_press(msg(m::SetPrimaryMedia{i}))));
    }
    // The message names the position in the list as drawn, not the entry's text.
    row.push_back(tk::element(close_x_button(m::RemoveMedia{i})));
    rows.push_back(tk::element(tk::row(std::move(row)).spacing(4).align_y(tk::Alignment::Center).width(tk::fill())));
  }
  // Added outside the loop, so an empty list can be filled too.
  rows.push_back(tk::element(small_text_button(lookup_text("media.add"), m::AddMediaToPerson{})));
  return column_of(std::move(rows), 6);
}

// While such an object lives, forms built on this thread neither read nor fill the store. Scopes
// may be nested.
FreshEditFormScope::FreshEditFormScope() { ++g_fresh_form_scopes; }
FreshEditFormScope::~FreshEditFormScope() { --g_fresh_form_scopes; }
bool FreshEditFormScope::active() { return g_fresh_form_scopes > 0; }

// `state` and `diff` must be set, as they are read without a test. Tree, profile and vault root
// may be null, and each has a fallback below.
tk::Element person_edit_form_view(const EditFormInputs& in) {
  KeptFormParts* kept = kept_parts_for(in);
  const EditState& state = *in.state;
  const PersonDraft& draft = state.draft;
  const PersonFieldDiff& diff = *in.diff;
  const std::set<std::uint8_t>& collapsed = state.sections;
  // Static, so the reference below stays valid when no root is given.
  static const fs::path kNoRoot;
  const fs::path& root = in.vault_root ? *in.vault_root : kNoRoot;
  // The set names the collapsed sections, so an empty set shows them all open.
  auto open = [&collapsed](FormSection s) { return !collapsed.contains(static_cast<std::uint8_t>(s)); };

  std::optional<Message> save;
  // Stays empty while a name is missing; the action bar then gets no message for saving and shows
  // the hint instead.
  if (!in.save_needs_name) save = Message(m::Save{});

  std::vector<tk::Element> items;
  items.push_back(header_row(collapsed));
  if (in.tree && !creates_person(state, in.note_id)) {
    auto stored = in.tree->persons.find(std::string(in.note_id));
    // The card is made by applying the draft to the stored record, so it shows edits not yet
    // saved. A person missing from the tree has no such record and gets no card.
    if (stored != in.tree->persons.end())
      items.push_back(person_header_card(draft.apply(stored->second), root, 1.0f));
  }

  // A collapsed section's body is never looked at: it is not built.
  auto body_of = [&](FormSection s, auto build) { return open(s) ? build() : pending_body(); };
  // Without a profile the surname comes first.
  const bool birth_surname_first = in.profile ? in.profile->flag_a() : true;
  const DateYearFn parse_year = in.profile ? in.profile->date_parser_fn() : nullptr;

  items.push_back(edit_form_section(collapsed, diff, FormSection::Identity, std::nullopt, {},
                                    body_of(FormSection::Identity, [&] {
                                      return column_of(identity_section_body(draft, diff, birth_surname_first), 8);
                                    })));
  items.push_back(edit_form_section(collapsed, diff, FormSection::Life, std::nullopt, {},
                                    body_of(FormSection::Life, [&] {
                                      return column_of(
                                          life_section_body(draft, diff, in.open_combo, in.place_names, parse_year), 8);
                                    })));
  items.push_back(edit_form_section(
      collapsed, diff, FormSection::Family, shown_count(family_count(draft)),
      [&]() -> std::optional<std::string> {
        // Unlike the section's body, which falls back on an empty tree, the summary is left out
        // when there is no tree.
        if (!in.tree) return std::nullopt;
        return family_section_summary(draft, *in.tree);
      },
      body_of(FormSection::Family, [&] { return family_section_body(in, kept); })));
  items.push_back(edit_form_section(collapsed, diff, FormSection::Events, shown_count(draft.event_rows.size()),
                                    [&] { return events_section_summary(draft); },
                                    body_of(FormSection::Events, [&] { return events_section_body(in, kept); })));
  items.push_back(edit_form_section(
      collapsed, diff, FormSection::Sources,
      shown_count(draft.birth_citations.size() + draft.death_citations.size() + draft.citations.size()),
      [&] { return sources_section_summary(draft); },
      body_of(FormSection::Sources, [&] { return sources_section_body(draft, in.citation_lists, in.open_combo); })));
  items.push_back(edit_form_section(collapsed, diff, FormSection::Media, shown_count(draft.media.size()), {},
                                    body_of(FormSection::Media, [&] { return photos_section_body(draft.media, root); })));
  items.push_back(edit_form_section(collapsed, diff, FormSection::Notes, std::nullopt,
                                    [&] { return notes_section_summary(draft); },
                                    body_of(FormSection::Notes, [&] { return notes_section_body(state); })));
  // Adds up the three lists the section shows: two attributes, one tag and no property give 3, and
  // a sum of 0 shows no count.
  const std::uint64_t meta = draft.attribute_rows.size() + draft.tags.size() + draft.custom_rows.size();
  items.push_back(edit_form_section(collapsed, diff, FormSection::Meta, shown_count(meta),
                                    [&] { return meta_section_summary(draft); },
                                    body_of(FormSection::Meta, [&] { return meta_section_body(in, kept); })));

  // The id includes the person's id, so it differs from one person's form to another's.
  tk::Element scroll = tk::element(tk::scrollable(tk::column(std::move(items)).spacing(8).padding(20).width(tk::fill()))
                                       .id("edit-scroll-" + std::string(in.note_id))
                                       .width(tk::fill())
                                       .height(tk::fill())
                                       .bar_width(10)
                                       .scroller_width(10));
  std::optional<std::string> hint;
  if (in.save_needs_name) hint = lookup_text("edit.save_needs_name");
  // Built outside the scrollable, so the buttons stay in view however long the form is.
  tk::Element footer = tk::element(tk::container(form_action_bar(lookup_text("action.cancel"), m::CancelEdit{},
                                                                 lookup_text("action.save"), std::move(save),
                                                                 diff.total(), std::move(hint)))
                                       .padding(tk::Padding(0, 20)));
  // The scroll area fills the height the action bar leaves.
  return tk::element(tk::column({std::move(scroll), std::move(footer)}).spacing(8).height(tk::fill()));
}

}  // namespace corvane::ui
