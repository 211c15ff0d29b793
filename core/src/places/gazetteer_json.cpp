/*
 * Turns JSON text into gazetteer entries and back. Reading has two stages: nlohmann's SAX events
 * go to TreeBuilder, which grows a JNode tree, and RecordReader then converts that tree into
 * records, stopping at the first error. A byte counter shared by the input iterator and the
 * builder stamps nodes with offsets, which position_text turns into a line and column for
 * messages. Only the entries are read and written; name lists and aliases have to be rebuilt by
 * the caller. Writing nests Block objects whose destructors close the brackets, with entries
 * sorted by key so that the output does not follow hash order.
 */
#include "places/gazetteer_json.hpp"

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <iterator>
#include <limits>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "places/map_json.hpp"
#include "text.hpp"

namespace corvane {

namespace {

// The most containers that may be open at once, the outermost included. The tree is destroyed
// recursively, so this also bounds the stack that needs.
constexpr std::size_t kMaxDepth = 128;

// ---------------------------------------------------------------------------
// Reading: nlohmann's SAX parser builds a small tree of our own that keeps
// every member (so repeated keys can be told) and the byte offset at which
// each value was read (so errors can name a line and column).

struct JMember;

// Only the value field that matches kind means anything; the others keep their defaults. A default
// node is a JSON null.
struct JNode {
  // The parser reports whole numbers without a minus sign as UInt and negative ones as Int, so
  // code that wants an integer has to handle both. A number written with a fraction or exponent
  // arrives as Float.
  enum class Kind : std::uint8_t { Null, Bool, Int, UInt, Float, String, Array, Object };
  Kind kind = Kind::Null;
  // The count of bytes read when the value's event arrived. A scalar has been read in full by
  // then, so its position lies at its end rather than its start.
  std::size_t at = 0;
  bool b = false;
  std::int64_t i = 0;
  std::uint64_t u = 0;
  double d = 0;
  std::string s;
  std::vector<JNode> items;
  std::vector<JMember> members;  // a pair would hold the node before it is complete
};

struct JMember {
  std::string first;
  JNode second;
};

using map_json::CountingIterator;

std::string position_text(std::string_view bytes, std::size_t at) {
  at = std::min(at, bytes.size());
  std::string_view before = bytes.substr(0, at);
  std::size_t line = 1 + static_cast<std::size_t>(std::count(before.begin(), before.end(), '\n'));
  std::size_t line_start = before.rfind('\n');
  line_start = line_start == std::string_view::npos ? 0 : line_start + 1;
  std::size_t column = 1 + text::char_count(before.substr(line_start));
  return fmt::format("line {}, column {}", line, column);
}

// The handler that nlohmann's SAX parser calls for each token. Returning false from any handler
// stops the parse. The stack holds the containers still open, innermost last, and is empty before
// the root value and after it. The counter behind read_ belongs to the caller, advances while
// parsing goes on and has to outlive the builder.
class TreeBuilder {
 public:
  using json = nlohmann::json;

  explicit TreeBuilder(const std::size_t* read) : read_(read) {}

  bool null() { return put(JNode{}); }
  bool boolean(bool v) {
    JNode n;
    n.kind = JNode::Kind::Bool;
    n.b = v;
    return put(std::move(n));
  }
  bool number_integer(json::number_integer_t v) {
    JNode n;
    n.kind = JNode::Kind::Int;
    n.i = v;
    return put(std::move(n));
  }
  bool number_unsigned(json::number_unsigned_t v) {
    JNode n;
    n.kind = JNode::Kind::UInt;
    n.u = v;
    return put(std::move(n));
  }
  bool number_float(json::number_float_t v, const json::string_t&) {
    JNode n;
    n.kind = JNode::Kind::Float;
    n.d = v;
    return put(std::move(n));
  }
  bool string(json::string_t& v) {
    JNode n;
    n.kind = JNode::Kind::String;
    // The SAX interface lets a handler take the string's contents, so no copy is made.
    n.s = std::move(v);
    return put(std::move(n));
  }
  // JSON text cannot produce this event, but the SAX interface requires the handler.
  bool binary(json::binary_t&) { return fail_at("binary values are not JSON"); }
  bool start_object(std::size_t) { return open(JNode::Kind::Object); }
  bool end_object() { return close(); }
  bool start_array(std::size_t) { return open(JNode::Kind::Array); }
  bool end_array() { return close(); }
  bool key(json::string_t& k) {
    // The member is appended with a null placeholder, which slot() hands to the next value or
    // container. No search for an equal key is made here, so repeats survive for RecordReader to
    // judge.
    stack_.back()->members.emplace_back(std::move(k), JNode{});
    stack_.back()->members.back().second.at = *read_;
    return true;
  }
  bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception& ex) {
    std::string_view what = ex.what();
    // "[json.exception.parse_error.101] parse error at line 1, column 2: ..."
    if (auto close = what.find("] "); what.starts_with("[") && close != std::string_view::npos)
      what.remove_prefix(close + 2);
    // The library's text for a syntax error already names the line and column, so positioned_
    // stays false and no second position is put in front.
    error_ = std::string(what);
    return false;
  }

