#include "notes/parallel_parse.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cerrno>
#include <charconv>
#include <cstring>
#include <deque>
#include <limits>
#include <mutex>
#include <thread>

#include <fmt/format.h>
#include <oneapi/tbb/blocked_range.h>
#include <oneapi/tbb/enumerable_thread_specific.h>
#include <oneapi/tbb/parallel_for.h>
#include <oneapi/tbb/parallel_invoke.h>

#include "notes/note_parsers.hpp"
#include "notes/note_paths.hpp"
#include "notes/person_frontmatter.hpp"
#include "notes/person_straight.hpp"
#include "notes/reader.hpp"
#include "text.hpp"
#include "yaml/yaml_flat.hpp"

namespace corvane {

namespace fs = std::filesystem;

namespace {

// A thread keeps its note buffer for the next note up to this size.
constexpr std::size_t kKeptNoteBuffer = 256 * 1024;

// Inside, a note is named by its path's text: a std::filesystem::path is
// made only where a failure needs one.
NoteReadError io_error(std::string_view path, std::string_view what) {
  return NoteReadError{NoteReadError::Kind::Io, fmt::format("{}: {}", path, what)};
}

// A file that could not be read. `own` is set when the fault lies with the
// file alone (it is gone, a link to nothing, not text): the note is then
// reported and the rest of the vault read. Every other failure (no memory,
// no file handles, a failing disk) stops the load.
struct ReadFailure {
  NoteReadError error;
  std::optional<NoteProblem> own;
};

std::uint64_t block_line_count(std::string_view block) {
  if (block.empty()) return 0;
  std::uint64_t n = 1;
  for (std::size_t i = 0; i < block.size(); ++i)
    if (block[i] == '\n' && i + 1 < block.size()) ++n;
  return n;
}

std::uint64_t saturating_add(std::uint64_t a, std::uint64_t b) {
  return a > std::numeric_limits<std::uint64_t>::max() - b ? std::numeric_limits<std::uint64_t>::max() : a + b;
}

std::optional<std::uint64_t> note_line(std::string_view block, std::optional<std::uint64_t> zero_based_line) {
  if (!zero_based_line) return std::nullopt;
  std::uint64_t line = std::min(saturating_add(*zero_based_line, 1), block_line_count(block));
  return saturating_add(line, 1);
}

std::string report_path(std::string_view path) {
  std::string rel = text::decode_utf8_lossy(path);
  for (char& c : rel)
    if (c == '\\') c = '/';
  return rel;
}

// The first " at line L column C" of an error text (the reader's own
// position of the problem): the 0-based line.
std::optional<std::uint64_t> line_of_message(std::string_view message) {
  std::size_t at = message.find(" at line ");
  if (at == std::string_view::npos) return std::nullopt;
  std::string_view rest = message.substr(at + 9);
  std::uint64_t line = 0;
  auto [end, ec] = std::from_chars(rest.data(), rest.data() + rest.size(), line);
  if (ec != std::errc{} || line == 0) return std::nullopt;
  if (std::string_view(end, static_cast<std::size_t>(rest.data() + rest.size() - end)).find(" column ") != 0)
    return std::nullopt;
  return line - 1;
}

// The top-level lines of a block that set `type`, in one pass: how many
// there are, and the value of the first "type:" line, trimmed and unquoted
// (empty when it has none). A comment on that line stays in the value, so
// such a note is not taken for a person's here and goes the full road.
struct TypeLines {
  std::size_t count = 0;
  std::string_view value;
};

TypeLines scan_type_lines(std::string_view block) {
  TypeLines out;
  bool valued = false;
  std::size_t pos = 0;
  while (pos <= block.size()) {
    std::size_t nl = block.find('\n', pos);
    // Only a line starting with one of these can set `type`: the others are
    // passed over without being looked at.
    char first = pos < block.size() ? block[pos] : '\0';
    if (first != 't' && first != '\'' && first != '"') {
      if (nl == std::string_view::npos) break;
      pos = nl + 1;
      continue;
    }
    std::string_view line = block.substr(pos, nl == std::string_view::npos ? std::string_view::npos : nl - pos);
    if (line.starts_with("type")) {
      std::string_view after = text::trim(line.substr(4));
      if (after.starts_with(':')) {
        ++out.count;
        if (!valued) {
          // The line without its "\r", the text after the first colon,
          // trimmed and unquoted.
          if (!line.empty() && line.back() == '\r' && nl != std::string_view::npos) line.remove_suffix(1);
          std::string_view value = text::trim(line.substr(line.find(':') + 1));
          while (!value.empty() && value.front() == '"') value.remove_prefix(1);
          while (!value.empty() && value.back() == '"') value.remove_suffix(1);
          while (!value.empty() && value.front() == '\'') value.remove_prefix(1);
          while (!value.empty() && value.back() == '\'') value.remove_suffix(1);
          value = text::trim(value);
          if (!value.empty()) {
            out.value = value;
            valued = true;
          }
        }
      }
    } else if (line.starts_with("'type'") || line.starts_with("\"type\"")) {
      ++out.count;
    }
    if (nl == std::string_view::npos) break;
    pos = nl + 1;
  }
  return out;
}

bool custom_type_is_person(const CustomFields& fields) {
  auto it = fields.find("type");
  if (it == fields.end()) return false;
  const std::string* s = it->second.as_string();
  return s && note_kind_from_type(*s) == NoteKind::Person;
}

std::string stem_of_path_text(std::string_view path);

PersonNoteOutcome broken(NoteProblem problem) { return std::make_unique<NoteProblem>(std::move(problem)); }
PersonNoteOutcome other_kind(NotAPersonNote note) { return std::make_unique<NotAPersonNote>(std::move(note)); }

PersonNoteOutcome parsed(std::string_view path, std::string_view note, std::string_view block, PersonFrontmatter&& fm,
                         std::optional<FileTime> modified) {
  auto out = std::make_unique<ParsedPersonNote>();
  person_from_front_matter(std::move(fm), note_body_after_block(note, block), out->person, out->links);
  out->stem = stem_of_path_text(path);
  out->modified = modified;
  return out;
}

}  // namespace

namespace {

// A node of the persons map holding a default person; the map it comes
// from holds nothing (a node belongs to no map until inserted).
ParsedPersonNote::PersonNode new_person_node() {
  thread_local decltype(FamilyTree::persons) maker;
  return maker.extract(maker.try_emplace(std::string()).first);
}

}  // namespace

ParsedPersonNote::ParsedPersonNote() : node(new_person_node()), person(node.mapped()) {}

namespace {

std::string stem_of_path_text(std::string_view path) {
  // The file name is what follows the last separator (path::filename on
  // POSIX), read in place.
  std::string_view name = path;
  if (std::size_t slash = name.rfind('/'); slash != std::string_view::npos) name.remove_prefix(slash + 1);
  if (name.empty()) return {};
  std::size_t dot = name.rfind('.');
  std::string_view stem = (dot == std::string_view::npos || dot == 0) ? name : name.substr(0, dot);
  return text::is_valid_utf8(stem) ? std::string(stem) : std::string();
}

NoteProblem yaml_report_at(std::string_view path, std::string_view block, const yaml::Error& error) {
  NoteProblem p;
  p.reason = error.display();
  // Syntax errors carry their position in the text only.
  p.line = note_line(block, error.mark ? std::optional<std::uint64_t>(error.mark->line) : line_of_message(p.reason));
  p.rel = report_path(path);
  return p;
}

NoteProblem yaml_report_at(std::string_view path, std::string_view block, std::string_view message) {
  NoteProblem p;
  auto line = line_of_message(message);
  // A missing key is placed at its record's mapping; error texts leave out
  // the position of the first line, where the note's own record starts.
  if (!line && message.find("missing field `") != std::string_view::npos) line = 0;
  p.line = note_line(block, line);
  p.rel = report_path(path);
  p.reason = std::string(message);
  return p;
}

}  // namespace

std::string note_file_stem(const fs::path& path) { return stem_of_path_text(path.native()); }

NoteProblem yaml_error_report(const fs::path& path, std::string_view block, const yaml::Error& error) {
  return yaml_report_at(path.native(), block, error);
}

NoteProblem yaml_error_report(const fs::path& path, std::string_view block, std::string_view message) {
  return yaml_report_at(path.native(), block, message);
}

namespace {

// The report of a file that cannot be opened because it is not there: the
// walk lists a link without following it, so a link to nothing comes here.
ReadFailure missing_file(std::string_view path, int err) {
  ReadFailure failure{io_error(path, std::strerror(err)), NoteProblem{}};
  NoteProblem& p = *failure.own;
  p.rel = report_path(path);
  std::error_code ec;
  fs::path target = fs::read_symlink(fs::path(path), ec);
  if (ec)
    p.reason = fmt::format("the file cannot be opened: {}", std::strerror(err));
  else
    p.reason = fmt::format("a link to \"{}\", which cannot be opened: {}", text::decode_utf8_lossy(target.native()),
                           std::strerror(err));
  return failure;
}

ReadFailure not_utf8(std::string_view path, std::string_view text) {
  ReadFailure failure{io_error(path, "stream did not contain valid UTF-8"), NoteProblem{}};
  NoteProblem& p = *failure.own;
  p.rel = report_path(path);
  p.reason = "the note is not UTF-8 text";
  // The line of the first byte that is not UTF-8.
  std::uint64_t line = 1;
  for (std::size_t i = 0; i < text.size();) {
    std::size_t at = i;
    if (text::next_char(text, i) == 0xFFFD && i - at == 1) {
      p.line = line;
      break;
    }
    if (text[at] == '\n') ++line;
  }
  return failure;
}

// Opens notes by their path's text. The folder of the last note stays
// open, so that a note beside it is opened by its name alone, without the
// kernel looking up every folder above it again.
class NoteOpener {
 public:
  NoteOpener() = default;
  NoteOpener(const NoteOpener&) = delete;
  NoteOpener& operator=(const NoteOpener&) = delete;
  ~NoteOpener() {
    if (folder_fd_ >= 0) ::close(folder_fd_);
  }

