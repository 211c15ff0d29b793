#include "query/store.hpp"

#include <algorithm>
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

constexpr const char* kTarget = "corvane_core::query::store";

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

// `level` is the nesting of the group being read: 1 for a top-level group.
Result<FilterGroup> read_group_at(const TomlValue& value, std::size_t level);

Result<std::vector<FilterNode>> read_nodes_at(const TomlValue& value, std::size_t level) {
  if (!value.is_array()) return invalid_type(value, "a sequence");
  std::vector<FilterNode> nodes;
  nodes.reserve(value.as_array().size());
  for (const TomlValue& element : value.as_array()) {
    std::string name;
    const TomlValue* content = nullptr;
    if (auto text = query_text_of(element)) {
      name = std::move(*text);
    } else if (element.is_table()) {
      const TomlTable& table = element.as_table();
      if (table.size() != 1) return fail("invalid value: map, expected map with a single key");
      name = table.entries().front().first;
      content = &table.entries().front().second;
    } else {
      return invalid_type(element, "string or map");
    }
    if (name != "leaf" && name != "group")
      return fail(fmt::format("unknown variant `{}`, expected `leaf` or `group`", name));
    if (!content) return fail("invalid type: unit variant, expected newtype variant");
    if (name == "leaf") {
      auto filter = read_filter(*content);
      if (!filter) return std::unexpected(std::move(filter.error()));
      nodes.push_back(FilterNode{std::move(*filter)});
    } else {
      auto group = read_group_at(*content, level + 1);
      if (!group) return std::unexpected(std::move(group.error()));
      nodes.push_back(FilterNode{std::move(*group)});
    }
  }
  return nodes;
}

Result<FilterGroup> read_group_at(const TomlValue& value, std::size_t level) {
  if (!value.is_table() && !value.is_array()) return invalid_type(value, "struct FilterGroup");
  // Checked before anything inside is read, so that no walk goes deeper.
  if (level > kMaxQueryGroupNesting) return fail(std::string(kQueryNestingMessage));

  FilterGroup group;
  auto take_conjunction = [&](const TomlValue& v) -> Status {
    auto conjunction = read_conjunction(v);
    if (!conjunction) return std::unexpected(std::move(conjunction.error()));
    group.conjunction = *conjunction;
    return {};
  };
  auto take_negate = [&](const TomlValue& v) -> Status {
    auto negate = read_bool(v);
    if (!negate) return std::unexpected(std::move(negate.error()));
    group.negate = *negate;
    return {};
  };
  auto take_children = [&](const TomlValue& v) -> Status {
    auto children = read_nodes_at(v, level);
    if (!children) return std::unexpected(std::move(children.error()));
    group.children = std::move(*children);
    return {};
  };

  if (value.is_table()) {
    // The keys in byte order: children, conjunction, negate.
    const TomlTable& table = value.as_table();
    if (const TomlValue* v = table.find("children"); v)
      if (auto st = take_children(*v); !st) return std::unexpected(std::move(st.error()));
    if (const TomlValue* v = table.find("conjunction"); v)
      if (auto st = take_conjunction(*v); !st) return std::unexpected(std::move(st.error()));
    if (const TomlValue* v = table.find("negate"); v)
      if (auto st = take_negate(*v); !st) return std::unexpected(std::move(st.error()));
    return group;
  }

  // By position: conjunction, negate, children.
  const TomlArray& items = value.as_array();
  if (items.size() > 0)
    if (auto st = take_conjunction(items[0]); !st) return std::unexpected(std::move(st.error()));
  if (items.size() > 1)
    if (auto st = take_negate(items[1]); !st) return std::unexpected(std::move(st.error()));
  if (items.size() > 2)
    if (auto st = take_children(items[2]); !st) return std::unexpected(std::move(st.error()));
  if (items.size() > 3) return fail(fmt::format("invalid length {}, expected 3 elements in sequence", items.size()));
  return group;
}

}  // namespace

// --- Conditions and groups -------------------------------------------------------------