  JNode& root() { return root_; }
  const std::string& error() const { return error_; }
  std::size_t error_at() const { return error_at_; }

 private:
  bool fail_at(std::string message) {
    error_ = std::move(message);
    error_at_ = *read_;
    positioned_ = true;
    return false;
  }

  // Where the next value goes: the root, the end of an array, or the
  // member whose key was just read.
  JNode* slot() {
    if (stack_.empty()) return &root_;
    JNode* top = stack_.back();
    if (top->kind == JNode::Kind::Array) return &top->items.emplace_back();
    return &top->members.back().second;
  }
  bool put(JNode n) {
    n.at = *read_;
    *slot() = std::move(n);
    return true;
  }
  bool open(JNode::Kind kind) {
    // Tested before slot() is called, so a refused container adds nothing to the tree. With 128
    // containers open, the next one fails.
    if (stack_.size() >= kMaxDepth) return fail_at(fmt::format("nesting deeper than {} levels", kMaxDepth));
    JNode* n = slot();
    n->kind = kind;
    n->at = *read_;
    // Children are only added to the innermost container, so pointers to
    // the open ones stay valid.
    stack_.push_back(n);
    return true;
  }
  bool close() {
    // The parser reports an end only for a container it has opened, so the stack is not empty
    // here.
    stack_.pop_back();
    return true;
  }

  const std::size_t* read_;
  JNode root_;
  std::vector<JNode*> stack_;
  std::string error_;
  std::size_t error_at_ = 0;

 public:
  // True when the error came from fail_at and its text still lacks a position;
  // parse_gazetteer_json then adds one from error_at().
  bool positioned_ = false;
};

// Converting the tree into records.
class RecordReader {
 public:
  // The bytes serve only to work out positions for messages. The view has to stay valid as long as
  // the reader is used.
  explicit RecordReader(std::string_view bytes) : bytes_(bytes) {}

  std::unexpected<Error> error(const JNode& at, std::string_view message) const {
    // The position is counted from the start of the text, a cost paid only when reading fails.
    return fail(fmt::format("{}: {}", position_text(bytes_, at.at), message));
  }

  // The record's fields by name: from an object by key (known keys once,
  // unknown ones skipped) or from an array in declared order.
  template <std::size_t N>
  Result<std::array<const JNode*, N>> fields(const JNode& n, const std::array<std::string_view, N>& names,
                                             std::string_view record, bool array_needs_all = false) const {
    // A slot left null means the field is absent. The others point into the tree under n, so they
    // are good only while that tree lives.
    std::array<const JNode*, N> out{};
    if (n.kind == JNode::Kind::Object) {
      for (const auto& [key, value] : n.members) {
        auto it = std::find(names.begin(), names.end(), key);
        if (it == names.end()) continue;
        auto& field = out[static_cast<std::size_t>(it - names.begin())];
        // The slot holds a pointer to the node, so a repeat is noticed even when the first value
        // was a JSON null.
        if (field) return error(value, fmt::format("key \"{}\" repeated in {}", key, record));
        field = &value;
      }
      return out;
    }
    if (n.kind == JNode::Kind::Array) {
      if (n.items.size() > N) return error(n, fmt::format("too many values for {}", record));
      if (array_needs_all && n.items.size() != N) return error(n, fmt::format("{} needs all {} values", record, N));
      // A short array leaves its last fields absent. A historical name written as ["Old", 1800]
      // gets the name "Old" and from 1800, and to stays empty.
      for (std::size_t i = 0; i < n.items.size(); ++i) out[i] = &n.items[i];
      return out;
    }
    return error(n, fmt::format("expected an object for {}", record));
  }

