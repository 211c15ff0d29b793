#pragma once
// Turning names written in notes into record ids while a vault loads.
#include <memory>
#include <span>
#include <string>
#include <unordered_map>
#include <vector>

#include "load/id_maxima.hpp"
#include "notes/person_links.hpp"
#include "notes/title.hpp"
#include "model/records.hpp"

namespace corvane {

using PersonMap = std::unordered_map<std::string, Person>;
using SourceMap = std::unordered_map<std::string, Source>;

// Drops every alias equal to the person's computed note title; `persons`
// are all the persons of the tree in id order, `entries[i]` the
// title_entry_of `persons[i]`.
void drop_aliases_equal_to_titles(std::span<Person* const> persons, const std::vector<TitleEntry>& entries);
// The same with the candidates packed, entry i for `persons[i]`.
void drop_aliases_equal_to_titles(std::span<Person* const> persons, const PackedTitleCandidates& candidates);
// Participants named by a person note's stem become that person's id.
void resolve_event_participants(std::vector<Event>& events, const StemIndex& person_stems);
// The participants of every person's events, unresolved unions' events and
// every family's events, and the targets of every person's relations.
void resolve_all_event_participants(PersonMap& persons, std::unordered_map<std::string, Family>& families,
                                    const StemIndex& person_stems);
// The same through a load's stem table.
void resolve_all_event_participants(PersonMap& persons, std::unordered_map<std::string, Family>& families,
                                    const StemTable& person_stems);
// The same for `persons`, every person of the tree each once, visited in
// that order (as resolve_all_citation_targets below).
void resolve_all_event_participants(std::span<Person* const> persons,
                                    std::unordered_map<std::string, Family>& families, const StemTable& person_stems);
// Its two halves: one person's relations and events (its own and its
// unresolved unions'), which a load resolves as it places the person, and
// every family's events.
void resolve_person_event_participants(Person& person, const StemTable& person_stems);
void resolve_family_event_participants(std::unordered_map<std::string, Family>& families,
                                       const StemTable& person_stems);
// The same for `families`, every family of the tree each once (a load's, in
// number order, the order they were made in memory).
void resolve_family_event_participants(std::span<Family* const> families, const StemTable& person_stems);
// An event held by several participants is kept by the lowest id only.
void drop_shared_event_copies(PersonMap& persons);
// The same for `persons`, every person of the map each once under a key
// equal to its id, in id order: visited in that order.
void drop_shared_event_copies(std::span<Person* const> persons, const PersonMap& map);
// Citations naming a source by note stem (or a stale id) are tied to it.
void resolve_citation_target(SourceCitation& citation, const SourceMap& sources, const StemIndex& source_stems);
void resolve_citation_targets(const SourceMap& sources, const StemIndex& source_stems,
                              std::vector<SourceCitation>& citations);
void resolve_all_citation_targets(PersonMap& persons, std::unordered_map<std::string, Family>& families,
                                  const SourceMap& sources, const StemIndex& source_stems);
// The same for `persons`, every person of the tree each once (under a key
// equal to its id): visited in that order, near the order a load made them
// in memory, not in the map's bucket order.
void resolve_all_citation_targets(std::span<Person* const> persons, std::unordered_map<std::string, Family>& families,
                                  const SourceMap& sources, const StemIndex& source_stems);
// As that, giving the id numbers the persons and families use as
// id_number_maxima counts them, once their citations are resolved.
IdNumberMaxima resolve_all_citation_targets_counting(std::span<Person* const> persons,
                                                     std::unordered_map<std::string, Family>& families,
                                                     const SourceMap& sources, const StemIndex& source_stems);
// The same with the families given too, every family of the tree each once
// (a load's, in number order): visited in that order.
void resolve_all_citation_targets(std::span<Person* const> persons, std::span<Family* const> families,
                                  const SourceMap& sources, const StemIndex& source_stems);
IdNumberMaxima resolve_all_citation_targets_counting(std::span<Person* const> persons,
                                                     std::span<Family* const> families, const SourceMap& sources,
                                                     const StemIndex& source_stems);
// What the passes above do to every family (its events' participants and
// its citations resolved, then its id numbers counted), one family at a
// time: a load finishes each family as it makes it, while the family's
// records are at hand, instead of fetching them again afterwards. `finish`
// may run on several threads at once, each family once; the tables given
// stay unchanged meanwhile.
class FamilyFinisher {
 public:
  FamilyFinisher(const SourceMap& sources, const StemIndex& source_stems, const StemTable& person_stems, bool count);
  ~FamilyFinisher();
  FamilyFinisher(const FamilyFinisher&) = delete;
  FamilyFinisher& operator=(const FamilyFinisher&) = delete;

  void finish(Family& family);
  // The id numbers of the families finished, as id_number_maxima counts
  // them (nothing without `count`).
  IdNumberMaxima maxima();

 private:
  struct State;
  std::unique_ptr<State> state_;
};

void resolve_research_note_links(ResearchNote& note, const StemIndex& person_stems, const SourceMap& sources,
                                 const StemIndex& source_stems);
// The same through a load's stem table.
void resolve_research_note_links(ResearchNote& note, const StemTable& person_stems, const SourceMap& sources,
                                 const StemIndex& source_stems);

}  // namespace corvane
