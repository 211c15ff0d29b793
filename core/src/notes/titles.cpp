#include "notes/titles.hpp"

#include <algorithm>
#include <cstdint>
#include <string>
#include <unordered_set>

#include <fmt/format.h>
#include <oneapi/tbb/parallel_for.h>

#include "model/names.hpp"
#include "notes/title.hpp"
#include "model/family_walks.hpp"
#include "view_table.hpp"

namespace corvane {

TitleMap assign_person_note_titles(const std::vector<const Person*>& input) {
  // The title pass of the note writing; persons in id order.
  return assign_note_titles(title_entries_in_id_order(input));
}

TitleMap assign_person_note_titles(const std::unordered_map<std::string, Person>& persons) {
  std::vector<const Person*> list;
  list.reserve(persons.size());
  for (const auto& [id, p] : persons) list.push_back(&p);
  return assign_person_note_titles(list);
}

std::unordered_map<std::string, std::string> person_title_lookup(const FamilyTree& tree) {
  std::unordered_map<std::string, std::string> lookup;
  // Should two recorded ids share a title, the smaller id keeps it so that
  // the answer does not depend on map order.
  for (const auto& [id, title] : tree.note_titles) {
    auto [it, inserted] = lookup.try_emplace(title, id);
    if (!inserted && id < it->second) it->second = id;
  }
  for (auto& [id, title] : assign_person_note_titles(tree.persons)) lookup.try_emplace(title, id);
  return lookup;
}

TitleMap assign_source_note_stems(const FamilyTree& tree) {
  TitleMap out;
  std::unordered_set<std::string> in_use;
  std::vector<std::string> fresh;
  for (const auto& [id, source] : tree.sources) {
    if (auto it = tree.source_stems.find(id); it != tree.source_stems.end()) {
      out[id] = it->second;
      in_use.insert(it->second);
    } else {
      fresh.push_back(id);
    }
  }
  std::sort(fresh.begin(), fresh.end());
  for (const auto& id : fresh) {
    std::string base = note_stem_of_id(tree, NoteKind::Source, id);
    std::string stem = base;
    for (std::size_t n = 2; in_use.contains(stem); ++n) stem = base + " (" + std::to_string(n) + ")";
    in_use.insert(stem);
    out[id] = std::move(stem);
  }
  return out;
}

namespace {

// The pieces the candidates' texts are counted in, by the top bits of their
// hashes (the tables place a text by its low bits).
constexpr unsigned kPieceBits = 6;
constexpr std::size_t kPieces = std::size_t{1} << kPieceBits;

std::size_t piece_of(std::size_t hash) { return hash >> (sizeof(std::size_t) * 8 - kPieceBits); }

// A text of the pass: how often the candidates name it, and whether a
// title took it.
struct TextUse {
  std::uint32_t count = 0;
  bool used = false;
};

}  // namespace

std::vector<std::string_view> note_titles_of_candidates(std::span<const PackedTitleCandidates> entries,
                                                        std::deque<std::string>& made) {
  // 1. Each candidate's place in the pass (k), its piece, the pieces' lists.
  std::vector<std::uint32_t> first(entries.size() + 1, 0);
  for (std::size_t e = 0; e < entries.size(); ++e) first[e + 1] = first[e] + entries[e].count;
  const std::size_t total = first.back();
  std::vector<std::uint32_t> piece_start(kPieces + 1, 0);
  for (const auto& entry : entries)
    for (std::size_t c = 0; c < entry.count; ++c) ++piece_start[piece_of(entry.hashes[c]) + 1];
  for (std::size_t p = 0; p < kPieces; ++p) piece_start[p + 1] += piece_start[p];
  std::vector<std::uint32_t> by_piece(total), entry_of(total);
  for (std::size_t e = 0; e < entries.size(); ++e)
    for (std::uint32_t k = first[e]; k < first[e + 1]; ++k) entry_of[k] = static_cast<std::uint32_t>(e);
  {
    std::vector<std::uint32_t> at(piece_start.begin(), piece_start.end() - 1);
    for (std::size_t e = 0; e < entries.size(); ++e)
      for (std::size_t c = 0; c < entries[e].count; ++c)
        by_piece[at[piece_of(entries[e].hashes[c])]++] = static_cast<std::uint32_t>(first[e] + c);
  }
  auto text_at = [&](std::uint32_t k, std::size_t& hash) {
    const std::uint32_t e = entry_of[k];
    hash = entries[e].hashes[k - first[e]];
    return entries[e][k - first[e]];
  };

  // 2. Each piece's texts counted, in the pass's order within the piece:
  // each text takes the number of its piece's first sight of it. A table's
  // values are the texts' numbers over all pieces once the pieces are done.
  std::vector<ViewTable<std::uint32_t>> tables;
  tables.reserve(kPieces);
  for (std::size_t p = 0; p < kPieces; ++p) tables.emplace_back(piece_start[p + 1] - piece_start[p]);
  std::vector<std::uint32_t> text_of(total);  // candidate k -> its text's number in its piece, then over all
  std::vector<std::vector<std::uint32_t>> counts(kPieces);
  oneapi::tbb::parallel_for(std::size_t{0}, kPieces, [&](std::size_t p) {
    ViewTable<std::uint32_t>& table = tables[p];
    std::vector<std::uint32_t>& count = counts[p];
    for (std::uint32_t i = piece_start[p]; i < piece_start[p + 1]; ++i) {
      const std::uint32_t k = by_piece[i];
      std::size_t hash = 0;
      const std::string_view text = text_at(k, hash);
      const std::uint32_t index = table.index_of(text, hash);
      if (index == count.size()) count.push_back(0);
      ++count[index];
      text_of[k] = index;
    }
  });
  std::vector<std::uint32_t> text_start(kPieces + 1, 0);
  for (std::size_t p = 0; p < kPieces; ++p)
    text_start[p + 1] = text_start[p] + static_cast<std::uint32_t>(counts[p].size());
  std::vector<TextUse> uses(text_start.back());
  std::vector<std::string_view> texts(text_start.back());
  oneapi::tbb::parallel_for(std::size_t{0}, kPieces, [&](std::size_t p) {
    ViewTable<std::uint32_t>& table = tables[p];
    for (std::uint32_t index = 0; index < counts[p].size(); ++index) {
      const std::uint32_t number = text_start[p] + index;
      table[index].value = number;
      uses[number].count = counts[p][index];
      texts[number] = table[index].text;
    }
    std::vector<std::uint32_t>().swap(counts[p]);
  });
  oneapi::tbb::parallel_for(std::size_t{0}, kPieces, [&](std::size_t p) {
    for (std::uint32_t i = piece_start[p]; i < piece_start[p + 1]; ++i) text_of[by_piece[i]] += text_start[p];
  });
  std::vector<std::uint32_t>().swap(by_piece);
  std::vector<std::uint32_t>().swap(entry_of);

  // The number of a text the candidates may not hold (a base made again
  // with a number, "Unknown"), added uncounted when missing.
  auto number_of = [&](std::string_view text) {
    const std::size_t hash = std::hash<std::string_view>{}(text);
    ViewTable<std::uint32_t>& table = tables[piece_of(hash)];
    const std::size_t before = table.size();
    const std::uint32_t index = table.index_of(text, hash);
    if (table.size() != before) {
      table[index].value = static_cast<std::uint32_t>(uses.size());
      uses.emplace_back();
      texts.push_back(text);
    }
    return table[index].value;
  };

  // 3. The titles, one entry after another.
  std::vector<std::string_view> out;
  out.reserve(entries.size());
  std::unordered_map<std::uint32_t, std::uint64_t> next_number;  // base's number -> next number to try
  for (std::size_t e = 0; e < entries.size(); ++e) {
    const PackedTitleCandidates& entry = entries[e];
    std::string_view title;
    bool picked = false;
    for (std::size_t c = 0; c < entry.count; ++c) {
      TextUse& use = uses[text_of[first[e] + c]];
      if (use.count == 1 && !use.used) {
        use.used = true;
        title = entry[c];
        picked = true;
        break;
      }
    }
    if (!picked) {
      const std::string_view base = entry.count == 0 ? std::string_view("Unknown") : entry[entry.count - 1];
      std::uint32_t number = entry.count == 0 ? number_of(base) : text_of[first[e] + entry.count - 1];
      // Numbers below the one a base last reached are all taken (taken
      // stays taken), so many persons of one name cost one try each.
      std::uint64_t& n = next_number[number];
      if (n < 2) n = 2;
      title = base;
      for (; uses[number].used; ++n) {
        title = made.emplace_back(fmt::format("{} {}", base, n));
        number = number_of(title);
      }
      uses[number].used = true;
      title = texts[number];
    }
    out.push_back(title);
  }
  return out;
}

}  // namespace corvane