  Result<std::string> text(const JNode& n, std::string_view key) const {
    if (n.kind != JNode::Kind::String) return error(n, fmt::format("expected a string for \"{}\"", key));
    return n.s;
  }
  // Absent when missing or null.
  Result<std::optional<std::string>> optional_text(const JNode* n, std::string_view key) const {
    if (!n || n->kind == JNode::Kind::Null) return std::optional<std::string>();
    auto t = text(*n, key);
    if (!t) return std::unexpected(t.error());
    return std::optional<std::string>(std::move(*t));
  }
  Result<std::string> required_text(const JNode* parent, const JNode* n, std::string_view key) const {
    // There is no node to point at for a missing key, so the message takes the position of the
    // enclosing record.
    if (!n) return error(*parent, fmt::format("missing key \"{}\"", key));
    if (n->kind == JNode::Kind::Null) return error(*n, fmt::format("\"{}\" must not be null", key));
    return text(*n, key);
  }
  Result<double> number(const JNode* parent, const JNode* n, std::string_view key) const {
    if (!n) return error(*parent, fmt::format("missing key \"{}\"", key));
    switch (n->kind) {
      // Whole numbers are accepted for coordinates, so 51 reads as 51.0.
      case JNode::Kind::Int: return static_cast<double>(n->i);
      case JNode::Kind::UInt: return static_cast<double>(n->u);
      case JNode::Kind::Float: return n->d;
      default: return error(*n, fmt::format("expected a number for \"{}\"", key));
    }
  }
  Result<std::optional<std::int32_t>> year(const JNode* n, std::string_view key) const {
    if (!n || n->kind == JNode::Kind::Null) return std::optional<std::int32_t>();
    constexpr auto lo = std::numeric_limits<std::int32_t>::min(), hi = std::numeric_limits<std::int32_t>::max();
    // A year such as 1850 comes as UInt and -50 as Int, so both kinds are tested, each against the
    // 32-bit range before the cast. 1850.0 is a Float and is refused.
    if (n->kind == JNode::Kind::Int && n->i >= lo && n->i <= hi)
      return std::optional<std::int32_t>(static_cast<std::int32_t>(n->i));
    if (n->kind == JNode::Kind::UInt && n->u <= static_cast<std::uint64_t>(hi))
      return std::optional<std::int32_t>(static_cast<std::int32_t>(n->u));
    return error(*n, fmt::format("expected a 32-bit integer for \"{}\"", key));
  }

  Result<PlaceHierarchy> hierarchy(const JNode& n) const {
    // The last argument makes the array form give all four values, null for an empty level. The
    // object form may still leave keys out.
    auto f = fields<4>(n, {"county", "region", "country", "parish"}, "hierarchy", true);
    if (!f) return std::unexpected(f.error());
    PlaceHierarchy h;
    // The targets, the names and the key list above share one order. Changing it in one place
    // alone would put values into the wrong levels without any error.
    std::optional<std::string>* targets[] = {&h.county, &h.region, &h.country, &h.parish};
    constexpr std::string_view names[] = {"county", "region", "country", "parish"};
    for (std::size_t i = 0; i < 4; ++i) {
      auto t = optional_text((*f)[i], names[i]);
      if (!t) return std::unexpected(t.error());
      *targets[i] = std::move(*t);
    }
    return h;
  }

  Result<HistoricalName> historical_name(const JNode& n) const {
    auto f = fields<3>(n, {"name", "from", "to"}, "historical name");
    if (!f) return std::unexpected(f.error());
    // The names follow the key list by position. They all have the same pointer type, so the
    // compiler would not notice two being swapped.
    auto [name_n, from_n, to_n] = *f;
    HistoricalName h;
    auto name = required_text(&n, name_n, "name");
    if (!name) return std::unexpected(name.error());
    h.name = std::move(*name);
    auto from = year(from_n, "from");
    if (!from) return std::unexpected(from.error());
    auto to = year(to_n, "to");
    if (!to) return std::unexpected(to.error());
    h.from = *from;
    h.to = *to;
    return h;
  }