  // A descriptor for reading, or -1 with errno set, as open(2) gives them.
  // A single note is opened by its whole path: keeping its folder open
  // would cost two more calls.
  static int open_alone(std::string_view path) {
    const std::string text(path);
    return ::open(text.c_str(), O_RDONLY | O_CLOEXEC);
  }
  int open(std::string_view path) {
    const std::size_t slash = path.rfind('/');
    if (slash != std::string_view::npos && slash > 0 && slash + 1 < path.size()) {
      const std::string_view folder = path.substr(0, slash);
      if (folder != folder_) {
        if (folder_fd_ >= 0) ::close(folder_fd_);
        folder_.assign(folder);
        // A handle for lookups only: it needs no right to list the folder.
        folder_fd_ = ::open(folder_.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
      }
      if (folder_fd_ >= 0) {
        name_.assign(path.substr(slash + 1));
        return ::openat(folder_fd_, name_.c_str(), O_RDONLY | O_CLOEXEC);
      }
    }
    name_.assign(path);
    return ::open(name_.c_str(), O_RDONLY | O_CLOEXEC);
  }

 private:
  std::string folder_;
  int folder_fd_ = -1;
  std::string name_;
};

// Whether a note read is checked for UTF-8 as it is read, or later by its
// parse (which passes over a block the block reader took: that reader
// takes only valid UTF-8).
enum class Utf8Check { OnRead, ByParse };

// Reads the file into `out`, whose text buffer is reused: its capacity is
// kept, so a thread reading note after note allocates only for a larger one.
// `opener` is null for a note read on its own.
std::optional<ReadFailure> read_note_file_into(std::string_view path, NoteOpener* opener, NoteFileText& out,
                                               Utf8Check check = Utf8Check::OnRead) {
  out.too_large = false;
  out.size = 0;
  out.modified.reset();
  out.text.clear();
  int fd = opener ? opener->open(path) : NoteOpener::open_alone(path);
  if (fd < 0) {
    int err = errno;
    if (err == ENOENT || err == ELOOP) return missing_file(path, err);
    return ReadFailure{io_error(path, std::strerror(err)), std::nullopt};
  }
  struct stat st {};
  if (::fstat(fd, &st) != 0) {
    int err = errno;
    ::close(fd);
    return ReadFailure{io_error(path, std::strerror(err)), std::nullopt};
  }
  if (!S_ISREG(st.st_mode)) {
    ::close(fd);
    return ReadFailure{io_error(path, "not a regular file"), std::nullopt};
  }
  out.size = static_cast<std::uint64_t>(st.st_size);
  {
    // The same clock and epoch as std::filesystem::last_write_time, without
    // a second stat of the file.
    auto since_epoch = std::chrono::seconds(st.st_mtim.tv_sec) + std::chrono::nanoseconds(st.st_mtim.tv_nsec);
    out.modified = std::chrono::file_clock::from_sys(
        std::chrono::system_clock::time_point(std::chrono::duration_cast<std::chrono::system_clock::duration>(since_epoch)));
  }
  if (out.size > kMaxNoteBytes) {
    ::close(fd);
    out.too_large = true;
    return std::nullopt;
  }
  // Every byte is written by read() below, or cut off when the file shrank.
  // One byte more than the file holds: the read that finds the end goes
  // there, so a file that has not grown is read without a second buffer.
  out.text.resize_and_overwrite(static_cast<std::size_t>(out.size) + 1, [](char*, std::size_t n) { return n; });
  std::size_t done = 0;
  while (true) {
    if (done == out.text.size()) {
      // The file may have grown since fstat: read on, within the limit.
      if (out.text.size() > kMaxNoteBytes) break;
      out.text.resize_and_overwrite(out.text.size() + 4096, [](char*, std::size_t n) { return n; });
    }
    ssize_t n = ::read(fd, out.text.data() + done, out.text.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      int err = errno;
      ::close(fd);
      out.text.clear();
      return ReadFailure{io_error(path, std::strerror(err)), std::nullopt};
    }
    if (n == 0) break;
    done += static_cast<std::size_t>(n);
    // All that fstat saw, and the read stopped short of the byte past it:
    // the end is reached, without a further call to find it.
    if (done == out.size && done < out.text.size()) break;
  }
  ::close(fd);
  out.text.resize(done);
  if (done > kMaxNoteBytes) {
    out.too_large = true;
    out.size = done;
    out.text.clear();
    return std::nullopt;
  }
  if (check == Utf8Check::OnRead && !text::is_valid_utf8(out.text)) {
    ReadFailure failure = not_utf8(path, out.text);
    out.text.clear();
    return failure;
  }
  return std::nullopt;
}

}  // namespace

std::expected<NoteFileText, NoteReadError> read_note_file(const fs::path& path) {
  NoteFileText out;
  if (auto failure = read_note_file_into(path.native(), nullptr, out)) return std::unexpected(std::move(failure->error));
  return out;
}

namespace {

// A note's block read as it is found: in the block reader's flat nodes
// when the block is in our writer's block form (the same block and nodes
// as split_front_matter and read_block_flat give).
struct FoundBlock {
  std::optional<std::string_view> block;  // set when in_flat
  bool in_flat = false;
};

FoundBlock read_found_block(std::string_view note, yaml::FlatDocument& flat) {
  FoundBlock out;
  if (auto rest = text_after_opening_line(note)) {
    std::size_t size = 0;
    if (yaml::read_block_flat_to_closing_line(*rest, flat, size)) {
      out.block = rest->substr(0, size);
      out.in_flat = true;
    }
  }
  return out;
}

// The block is read once: a note in the block form was read into `flat`
// as its block was found (`found`); any other note has its block found here.
PersonNoteOutcome parse_found_note(std::string_view path, std::string_view note, std::optional<FileTime> modified,
                                   FoundBlock found, yaml::FlatDocument& flat) {
  const bool in_flat = found.in_flat;
  std::optional<std::string_view> block = found.block;
  if (!in_flat) block = split_front_matter(note);
  if (!block) {
    FrontMatterFault fault = front_matter_fault(note);
    return other_kind(NotAPersonNote{NoteKind::Other, NoteProblem{report_path(path), fault.line, std::move(fault.reason)}});
  }

  // Most person notes straight into the person: the reader takes a note
  // only with one `type` key naming a person, which the type reading below
  // would find alike.
  std::unique_ptr<ParsedPersonNote> out;
  auto place = [&] {
    out = std::make_unique<ParsedPersonNote>();
    return std::pair<Person*, RelationEntries*>(&out->person, &out->links);
  };
  auto taken = [&] {
    out->person.notes = note_body_after_block(note, *block);
    out->stem = stem_of_path_text(path);
    out->modified = modified;
    return PersonNoteOutcome(std::move(out));
  };

  // A note in the block form is read from the flat nodes, with no tree,
  // when the straight reader takes it; else the tree is made of those
  // nodes. Every reading below starts from the tree, which goes before the
  // note's text does: its texts may point there.
  std::optional<yaml::Document> document;
  if (in_flat || yaml::read_block_flat(*block, flat)) {
    if (read_person_straight(flat, place)) return taken();
    document = flat.to_document(true);
  } else {
    auto read = yaml::parse_document_with_libyaml(front_matter_yaml_of_block(note, *block));
    if (!read) return broken(yaml_report_at(path, *block, read.error()));
    document = std::move(*read);
    if (read_person_straight(*document, place)) return taken();
  }

  // The common case, a readable person note, is read straight away; every
  // other case takes the full road below.
  if (TypeLines type = scan_type_lines(*block); type.count == 1 && note_kind_from_type(type.value) == NoteKind::Person) {
    auto person = read_person_front_matter(*document);
    if (person && custom_type_is_person(person->custom_fields))
      return parsed(path, note, *block, std::move(*person), modified);
  }

  auto hint = read_type_hint_document(*document);
  if (!hint) return other_kind(NotAPersonNote{NoteKind::Other, yaml_report_at(path, *block, hint.error().message)});
  if (NoteKind kind = note_kind_from_type(hint->type); kind != NoteKind::Person) {
    NotAPersonNote other{kind, std::nullopt};
    if (kind == NoteKind::Other) {
      other.problem = NoteProblem{report_path(path), std::nullopt, fmt::format("unknown type \"{}\"", hint->type)};
    } else if (auto fault = note_record_fault(*document, kind)) {
      other.problem = yaml_report_at(path, *block, *fault);
    }
    return other_kind(std::move(other));
  }
  auto person = read_person_front_matter(*document);
  if (!person) return broken(yaml_report_at(path, *block, person.error().message));
  return parsed(path, note, *block, std::move(*person), modified);
}

// The thread's flat nodes, refilled note after note.
yaml::FlatDocument& thread_flat() {
  thread_local yaml::FlatDocument flat;
  return flat;
}

PersonNoteOutcome parse_note_text_at(std::string_view path, std::string_view note, std::optional<FileTime> modified) {
  yaml::FlatDocument& flat = thread_flat();
  return parse_found_note(path, note, modified, read_found_block(note, flat), flat);
}

}  // namespace

PersonNoteOutcome parse_person_note_text(const fs::path& path, std::string_view note,
                                         std::optional<FileTime> modified) {
  return parse_note_text_at(path.native(), note, modified);
}

std::optional<NoteProblem> kind_folder_problem(std::string_view rel, const NotAPersonNote& note) {
  std::size_t slash = rel.find('/');
  if (slash == std::string_view::npos) return std::nullopt;
  std::string_view folder = rel.substr(0, slash);
  NoteKind folder_kind = NoteKind::Other;
  for (NoteKind kind : {NoteKind::Person, NoteKind::Source, NoteKind::Research, NoteKind::Place})
    if (kind_folder(kind) == folder) folder_kind = kind;
  if (folder_kind == NoteKind::Other || (note.kind == folder_kind && !note.problem)) return std::nullopt;
  NoteProblem p = note.problem.value_or(NoteProblem{});
  p.rel = std::string(rel);
  if (note.kind != folder_kind && note.kind != NoteKind::Other) {
    // A note of another kind: what stands against reading it as that kind
    // does not matter here.
    p.line.reset();
    p.reason = fmt::format("its type is \"{}\"", note_kind_word(note.kind));
  }
  p.reason = fmt::format("not read as a {} note: {}", note_kind_word(folder_kind), p.reason);
  return p;
}

namespace {

// The outcome of a note read as text and not checked for UTF-8 yet (as
// read_note_file_into checks it); `seen(text)` is called with the text once
// it is known to be UTF-8, before the rest of it is parsed. A block the
// block reader took holds only UTF-8, and is not checked again: the rest
// of the text is, apart from it (the block starts and ends at line breaks,
// so no character lies across its ends).
template <class Seen>
PersonNoteOutcome parse_read_note(std::string_view path, std::string_view text, std::optional<FileTime> modified,
                                  const Seen& seen) {
  yaml::FlatDocument& flat = thread_flat();
  const FoundBlock found = read_found_block(text, flat);
  bool utf8 = false;
  if (found.in_flat) {
    const auto from = static_cast<std::size_t>(found.block->data() - text.data());
    utf8 = text::is_valid_utf8(text.substr(0, from)) && text::is_valid_utf8(text.substr(from + found.block->size()));
  } else {
    utf8 = text::is_valid_utf8(text);
  }
  if (!utf8) return broken(std::move(*not_utf8(path, text).own));
  seen(text);
  return parse_found_note(path, text, modified, found, flat);
}

// `seen(text)` is called with the note's text before it is parsed, when it
// is read as text.
template <class Seen>
std::expected<PersonNoteOutcome, NoteReadError> parse_note_file_seen(std::string_view path, NoteOpener* opener,
                                                                    const Seen& seen,
                                                                    std::optional<FileTime>* modified = nullptr) {
  // The thread's note buffer, kept between notes: nothing of an outcome
  // points into it.
  thread_local NoteFileText file;
  auto release_large = [] {
    if (file.text.capacity() > kKeptNoteBuffer) std::string().swap(file.text);
  };
  auto failure = read_note_file_into(path, opener, file, Utf8Check::ByParse);
  if (modified) *modified = file.modified;
  if (failure) {
    release_large();
    if (failure->own) return broken(std::move(*failure->own));
    return std::unexpected(std::move(failure->error));
  }
  if (file.too_large) {
    NoteProblem p;
    p.rel = report_path(path);
    p.reason = fmt::format("the note is larger than {} MiB ({} bytes) and was not read", kMaxNoteBytes >> 20, file.size);
    release_large();
    return broken(std::move(p));
  }
  PersonNoteOutcome outcome = parse_read_note(path, file.text, file.modified, seen);
  release_large();
  return outcome;
}

}  // namespace

std::expected<PersonNoteOutcome, NoteReadError> parse_person_note_file(const fs::path& path) {
  return parse_note_file_seen(path.native(), nullptr, [](std::string_view) {});
}

std::expected<std::vector<PersonNoteOutcome>, NoteReadError> parse_person_notes_parallel(
    const std::vector<fs::path>& paths) {
  return parse_person_notes_parallel(paths, NoteTextVisitor());
}

namespace {

// Every note on the pool in list order, `parse_one(i, opener)` giving the
// i-th note's outcome, into `outcomes` (one default-made outcome a note).
template <class ParseOne>
std::expected<std::vector<PersonNoteOutcome>, NoteReadError> parse_notes_on_pool(
    std::vector<PersonNoteOutcome> outcomes, const ParseOne& parse_one) {
  const std::size_t count = outcomes.size();
  std::atomic<bool> stop{false};
  std::once_flag first_error;
  NoteReadError error;
  // Each worker's opener, closed when the parse is over.
  oneapi::tbb::enumerable_thread_specific<NoteOpener> openers;

  oneapi::tbb::parallel_for(oneapi::tbb::blocked_range<std::size_t>(0, count, 16),
                            [&](const oneapi::tbb::blocked_range<std::size_t>& range) {
                              NoteOpener& opener = openers.local();
                              for (std::size_t i = range.begin(); i != range.end(); ++i) {
                                if (stop.load(std::memory_order_acquire)) return;
                                auto outcome = parse_one(i, opener);
                                if (!outcome) {
                                  // The first error is kept; a set stop flag always has one.
                                  std::call_once(first_error, [&] { error = std::move(outcome.error()); });
                                  stop.store(true, std::memory_order_release);
                                  return;
                                }
                                outcomes[i] = std::move(*outcome);
                              }
                            });
  if (stop.load(std::memory_order_acquire)) return std::unexpected(std::move(error));
  return outcomes;
}

template <class ParseOne>
std::expected<std::vector<PersonNoteOutcome>, NoteReadError> parse_notes_on_pool(std::size_t count,
                                                                                 const ParseOne& parse_one) {
  return parse_notes_on_pool(std::vector<PersonNoteOutcome>(count), parse_one);
}

// As above, each note read from the file by the path `path_of(i)`.
template <class PathOf>
std::expected<std::vector<PersonNoteOutcome>, NoteReadError> parse_files_on_pool(std::size_t count,
                                                                                 const PathOf& path_of,
                                                                                 const NoteTextVisitor& visit) {
  return parse_notes_on_pool(count, [&](std::size_t i, NoteOpener& opener) {
    return parse_note_file_seen(path_of(i), &opener, [&](std::string_view text) {
      if (visit) visit(i, text);
    });
  });
}

}  // namespace

std::expected<std::vector<PersonNoteOutcome>, NoteReadError> parse_person_notes_parallel(
    const std::vector<fs::path>& paths, const NoteTextVisitor& visit) {
  return parse_files_on_pool(paths.size(), [&](std::size_t i) -> std::string_view { return paths[i].native(); }, visit);
}

std::expected<std::vector<PersonNoteOutcome>, NoteReadError> parse_person_notes_parallel(const NotePathList& paths,
                                                                                       const NoteTextVisitor& visit) {
  return parse_files_on_pool(paths.size(), [&](std::size_t i) { return paths.text(i); }, visit);
}

namespace {

// The walk hands the notes it lists to the reader ahead in runs of this
// many, which the reader takes one at a time.
constexpr std::size_t kListedRun = 64;

// A run of listed notes, and those of them the reader ahead has read (the
// first `ahead`, one text after another).
struct ListedRun {
  struct Read {
    std::size_t end = 0;  // in `texts`
    std::optional<FileTime> modified;
    bool ok = false;  // read as text; else it is read again in the parse
  };
  NotePathList paths;
  std::string texts;
  std::vector<Read> read;
  std::size_t ahead = 0;
};

// What the walk has listed so far, for the reader ahead on another worker.
class ListedRuns {
 public:
  // The walk's side: a note listed.
  void add(std::string_view path) {
    if (!open_) {
      open_ = &runs_.emplace_back();
      // The paths of a folder's notes are of about the same length.
      open_->paths.reserve(kListedRun, kListedRun * (path.size() + 8));
    }
    open_->paths.push_back(path);
    if (open_->paths.size() == kListedRun) {
      std::lock_guard lock(mutex_);
      full_.push_back(open_);
      open_ = nullptr;
    }
  }
  // The reader's side: the next full run, if one is listed already.
  ListedRun* next(std::size_t taken) {
    std::lock_guard lock(mutex_);
    return taken < full_.size() ? full_[taken] : nullptr;
  }
  // Once the walk is over.
  std::size_t size() const { return runs_.empty() ? 0 : (runs_.size() - 1) * kListedRun + runs_.back().paths.size(); }
  ListedRun& run_of(std::size_t at) { return runs_[at / kListedRun]; }
  std::string_view text(std::size_t at) const { return runs_[at / kListedRun].paths.text(at % kListedRun); }
  std::size_t text_bytes() const {
    std::size_t bytes = 0;
    for (const ListedRun& run : runs_) bytes += run.paths.text_bytes();
    return bytes;
  }

