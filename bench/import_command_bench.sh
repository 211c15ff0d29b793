#!/bin/sh
# The import command end to end against the in-process import of the same
# file: for each size, a synthetic vault is generated and exported as
# GEDCOM, then `corvane-vault-tool import` reads that file into a new vault
# folder (every note written, the place notes, the history with its first
# commit), timed on 2 cores. CPU counts the tool and the git children it
# waits for. The in-process figures are corvane-import-bench's BM_ImportFile
# (decode + convert of the same file) and BM_ImportIntoNewVault.
#
# Measured on 2 cores of a busy machine (load 17 to 21 on 15 cores), CPU of
# the whole command, before (every blob a loose object) and after (the
# first commit's blobs in one pack, one flush of the notes):
#   2,000 persons:  1.70 s (2,255 loose objects)  ->  1.27 to 1.41 s (5)
#  50,000 persons: 21.7 to 23.0 s (50,255)         -> 20.3 to 25.0 s (5)
# against 0.105 s and 3.34 s for BM_ImportFile in the same hour: the notes'
# own writes (a temporary file and a rename each in a folder of 50,000) and
# the YAML of each note are most of it now; the goal of 3 times the
# in-process import is not met.
#
#   bench/import_command_bench.sh <build folder> [persons ...]   (default: 2000 50000)
set -eu
build=${1:?usage: import_command_bench.sh <build folder> [persons ...]}
shift
[ $# -gt 0 ] || set -- 2000 50000
tool="$build/bench/corvane-vault-tool"
work=$(mktemp -d "${TMPDIR:-/tmp}/corvane-import-command-bench.XXXXXX")
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/config" "$work/data"
export GIT_CONFIG_GLOBAL=/dev/null GIT_CONFIG_NOSYSTEM=1 XDG_CONFIG_HOME="$work/config" XDG_DATA_HOME="$work/data"

echo "load: $(uptime)"
for persons in "$@"; do
  "$tool" generate "$work/source-$persons" "$persons" >/dev/null
  "$tool" export "$work/source-$persons" "$work/export-$persons.ged" --keep-living >/dev/null
  for round in 1 2 3; do
    rm -rf "$work/vault-$persons"
    sync
    taskset -c 0,1 /usr/bin/time -f "%e %U %S" -o "$work/time" "$tool" import "$work/export-$persons.ged" \
      "$work/vault-$persons" >/dev/null
    read -r wall user sys <"$work/time"
    loose=$(find "$work/vault-$persons/.git/objects" -type f -path '*/objects/??/*' | wc -l)
    echo "$persons persons, round $round: wall $wall s, CPU $(awk "BEGIN { print $user + $sys }") s (user $user, sys $sys)," \
      "$(git -C "$work/vault-$persons" rev-list --count HEAD) commit, $loose loose objects"
  done
done
