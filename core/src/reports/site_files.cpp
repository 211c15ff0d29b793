#include "reports/site_files.hpp"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <exception>
#include <future>
#include <iterator>
#include <mutex>
#include <optional>
#include <string_view>
#include <thread>
#include <unordered_map>
#include <unordered_set>

#include <fmt/format.h>
#include <oneapi/tbb/blocked_range.h>
#include <oneapi/tbb/parallel_for.h>
#include <oneapi/tbb/parallel_invoke.h>
#include <oneapi/tbb/task_arena.h>

#include "dates/display.hpp"
#include "i18n/folding.hpp"
#include "i18n/locale.hpp"
#include "i18n/text_args.hpp"
#include "i18n/thread_locale.hpp"
#include "model/labels.hpp"
#include "notes/title.hpp"
#include "platform/cpu.hpp"
#include "query/display.hpp"
#include "reports/site_kit.hpp"
#include "reports/site_person_page.hpp"
#include "reports/site_sort.hpp"
#include "reports/site_style.hpp"
#include "text.hpp"
#include "xml_escape.hpp"

namespace corvane {

using namespace std::string_view_literals;

namespace {

// The privacy view writes its placeholders with this given name in every
// language and without birth or death.
bool is_privacy_placeholder(const Person& person) {
  return person.name.given && std::string_view(*person.name.given) == "Living"sv && !person.birth && !person.death;
}

// The index's rows as site_people_rows makes them for the persons of
// context.people with a page, sorted, their texts in two blocks.
struct IndexRows {
  struct Row {
    std::uint32_t begin, end;  // in markup
  };
  std::string keys;  // each name's sort key once
  std::string markup;
  std::vector<Row> rows;
  std::string_view text(const Row& row) const {
    return std::string_view(markup).substr(row.begin, row.end - row.begin);
  }
};

void append_index_body(std::string& out, const SiteContext& context, const IndexRows& rows, bool tree_page) {
  out += "<header><h1>"sv;
  append_xml_escaped(out, context.options.site_title);
  out += "</h1><p class=\"sub\">"sv;
  append_xml_escaped(out, lookup_plural_text("count.people", rows.rows.size()));
  out += "</p></header>"sv;
  if (tree_page) {
    out += "<p><a href=\"tree.html\">"sv;
    append_xml_escaped(out, lookup_text("site.tree"));
    out += "</a></p>"sv;
  }
  out += "<input id=\"q\" type=\"search\" placeholder=\""sv;
  append_html_escaped(out, lookup_text("site.search"));
  out += "\" autofocus><ul id=\"people\">"sv;
  {
    // A few dozen bytes a row, copied in words.
    SitePieces list(out);
    for (const IndexRows::Row& row : rows.rows) list.add(rows.text(row));
  }
  out += "</ul><script>\n"sv;
  out += site_search_script();
}

// Sorts `order` (places of rows) by key, then markup, as site_people_rows
// sorts its rows: by key on its first eight bytes as a number, then each run
// of one key by its markups from where they first differ.
// Sorts one run of rows of one key, `order[begin, end)`, by their markups
// from where they first differ, each on its eight bytes from there as a
// number (a run's markups share their start, often a long one).
template <class Text>
void sort_run_by_text(std::vector<std::uint32_t>& order, std::size_t begin, std::size_t end, Text text_of) {
  if (end - begin < 2) return;
  struct Place {
    std::uint64_t head;
    std::uint32_t row;
  };
  const std::string_view first = text_of(order[begin]);
  std::size_t shared = first.size();
  for (std::size_t k = begin + 1; k < end; ++k) {
    const std::string_view other = text_of(order[k]);
    shared = text::shared_start_size(first.substr(0, shared), other);
  }
  std::vector<Place> places;
  places.reserve(end - begin);
  for (std::size_t k = begin; k < end; ++k) places.push_back({eight_bytes_from(text_of(order[k]), shared), order[k]});
  sort_by_head_then_text(places, [&](const Place& place) { return text_of(place.row); });
  for (std::size_t k = begin; k < end; ++k) order[k] = places[k - begin].row;
}

// Sorts `order` (places of rows) by key, then markup: by key on its first
// eight bytes as a number, then each run of one key by sort_run_by_text.
// Rows equal in both are the same text, so sorting their places instead of
// the texts themselves gives the same list.
template <class Key, class Text>
void sort_index_rows(std::vector<std::uint32_t>& order, Key key_of, Text text_of) {
  struct Place {
    std::uint64_t head;
    std::uint32_t row;
  };
  std::vector<Place> places;
  places.reserve(order.size());
  for (const std::uint32_t row : order) places.push_back({eight_bytes_from(key_of(row), 0), row});
  std::sort(places.begin(), places.end(), [&](const Place& a, const Place& b) {
    if (a.head != b.head) return a.head < b.head;
    return key_of(a.row) < key_of(b.row);
  });
  for (std::size_t i = 0; i < places.size(); ++i) order[i] = places[i].row;
  for (std::size_t begin = 0; begin < order.size();) {
    const std::string_view key = key_of(order[begin]);
    std::size_t end = begin + 1;
    while (end < order.size() && key_of(order[end]) == key) ++end;
    sort_run_by_text(order, begin, end, text_of);
    begin = end;
  }
}

// The person pages are the bulk of a site (a mini-tree each): they are
// composed on several threads in runs of a few pages and handed out in
// order, while at most a few runs per thread wait, so that memory stays
// small and the first failure of `take` ends the work soon.
constexpr std::size_t kSitePagesPerRun = 8;
constexpr std::size_t kSiteMostThreads = 4;
// What a helper may hold of pages made before the first files are handed over.
constexpr std::size_t kSiteHeldPageBytes = std::size_t{8} << 20;
// The pages as made are taken by each thread in runs of this many pages
// next to one another in id order: the mini-trees of persons close in id
// are mostly of one family, so a thread that makes them one after another
// finds their cards and its kept layout and numbers still in its caches,
// where pages taken one at a time by turns would halve what each thread
// reuses. A run is short enough (well under a millisecond) that no thread
// is left with much when the others are done.
constexpr std::size_t kSitePagesPerClaim = 32;

// The threads composing pages, each on a core of its own where one is
// free. A thread started while every core the process may use was busy
// (the page names and the trees' steps still being worked out) can be put
// on the core of another thread that keeps running; once the others end,
// the two take turns on that core while another idles, and the system
// leaves them so for tens of milliseconds (seen on two cores: a compose
// on one core's worth of time in a third to a half of the runs). Between
// runs of pages each thread notes its core; one that finds an earlier
// thread on it steps aside for a moment: woken, it is put on an idle core
// if there is one. Where there is none, it tries again less and less often.
class PageThreadCores {
 public:
  explicit PageThreadCores(std::size_t threads) : slots_(threads) {}

