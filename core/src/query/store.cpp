/*
 * Reads and writes the vault's saved queries as TOML. On load the bytes pass a size cap, a UTF-8
 * check and the parser; read_entry then turns one table at a time into a named query, so a
 * malformed entry costs only itself. Conditions and groups are read by small steps that store into
 * locals of the calling function and stop at the first error. A save first reads the existing file
 * again: if something in it would be skipped, the old file is kept aside under the pass journal
 * before the new text replaces it. The last helpers change a query or list in memory only.
 */
#include "query/store.hpp"

#include "vault/journal.hpp"
#include "vault/safety_net.hpp"

#include <algorithm>
#include <functional>
#include <initializer_list>
#include <optional>
#include <utility>

#include <fmt/format.h>

#include "files.hpp"
#include "logging.hpp"
#include "platform/file_ops.hpp"
#include "query/store_codes.hpp"
#include "text.hpp"

namespace corvane {

namespace fs = std::filesystem;

SavedQuery SavedQuery::for_entity(QueryEntityKind kind) {
  SavedQuery query;
  query.entity = kind;
  query.columns = default_query_columns(kind);
  return query;
}

namespace {

constexpr const char* kStoreLog = "corvane_core::query::store";

std::unexpected<Error> invalid_type(const TomlValue& value, std::string_view expected) {
  return fail(fmt::format("invalid type: {}, expected {}", query_found_text(value), expected));
}

Result<std::string> read_text(const TomlValue& value) {
  if (auto text = query_text_of(value)) return std::move(*text);
  return invalid_type(value, "a string");
}

Result<bool> read_bool(const TomlValue& value) {
  if (value.is_bool()) return value.as_bool();
  return invalid_type(value, "a boolean");
}

// Keeps a value read in `into`, or gives the reader's error.
template <class T, class U>
Status keep(Result<T> read, U& into) {
  // On an error `into` is left as it was. The target may be wider than the value read, such as an
  // optional or the variant inside a node.
  if (!read) return std::unexpected(std::move(read.error()));
  into = std::move(*read);
  return {};
}

// One key of a record and the step that reads its value.
struct FieldReader {
  std::string_view key;
  // The steps capture locals of the function that builds them by reference, so a reader must not
  // outlive that call.
  std::function<Status(const TomlValue&)> read;
};

// The fields present in a table, in the order given (the byte order of the
// keys, as the reader hands them over); the first error ends it. Keys that
// match no field are skipped with their values.
Status read_by_key(const TomlTable& table, std::initializer_list<const FieldReader*> fields) {
  // The order decides which of two bad values is reported. A condition lists `negate` before `op`,
  // so if both are bad the error is the one about `negate`.
  for (const FieldReader* field : fields)
    if (const TomlValue* v = table.find(field->key))
      if (auto st = field->read(*v); !st) return st;
  return {};
}

// The array form: element i read by field i, as far as both reach.
Status read_by_position(const TomlArray& items, std::initializer_list<const FieldReader*> fields) {
  // A short array leaves the later fields untouched, and the surplus of a long one is ignored
  // here; the callers judge the length afterwards.
  std::size_t i = 0;
  for (const FieldReader* field : fields) {
    if (i >= items.size()) break;
    if (auto st = field->read(items[i++]); !st) return st;
  }
  return {};
}

// `level` is the nesting of the group being read: 1 for a top-level group.
Result<FilterGroup> read_group_at(const TomlValue& value, std::size_t level);

// Works in turn with read_group_at. `level` is that of the group owning these nodes: a leaf adds
// no depth, a nested group is read at level + 1. One bad node fails the whole list.
Result<std::vector<FilterNode>> read_nodes_at(const TomlValue& value, std::size_t level) {
  if (!value.is_array()) return invalid_type(value, "a sequence");
  std::vector<FilterNode> nodes;
  nodes.reserve(value.as_array().size());
  for (const TomlValue& element : value.as_array()) {
    auto variant = read_query_variant(element);
    if (!variant) return std::unexpected(std::move(variant.error()));
    if (variant->name != "leaf" && variant->name != "group")
      return fail(fmt::format("unknown variant `{}`, expected `leaf` or `group`", variant->name));
    // A bare name says which kind of node is meant but brings nothing to read, so it is refused
    // for both kinds.
    if (!variant->content) return fail("invalid type: unit variant, expected newtype variant");
    FilterNode node;
    // Assigning a Filter or a FilterGroup to the variant also selects which of the two the node
    // holds.
    Status st = variant->name == "leaf" ? keep(read_filter(*variant->content), node.value)
                                        : keep(read_group_at(*variant->content, level + 1), node.value);
    if (!st) return std::unexpected(std::move(st.error()));
    nodes.push_back(std::move(node));
  }
  return nodes;
}

// Takes a group in two forms: a table with named keys, or an array in the order conjunction,
// negate, children. Whatever is absent keeps its default, so an empty table or array reads as the
// empty group.
Result<FilterGroup> read_group_at(const TomlValue& value, std::size_t level) {
  if (!value.is_table() && !value.is_array()) return invalid_type(value, "struct FilterGroup");
  // Checked before anything inside is read, so that no walk goes deeper.
  if (level > kMaxQueryGroupNesting) return fail(std::string(kQueryNestingMessage));

  FilterGroup group;
  const FieldReader conjunction{"conjunction",
                                [&](const TomlValue& v) { return keep(read_conjunction(v), group.conjunction); }};
  const FieldReader negate{"negate", [&](const TomlValue& v) { return keep(read_bool(v), group.negate); }};
  const FieldReader children{"children",
                             [&](const TomlValue& v) { return keep(read_nodes_at(v, level), group.children); }};

  if (value.is_table()) {
    if (auto st = read_by_key(value.as_table(), {&children, &conjunction, &negate}); !st)
      return std::unexpected(std::move(st.error()));
    return group;
  }
  const TomlArray& items = value.as_array();
  if (auto st = read_by_position(items, {&conjunction, &negate, &children}); !st)
    return std::unexpected(std::move(st.error()));
  // Looked at after the elements, so a bad value among the first three is reported before the
  // length is.
  if (items.size() > 3) return fail(fmt::format("invalid length {}, expected 3 elements in sequence", items.size()));
  return group;
}

}  // namespace

// --- Conditions and groups -------------------------------------------------------------

Result<Filter> read_filter(const TomlValue& value) {
  if (!value.is_table() && !value.is_array()) return invalid_type(value, "struct Filter");
  Filter filter;
  // Filter's own defaults, Name and Has, are valid values, so a missing key could not be told from
  // them. The optionals make the absence visible.
  std::optional<QueryField> field_read;
  std::optional<QueryOp> op_read;
  const FieldReader field{"field", [&](const TomlValue& v) { return keep(read_query_field(v), field_read); }};
  const FieldReader op{"op", [&](const TomlValue& v) { return keep(read_query_op(v), op_read); }};
  const FieldReader text{"value", [&](const TomlValue& v) { return keep(read_text(v), filter.value); }};
  const FieldReader text2{"value2", [&](const TomlValue& v) { return keep(read_text(v), filter.value2); }};
  const FieldReader negate{"negate", [&](const TomlValue& v) { return keep(read_bool(v), filter.negate); }};

  if (value.is_table()) {
    // A bad value ends the reading before any missing key is looked at.
    if (auto st = read_by_key(value.as_table(), {&field, &negate, &op, &text, &text2}); !st)
      return std::unexpected(std::move(st.error()));
  } else {
    const TomlArray& items = value.as_array();
    if (auto st = read_by_position(items, {&field, &op, &text, &text2, &negate}); !st)
      return std::unexpected(std::move(st.error()));
    // The first two elements, field and op, are required and the other three may be left off. An
    // array of 3 is accepted, with value2 empty and negate false; arrays of 1 or 6 are refused.
    if (items.size() < 2)
      return fail(fmt::format("invalid length {}, expected struct Filter with 5 elements", items.size()));
    if (items.size() > 5) return fail(fmt::format("invalid length {}, expected 5 elements in sequence", items.size()));
  }
  // Only the table form can fail these two checks: an array that got this far has at least two
  // elements, and both were read.
  if (!field_read) return fail("missing field `field`");
  if (!op_read) return fail("missing field `op`");
  filter.field = *field_read;
  filter.op = *op_read;
  return filter;
}

// The top-level group itself counts as level 1 against kMaxQueryGroupNesting.
Result<FilterGroup> read_filter_group(const TomlValue& value) { return read_group_at(value, 1); }

// The nodes are taken as the children of a top-level group, so a group among them is at level 2.
Result<std::vector<FilterNode>> read_filter_nodes(const TomlValue& value) { return read_nodes_at(value, 1); }

// Leaves out what equals the default, since read_filter puts the same defaults back. The field and
// the operator are written in any case, because the reader refuses a condition without them.
TomlTable write_filter(const Filter& filter) {
  TomlTable table;
  table.set("field", std::string(query_field_code(filter.field)));
  table.set("op", std::string(query_op_code(filter.op)));
  if (!filter.value.empty()) table.set("value", filter.value);
  if (!filter.value2.empty()) table.set("value2", filter.value2);
  if (filter.negate) table.set("negate", true);
  return table;
}

void write_conjunction(TomlTable& table, Conjunction conjunction) {
  table.set("conjunction", std::string(conjunction_code(conjunction)));
}

// Adds to the caller's table and writes only what differs from the defaults: a group joined by
// All, not negated and without children adds no key at all.
void write_filter_group(const FilterGroup& group, TomlTable& table) {
  if (group.conjunction == Conjunction::Any) write_conjunction(table, group.conjunction);
  if (group.negate) table.set("negate", true);
  if (!group.children.empty()) write_filter_nodes(table, group.children);
}

// Wraps each node in a table with the single key `leaf` or `group`, the names read_nodes_at
// accepts. The order of the children is kept.
void write_filter_nodes(TomlTable& table, const std::vector<FilterNode>& nodes) {
  TomlArray items;
  items.reserve(nodes.size());
  for (const FilterNode& node : nodes) {
    TomlTable item;
    if (const auto* filter = std::get_if<Filter>(&node.value)) {
      item.set("leaf", write_filter(*filter));
    } else {
      // A nested group with all defaults still yields an item holding an empty table, so it keeps
      // its place among the children when read back.
      TomlTable nested;
      write_filter_group(std::get<FilterGroup>(node.value), nested);
      item.set("group", std::move(nested));
    }
    items.emplace_back(std::move(item));
  }
  table.set("children", std::move(items));
}

// --- The file ------------------------------------------------------------------------------

namespace {

// Collects the keys in optionals and builds the entry only at the end, because the defaults depend
// on which keys were there: the columns follow the entity, and the flat conditions count only
// without a root.
Result<NamedQuery> read_entry(const TomlValue& value) {
  if (!value.is_table()) return invalid_type(value, "struct SavedQuery");
  const TomlTable& table = value.as_table();

  // The name first, whatever else is wrong: its type, then its absence.
  const TomlValue* name_value = table.find("name");
  if (!name_value) return fail("missing field `name`");
  auto name = read_text(*name_value);
  if (!name) return std::unexpected(std::move(name.error()));

  // The other keys in byte order: columns, entity, filters, group,
  // match_mode, root, sort.
  std::optional<std::vector<QueryField>> columns;
  std::optional<QueryEntityKind> entity;
  std::vector<Filter> filters;
  std::optional<QueryGrouping> grouping;
  std::optional<Conjunction> match_mode;
  std::optional<FilterGroup> root;
  std::optional<QuerySortKey> sort;

  const FieldReader columns_field{"columns", [&](const TomlValue& v) { return keep(read_query_fields(v), columns); }};
  const FieldReader entity_field{"entity", [&](const TomlValue& v) { return keep(read_query_entity_kind(v), entity); }};
  const FieldReader filters_field{"filters", [&](const TomlValue& v) -> Status {
                                    // An error leaves a half-read condition at the end of the
                                    // list, which does no harm because the whole entry is then
                                    // dropped.
                                    if (!v.is_array()) return invalid_type(v, "a sequence");
                                    for (const TomlValue& element : v.as_array())
                                      if (auto st = keep(read_filter(element), filters.emplace_back()); !st) return st;
                                    return {};
                                  }};
  const FieldReader group_field{"group", [&](const TomlValue& v) { return keep(read_query_grouping(v), grouping); }};
  const FieldReader match_field{"match_mode",
                                [&](const TomlValue& v) { return keep(read_conjunction(v), match_mode); }};
  const FieldReader root_field{"root", [&](const TomlValue& v) { return keep(read_filter_group(v), root); }};
  const FieldReader sort_field{"sort", [&](const TomlValue& v) { return keep(read_query_sort_key(v), sort); }};
  if (auto st = read_by_key(
          table, {&columns_field, &entity_field, &filters_field, &group_field, &match_field, &root_field, &sort_field});
      !st)
    return std::unexpected(std::move(st.error()));
  if (!entity) return fail("missing field `entity`");

  NamedQuery entry;
  entry.name = std::move(*name);
  SavedQuery& query = entry.query;
  query.entity = *entity;
  // When both forms are present the root wins. The flat keys have been read all the same, so a bad
  // value in them still rejects the entry.
  if (root) {
    query.root = std::move(*root);
  } else {
    // The flat form of older files: conditions joined by one conjunction.
    query.root.conjunction = match_mode.value_or(Conjunction::All);
    for (Filter& filter : filters) query.root.children.push_back(FilterNode{std::move(filter)});
  }
  // The defaults stand in only for an absent key; a list that was read is kept, even when it is
  // empty.
  query.columns = columns ? std::move(*columns) : default_query_columns(*entity);
  query.sort = sort.value_or(QuerySortKey::LabelAsc);
  query.group = grouping.value_or(QueryGrouping::None);
  return entry;
}

// The entries that could be read, and whether that was all of them. The loader uses the list, a
// save only the flag.
struct EntriesRead {
  SavedQueryList list;
  bool clean = true;  // nothing under `query` was skipped
};

// The entries under `query`; with `warn`, each skipped one is logged.
EntriesRead read_entries(const TomlTable& document, bool warn) {
  EntriesRead out;
  const TomlValue* entries = document.find("query");
  // No `query` key means no saved queries, which is not a loss, so the flag stays true.
  if (!entries) return out;
  if (!entries->is_array()) {
    out.clean = false;
    return out;
  }
  for (const TomlValue& element : entries->as_array()) {
    auto entry = read_entry(element);
    if (!entry) {
      out.clean = false;
      if (warn) LOG_WARN(kStoreLog, "queries.toml: skipping a malformed query: {}", entry.error().message);
      continue;
    }
    // A name made of blanks is still a string, so read_entry lets it through and it has to be
    // caught here.
    if (text::is_blank(entry->name)) {
      out.clean = false;
      if (warn) LOG_WARN(kStoreLog, "queries.toml: skipping an unnamed query");
      continue;
    }
    out.list.push_back(std::move(*entry));
  }
  return out;
}

}  // namespace

// Problems with the file lead to an empty list and not to an error, so the caller cannot tell an
// unparsable file from one without queries. A save therefore does not rely on this result and
// examines the file for itself.
SavedQueryList load_saved_queries(const fs::path& vault_root) {
  auto bytes = read_capped_file_or_set_aside(vault_root / kQueriesFileName, kMaxQueriesFileBytes);
  if (!bytes || !text::is_valid_utf8(*bytes)) return {};
  auto document = parse_toml_document(*bytes, TomlDateTimes::SourceText);
  if (!document) {
    LOG_WARN(kStoreLog, "queries.toml: not valid TOML, ignoring: {}", document.error().message);
    return {};
  }
  return read_entries(*document, true).list;
}

std::string saved_queries_toml_text(const SavedQueryList& list) {
  TomlArray entries;
  entries.reserve(list.size());
  for (const NamedQuery& entry : list) {
    const SavedQuery& query = entry.query;
    TomlTable table;
    table.set("name", entry.name);
    table.set("entity", std::string(query_entity_kind_code(query.entity)));
    // An empty root is left out. read_entry then finds neither `root` nor `filters` and builds the
    // same empty group: joined by All, no children.
    if (!query.root.is_empty()) {
      TomlTable root;
      write_filter_group(query.root, root);
      table.set("root", std::move(root));
    }
    TomlArray columns;
    columns.reserve(query.columns.size());
    for (QueryField field : query.columns) columns.emplace_back(std::string(query_field_code(field)));
    table.set("columns", std::move(columns));
    table.set("sort", std::string(query_sort_key_code(query.sort)));
    table.set("group", std::string(query_grouping_code(query.group)));
    entries.emplace_back(std::move(table));
  }
  TomlTable document;
  document.set("query", std::move(entries));
  return write_toml_document(document, TomlArrayLayout::OnePerLine);
}

namespace {

// Whether the file at `path` would lose anything when replaced by what its
// reader made of it: bytes that are not UTF-8 or not TOML, a `query` that is
// no array, an entry skipped, or a file that cannot be read at all.
bool reads_cleanly(const fs::path& path) {
  auto bytes = platform::read_file_bytes(path, kMaxQueriesFileBytes);
  if (!bytes) {
    // Nothing there to lose; a folder or device in its place is not ours to
    // move (the write then fails on its own).
    if (bytes.error().code == std::errc::no_such_file_or_directory) return true;
    if (bytes.error().code == make_error_code(platform::FileReadRefusal::NotARegularFile)) return true;
    // After any other failure there may be content that could not be judged, so the file counts as
    // not clean.
    return false;
  }
  if (!text::is_valid_utf8(*bytes)) return false;
  // The UTF-8 check, the parser mode and the entry reader have to match those of
  // load_saved_queries. If they drifted apart, a file the loader reads only in part could pass as
  // clean and be replaced without a copy.
  auto document = parse_toml_document(*bytes, TomlDateTimes::SourceText);
  if (!document) return false;
  return read_entries(*document, false).clean;
}

}  // namespace

// The first free "<file>.bad", "<file>.bad.1", ... beside `path`.
static fs::path free_set_aside_name(const fs::path& path) {
  for (std::uint64_t n = 0;; ++n) {
    // Starts again from `path` each time so that the suffixes do not pile up: when ".bad" is
    // taken, the next try is ".bad.1" and not ".bad.bad.1". The status call does not follow links,
    // so a dangling link counts as taken too.
    fs::path candidate = path;
    candidate += (n == 0) ? std::string(".bad") : fmt::format(".bad.{}", n);
    std::error_code ec;
    (void)fs::symlink_status(candidate, ec);
    if (ec) return candidate;
  }
}

namespace {

// `held` is null when the caller has no pass lock to hand over. It matters only on the journaled
// path; a clean or absent file is replaced without a pass.
Status save_queries_file(const fs::path& vault_root, const SavedQueryList& list, const PassLock* held) {
  const fs::path path = vault_root / kQueriesFileName;
  std::string text = saved_queries_toml_text(list);
  // A file its loader would refuse is never written.
  if (auto fits = check_read_back_size(path, text.size(), kMaxQueriesFileBytes); !fits) return fits;
  // A single atomic write has no halfway state to recover from, so it needs no journal.
  if (reads_cleanly(path)) return write_file_atomically(path, text);
  // Replacing it would drop what the reader skipped: the old bytes are kept
  // beside it first. Keeping them and writing the new file form one step
  // under the pass journal, so a kill between the two never leaves the
  // vault without its queries.
  const fs::path kept = free_set_aside_name(path);
  const std::string kept_name = text::decode_utf8_lossy(kept.filename().string());
  PassJournal plan;
  plan.pass = "queries-resave";
  // The plan names the copy, and the file it stands for, before the copy exists, so the pass knows
  // both steps before the first one is taken.
  plan.created = {kept_name};
  plan.restores = {{kept_name, std::string(kQueriesFileName)}};
  auto pass = held ? JournaledPass::begin(vault_root, std::move(plan), *held)
                   : JournaledPass::begin(vault_root, std::move(plan));
  // Neither the copy nor the write has been tried yet, so giving up here leaves the queries as
  // they were.
  if (!pass) return fail(pass.error().message);
  if (auto copied = keep_note_copy(path, kept); !copied) {
    pass->roll_back();
    std::error_code ec;
    // The copy may have failed because the old file has gone since it was examined. Then nothing
    // is left to keep and the list is written directly. Otherwise the save stops, as writing would
    // destroy the only copy of what the reader skipped.
    if (fs::symlink_status(path, ec).type() != fs::file_type::not_found)
      return fail("the old queries.toml did not read cleanly and could not be set aside; nothing was written");
    return write_file_atomically(path, text);
  }
  pass_step_boundary();
  LOG_WARN(kStoreLog, "queries.toml: it did not read cleanly; the old file is kept as {}", kept_name);
  auto written = write_file_atomically(path, text);
  if (!written) {
    // The copy exists but the new file could not be written, so the pass is undone and the caller
    // gets the error of the write.
    pass->roll_back();
    return written;
  }
  pass_step_boundary();
  // Closed only once the new file is in place, because until then the plan is still needed to get
  // back to the old one.
  pass->close();
  return written;
}

}  // namespace

Status save_saved_queries(const fs::path& vault_root, const SavedQueryList& list) {
  return save_queries_file(vault_root, list, nullptr);
}

Status save_saved_queries(const fs::path& vault_root, const SavedQueryList& list, const PassLock& held) {
  return save_queries_file(vault_root, list, &held);
}

// --- The query screen's helpers ----------------------------------------------------------

SavedQuery new_saved_query(QueryEntityKind kind) { return SavedQuery::for_entity(kind); }

// Call this after the entity is set, since the permitted sort keys and groupings depend on it. A
// choice the kind does not offer falls back to LabelAsc or None; columns and conditions are not
// touched.
void sanitize_query_sort_and_group(SavedQuery& query) {
  auto sorts = query_sort_keys_for(query.entity);
  if (std::find(sorts.begin(), sorts.end(), query.sort) == sorts.end()) query.sort = QuerySortKey::LabelAsc;
  auto groupings = query_groupings_for(query.entity);
  if (std::find(groupings.begin(), groupings.end(), query.group) == groupings.end()) query.group = QueryGrouping::None;
}

// Replaces the first entry of exactly this name where it stands, so the query keeps its position.
// If the name occurs twice, the later entry stays as it is. Names are compared byte for byte, so
// one that differs only in case is appended as a new entry.
void upsert_saved_query(SavedQueryList& list, NamedQuery entry) {
  for (NamedQuery& existing : list) {
    if (existing.name == entry.name) {
      existing = std::move(entry);
      return;
    }
  }
  list.push_back(std::move(entry));
}

}  // namespace corvane
