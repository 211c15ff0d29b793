#include "i18n/locale.hpp"
#include "i18n/thread_locale.hpp"
#include "i18n/locale_generation.hpp"

#include <algorithm>
#include <atomic>
#include <memory>
#include <mutex>
#include <shared_mutex>
#include <utility>

#include <toml++/toml.h>

#include "assets.hpp"

namespace corvane {

namespace {

// The process-wide current table. Empty until the first set_locale or lookup.
std::shared_mutex g_locale_mutex;
std::unique_ptr<const LocaleTable> g_current_locale;

// The calling thread's override, when a ThreadLocaleOverride lives on it.
thread_local const LocaleTable* t_override_table = nullptr;

bool is_translated_language(std::string_view code) {
  return code == "pl" || code == "de" || code == "fr" || code == "es";
}

void flatten_locale_value(const toml::table& table, const std::string& prefix, LocaleTexts& out) {
  for (const auto& [name, node] : table) {
    std::string full = prefix.empty() ? std::string(name.str())
                                      : prefix + "." + std::string(name.str());
    if (const auto* text = node.as_string()) {
      out.insert_or_assign(std::move(full), text->get());
    } else if (const auto* sub = node.as_table()) {
      flatten_locale_value(*sub, full, out);
    }
    // Numbers, booleans, dates and arrays carry no texts.
  }
}

LocaleTexts flatten_document(const LocaleDocumentSource& documents, std::string_view code) {
  if (!documents) return {};
  std::optional<std::string_view> text = documents(code);
  if (!text) return {};
  return parse_locale_toml(*text);
}

}  // namespace

std::string LocaleTable::get(std::string_view key) const {
  auto it = texts.find(key);
  if (it == texts.end()) return std::string(key);
  return it->second;
}

LocaleDocumentSource embedded_locale_documents() {
  return [](std::string_view code) -> std::optional<std::string_view> {
    std::string path = "locales/";
    path += code;
    path += ".toml";
    return assets::embedded_asset(path);
  };
}

LocaleTexts parse_locale_toml(std::string_view toml_text) {
  LocaleTexts out;
  try {
    toml::table root = toml::parse(toml_text);
    flatten_locale_value(root, std::string(), out);
  } catch (const std::exception&) {
    // A rejected document contributes no keys; lookups fall back.
    return {};
  }
  return out;
}

namespace {

bool key_in_sections(std::string_view key, std::span<const std::string_view> sections) {
  for (std::string_view section : sections) {
    if (key.size() > section.size() && key.starts_with(section) && key[section.size()] == '.') {
      return true;
    }
  }
  return false;
}

std::string_view trim_blanks(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\r' ||
                           text.back() == '\n')) {
    text.remove_suffix(1);
  }
  return text;
}

// Whether the table a header line opens may hold texts under `sections`.
// Only a plain name that is not among them says no; a quoted name says yes.
bool header_may_hold(std::string_view header, std::span<const std::string_view> sections) {
  while (!header.empty() && header.front() == '[') header.remove_prefix(1);
  header = trim_blanks(header);
  std::size_t end = header.find_first_of(".] \t\"'");
  if (end == std::string_view::npos || header[end] == '"' || header[end] == '\'') return true;
  std::string_view name = header.substr(0, end);
  return std::find(sections.begin(), sections.end(), name) != sections.end();
}

LocaleTexts texts_in_sections(LocaleTexts all, std::span<const std::string_view> sections) {
  for (auto it = all.begin(); it != all.end();) {
    if (key_in_sections(it->first, sections)) {
      ++it;
    } else {
      it = all.erase(it);
    }
  }
  return all;
}

}  // namespace

LocaleTexts parse_locale_toml_sections(std::string_view toml_text,
                                       std::span<const std::string_view> sections) {
  // A header line inside a multi-line string or array is no header: such
  // documents are read whole.
  bool plain = toml_text.find("\"\"\"") == std::string_view::npos &&
               toml_text.find("'''") == std::string_view::npos;
  std::string kept;
  bool keeping = true;  // the lines before the first header belong to the root
  std::size_t start = 0;
  while (plain && start < toml_text.size()) {
    std::size_t end = toml_text.find('\n', start);
    std::size_t next = end == std::string_view::npos ? toml_text.size() : end + 1;
    std::string_view line = toml_text.substr(start, next - start);
    std::string_view body = trim_blanks(line);
    if (!body.empty() && body.front() == '[') {
      keeping = header_may_hold(body, sections);
    } else if (std::size_t equals = body.find('=');
               equals != std::string_view::npos && body.front() != '#') {
      std::string_view value = trim_blanks(body.substr(equals + 1));
      if (!value.empty() && value.front() == '[') plain = false;
    }
    if (keeping) kept.append(line);
    start = next;
  }
  if (!plain) return texts_in_sections(parse_locale_toml(toml_text), sections);
  return texts_in_sections(parse_locale_toml(kept), sections);
}

LocaleTable build_locale_table(std::string_view code) {
  // The shipped English is parsed once per process; every table of the
  // shipped documents starts from a copy of it.
  LocaleTable table;
  table.code = std::string(code);
  table.texts = english_locale_table().texts;
  if (is_translated_language(code)) {
    for (auto& [key, text] : flatten_document(embedded_locale_documents(), code)) {
      table.texts.insert_or_assign(key, std::move(text));
    }
  }
  return table;
}

LocaleTable build_locale_table(std::string_view code, const LocaleDocumentSource& documents) {
  LocaleTable table;
  table.code = std::string(code);
  table.texts = flatten_document(documents, "en");
  if (is_translated_language(code)) {
    for (auto& [key, text] : flatten_document(documents, code)) {
      table.texts.insert_or_assign(key, std::move(text));
    }
  }
  return table;
}

const LocaleTable& english_locale_table() {
  static const LocaleTable table = build_locale_table("en", embedded_locale_documents());
  return table;
}

std::atomic<std::uint64_t> g_locale_generation{0};

void install_locale_table(LocaleTable table) {
  auto fresh = std::make_unique<const LocaleTable>(std::move(table));
  std::unique_ptr<const LocaleTable> old;
  {
    std::unique_lock lock(g_locale_mutex);
    old = std::exchange(g_current_locale, std::move(fresh));
    g_locale_generation.fetch_add(1, std::memory_order_acq_rel);
  }
  // The old table is released outside the lock.
}

std::uint64_t locale_generation() { return g_locale_generation.load(std::memory_order_acquire); }

void set_locale(std::string_view code) {
  // Built before the lock is taken, so readers wait only for the swap.
  install_locale_table(build_locale_table(code));
}

std::string lookup_text(std::string_view key) {
  if (const LocaleTable* table = t_override_table) return table->get(key);
  for (int attempt = 0; attempt < 2; ++attempt) {
    {
      std::shared_lock lock(g_locale_mutex);
      if (g_current_locale) return g_current_locale->get(key);
    }
    set_locale("en");
  }
  return std::string(key);
}

LanguageCode current_language() {
  if (const LocaleTable* table = t_override_table) return table->code;
  std::shared_lock lock(g_locale_mutex);
  if (g_current_locale) return g_current_locale->code;
  return "en";
}

const LocaleTable* thread_locale_override() { return t_override_table; }

ThreadLocaleOverride::ThreadLocaleOverride(LocaleTable table)
    : table_(std::move(table)), previous_(t_override_table) {
  t_override_table = &table_;
}

ThreadLocaleOverride::~ThreadLocaleOverride() { t_override_table = previous_; }

}  // namespace corvane