  // Thread `t` (0 to threads - 1) between two runs of its pages.
  void between_runs(std::size_t t) {
    Slot& slot = slots_[t];
    const std::optional<unsigned> cpu = platform::current_cpu();
    if (!cpu) return;
    slot.cpu.store(*cpu, std::memory_order_relaxed);
    if (slot.runs_to_skip > 0) {
      --slot.runs_to_skip;
      return;
    }
    if (!shares_with_earlier(t, *cpu)) return;
    std::this_thread::sleep_for(std::chrono::microseconds(50));
    const std::optional<unsigned> after = platform::current_cpu();
    slot.cpu.store(after.value_or(kNone), std::memory_order_relaxed);
    if (after && shares_with_earlier(t, *after)) {
      // No idle core: the turns are fair anyway; looked at again later.
      slot.skip_after_miss = std::min<std::uint32_t>(2 * slot.skip_after_miss + 1, 64);
      slot.runs_to_skip = slot.skip_after_miss;
    } else {
      slot.skip_after_miss = 0;
    }
  }
  // Thread `t` has made its last page: its core is no one's.
  void leave(std::size_t t) { slots_[t].cpu.store(kNone, std::memory_order_relaxed); }

 private:
  static constexpr unsigned kNone = ~0u;
  bool shares_with_earlier(std::size_t t, unsigned cpu) const {
    for (std::size_t u = 0; u < t; ++u)
      if (slots_[u].cpu.load(std::memory_order_relaxed) == cpu) return true;
    return false;
  }
  // One cache line each: written by its thread, read by the later ones.
  struct alignas(64) Slot {
    std::atomic<unsigned> cpu{kNone};
    std::uint32_t runs_to_skip = 0;
    std::uint32_t skip_after_miss = 0;
  };
  std::vector<Slot> slots_;
};

std::size_t site_compose_threads(std::size_t asked) {
  if (asked != 0) return asked;
  // The task arena counts the cores this process may run on, not the machine's.
  const auto cores = static_cast<std::size_t>(std::max(1, oneapi::tbb::this_task_arena::max_concurrency()));
  return std::min(cores, kSiteMostThreads);
}

// `first` hands over the files that come before the pages, on the calling
// thread while the workers begin the pages; false: it was refused.
template <class Compose, class First>
void compose_site_pages_in_order(std::size_t count, std::size_t threads, Compose compose,
                                 const std::function<bool(SiteFile&&)>& take, First first) {
  const std::size_t runs = (count + kSitePagesPerRun - 1) / kSitePagesPerRun;
  if (threads <= 1 || runs < 2) {
    if (!first()) return;
    for (std::size_t i = 0; i < count; ++i)
      if (!take(compose(i))) return;
    return;
  }
  struct Run {
    std::vector<SiteFile> files;
    std::exception_ptr error;
    bool ready = false;
  };
  const std::size_t window = 3 * threads;
  std::vector<Run> ring(window);
  std::mutex mutex;
  std::condition_variable ready;
  std::condition_variable room;
  std::size_t claimed = 0;    // runs taken by a worker
  std::size_t delivered = 0;  // runs handed to `take`
  bool stopped = false;
  // The caller's language override, if any, holds on the workers too.
  const LocaleTable* language = thread_locale_override();
  auto work = [&] {
    std::optional<ThreadLocaleOverride> same_language;
    if (language) same_language.emplace(*language);
    for (;;) {
      std::size_t r;
      {
        std::unique_lock lock(mutex);
        room.wait(lock, [&] { return stopped || claimed >= runs || claimed < delivered + window; });
        if (stopped || claimed >= runs) return;
        r = claimed++;
      }
      Run run;
      try {
        const std::size_t end = std::min(count, (r + 1) * kSitePagesPerRun);
        run.files.reserve(end - r * kSitePagesPerRun);
        for (std::size_t i = r * kSitePagesPerRun; i < end; ++i) run.files.push_back(compose(i));
      } catch (...) {
        run.error = std::current_exception();  // after the pages made before it
      }
      {
        std::lock_guard lock(mutex);
        run.ready = true;
        ring[r % window] = std::move(run);
      }
      ready.notify_all();
    }
  };
  std::vector<std::jthread> workers;
  // Stopped and joined on every way out: done, `take` refusing, a failure.
  struct StopWorkers {
    std::mutex& mutex;
    bool& stopped;
    std::condition_variable& room;
    std::vector<std::jthread>& workers;
    ~StopWorkers() {
      {
        std::lock_guard lock(mutex);
        stopped = true;
      }
      room.notify_all();
      workers.clear();
    }
  } stop_workers{mutex, stopped, room, workers};
  workers.reserve(threads);
  for (std::size_t t = 0; t < threads; ++t) workers.emplace_back(work);
  if (!first()) return;
  for (std::size_t r = 0; r < runs; ++r) {
    Run run;
    {
      std::unique_lock lock(mutex);
      ready.wait(lock, [&] { return ring[r % window].ready; });
      run = std::move(ring[r % window]);
      ring[r % window] = Run{};
      ++delivered;
    }
    room.notify_all();
    for (SiteFile& file : run.files)
      if (!take(std::move(file))) return;
    if (run.error) std::rethrow_exception(run.error);
  }
}

// A page name as a file system that ignores letter case, or one that
// normalises names, sees it: ASCII lowered by hand (nearly every name), the
// rest by the full mapping and composed, so that "Ján" typed with a
// combining accent is the same name as "Ján" typed with one letter.
std::string site_page_name_fold(std::string_view name) {
  const bool ascii = std::all_of(name.begin(), name.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
  if (!ascii) return text::nfc(text::to_lower(name));
  std::string out(name);
  for (char& c : out)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return out;
}

// Pages whose names differ only in letter case would be one file where
// case is ignored (and one would write over the other): the first keeps
// its name, each later one is numbered as titles are ("{name} {n}"), with
// a number whose name is free in any case.
void number_pages_alike_but_for_case(std::vector<std::optional<std::string_view>>& stems,
                                     std::deque<std::string>& made) {
  std::unordered_map<std::string, std::uint32_t> uses;
  uses.reserve(stems.size());
  std::vector<std::string> folds(stems.size());
  bool any_alike = false;
  for (std::size_t i = 0; i < stems.size(); ++i) {
    if (!stems[i]) continue;
    folds[i] = site_page_name_fold(*stems[i]);
    any_alike |= ++uses[folds[i]] > 1;
  }
  if (!any_alike) return;
  std::unordered_set<std::string> seen;
  for (std::size_t i = 0; i < stems.size(); ++i) {
    if (!stems[i] || uses[folds[i]] < 2 || seen.insert(folds[i]).second) continue;
    std::string unique;
    std::string fold;
    for (int n = 2;; ++n) {
      unique = fmt::format("{} {}", *stems[i], n);
      fold = site_page_name_fold(unique);
      if (!uses.contains(fold)) break;
    }
    uses.emplace(std::move(fold), 1);
    stems[i] = made.emplace_back(std::move(unique));
  }
}

}  // namespace

std::vector<std::pair<std::string, std::string>> site_people_rows(const SiteContext& context,
                                                                  const std::vector<const Person*>& persons) {
  std::vector<std::pair<std::string, std::string>> made;
  made.reserve(persons.size());
  std::string scratch;
  std::string name_scratch;
  // Names repeat (the privacy view's placeholders all have one): the last key is kept.
  std::string last_name;
  std::string last_key;
  bool any_key = false;
  for (const Person* person : persons) {
    auto page = site_page_link(context, person->id, scratch);
    if (!page) continue;
    const std::string_view name = site_person_name(context, *person, name_scratch);
    if (!any_key || name != last_name) {
      last_key = strip_diacritics(name);
      last_name = name;
      any_key = true;
    }
    std::string key = last_key;
    std::string markup;
    markup.reserve(key.size() + page->size() + name.size() + 64);
    markup += "<li data-k=\""sv;
    // A placeholder is searched by its sort key.
    if (is_privacy_placeholder(*person)) {
      append_html_escaped(markup, key);
    } else {
      append_html_escaped(markup, person_search_text(*person, name));
    }
    markup += "\"><a href=\"persons/"sv;
    append_html_escaped(markup, *page);
    markup += "\">"sv;
    append_xml_escaped(markup, name);
    markup += "</a>"sv;
    if (std::string years = site_life_span(*person); !years.empty()) {
      markup += " <span class=\"years\">"sv;
      append_xml_escaped(markup, years);
      markup += "</span>"sv;
    }
    markup += "</li>"sv;
    made.emplace_back(std::move(key), std::move(markup));
  }
  // By key, then markup. Rows equal in both are the same text, so sorting
  // their places instead of the texts themselves gives the same list.
  std::vector<std::uint32_t> order(made.size());
  for (std::uint32_t i = 0; i < made.size(); ++i) order[i] = i;
  sort_index_rows(
      order, [&made](std::uint32_t r) { return std::string_view(made[r].first); },
      [&made](std::uint32_t r) { return std::string_view(made[r].second); });
  std::vector<std::pair<std::string, std::string>> rows;
  rows.reserve(made.size());
  for (const std::uint32_t row : order) rows.push_back(std::move(made[row]));
  return rows;
}

namespace {

// site_people_rows of every person of context.people in id order, read
// from the table: each row written into one block, its link and name taken
// from the person's link markup ("<a href=\"" + link + "\">" + name + "</a>",
// the same escapes).
IndexRows index_rows(const SiteContext& context) {
  const SitePeople& people = *context.people;
  constexpr std::string_view kLinkOpen = "<a href=\"";
  IndexRows made;
  std::vector<IndexRows::Row> rows;
  rows.reserve(people.size());
  std::size_t size = 0;
  for (std::uint32_t i = 0; i < people.size(); ++i)
    if (people.has_page(i)) size += 2 * people.link_markup(i).size() + 48;
  made.markup.reserve(size);
  // Names repeat (the privacy view's placeholders all have one): each
  // name's key is made once, and the rows are sorted by the keys' ranks.
  struct Key {
    std::uint32_t begin, end;
    std::uint32_t escaped_begin, escaped_end;  // in escaped_keys
  };
  std::vector<Key> keys;
  std::string escaped_keys;  // each key as a placeholder's row shows it
  std::unordered_map<std::string_view, std::uint32_t> key_of_name;  // views into the table
  std::vector<std::uint32_t> row_keys;
  row_keys.reserve(people.size());
  std::string_view last_name;
  std::uint32_t k = 0;
  // The rows' fixed texts, keys and links gathered over several rows and
  // written at once; each row's ends are where the gathered text ends.
  SitePieces row(made.markup);
  for (std::uint32_t i = 0; i < people.size(); ++i) {
    if (i + kSitePersonsAhead < people.size()) prefetch_site_person(people.person(i + kSitePersonsAhead));
    if (!people.has_page(i)) continue;
    const Person& person = people.person(i);
    const std::string_view name = people.name(i);
    if (keys.empty() || !text::same_bytes(name, last_name)) {
      auto [it, fresh] = key_of_name.try_emplace(name, static_cast<std::uint32_t>(keys.size()));
      if (fresh) {
        row.flush();  // the escaped keys gathered may move as a key is added
        const auto begin = static_cast<std::uint32_t>(made.keys.size());
        made.keys += strip_diacritics(name);
        const auto escaped_begin = static_cast<std::uint32_t>(escaped_keys.size());
        append_html_escaped(escaped_keys, std::string_view(made.keys).substr(begin));
        keys.push_back({begin, static_cast<std::uint32_t>(made.keys.size()), escaped_begin,
                        static_cast<std::uint32_t>(escaped_keys.size())});
      }
      k = it->second;
      last_name = name;
    }
    row_keys.push_back(k);
    const auto begin = static_cast<std::uint32_t>(row.size());
    row.add("<li data-k=\""sv);
    // A placeholder is searched by its sort key.
    if (is_privacy_placeholder(person)) {
      row.add(std::string_view(escaped_keys).substr(keys[k].escaped_begin, keys[k].escaped_end - keys[k].escaped_begin));
    } else {
      append_html_escaped(row.flush(), person_search_text(person, name));
    }
    row.add("\"><a href=\"persons/"sv);
    row.add(people.link_markup(i).substr(kLinkOpen.size()));
    if (std::string years = site_life_span(person); !years.empty()) {
      std::string& at = row.flush();
      at += " <span class=\"years\">"sv;
      append_xml_escaped(at, years);
      at += "</span>"sv;
    }
    row.add("</li>"sv);
    rows.push_back({begin, static_cast<std::uint32_t>(row.size())});
  }
  row.flush();
  // The keys ranked by their texts (names apart may share a key), the rows
  // put in runs of one rank in rank order, each run sorted by markup.
  std::vector<std::uint32_t> ranked(keys.size());
  for (std::uint32_t i = 0; i < ranked.size(); ++i) ranked[i] = i;
  auto key_text = [&](std::uint32_t i) { return std::string_view(made.keys).substr(keys[i].begin, keys[i].end - keys[i].begin); };
  std::sort(ranked.begin(), ranked.end(), [&](std::uint32_t a, std::uint32_t b) { return key_text(a) < key_text(b); });
  std::vector<std::uint32_t> rank(keys.size());
  std::uint32_t ranks = 0;
  for (std::size_t i = 0; i < ranked.size(); ++i) {
    if (i > 0 && key_text(ranked[i]) != key_text(ranked[i - 1])) ++ranks;
    rank[ranked[i]] = ranks;
  }
  std::vector<std::uint32_t> run_start(keys.empty() ? 1 : ranks + 2, 0);
  for (const std::uint32_t key : row_keys) ++run_start[rank[key] + 1];
  for (std::size_t i = 1; i < run_start.size(); ++i) run_start[i] += run_start[i - 1];
  std::vector<std::uint32_t> order(rows.size());
  {
    std::vector<std::uint32_t> at(run_start.begin(), run_start.end() - 1);
    for (std::uint32_t r = 0; r < rows.size(); ++r) order[at[rank[row_keys[r]]]++] = r;
  }
  for (std::size_t i = 0; i + 1 < run_start.size(); ++i)
    sort_run_by_text(order, run_start[i], run_start[i + 1], [&](std::uint32_t r) { return made.text(rows[r]); });
  made.rows.reserve(rows.size());
  for (const std::uint32_t r : order) made.rows.push_back(rows[r]);
  return made;
}

// What every file of one export is made from: the persons in id order, the
// provider bound to the tree, the context and the person pages' names.
class SiteComposer {
 public:
  SiteComposer(const FamilyTree& tree, const SiteOptions& options, const SiteTreeCards* tree_cards)
      : context_{tree, {}, options, nullptr, {}, {}, {}, {}, {}, {}} {
    // Every tree of this export is of `tree`: a provider that binds to it
    // serves them all through what it prepared once. What the pages are
    // named needs nothing of the provider's.
    auto name_pages = [this, &tree] {
      // In id order. Ids numbered as the vault numbers its notes are read
      // in order off their numbers, and the table of the persons' places
      // is made on the way; other ids are radix sorted on their first eight
      // bytes as a number, only ids sharing those compared as texts (each
      // id once).
      std::vector<const Person*> persons;
      persons.reserve(tree.persons.size());
      for (const auto& [id, person] : tree.persons) persons.push_back(&person);
      SiteIdTable places('I', persons.size());
      const bool placed = places.add_in_id_order(persons, [](const Person* person) -> std::string_view { return person->id; });
      if (!placed) {
        struct ById {
          std::uint64_t head;
          const Person* person;
        };
        std::vector<ById> by_id;
        by_id.reserve(persons.size());
        for (const Person* person : persons) by_id.push_back({eight_bytes_from(person->id, 0), person});
        sort_by_head_then_text(by_id, [](const ById& place) { return std::string_view(place.person->id); });
        for (std::size_t i = 0; i < by_id.size(); ++i) persons[i] = by_id[i].person;
      }
      // The note titles' pass (assign_person_note_titles) over candidates
      // packed in blocks, its titles in id order: no map of them is made.
      // Made on this thread alone: the provider makes its cards on the
      // pool meanwhile and waits for the names, and a loop on the pool here
      // finished later than this one (most persons' candidates are shared
      // with the one before).
      PackedTitleCandidates candidates(persons.size());
      {
        PackedTitleCandidates::RangeFill fill(candidates, 0);
        for (std::size_t i = 0; i < persons.size(); ++i) {
          if (i + kSitePersonsAhead < persons.size()) prefetch_site_person(*persons[i + kSitePersonsAhead]);
          fill.add(i, *persons[i]);
        }
      }
      std::deque<std::string> made;
      const std::vector<std::string_view> titles = note_titles_of_packed(candidates, made);
      // A page name is one plain path component. Note titles are sanitised
      // already; this keeps an odd title from ever naming a path elsewhere.
      // A title is a candidate, one numbered ("{base} {number}") or the
      // untitled's base: where no candidate holds such a byte, none does.
      constexpr std::string_view kNoStemBytes("/\\\0", 3);
      const bool look = candidates.any_text_holds(kNoStemBytes);
      std::vector<std::optional<std::string_view>> stems;
      stems.reserve(titles.size());
      for (const std::string_view title : titles) {
        if (look && title.find_first_of(kNoStemBytes) != std::string_view::npos)
          stems.emplace_back();
        else
          stems.emplace_back(title);
      }
      // A title the links' escapes would change names its page by the
      // stem the links are made of; one that another page holds already
      // is numbered as titles are.
      std::unordered_set<std::string_view> taken;
      for (std::optional<std::string_view>& stem : stems) {
        if (!stem) continue;
        std::optional<std::string> replaced = site_page_stem_replacement(*stem);
        if (!replaced) continue;
        if (taken.empty())
          for (const std::optional<std::string_view>& other : stems)
            if (other) taken.insert(*other);
        std::string unique = *replaced;
        for (int n = 2; taken.contains(unique); ++n) unique = fmt::format("{} {}", *replaced, n);
        stem = made.emplace_back(std::move(unique));
        taken.insert(*stem);
      }
      number_pages_alike_but_for_case(stems, made);
      fill_site_people(context_, std::move(persons), stems,
                       placed ? std::optional<SiteIdTable>(std::move(places)) : std::nullopt);
      const SitePeople& people = *context_.people;
      pages_.reserve(people.size());
      for (std::uint32_t i = 0; i < people.size(); ++i)
        if (people.has_page(i)) pages_.push_back(i);
    };
    // A provider that keeps the pages' links prepares its cards first: the
    // pages are named meanwhile on a thread of their own, and its first
    // link waits for them. The future waits in its destructor too, so
    // nothing it reads goes away under it when the provider throws.
    // The index's rows are made by the caller with the first files, while
    // the helpers make the first pages: a caller left waiting for them
    // would be woken onto a core another thread holds.
    const bool overlap = tree_cards && tree_cards->bind && tree_cards->bind_pages && tree_cards->append_page_linked;
    std::future<void> named;
    if (overlap) {
      named = naming_.get_future();
      naming_done_ = std::async(std::launch::async, [this, name_pages, language = thread_locale_override()] {
        std::optional<ThreadLocaleOverride> same_language;
        if (language) same_language.emplace(*language);
        try {
          name_pages();
        } catch (...) {
          naming_.set_exception(std::current_exception());
          return;
        }
        naming_.set_value();
      });
    } else {
      name_pages();
    }
    if (tree_cards && tree_cards->bind) {
      bound_cards_.render = tree_cards->render;
      bound_cards_.render_linked = tree_cards->render_linked;
      bound_cards_.append_linked = tree_cards->append_linked;
      std::function<SiteTreeLayout(const std::string&, std::int32_t)> bound;
      // The pages' links are known now: a provider may keep them with its cards.
      if (tree_cards->bind_pages && tree_cards->append_page_linked) {
        // Asked first on this thread, then maybe on several at once.
        bound = tree_cards->bind_pages(tree, [&](const std::string& id) {
          thread_local std::string scratch;
          if (named.valid()) named.get();
          return site_page_link(context_, id, scratch);
        });
        if (named.valid()) named.get();
        bound_cards_.append_page_linked = tree_cards->append_page_linked;
      } else {
        bound = tree_cards->bind(tree);
      }
      bound_cards_.lay_out = [bound = std::move(bound)](const FamilyTree&, const std::string& focus,
                                                        std::int32_t generations) { return bound(focus, generations); };
      tree_cards = &bound_cards_;
    }
    context_.tree_cards = tree_cards;
  }