  Result<PlaceCoord> coord(const JNode& n) const {
    auto f = fields<6>(n, {"lat", "lon", "source", "display_name", "region", "country"}, "coord");
    if (!f) return std::unexpected(f.error());
    auto [lat_n, lon_n, source_n, display_n, region_n, country_n] = *f;
    PlaceCoord c;
    auto lat = number(&n, lat_n, "lat");
    if (!lat) return std::unexpected(lat.error());
    auto lon = number(&n, lon_n, "lon");
    if (!lon) return std::unexpected(lon.error());
    // Unlike add_place_note, which drops a bad coordinate and keeps the entry, this error travels
    // up and makes the whole text unreadable. The writer applies the same test before writing a
    // coordinate.
    if (!coord_is_valid(*lat, *lon)) return error(n, "coordinate not finite or off the globe");
    c.lat = *lat;
    c.lon = *lon;
    auto source = required_text(&n, source_n, "source");
    if (!source) return std::unexpected(source.error());
    auto s = coord_source_from_word(*source);
    // source_n cannot be null here, because required_text has already refused a missing source.
    if (!s) return error(*source_n, fmt::format("unknown source \"{}\"", *source));
    c.source = *s;
    // The tuples carry pointers to the fields of c, so assigning through target fills the record
    // itself.
    for (auto [node, key, target] : {std::tuple{display_n, "display_name", &c.display_name},
                                     std::tuple{region_n, "region", &c.region},
                                     std::tuple{country_n, "country", &c.country}}) {
      auto t = optional_text(node, key);
      if (!t) return std::unexpected(t.error());
      *target = std::move(*t);
    }
    return c;
  }

  // Only raw_first_seen is required. An entry holding nothing else reads back with no coordinate,
  // empty lists and off_map false, which matches what put_entry leaves out.
  Result<GazetteerEntry> entry(const JNode& n) const {
    auto f = fields<7>(n, {"raw_first_seen", "coord", "historical_names", "admin", "hierarchy", "within", "off_map"},
                       "entry");
    if (!f) return std::unexpected(f.error());
    auto [raw_n, coord_n, hist_n, admin_n, hier_n, within_n, off_n] = *f;
    GazetteerEntry e;
    auto raw = required_text(&n, raw_n, "raw_first_seen");
    if (!raw) return std::unexpected(raw.error());
    e.raw_first_seen = std::move(*raw);
    // A null coordinate counts as none. The lists, the hierarchy and off_map are stricter: their
    // keys may be missing, but a null there is an error.
    if (coord_n && coord_n->kind != JNode::Kind::Null) {
      auto c = coord(*coord_n);
      if (!c) return std::unexpected(c.error());
      e.coord = std::move(*c);
    }
    if (hist_n) {
      if (hist_n->kind != JNode::Kind::Array) return error(*hist_n, "expected an array for \"historical_names\"");
      for (const auto& item : hist_n->items) {
        auto h = historical_name(item);
        if (!h) return std::unexpected(h.error());
        e.historical_names.push_back(std::move(*h));
      }
    }
    if (admin_n) {
      if (admin_n->kind != JNode::Kind::Array) return error(*admin_n, "expected an array for \"admin\"");
      for (const auto& item : admin_n->items) {
        auto t = text(item, "admin");
        if (!t) return std::unexpected(t.error());
        e.admin.push_back(std::move(*t));
      }
    }
    if (hier_n) {
      auto h = hierarchy(*hier_n);
      if (!h) return std::unexpected(h.error());
      e.hierarchy = std::move(*h);
    }
    auto within = optional_text(within_n, "within");
    if (!within) return std::unexpected(within.error());
    e.within = std::move(*within);
    if (off_n) {
      if (off_n->kind != JNode::Kind::Bool) return error(*off_n, "expected true or false for \"off_map\"");
      e.off_map = off_n->b;
    }
    return e;
  }

  // One bad entry fails the whole result, so a caller gets either all the entries or an error and
  // never a part of them.
  Result<Gazetteer> gazetteer(const JNode& n) const {
    auto f = fields<1>(n, {"entries"}, "gazetteer");
    if (!f) return std::unexpected(f.error());
    const JNode* entries_n = (*f)[0];
    if (!entries_n) return error(n, "missing key \"entries\"");
    if (entries_n->kind != JNode::Kind::Object) return error(*entries_n, "expected an object for \"entries\"");
    Gazetteer g;
    g.entries.reserve(entries_n->members.size());
    for (const auto& [key, value] : entries_n->members) {
      // Converted before it is stored, so an entry that a later repeat would replace must still be
      // well formed.
      auto e = entry(value);
      if (!e) return std::unexpected(e.error());
      g.entries.insert_or_assign(key, std::move(*e));  // a repeated entry key: the later one wins
    }
    return g;
  }