 private:
  std::deque<ListedRun> runs_;  // places kept as runs are added
  ListedRun* open_ = nullptr;   // not full yet: the walk's alone
  std::mutex mutex_;
  std::vector<ListedRun*> full_;
};

// Reads the notes of the full runs listed so far, in listing order, until
// `walking` is over; never waits for a walk that has not started, which
// may be this thread's own next task.
void read_ahead(ListedRuns& runs, const std::atomic<int>& walking) {
  NoteOpener opener;
  NoteFileText file;
  for (std::size_t taken = 0;;) {
    ListedRun* run = runs.next(taken);
    if (!run) {
      if (walking.load(std::memory_order_acquire) != 1) return;
      // A walk through folders of few notes lists slowly.
      std::this_thread::sleep_for(std::chrono::microseconds(50));
      continue;
    }
    ++taken;
    run->read.resize(run->paths.size());
    for (std::size_t i = 0; i < run->paths.size(); ++i) {
      if (walking.load(std::memory_order_acquire) == 2) return;
      ListedRun::Read& read = run->read[i];
      if (!read_note_file_into(run->paths.text(i), &opener, file, Utf8Check::ByParse) && !file.too_large) {
        // The notes of a run are of about the same size: room for the rest
        // of them at once, so that the run's texts are not copied as they
        // grow; a large note asks for its own room only.
        if (run->texts.capacity() - run->texts.size() < file.text.size()) {
          const std::size_t rest = std::min((run->paths.size() - i) * file.text.size() * 5 / 4, kKeptNoteBuffer);
          run->texts.reserve(run->texts.size() + std::max(rest, file.text.size()));
        }
        run->texts.append(file.text);
        read.modified = file.modified;
        read.ok = true;
      }
      read.end = run->texts.size();
      run->ahead = i + 1;
      if (file.text.capacity() > kKeptNoteBuffer) std::string().swap(file.text);
    }
  }
}

}  // namespace

std::expected<WalkedNotes, WalkParseFailure> walk_and_parse_person_notes(const fs::path& folder,
                                                                      std::vector<fs::path>& special,
                                                                      WalkLeftovers* leftovers,
                                                                      const NotePathTextVisitor& visit,
                                                                      const std::function<void()>& beside) {
  // The walk lists one folder at a time on one thread, and the notes are
  // parsed in path order, known only once the walk is over (the persons are
  // then made in the order the load's passes visit them, which those passes
  // need far more than an early start). Meanwhile another worker runs
  // `beside` and then reads the notes listed so far, which the parse takes
  // from memory.
  ListedRuns runs;
  std::atomic<int> walking{0};  // 0 before the walk, 1 during, 2 after
  Status walked;
  WalkedNotes out;
  std::vector<std::size_t> order;  // listing position of each note in path order
  std::vector<PersonNoteOutcome> outcomes;
  // The last task is this thread's own: the walk starts at once, the other
  // waits for a worker.
  oneapi::tbb::parallel_invoke(
      [&] {
        if (beside) beside();
        read_ahead(runs, walking);
      },
      [&] {
        walking.store(1, std::memory_order_release);
        walked = walk_note_paths(folder, [&](std::string_view path) { runs.add(path); }, special, leftovers);
        if (walked && leftovers && leftovers->walked) leftovers->walked();
        if (walked) {
          // Made here, while the reader ahead still reads: a list of this
          // many outcomes is tens of megabytes touched for the first time.
          outcomes.resize(runs.size());
          // The listed texts in one list, in listing order: sorted, and
          // then taken in path order, with each text and its place in this
          // list fetched some notes ahead (the order is no order in memory).
          std::vector<std::string_view> listed;
          listed.reserve(runs.size());
          for (std::size_t at = 0; at < runs.size(); ++at) listed.push_back(runs.text(at));
          order = note_path_order(listed, folder);
          out.paths.reserve(order.size(), runs.text_bytes());
          for (std::size_t k = 0; k < order.size(); ++k) {
            if (k + 16 < order.size()) __builtin_prefetch(&listed[order[k + 16]]);
            if (k + 8 < order.size()) __builtin_prefetch(listed[order[k + 8]].data());
            out.paths.push_back(listed[order[k]]);
          }
        }
        walking.store(2, std::memory_order_release);
      });
  if (!walked)
    return std::unexpected(
        WalkParseFailure{NoteReadError{NoteReadError::Kind::Io, std::move(walked.error().message)}, true});
  for (std::size_t at = 0; at < runs.size(); at += kListedRun) out.read_ahead += runs.run_of(at).ahead;
  if (visit) out.shown.resize(order.size());
  const bool times = leftovers && leftovers->times;
  if (times) out.modified.resize(order.size());
  auto parsed = parse_notes_on_pool(std::move(outcomes), [&](std::size_t k, NoteOpener& opener) {
    const std::string_view path = out.paths.text(k);
    auto seen = [&](std::string_view text) {
      if (visit) {
        out.shown[k] = 1;
        visit(path, text);
      }
    };
    const std::size_t at = order[k];
    const ListedRun& run = runs.run_of(at);
    if (const std::size_t i = at % kListedRun; i < run.ahead && run.read[i].ok) {
      const std::size_t start = i == 0 ? 0 : run.read[i - 1].end;
      if (times) out.modified[k] = run.read[i].modified;
      return std::expected<PersonNoteOutcome, NoteReadError>(parse_read_note(
          path, std::string_view(run.texts).substr(start, run.read[i].end - start), run.read[i].modified, seen));
    }
    return parse_note_file_seen(path, &opener, seen, times ? &out.modified[k] : nullptr);
  });
  if (!parsed) return std::unexpected(WalkParseFailure{std::move(parsed.error()), false});
  out.outcomes = std::move(*parsed);
  return out;
}

}  // namespace corvane
