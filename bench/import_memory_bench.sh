#!/bin/sh
# The import command's peak memory against the load of the vault it
# writes: a synthetic vault is generated and exported as GEDCOM, then, in
# alternating rounds, `corvane-vault-tool import` writes it into a new
# folder and `corvane-family-cli <vault> stats` reads that folder back
# (the load), each on 2 cores; the figure is the import's peak resident
# size over the load's of the same round (/usr/bin/time's maximum resident
# set size). A second tool (an earlier build) alternates with the first
# when given.
#
# 200,000 persons (a 70 MB file), cores 8,9, five alternating rounds of
# the tool before and after, medians (min-max) of /usr/bin/time's maximum
# resident set size in thousands of KB, load 3 to 5:
#   before: import 1,660 (1,650-1,660), wall 21.2 s (19.1-25.3)
#   after:  import   770 (  737-  780), wall 16.5 s (15.0-18.9)
#   the load of the same vault (corvane-family-cli stats): 479 (473-479)
# 3.5 -> 1.6 times the load (the goal of 1.5 is not met). Steps, one
# run each:
# - each GEDCOM line read as views into the file's text instead of three
#   strings of its own (about five million lines), 1,661 -> 1,283 MB;
# - each person made as soon as its record is read, so that the records'
#   lines are held one person at a time, the file's bytes given back after
#   their decoding and a file that needs no preparing read as it is, not
#   copied: -> 1,053 MB;
# - a new vault's written notes given back once their blobs are packed
#   (the first commit needs only the packed entries): -> 890 MB;
# - freed memory given back at once and no large pages: -> 770 MB;
# - the titles and path lists dropped before the first commit: -> 757 MB
#   (737 to 780 over the five rounds above).
# Then, three alternating rounds of /tmp's 200,000-person file (run by
# hand, the same figure), the median (min-max) in thousands of KB:
#   before: import 779 (740-789)
#   after:  import 729 (701-740), 1.52 times the load (479, measured
#   in the rounds above, not again)
# - the first commit's walk, its blob list and look-up table given back
#   before the pack and index are made, the walk's list made at its size,
#   and the blob stream's paths kept once (no copy as a map's keys):
#   780 -> 749 MB;
# - each note's writing job let go of once its file is written and held,
#   not all of them at the writer's end: -> 729 MB.
# Then, five alternating rounds of this script (cores 8,9), medians
# (min-max) in thousands of KB:
#   before: import 724 (718-733), 1.52 times the load
#   after:  import 639 (629-658), 1.35 times (1.31-1.37)
#   the load: 478 (473-479)
# - the raw-name scan keeps only where each kept individual's record
#   starts and reads its names again when the person is made, instead of
#   ten texts a name for every person all through the conversion: the
#   conversion's peak about 90 MB lower;
# - the first commit's compressed blobs (98 MB) go out, a few MiB at a
#   time, to a file of no name in the new vault's repository, from which
#   the pack is written: the writing's and the commit's peaks about 100 MB
#   lower.
# Five alternating rounds of /tmp's 200,000-person file imported into a
# folder of a short relative name (its paths shorter than the script's):
# 690 -> 582 MB, 1.45 -> 1.22 times the load.
# Left at the peak (heap profile): the converted tree (about 315 MB), the
# blob stream's per-file records (with each full path), the written
# paths, and the first commit's index entries, pack index and git index;
# during the conversion, the text, the families' records and the growing
# tree.
#
#   bench/import_memory_bench.sh <build folder> [persons] [earlier tool]   (default: 200000)
# CORVANE_BENCH_CORES names the two cores (default 0,1).
set -eu
cores=${CORVANE_BENCH_CORES:-0,1}
build=${1:?usage: import_memory_bench.sh <build folder> [persons] [earlier tool]}
persons=${2:-200000}
tool="$build/apps/vault-tool/corvane-vault-tool"
earlier=${3:-}
cli="$build/apps/cli/corvane-family-cli"
work=$(mktemp -d "${TMPDIR:-/tmp}/corvane-import-memory-bench.XXXXXX")
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/config" "$work/data"
export GIT_CONFIG_GLOBAL=/dev/null GIT_CONFIG_NOSYSTEM=1 XDG_CONFIG_HOME="$work/config" XDG_DATA_HOME="$work/data"

"$tool" generate "$work/source" "$persons" >/dev/null
"$tool" export "$work/source" "$work/export.ged" --keep-living >/dev/null
peak() {  # the command's maximum resident set size in KB
  taskset -c "$cores" /usr/bin/time -f "%M" -o "$work/peak" "$@" >/dev/null 2>&1
  cat "$work/peak"
}
for round in 1 2 3 4 5; do
  for each in "$earlier" "$tool"; do
    [ -n "$each" ] || continue
    rm -rf "$work/vault"
    import=$(peak "$each" import "$work/export.ged" "$work/vault")
    load=$(peak "$cli" "$work/vault" stats)
    echo "$persons persons, round $round, $each: import $import KB, load $load KB," \
      "$(awk "BEGIN { printf \"%.2f\", $import / $load }") times"
  done
done