  // The provider's tables and the persons' table, the largest things an
  // export makes, are taken apart side by side: the pages are all made by
  // now, and one core would otherwise idle while the other frees them.
  ~SiteComposer() {
    if (naming_done_.valid()) naming_done_.wait();
    try {
      oneapi::tbb::this_task_arena::isolate([&] {
        oneapi::tbb::parallel_invoke([&] { bound_cards_ = SiteTreeCards{}; }, [&] { context_.people.reset(); });
      });
    } catch (...) {
      // What was left goes with the members, one after the other.
    }
  }

  // "style.css", "index.html" and, when made, "tree.html", in that order;
  // false once `take` refused one.
  bool first_files(const std::function<bool(SiteFile&&)>& take) const {
    const FamilyTree& tree = context_.tree;
    const SiteOptions& options = context_.options;
    if (!take({"style.css", std::string(site_stylesheet())})) return false;

    std::optional<std::string> tree_svg;
    if (tree.persons.size() <= kSiteTreePageMaxPersons) {
      std::optional<std::string> root;
      if (options.root_person && tree.persons.contains(*options.root_person))
        root = options.root_person;
      else
        root = pick_root_person(tree);
      if (root) tree_svg = site_tree_svg(context_, *root, kSiteTreeAllGenerations, "persons/", true);
    }

    const IndexRows rows = index_rows(context_);
    // site_page_html's document, made in one text.
    std::string index;
    index.reserve(rows.markup.size() + 4096);
    append_site_page_head(index, options, options.site_title, "style.css", false);
    append_index_body(index, context_, rows, tree_svg.has_value());
    append_site_page_tail(index);
    if (!take({"index.html", std::move(index)})) return false;

    if (tree_svg) {
      std::string body = "<p class=\"crumb\"><a href=\"index.html\">\u2190 ";
      append_xml_escaped(body, options.site_title);
      body += "</a></p><header><h1>"sv;
      const std::string label = lookup_text("site.tree");
      append_xml_escaped(body, label);
      body += "</h1></header>"sv;
      body += site_tree_block(*tree_svg, false);
      if (!take({"tree.html", site_page_html(options, label, "style.css", body, true)})) return false;
    }
    return true;
  }

