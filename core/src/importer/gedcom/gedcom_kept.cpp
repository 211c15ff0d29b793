#include "importer/gedcom/gedcom_kept.hpp"

#include <algorithm>
#include <array>
#include <vector>

#include <fmt/format.h>

#include "importer/gedcom/gedcom_persons.hpp"
#include "text.hpp"

namespace corvane {

namespace {

bool is_read(std::string_view tag, TagList read, bool user_tags_read) {
  if (!tag.starts_with('_')) return std::find(read.begin(), read.end(), tag) != read.end();
  // User tags are read in any letter case (_HL, _hl).
  return user_tags_read || std::any_of(read.begin(), read.end(), [&](std::string_view r) {
           return text::ascii_equal_ignoring_case(r, tag);
         });
}

// A tag as the summary names it: a control character (a hostile file's
// NUL) shows as "?".
std::string shown_tag(std::string_view tag) {
  std::string out(tag);
  for (char& c : out)
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) c = '?';
  return out;
}

}  // namespace

void LeftOutTags::add(std::string_view parent, std::string_view tag, std::uint64_t n) {
  std::string key;
  key.reserve(parent.size() + tag.size() + 1);
  key.append(shown_tag(parent)).append(".").append(shown_tag(tag));
  counts[std::move(key)] += n;
}

void LeftOutTags::add_all(const LeftOutTags& other) {
  for (const auto& [key, n] : other.counts) counts[key] += n;
}

std::uint64_t LeftOutTags::total() const {
  std::uint64_t n = 0;
  for (const auto& [key, count] : counts) n += count;
  return n;
}


void keep_unread_children(const GedcomNode& node, TagList read, CustomFields* fields, LeftOutTags& left_out,
                          bool user_tags_read) {
  for (const GedcomNode& child : node.children) {
    if (is_read(child.tag, read, user_tags_read)) continue;
    if (fields != nullptr) {
      insert_custom_tag(*fields, std::string(child.tag), custom_tag_value(child));
    } else {
      left_out.add(node.tag, child.tag);
    }
  }
}

void count_unread_children(const GedcomNode& node, TagList read, LeftOutTags& left_out) {
  keep_unread_children(node, read, nullptr, left_out);
}

void count_media_link_details(const GedcomNode& record, LeftOutTags& left_out) {
  static constexpr std::array<std::string_view, 4> kLinkTags = {"FILE", "FORM", "TITL", "_PRIM"};
  static constexpr std::array<std::string_view, 2> kFileTags = {"FORM", "TITL"};
  static constexpr std::array<std::string_view, 0> kFormTags = {};
  for (const GedcomNode& obje : record.children) {
    if (obje.tag != "OBJE") continue;
    count_unread_children(obje, kLinkTags, left_out);
    for (const GedcomNode& part : obje.children) {
      if (part.tag == "FILE") count_unread_children(part, kFileTags, left_out);
      else if (part.tag == "FORM") count_unread_children(part, kFormTags, left_out);
      if (part.tag != "FILE") continue;
      for (const GedcomNode& form : part.children)
        if (form.tag == "FORM") count_unread_children(form, kFormTags, left_out);
    }
  }
}

std::string left_out_list(const LeftOutTags& left_out) {
  // The most frequent first, ties in tag order.
  std::vector<std::pair<std::string_view, std::uint64_t>> rows(left_out.counts.begin(), left_out.counts.end());
  std::stable_sort(rows.begin(), rows.end(), [](const auto& a, const auto& b) { return a.second > b.second; });
  std::string list;
  for (const auto& [key, n] : rows) {
    if (!list.empty()) list += ", ";
    list += fmt::format("{} {}", key, n);
  }
  return list;
}

std::string left_out_summary(const LeftOutTags& left_out) {
  if (left_out.empty()) return {};
  const std::string list = left_out_list(left_out);
  const std::uint64_t total = left_out.total();
  return fmt::format("not kept: {} structure{} the vault has no place for ({})", total, total == 1 ? "" : "s", list);
}

}  // namespace corvane