 private:
  std::string_view bytes_;
};

// ---------------------------------------------------------------------------
// Writing.

using map_json::put_string;

// An object or array written one member per line.
class Block {
 public:
  // The opening bracket is written at once and the closing one by the destructor, so a block's
  // scope decides where it ends. An inner block has to be gone before its parent starts another
  // member.
  Block(std::string& out, int depth, char open) : out_(out), depth_(depth), close_(open == '{' ? '}' : ']') {
    out_.push_back(open);
  }
  ~Block() {
    // A block without members closes on the same line, as {} or [].
    if (any_) {
      out_.push_back('\n');
      indent(depth_);
    }
    out_.push_back(close_);
  }
  // Starts the next member line; for objects also writes the key.
  std::string& next(std::optional<std::string_view> key = std::nullopt) {
    // The comma goes in front of every member but the first, so the last one needs no special
    // case. The caller appends the value to the returned string straight away.
    if (any_) out_.push_back(',');
    any_ = true;
    out_.push_back('\n');
    indent(depth_ + 1);
    if (key) {
      put_string(out_, *key);
      out_ += ": ";
    }
    return out_;
  }
  int inner() const { return depth_ + 1; }

 private:
  void indent(int depth) { out_.append(static_cast<std::size_t>(depth) * 2, ' '); }
  std::string& out_;
  int depth_;
  char close_;
  bool any_ = false;
};

// Used for hierarchy levels, whose four keys are written together; the reader takes null back as
// an empty level.
void put_optional_text(std::string& out, const std::optional<std::string>& t) {
  if (t)
    put_string(out, *t);
  else
    out += "null";
}

void put_entry(std::string& out, int depth, const GazetteerEntry& e) {
  Block b(out, depth, '{');
  put_string(b.next("raw_first_seen"), e.raw_first_seen);
  // A coordinate the reader would refuse is left out, since writing it would make the whole file
  // unreadable.
  if (e.coord && coord_is_valid(e.coord->lat, e.coord->lon)) {
    const PlaceCoord& c = *e.coord;
    Block cb(b.next("coord"), b.inner(), '{');
    cb.next("lat") += gazetteer_number_text(c.lat);
    cb.next("lon") += gazetteer_number_text(c.lon);
    put_string(cb.next("source"), coord_source_word(c.source));
    if (c.display_name) put_string(cb.next("display_name"), *c.display_name);
    if (c.region) put_string(cb.next("region"), *c.region);
    if (c.country) put_string(cb.next("country"), *c.country);
  }
  if (!e.historical_names.empty()) {
    Block hb(b.next("historical_names"), b.inner(), '[');
    for (const auto& h : e.historical_names) {
      Block nb(hb.next(), hb.inner(), '{');
      put_string(nb.next("name"), h.name);
      if (h.from) nb.next("from") += fmt::format("{}", *h.from);
      if (h.to) nb.next("to") += fmt::format("{}", *h.to);
    }
  }
  if (!e.admin.empty()) {
    Block ab(b.next("admin"), b.inner(), '[');
    for (const auto& a : e.admin) put_string(ab.next(), a);
  }
  const PlaceHierarchy& h = e.hierarchy;
  auto levels = h.levels();
  // The hierarchy is written only when some level is set; without it the reader leaves all four
  // empty.
  bool any_level = std::any_of(levels.begin(), levels.end(), [](const auto& l) { return l.second.has_value(); });
  if (any_level) {
    Block hb(b.next("hierarchy"), b.inner(), '{');
    put_optional_text(hb.next("county"), h.county);
    put_optional_text(hb.next("region"), h.region);
    put_optional_text(hb.next("country"), h.country);
    put_optional_text(hb.next("parish"), h.parish);
  }
  if (e.within) put_string(b.next("within"), *e.within);
  if (e.off_map) b.next("off_map") += "true";
}

}  // namespace