Result<Filter> read_filter(const TomlValue& value) {
  if (!value.is_table() && !value.is_array()) return invalid_type(value, "struct Filter");
  Filter filter;
  bool has_field = false;
  bool has_op = false;

  auto take_field = [&](const TomlValue& v) -> Status {
    auto field = read_query_field(v);
    if (!field) return std::unexpected(std::move(field.error()));
    filter.field = *field;
    has_field = true;
    return {};
  };
  auto take_op = [&](const TomlValue& v) -> Status {
    auto op = read_query_op(v);
    if (!op) return std::unexpected(std::move(op.error()));
    filter.op = *op;
    has_op = true;
    return {};
  };
  auto take_text = [&](const TomlValue& v, std::string& into) -> Status {
    auto text = read_text(v);
    if (!text) return std::unexpected(std::move(text.error()));
    into = std::move(*text);
    return {};
  };
  auto take_negate = [&](const TomlValue& v) -> Status {
    auto negate = read_bool(v);
    if (!negate) return std::unexpected(std::move(negate.error()));
    filter.negate = *negate;
    return {};
  };

  if (value.is_table()) {
    // The keys in byte order: field, negate, op, value, value2. A bad value
    // ends the reading before any missing key is looked at.
    const TomlTable& table = value.as_table();
    if (const TomlValue* v = table.find("field"); v)
      if (auto st = take_field(*v); !st) return std::unexpected(std::move(st.error()));
    if (const TomlValue* v = table.find("negate"); v)
      if (auto st = take_negate(*v); !st) return std::unexpected(std::move(st.error()));
    if (const TomlValue* v = table.find("op"); v)
      if (auto st = take_op(*v); !st) return std::unexpected(std::move(st.error()));
    if (const TomlValue* v = table.find("value"); v)
      if (auto st = take_text(*v, filter.value); !st) return std::unexpected(std::move(st.error()));
    if (const TomlValue* v = table.find("value2"); v)
      if (auto st = take_text(*v, filter.value2); !st) return std::unexpected(std::move(st.error()));
    if (!has_field) return fail("missing field `field`");
    if (!has_op) return fail("missing field `op`");
    return filter;
  }

  // By position: field, op, value, value2, negate; field and op required.
  const TomlArray& items = value.as_array();
  if (items.size() > 0)
    if (auto st = take_field(items[0]); !st) return std::unexpected(std::move(st.error()));
  if (items.size() < 2)
    return fail(fmt::format("invalid length {}, expected struct Filter with 5 elements", items.size()));
  if (auto st = take_op(items[1]); !st) return std::unexpected(std::move(st.error()));
  if (items.size() > 2)
    if (auto st = take_text(items[2], filter.value); !st) return std::unexpected(std::move(st.error()));
  if (items.size() > 3)
    if (auto st = take_text(items[3], filter.value2); !st) return std::unexpected(std::move(st.error()));
  if (items.size() > 4)
    if (auto st = take_negate(items[4]); !st) return std::unexpected(std::move(st.error()));
  if (items.size() > 5) return fail(fmt::format("invalid length {}, expected 5 elements in sequence", items.size()));
  return filter;
}

Result<FilterGroup> read_filter_group(const TomlValue& value) { return read_group_at(value, 1); }

Result<std::vector<FilterNode>> read_filter_nodes(const TomlValue& value) { return read_nodes_at(value, 1); }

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

void write_filter_group(const FilterGroup& group, TomlTable& table) {
  if (group.conjunction == Conjunction::Any) write_conjunction(table, group.conjunction);
  if (group.negate) table.set("negate", true);
  if (!group.children.empty()) write_filter_nodes(table, group.children);
}

