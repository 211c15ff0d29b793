#pragma once
// The locale tables: every text a user sees, addressed by a dotted key
// ("action.save", "query.op_neg.equals") and looked up in the current
// language with English beneath it. Five languages are built in; their TOML
// documents are compiled into the programs.
#include <cstddef>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>

namespace corvane {

// A language code as stored in the settings ("en", "pl", "de", "fr", "es";
// any other text is accepted and gets the English texts).
using LanguageCode = std::string;

// Lets a table be searched with a string_view key without a copy.
struct LocaleKeyHash {
  using is_transparent = void;
  std::size_t operator()(std::string_view key) const { return std::hash<std::string_view>{}(key); }
};

// Dotted key -> text.
using LocaleTexts = std::unordered_map<std::string, std::string, LocaleKeyHash, std::equal_to<>>;

// The flattened texts of one language. Built whole, never changed after;
// safe to read from several threads.
struct LocaleTable {
  LanguageCode code;  // exactly as requested
  LocaleTexts texts;

  // The text under `key`; a copy of the key itself when the table lacks it.
  std::string get(std::string_view key) const;
};

// Where the TOML document of a built-in language comes from. Gives nothing
// when there is no document for the code. The default reads the documents
// compiled into the program.
using LocaleDocumentSource = std::function<std::optional<std::string_view>(std::string_view code)>;
LocaleDocumentSource embedded_locale_documents();

// Flattens one TOML document into dotted keys. String values only; a
// document the TOML reader rejects gives an empty map (nothing is logged).
LocaleTexts parse_locale_toml(std::string_view toml_text);

// The texts of the top-level tables named in `sections` only ("date" keeps
// "date.about" and "date.x.y"): for a document the TOML reader accepts, the
// entries of parse_locale_toml under those names. The lines of other tables
// are dropped before the reader sees them, so a whole language costs a scan
// of its lines; a document with multi-line strings or arrays is read whole.
LocaleTexts parse_locale_toml_sections(std::string_view toml_text,
                                       std::span<const std::string_view> sections);

// The English texts with the texts of `code` laid over them when `code` is
// exactly "pl", "de", "fr" or "es". The table keeps `code` unchanged.
LocaleTable build_locale_table(std::string_view code);
LocaleTable build_locale_table(std::string_view code, const LocaleDocumentSource& documents);

// The English table, built once on first use and never changed after:
// texts that must be English whatever the interface language.
const LocaleTable& english_locale_table();

// Builds the table of `code` and makes it the process-wide current table.
void set_locale(std::string_view code);
// Makes an already built table the process-wide current table.
void install_locale_table(LocaleTable table);

// The text of `key` in the current language (the calling thread's override
// table first, else the process-wide table; English is installed on the
// first lookup when no table is). A key no table holds gives the key itself.
std::string lookup_text(std::string_view key);

// The code of the current table (the thread's override first); "en" when no
// table is installed. Never installs one.
LanguageCode current_language();

// While it lives, lookups and current_language() on the constructing thread
// use `table` instead of the process-wide table. Nests; destroy on the same
// thread, in reverse order of construction.
class ThreadLocaleOverride {
 public:
  explicit ThreadLocaleOverride(LocaleTable table);
  ~ThreadLocaleOverride();
  ThreadLocaleOverride(const ThreadLocaleOverride&) = delete;
  ThreadLocaleOverride& operator=(const ThreadLocaleOverride&) = delete;

 private:
  LocaleTable table_;
  const LocaleTable* previous_;
};

}  // namespace corvane