Result<Gazetteer> parse_gazetteer_json(std::string_view bytes) {
  // Tested here because the library's parser would skip a byte-order mark and carry on.
  if (bytes.starts_with("\xEF\xBB\xBF")) return fail("line 1, column 1: a byte-order mark is not allowed");
  std::size_t read = 0;
  TreeBuilder builder(&read);
  // This iterator carries the address of read, the counter the builder looks at during each event.
  // The end iterator carries none.
  CountingIterator first{bytes.data(), bytes.data(), &read};
  CountingIterator last{bytes.data() + bytes.size(), bytes.data(), nullptr};
  // The true makes text after the top-level value an error, and the false means comments are not
  // skipped but refused.
  bool ok = nlohmann::json::sax_parse(first, last, &builder, nlohmann::json::input_format_t::json, true, false);
  if (!ok) {
    if (builder.positioned_) return fail(fmt::format("{}: {}", position_text(bytes, builder.error_at()), builder.error()));
    return fail(builder.error().empty() ? std::string("unreadable JSON") : builder.error());
  }
  return RecordReader(bytes).gazetteer(builder.root());
}

std::string gazetteer_number_text(double x) {
  // Shortest round-trip digits in scientific form: "-1.5e+16", "5e+01".
  char buf[64];
  auto [end, ec] = std::to_chars(buf, buf + sizeof buf, x, std::chars_format::scientific);
  std::string_view sci(buf, static_cast<std::size_t>(end - buf));
  std::string out;
  if (sci.starts_with('-')) {
    out.push_back('-');
    sci.remove_prefix(1);
  }
  std::size_t e_at = sci.find('e');
  if (e_at == std::string_view::npos) return std::string(buf, end);  // not finite: never written by callers
  std::string digits;
  for (char c : sci.substr(0, e_at))
    if (c != '.') digits.push_back(c);
  int exponent = 0;
  std::string_view exp_text = sci.substr(e_at + 1);
  // from_chars takes a minus sign but not a plus, so the plus has to go first.
  if (exp_text.starts_with('+')) exp_text.remove_prefix(1);
  std::from_chars(exp_text.data(), exp_text.data() + exp_text.size(), exponent);
  // Plain notation serves exponents from -5 to 15. For 0.00012 the digits are 12 and the exponent
  // is -4, so three zeros follow the point.
  if (exponent >= -5 && exponent <= 15) {
    if (exponent < 0) {
      out += "0.";
      out.append(static_cast<std::size_t>(-exponent - 1), '0');
      out += digits;
    } else {
      // An exponent of 1 means two digits before the point. For 51.5 the digits 515 split into 51
      // and 5; for 50 the single digit 5 is padded with one zero and given ".0".
      auto whole = static_cast<std::size_t>(exponent) + 1;
      if (digits.size() <= whole) {
        out += digits;
        out.append(whole - digits.size(), '0');
        out += ".0";
      } else {
        out += digits.substr(0, whole);
        out.push_back('.');
        out += digits.substr(whole);
      }
    }
    return out;
  }
  out.push_back(digits[0]);
  if (digits.size() > 1) {
    out.push_back('.');
    out += digits.substr(1);
  }
  // The exponent has its sign but no padding: 1e-6, 1.5e+16.
  fmt::format_to(std::back_inserter(out), "e{}{}", exponent < 0 ? '-' : '+', exponent < 0 ? -exponent : exponent);
  return out;
}

std::string write_gazetteer_json(const Gazetteer& gazetteer) {
  std::vector<const std::pair<const std::string, GazetteerEntry>*> items;
  items.reserve(gazetteer.entries.size());
  for (const auto& item : gazetteer.entries) items.push_back(&item);
  // Pointers are sorted rather than entries, so no record is copied; the map is not changed
  // meanwhile, so they stay valid.
  std::sort(items.begin(), items.end(), [](const auto* a, const auto* b) { return a->first < b->first; });
  std::string out;
  {
    // The inner scope makes both destructors write their closing brackets before out is returned.
    // A gazetteer without entries still gets an "entries" key, with {} as its value, which the
    // reader requires.
    Block top(out, 0, '{');
    Block list(top.next("entries"), 1, '{');
    for (const auto* item : items) put_entry(list.next(item->first), list.inner(), item->second);
  }
  return out;
}

}  // namespace corvane
