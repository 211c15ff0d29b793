/*
 * Supplies the look and the live name search of a static site as two texts. The stylesheet is one
 * constant handed out as a view, while the search script is put together on each call from the
 * fold table and the mark ranges in i18n/folding.hpp. In the browser the script folds what is
 * typed into the field with id q and hides the entries of the people list whose data-k key lacks
 * one of the typed words. Both sides of that comparison must be folded alike, so the script is
 * generated from the tables instead of repeating them.
 */
#include "reports/site_style.hpp"

#include <fmt/format.h>

#include "i18n/folding.hpp"
#include "text.hpp"

namespace corvane {

// The view points at static storage, so it stays valid for the whole run and the caller has
// nothing to free.
std::string_view site_stylesheet() {
  // One rule a line; the longer rules continue on a second line.
  static constexpr std::string_view kStylesheet =
      ":root { --fg: #1f2a24; --muted: #5d6b63; --accent: #2e6b4f; --line: #d8e0db; --bg: #f7faf8; }\n"
      "* { box-sizing: border-box; }\n"
      "body {\n  margin: 0; background: var(--bg); color: var(--fg); "
      "font: 16px/1.55 system-ui, \"Segoe UI\", \"Noto Sans\", sans-serif; }\n"
      "main { max-width: 760px; margin: 0 auto; padding: 24px 16px 48px; }\n"
      "main.wide { max-width: calc(100vw - 32px); }\n"
      "h1 { font-size: 1.7em; margin: 0.2em 0 0; color: var(--accent); }\n"
      "h2 {\n  font-size: 1.05em; margin: 1.6em 0 0.4em; color: var(--accent); "
      "border-bottom: 1px solid var(--line); padding-bottom: 0.2em; }\n"
      // A link is a name, set apart from the text around it: a name in a
      // right-to-left script would otherwise take the years after it into
      // its own direction and read them backwards, before it.
      "a { color: var(--accent); text-decoration: none; unicode-bidi: isolate; }\n"
      "a:hover { text-decoration: underline; }\n"
      ".sub, .years { color: var(--muted); }\n"
      ".years { font-size: 0.85em; }\n"
      "header { margin-bottom: 1em; }\n"
      "#q {\n  width: 100%; padding: 0.55em 0.8em; font-size: 1em; border: 1px solid var(--line); "
      "border-radius: 8px; background: #fff; margin: 0.6em 0 1em; }\n"
      "ul#people { list-style: none; padding: 0; margin: 0; }\n"
      "ul#people li { padding: 0.28em 0.2em; border-bottom: 1px solid var(--line); }\n"
      "dl.facts { display: grid; grid-template-columns: max-content 1fr; gap: 0.25em 1em; margin: 0.8em 0; }\n"
      "dl.facts dt { color: var(--muted); }\n"
      "dl.facts dd { margin: 0; }\n"
      "ul.kin { list-style: none; padding: 0; margin: 0.3em 0; }\n"
      "ul.kin li { padding: 0.15em 0; }\n"
      "ul.kin ul { list-style: none; padding-left: 1.4em; }\n"
      ".note { white-space: pre-line; }\n"
      ".crumb { font-size: 0.9em; }\n"
      ".treeblock { margin: 1em 0; }\n"
      ".treeblock.breakout { width: calc(100vw - 32px); margin-left: calc(50% - 50vw + 16px); }\n"
      ".treewrap {\n  overflow: auto; border: 1px solid var(--line); border-radius: 8px; background: #fff; "
      "margin: 0.4em 0 0; max-height: calc(100vh - 180px); }\n"
      ".treewrap svg { display: block; margin: 0 auto; }\n"
      ".treewrap:fullscreen { border: none; border-radius: 0; max-height: none; margin: 0; }\n"
      ".fsbtn {\n  font: inherit; font-size: 0.85em; color: var(--accent); background: #fff; "
      "border: 1px solid var(--line); border-radius: 6px; padding: 0.25em 0.7em; cursor: pointer; }\n"
      ".fsbtn:hover { border-color: var(--accent); }\n"
      ".portrait {\n  float: right; max-width: 150px; max-height: 190px; border-radius: 8px; "
      "border: 1px solid var(--line); margin: 0 0 0.6em 1em; }\n"
      ".gallery { display: flex; flex-wrap: wrap; gap: 8px; }\n"
      ".gallery img { height: 120px; border-radius: 6px; border: 1px solid var(--line); }\n"
      "footer {\n  margin-top: 3em; color: var(--muted); font-size: 0.8em; border-top: 1px solid var(--line); "
      "padding-top: 0.8em; }\n"
      "@media print { #q, .fsbtn { display: none; } body { background: #fff; } }\n";
  return kStylesheet;
}

std::string site_search_script() {
  // F becomes a JavaScript object literal from one character to its replacement; an entry from ß
  // to ss would be written as "ß":"ss".
  std::string out = "const F={";
  bool first = true;
  for (const FoldEntry& entry : kFoldTable) {
    if (!first) out += ',';
    first = false;
    out += '"';
    // Key and replacement go into the quotes as they are, without escaping, so table entries must
    // hold no double quote, backslash or line break.
    text::append_char(out, entry.from);
    out += "\":\"";
    out += entry.to;
    out += '"';
  }
  // The order matters: decomposing splits letters from their marks, the marks go, the rest is
  // lower-cased, and only then is F consulted, so its keys must be lower-case decomposed
  // characters. Spreading the string walks code points, which keeps characters beyond U+FFFF
  // whole.
  out += "};\nconst fold=s=>[...s.normalize(\"NFKD\").replace(/[";
  for (const CodePointRange& range : kDroppedMarkRanges)
    out += fmt::format("\\u{:04x}-\\u{:04x}", static_cast<std::uint32_t>(range.first),
                       static_cast<std::uint32_t>(range.last));
  // White space is collapsed before the query is split on single spaces, so no empty word arises
  // between two typed words. An empty query splits into one empty string, which every key
  // includes, and so the full list shows again. The script looks up the field as soon as it runs,
  // so it has to stand after that field in the page.
  out += "]/g,\"\").toLowerCase()].map(c=>F[c]??c).join(\"\").replace(/\\s+/g,\" \").trim();\n"
         "const matches=(q,k)=>q.split(\" \").every(w=>k.includes(w));\n"
         "document.getElementById(\"q\").addEventListener(\"input\",e=>{\n"
         "  const q=fold(e.target.value);\n"
         "  for(const li of document.querySelectorAll(\"#people li\"))\n"
         "    li.hidden=!matches(q,li.dataset.k);\n"
         "});\n"
         "</script>";
  return out;
}

}  // namespace corvane