  std::size_t page_count() const { return pages_.size(); }
  // persons/{stem}.html, relative to the output folder.
  std::string page_path(std::size_t i) const {
    std::string path;
    put_page_path(path, i);
    return path;
  }
  // The same into `path`, whose room a thread keeps from page to page.
  void put_page_path(std::string& path, std::size_t i) const {
    const std::string_view stem = context_.people->stem(pages_[i]);
    path.clear();
    path.reserve(stem.size() + 13);
    path += "persons/"sv;
    path += stem;
    path += ".html"sv;
  }
  // The whole page appended to `out`.
  void append_page(std::string& out, std::size_t i) const {
    // The next pages' persons lie anywhere in the tree: their records, then
    // their lists of families, are asked for while this page is made (a
    // thread's claim is a run of neighbouring pages).
    if (i + 2 < pages_.size()) {
      const Person& later = context_.people->person(pages_[i + 2]);
      prefetch_site_person(later);
      __builtin_prefetch(&later.families_as_spouse);
      __builtin_prefetch(&later.families_as_child);
    }
    if (i + 1 < pages_.size()) {
      const Person& next = context_.people->person(pages_[i + 1]);
      if (!next.families_as_spouse.empty()) __builtin_prefetch(next.families_as_spouse.data());
      if (!next.families_as_child.empty()) __builtin_prefetch(next.families_as_child.data());
    }
    append_site_person_document(out, context_, context_.people->person(pages_[i]), pages_[i]);
  }

