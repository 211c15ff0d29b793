#pragma once
// What a tab shows: the key by which tabs are found, selected and closed.
// The case index is the tab kind's code (0 to 12; the home screen has no key
// and uses 13 where a code is needed). Two keys are equal when their cases
// are, and for Analysis their identifiers.
#include <string>
#include <variant>

#include "gui/app/messages/define.hpp"

namespace corvane::ui {

namespace view {
CV_REC_U(Tree)
CV_REC_U(Graph)
CV_REC_U(Map)
CV_REC_U(LifeStory)
CV_REC_U(Stats)
CV_REC_U(Snapshot)
CV_REC_U(ResearchHealth)
CV_REC_U(Query)
CV_REC_P(Analysis, std::string)
CV_REC_U(Timeline)
CV_REC_U(HistoryDiff)
CV_REC_U(Compare)
CV_REC_U(AddRelative)
}  // namespace view

using ViewKind = std::variant<view::Tree, view::Graph, view::Map, view::LifeStory, view::Stats, view::Snapshot,
                              view::ResearchHealth, view::Query, view::Analysis, view::Timeline, view::HistoryDiff,
                              view::Compare, view::AddRelative>;

}  // namespace corvane::ui