void write_filter_nodes(TomlTable& table, const std::vector<FilterNode>& nodes) {
  TomlArray items;
  items.reserve(nodes.size());
  for (const FilterNode& node : nodes) {
    TomlTable item;
    if (const auto* filter = std::get_if<Filter>(&node.value)) {
      item.set("leaf", write_filter(*filter));
    } else {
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

  if (const TomlValue* v = table.find("columns")) {
    auto read = read_query_fields(*v);
    if (!read) return std::unexpected(std::move(read.error()));
    columns = std::move(*read);
  }
  if (const TomlValue* v = table.find("entity")) {
    auto read = read_query_entity_kind(*v);
    if (!read) return std::unexpected(std::move(read.error()));
    entity = *read;
  }
  if (const TomlValue* v = table.find("filters")) {
    if (!v->is_array()) return invalid_type(*v, "a sequence");
    for (const TomlValue& element : v->as_array()) {
      auto read = read_filter(element);
      if (!read) return std::unexpected(std::move(read.error()));
      filters.push_back(std::move(*read));
    }
  }
  if (const TomlValue* v = table.find("group")) {
    auto read = read_query_grouping(*v);
    if (!read) return std::unexpected(std::move(read.error()));
    grouping = *read;
  }
  if (const TomlValue* v = table.find("match_mode")) {
    auto read = read_conjunction(*v);
    if (!read) return std::unexpected(std::move(read.error()));
    match_mode = *read;
  }
  if (const TomlValue* v = table.find("root")) {
    auto read = read_filter_group(*v);
    if (!read) return std::unexpected(std::move(read.error()));
    root = std::move(*read);
  }
  if (const TomlValue* v = table.find("sort")) {
    auto read = read_query_sort_key(*v);
    if (!read) return std::unexpected(std::move(read.error()));
    sort = *read;
  }
  if (!entity) return fail("missing field `entity`");

  NamedQuery entry;
  entry.name = std::move(*name);
  SavedQuery& query = entry.query;
  query.entity = *entity;
  if (root) {
    query.root = std::move(*root);
  } else {
    // The flat form of older files: conditions joined by one conjunction.
    query.root.conjunction = match_mode.value_or(Conjunction::All);
    for (Filter& filter : filters) query.root.children.push_back(FilterNode{std::move(filter)});
  }
  query.columns = columns ? std::move(*columns) : default_query_columns(*entity);
  query.sort = sort.value_or(QuerySortKey::LabelAsc);
  query.group = grouping.value_or(QueryGrouping::None);
  return entry;
}

struct EntriesRead {
  SavedQueryList list;
  bool clean = true;  // nothing under `query` was skipped
};

// The entries under `query`; with `warn`, each skipped one is logged.
EntriesRead read_entries(const TomlTable& document, bool warn) {
  EntriesRead out;
  const TomlValue* entries = document.find("query");
  if (!entries) return out;
  if (!entries->is_array()) {
    out.clean = false;
    return out;
  }
  for (const TomlValue& element : entries->as_array()) {
    auto entry = read_entry(element);
    if (!entry) {
      out.clean = false;
      if (warn) LOG_WARN(kTarget, "queries.toml: skipping a malformed query: {}", entry.error().message);
      continue;
    }
    if (text::is_blank(entry->name)) {
      out.clean = false;
      if (warn) LOG_WARN(kTarget, "queries.toml: skipping an unnamed query");
      continue;
    }
    out.list.push_back(std::move(*entry));
  }
  return out;
}

}  // namespace

SavedQueryList load_saved_queries(const fs::path& vault_root) {
  auto bytes = platform::read_file_bytes(vault_root / kQueriesFileName);
  if (!bytes || !text::is_valid_utf8(*bytes)) return {};
  auto document = parse_toml_document(*bytes, TomlDateTimes::SourceText);
  if (!document) {
    LOG_WARN(kTarget, "queries.toml: not valid TOML, ignoring: {}", document.error().message);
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
  auto bytes = platform::read_file_bytes(path);
  if (!bytes) {
    // Nothing there to lose; a folder or device in its place is not ours to
    // move (the write then fails on its own).
    if (bytes.error().code == std::errc::no_such_file_or_directory) return true;
    if (bytes.error().code == make_error_code(platform::FileReadRefusal::NotARegularFile)) return true;
    return false;
  }
  if (!text::is_valid_utf8(*bytes)) return false;
  auto document = parse_toml_document(*bytes, TomlDateTimes::SourceText);
  if (!document) return false;
  return read_entries(*document, false).clean;
}

}  // namespace

Status save_saved_queries(const fs::path& vault_root, const SavedQueryList& list) {
  const fs::path path = vault_root / kQueriesFileName;
  std::string text = saved_queries_toml_text(list);
  if (!reads_cleanly(path)) {
    // Replacing it would drop what the reader skipped: keep the old bytes.
    if (auto kept = set_unreadable_file_aside(path)) {
      LOG_WARN(kTarget, "queries.toml: it did not read cleanly; the old file is kept as {}",
               text::decode_utf8_lossy(kept->filename().string()));
    } else {
      std::error_code ec;
      if (fs::symlink_status(path, ec).type() != fs::file_type::not_found)
        return fail("the old queries.toml did not read cleanly and could not be set aside; nothing was written");
    }
  }
  return write_file_atomically(path, text);
}

// --- The query screen's helpers ----------------------------------------------------------

SavedQuery new_saved_query(QueryEntityKind kind) { return SavedQuery::for_entity(kind); }

void sanitize_query_sort_and_group(SavedQuery& query) {
  auto sorts = query_sort_keys_for(query.entity);
  if (std::find(sorts.begin(), sorts.end(), query.sort) == sorts.end()) query.sort = QuerySortKey::LabelAsc;
  auto groupings = query_groupings_for(query.entity);
  if (std::find(groupings.begin(), groupings.end(), query.group) == groupings.end())
    query.group = QueryGrouping::None;
}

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