 private:
  SiteTreeCards bound_cards_;
  SiteContext context_;
  std::vector<std::uint32_t> pages_;  // the places in context_.people of the persons with a page
  std::promise<void> naming_;  // the pages named, when that thread names them
  // That thread (last, so that it is waited for before the rest goes).
  std::future<void> naming_done_;
};

}  // namespace

std::vector<SiteFile> build_site_files(const FamilyTree& tree, const SiteOptions& options,
                                       const SiteTreeCards* tree_cards, std::size_t threads) {
  // Made as the export makes them, each page put in its place.
  std::vector<SiteFile> files;
  files.reserve(tree.persons.size() + 3);
  std::vector<SiteFile> pages(tree.persons.size());
  std::atomic<std::size_t> made{0};
  build_site_files_as_made(
      tree, options, tree_cards,
      [&](SiteFile&& file) {
        files.push_back(std::move(file));
        return true;
      },
      [&](std::size_t index, const std::string& path, std::string_view bytes) {
        pages[index] = SiteFile{path, std::string(bytes)};
        made.fetch_add(1, std::memory_order_relaxed);
        return true;
      },
      threads);
  pages.resize(made.load());  // every page up to the last was handed over
  std::move(pages.begin(), pages.end(), std::back_inserter(files));
  return files;
}

void build_site_files_each(const FamilyTree& tree, const SiteOptions& options, const SiteTreeCards* tree_cards,
                           const std::function<bool(SiteFile&&)>& take, std::size_t threads) {
  const SiteComposer composer(tree, options, tree_cards);
  compose_site_pages_in_order(
      composer.page_count(), site_compose_threads(threads),
      [&](std::size_t i) {
        // Made in a text each thread keeps, then copied once at its size:
        // the page's own text is not grown step by step.
        thread_local std::string made;
        made.clear();
        composer.append_page(made, i);
        return SiteFile{composer.page_path(i), made};
      },
      take, [&] { return composer.first_files(take); });
}

void build_site_files_as_made(const FamilyTree& tree, const SiteOptions& options, const SiteTreeCards* tree_cards,
                              const std::function<bool(SiteFile&&)>& take, const SitePageTake& take_page,
                              std::size_t threads) {
  // Taken apart as soon as every thread has handed over its last page, on
  // the calling thread while the helpers end (a helper's end, its thread's
  // memory given back, takes about as long): not after their joins.
  std::optional<const SiteComposer> held_composer(std::in_place, tree, options, tree_cards);
  const SiteComposer& composer = *held_composer;
  const std::size_t count = composer.page_count();
  std::atomic<std::size_t> next{0};
  std::atomic<bool> stopped{false};
  // The helpers begin the pages while the caller makes and hands over the
  // first files; each page waits for those before it is handed over.
  std::atomic<bool> first_done{false};
  std::mutex failure_mutex;
  std::exception_ptr failure;
  const LocaleTable* language = thread_locale_override();
  const std::size_t helpers = std::min(site_compose_threads(threads), std::max<std::size_t>(count, 1)) - 1;
  // Each thread makes its pages in one text of its own, kept from page to
  // page: no page is allocated, nor freed on another thread. While the
  // caller makes the first files (the index reads every person), a helper
  // makes pages on and holds them, up to a few megabytes, rather than
  // leaving its core idle; they are handed over once the first files are.
  PageThreadCores cores(helpers + 1);
  auto work = [&](bool caller, std::size_t slot) {
    struct Leave {
      PageThreadCores& cores;
      std::size_t slot;
      ~Leave() { cores.leave(slot); }
    } leave{cores, slot};
    std::optional<ThreadLocaleOverride> same_language;
    if (language && !caller) same_language.emplace(*language);
    std::string page;
    std::string path;  // each page's, in room kept from page to page
    std::vector<std::pair<std::size_t, std::string>> held;
    std::size_t held_bytes = 0;
    std::size_t last_held = 0;
    auto hand_over_held = [&] {
      first_done.wait(false, std::memory_order_acquire);
      if (stopped.load(std::memory_order_acquire)) return false;
      for (const auto& [index, bytes] : held) {
        composer.put_page_path(path, index);
        if (!take_page(index, path, bytes)) {
          stopped = true;
          return false;
        }
      }
      held.clear();
      held_bytes = 0;
      return true;
    };
    std::size_t claimed = 0, claimed_end = 0;  // this thread's run, [claimed, claimed_end)
    try {
      while (!stopped.load(std::memory_order_relaxed)) {
        if (claimed == claimed_end) {
          claimed = next.fetch_add(kSitePagesPerClaim, std::memory_order_relaxed);
          if (claimed >= count) break;
          claimed_end = std::min(count, claimed + kSitePagesPerClaim);
          cores.between_runs(slot);
        }
        const std::size_t i = claimed++;
        if (!caller && !first_done.load(std::memory_order_acquire)) {
          std::string& made = held.emplace_back(i, std::string()).second;
          made.reserve(last_held + last_held / 4);
          composer.append_page(made, i);
          last_held = made.size();
          held_bytes += made.size();
          if (held_bytes >= kSiteHeldPageBytes && !hand_over_held()) return;
          continue;
        }
        if (!held.empty() && !hand_over_held()) return;
        // Read again once the first files are seen handed over: the check at
        // the loop's top may have come before they were refused.
        if (!caller && stopped.load(std::memory_order_acquire)) return;
        page.clear();
        composer.append_page(page, i);
        composer.put_page_path(path, i);
        if (!take_page(i, path, page)) {
          stopped = true;
          return;
        }
      }
      if (!held.empty()) hand_over_held();
    } catch (...) {
      std::lock_guard lock(failure_mutex);
      if (!failure) failure = std::current_exception();
      stopped = true;
    }
  };
  {
    // How many helpers are done with the composer (their last page handed
    // over); before the threads, so that it outlives their joins.
    std::atomic<std::size_t> helpers_done{0};
    std::vector<std::jthread> workers;
    workers.reserve(helpers);
    for (std::size_t t = 0; t < helpers; ++t)
      workers.emplace_back([&work, &helpers_done, t] {
        work(false, t + 1);
        helpers_done.fetch_add(1, std::memory_order_release);
        helpers_done.notify_one();
      });
    auto first_handed = [&] {
      first_done.store(true, std::memory_order_release);
      first_done.notify_all();
    };
    bool taken = false;
    try {
      taken = composer.first_files(take);
    } catch (...) {
      stopped = true;
      first_handed();
      throw;  // after the helpers stop, as the threads join
    }
    if (!taken) stopped = true;
    first_handed();
    if (!taken) return;
    work(true, 0);
    // The composer goes before the joins, not after them.
    for (std::size_t done = helpers_done.load(std::memory_order_acquire); done < helpers;
         done = helpers_done.load(std::memory_order_acquire))
      helpers_done.wait(done, std::memory_order_acquire);
    held_composer.reset();
  }
  if (failure) std::rethrow_exception(failure);
}

}  // namespace corvane
