#include "places/map_json.hpp"

#include <algorithm>
#include <vector>

#include <fmt/format.h>

#include "text.hpp"

namespace corvane::map_json {

namespace {

using json = nlohmann::json;

// Builds the document tree like nlohmann's own DOM parser, refusing to nest
// deeper than kMaxDepth (a hostile file must not exhaust the stack of
// whoever walks the tree).
class LimitedBuilder {
 public:
  explicit LimitedBuilder(std::string_view text) : text_(text) {}

  void set_read(const std::size_t* read) { read_ = read; }

  bool null() { return put(json(nullptr)); }
  bool boolean(bool v) { return put(json(v)); }
  bool number_integer(json::number_integer_t v) { return put(json(v)); }
  bool number_unsigned(json::number_unsigned_t v) { return put(json(v)); }
  bool number_float(json::number_float_t v, const json::string_t&) { return put(json(v)); }
  bool string(json::string_t& v) { return put(json(std::move(v))); }
  bool binary(json::binary_t&) { return fail_here("binary values are not JSON"); }
  bool start_object(std::size_t) { return open(json::object()); }
  bool end_object() { return close(); }
  bool start_array(std::size_t) { return open(json::array()); }
  bool end_array() { return close(); }
  bool key(json::string_t& k) {
    key_ = std::move(k);
    return true;
  }
  bool parse_error(std::size_t position, const std::string&, const nlohmann::detail::exception& ex) {
    error_ = error_at(text_, position > 0 ? position - 1 : 0, reader_message(ex));
    return false;
  }

  json& root() { return root_; }
  const std::string& error() const { return error_; }

 private:
  bool fail_here(std::string_view what) {
    error_ = error_at(text_, *read_ > 0 ? *read_ - 1 : 0, what);
    return false;
  }
  // Where the next value goes: the root, the end of an array, or the member
  // whose key was just read.
  json* place(json value) {
    if (stack_.empty()) {
      root_ = std::move(value);
      return &root_;
    }
    json& top = *stack_.back();
    if (top.is_array()) {
      top.push_back(std::move(value));
      return &top.back();
    }
    json& member = top[key_];
    member = std::move(value);
    return &member;
  }
  bool put(json value) {
    place(std::move(value));
    return true;
  }
  bool open(json value) {
    if (stack_.size() >= kMaxDepth) return fail_here(fmt::format("nesting deeper than {} levels", kMaxDepth));
    // Values are only added to the innermost open container, so pointers to
    // the outer ones stay valid.
    stack_.push_back(place(std::move(value)));
    return true;
  }
  bool close() {
    stack_.pop_back();
    return true;
  }

  std::string_view text_;
  const std::size_t* read_ = nullptr;
  json root_;
  std::vector<json*> stack_;
  std::string key_;
  std::string error_;
};

}  // namespace

std::string error_at(std::string_view text, std::size_t at, std::string_view what) {
  at = std::min(at, text.size());
  std::string_view before = text.substr(0, at);
  std::size_t line = 1 + static_cast<std::size_t>(std::count(before.begin(), before.end(), '\n'));
  std::size_t line_start = before.rfind('\n');
  line_start = line_start == std::string_view::npos ? 0 : line_start + 1;
  std::size_t column = 1 + text::char_count(before.substr(line_start));
  return fmt::format("{} at line {} column {}", what, line, column);
}

void put_string(std::string& out, std::string_view s) {
  out += '"';
  for (char ch : s) {
    auto c = static_cast<unsigned char>(ch);
    switch (c) {
      case '"': out += "\\\""; break;
      case '\\': out += "\\\\"; break;
      case '\b': out += "\\b"; break;
      case '\t': out += "\\t"; break;
      case '\n': out += "\\n"; break;
      case '\f': out += "\\f"; break;
      case '\r': out += "\\r"; break;
      default:
        if (c < 0x20) fmt::format_to(std::back_inserter(out), "\\u{:04x}", static_cast<unsigned>(c));
        else out += ch;
    }
  }
  out += '"';
}

std::string reader_message(const nlohmann::detail::exception& ex) {
  std::string_view what = ex.what();
  if (auto close = what.find("] "); what.starts_with("[") && close != std::string_view::npos)
    what.remove_prefix(close + 2);
  // "parse error at line 2, column 5: syntax error ..." carries a position
  // of its own, which error_at gives in our form.
  if (what.starts_with("parse error")) {
    if (auto colon = what.find(": "); colon != std::string_view::npos) what.remove_prefix(colon + 2);
  }
  std::string message(what);
  // "...; last read: '<raw bytes>'; expected ...": the raw bytes may be any
  // part of a downloaded body, control characters included; the line and
  // column say where.
  constexpr std::string_view kLastRead = "; last read: '";
  if (auto from = message.find(kLastRead); from != std::string::npos) {
    const auto expected = message.rfind("'; expected");
    message.erase(from, expected != std::string::npos && expected > from ? expected + 1 - from : std::string::npos);
  }
  return message;
}


Result<json> parse(std::string_view text) {
  LimitedBuilder builder(text);
  if (!sax_parse(text, builder)) return fail(builder.error());
  return std::move(builder.root());
}

}  // namespace corvane::map_json
