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
# Then, on 2 cores of a machine at load 13 to 32 (medians of 5 alternating
# runs; wall time waits for any repack git left running): a new note
# written unnamed and linked under its name instead of a temporary name
# and a rename, and the blob stream's git keeping its freed memory:
#  50,000 persons, new vault:  wall 40.6 s, CPU 26.5 s (sys 13.7)
#                          ->  wall 32.1 s, CPU 20.2 s (sys 8.2)
# A later pass (the 50,000-person file replacing a vault of 2,000), where
# git add wrote 50,000 loose objects and git's upkeep repacked them in the
# background after the command, now one blob stream of the notes written:
#                              wall 71.1 s, CPU 28.0 s (repack not counted)
#                          ->  wall 21.1 s, CPU 19.2 s, 8 loose objects
# against BM_ImportFile 3.0 s and BM_ImportIntoNewVault 21.5 s (CPU 13.2 s)
# in the same hour: the command is still 6.7 times the in-process import in
# CPU, over the goal of 3.
#
# Then the commit run quietly (git's summary after the commit diffed all
# 50,000 new notes: 1.65 s of git CPU, 0.17 s quiet, on the same vault),
# and no safety-net look-up for notes the pass creates. 50,000 persons,
# new vault, 2 cores, load 5 to 6: CPU 10.5 to 11.8 s (user 6.3 to 7.2,
# sys 4.2 to 4.6), wall 11.6 to 13.4 s, against BM_ImportFile 2.21 s in
# the same minutes: 4.8 to 5.3 times (the 6.7 above was at load 13 to 32,
# so part of the drop is the quieter machine). Still over the goal of 3.
# A profile of the whole command (perf, dwarf call graphs) splits the
# rest as: the GEDCOM conversion 2.8 s; rendering the notes 2.2 s and
# their relation lists 1.0 s; creating 50,000 files in one folder 3.2 s
# of kernel time (the unnamed file, its write and its link); the
# read-before-write look-up of each new note 0.6 s; reading every note
# back for git's blob stream 0.5 s; git fast-import 2.6 s (mostly a
# fresh compressor per blob), git add 0.9 s.
#
# Then one git add for the notes and settings files together (each add had
# read and rewritten the 50,000-entry index), and the notes the pass knows
# to be new written without a read for them first. 50,000 persons, new
# vault, 2 cores of a machine at load 16 to 23, three alternating runs of
# the tool before and after each: CPU 18.7 / 17.0 / 16.8 s (sys 7.5 / 6.6 /
# 6.4) -> 15.5 / 17.2 / 17.0 s (sys 5.5 / 6.1 / 6.0), 5 loose objects and no
# repack left behind either way, against BM_ImportFile 2.37 s CPU (median
# of 3) in the same minutes: about 7 times, at this load (the 4.8 to 5.3
# above were at load 5 to 6). The goal of 3 is not met; the system time is
# the notes' file creation in one folder of 50,000 entries.
#
# Then the new notes' blobs streamed to git fast-import from the bytes just
# written instead of read back from the disk: per note one open and two
# reads fewer (2,000 persons under strace: 8,267 -> 6,267 openat, 7,805 ->
# 3,806 read; the same tree). 50,000 persons, new vault, 2 cores of a
# machine at load 9 to 31 (it rose through the runs), three alternating
# runs before / after: CPU 13.3 / 17.5 / 14.8 s -> 15.8 / 15.4 / 15.0 s,
# the same tree and 5 loose objects each, against BM_ImportFile 2.68 s CPU
# (median of 3) in the same minutes: about 5.5 to 5.8 times. The half
# second the read-back cost is below this machine's noise; the goal of 3
# is not met, the rest being the notes' file creation in the kernel, the
# front matter's YAML and the conversion.
#
# Then each new person note created in place under the pass's journal
# (created exclusively and written whole, no unnamed file and no link
# through /proc; the journal's roll-back removes a note a crash left
# short). 50,000 persons, new vault, 2 cores of a machine at load 19 to
# 21, four alternating runs before / after: CPU 16.7 / 14.6 / 14.5 / 13.2 s
# (sys 5.8 / 5.1 / 4.7 / 4.5) -> 12.6 / 14.3 / 13.0 / 12.9 s (sys 4.0 / 4.3
# / 3.9 / 4.0), the same tree each, against BM_ImportFile 2.65 s CPU
# (median of 3) in the same minutes: 5.5 -> 4.9 times. A profile of the
# whole command now: git 28 % (zlib 12 %, a fresh compressor per blob;
# core.compression 1 instead of the default costs the same, 0 grows the
# pack 21 -> 33 MB), the kernel for our process 24 % (spread over ext4's directory
# search and insertion in a folder of 50,000), libc's allocator 7 %,
# libyaml 7 %. The goal of 3 times is not met.
#
# Then the first commit's pack written by the import itself instead of by
# git fast-import (the blobs compressed by zlib at level 1, named through
# the crypto library's SHA-1, the pack and its index flushed into git's pack
# folder); the vault tool allocating through the programs' allocator, as the
# window and BM_ImportFile already do; and the YAML emitter writing block
# documents of one-line texts itself, byte for byte as libyaml does.
# 50,000 persons, new vault, 2 cores of a machine at load 19 to 31, CPU of
# the command with its git children (perf stat's task-clock), the same tree
# and the same notes byte for byte each time. Medians of 5 alternating runs:
# before 15.8 s; own pack (zlib) 14.2 s; with the allocator 12.8 s; with
# libdeflate 11.3 s (zlib at level 1 took its place: 8.7 s at load 6, the
# same tree). Medians of 3 alternating runs an hour later: before
# 15.4 s, with libdeflate 14.4 s, with the direct YAML 12.6 s. Against
# BM_ImportFile/50000 2.41 s CPU (median of 5, load 24 to 27): about 6.4 ->
# 5.2 times at this load. A profile of the whole command now: the kernel
# for our process 32 % (creating 50,000 files in one folder: ext4's
# directory index, the inode, the write), our own code 31 % (the conversion
# about a fifth of the whole), libdeflate 6 %, the allocator 5 %, git add
# and commit 13 %; libyaml no longer shows. On a quieter machine (load 2.9
# to 8.8, medians of 3 alternating runs): 11.2 s -> 8.6 s, against
# BM_ImportFile/50000 1.42 s right after (load 9): 7.9 -> 6.0 times. The
# goal of 3 times is not met.
#
# Then the first commit made by the import itself (its objects in the
# pack, git's index from each note's status taken on the open file right
# after its write, the branch set by git update-ref: no git add reading
# every note back, no git commit), each new note created relative to its
# open folder, and the pack's small objects compressed with deflate's
# fixed codes (zlib spent most of its time building the codes of each
# note's one block). 50,000 persons, new vault, 2 cores of a machine at
# load 15 to 19, medians of 5 alternating runs, CPU of the command and its
# git children: 13.96 s -> 10.42 s, against BM_ImportFile/50000 2.60 s
# CPU (median of 5, run between them): 5.4 -> 4.0 times. The same tree
# (3fe086ff) and the same notes byte for byte; 2,000 persons: 0.83 ->
# 0.77 s against 0.06 s. A profile of the whole command now: creating
# and writing the 50,000 files 33 % (the kernel's directory insertion
# most of it), rendering the notes 21 %, the conversion 18 %, the first
# commit 9 % (its pack 4 %), the place steps 5 %. The goal of 3 times is
# not met.
#
# Then a union of one family used as it is for its note instead of copied,
# the new notes found by hash, the held blobs in texts that never move, the
# small deflater's bits written four bytes at a time with its distance
# codes from a table, the built-in towns read only for places left without
# coordinates (every place of the file had one), and git's init, config,
# rev-parse, var and update-ref run without the look-up of the drivers
# (one process each instead of two: 8 git processes for a new vault instead
# of 16). 2 cores of a machine at load 9 to 17, ten alternating runs each,
# CPU of the command and its git children: 50,000 persons 10.15 s -> 9.24 s
# (medians), against BM_ImportFile/50000 2.65 and 2.51 s CPU in the same
# minutes: about 3.6 to 4.0 -> 3.6 times (the machine's noise is as large
# as the gain); 2,000 persons 0.78 s -> 0.56 s (medians of 5) against
# 82 ms. The same tree (3fe086ff) and notes. The goal of 3 times is not
# met: the kernel's creation of the 50,000 files (a third of the whole)
# and the conversion (which both sides count) are left, and most of the
# notes' rendering is the front matter's emitter.
#
# Then a date already in a common stored form is not read again when a note
# is rendered, and the pass lists and joins its notes' paths once and looks
# at a missing folder once instead of at each new note in it. 50,000
# persons, new vault, 2 cores of a machine at load 6.5 to 10.4, five
# alternating runs, medians: CPU 9.71 -> 8.99 s (wall 10.72 -> 10.44 s)
# against BM_ImportFile/50000 2.59 s in the same minutes: 3.75 -> 3.47
# times. The same tree (3fe086ff) and notes.
#
# Then the front matter's emitter writing each event as it comes (no
# record of every text to write afterwards; a document left to libyaml
# part way has its events taken back from the text written), the small
# deflater extending a repeat eight bytes at a time and putting a repeat's
# codes in one go, each new note's folder and name taken from its path's
# text. Samples of a perf profile of the whole command (50,000 persons, 2
# cores): the emitter 3.1 -> 2.6 %, the deflater 2.2 -> 1.8 %, path
# splitting 0.47 -> 0.40 %: about one point of the command, below this
# machine's noise at load 9 to 14 (five alternating runs, CPU medians:
# 9.50 s before, 9.65 s after; BM_ImportFile/50000 2.11 s CPU in the same
# minutes, about 4.5 times). The same tree (3fe086ff), the same notes and
# with fixed dates the same pack byte for byte. This script right after, at
# load 10 to 11: CPU 7.88 / 8.45 / 8.56 s. The goal of 3 times is not met:
# the kernel's creation and writing of the 50,000 files is about 30 % of the
# command, the notes' relation lists and link texts about 8 %, page faults
# of memory touched once about 7 %.
#
# Then the new notes created and written on a thread of their own behind
# the rendering (one at a time, in the order given, so that a cut pass
# still leaves at most one note short), and a new vault's blobs named and
# compressed as they are kept, by the rendering thread while the writer
# catches up, so that the first commit only joins their pack entries.
# 50,000 persons, new vault, cores 4,5 of a machine at load 9 to 13, five
# alternating runs, medians: wall 9.25 -> 7.78 s, CPU 8.18 -> 7.62 s,
# against BM_ImportFile/50000 2.21 s CPU (median of 5, the same minutes):
# wall 4.2 -> 3.5 times, CPU 3.7 -> 3.45 times. The same tree (3fe086ff),
# the same notes and, with fixed dates, the same pack. This script right
# after, at load 12 to 14.5: CPU 8.71 / 8.78 / 9.13 s, wall 10.39 / 8.29 /
# 9.53 s. Where the wall time goes now: the conversion 2.2 s on one
# thread; the writing 2.6 s with both cores busy (the kernel's creation of
# the files on one, the notes' rendering on the other); the one flush
# about 1 s of waiting for the disk; the commit 0.45 s. The goal of 3
# times is not met.
#
# Then the file system flushed by a thread of its own every 4,096 new notes
# while the rest are written (the kernel's write-back waits half a minute
# or more here, so the pass's one flush at its end used to wait a second
# or more for all of them, more when other programs had written much), the
# first commit made ready in memory while the last flush runs and recorded
# after it, its walk looking at the notes on two threads, the written notes
# put in the blob stream while the writer catches up, and the pass's paths
# listed without a path object per note. 50,000 persons, new vault, cores
# 4,5, two series of five alternating runs, medians, wall / CPU: at load 9
# to 20, 7.62 / 8.10 s -> 6.61 / 8.23 s against BM_ImportFile/50000 2.31
# and 1.99 s before and after; at load 4 to 11, 6.96 / 7.15 s -> 6.09 /
# 7.58 s against 2.42 and 1.94 s: wall about 3.2 -> 2.8 times the
# in-process import, CPU 3.3 -> 3.5 times (the flushing thread's write-back
# is counted as the command's now; the kernel's own was not). The same
# tree (3fe086ff), notes and, with fixed dates, pack, index entries and ref
# logs. Where the wall time goes now: the conversion about 1.8 to 2.7 s on
# one thread; 0.55 s of preparing before the first note (the place steps,
# the paths, the journal, the titles); the writing about 2.45 s, bounded by
# the kernel's creation of the files in one folder (the rendering is done
# 0.8 s before the writer); the commit about 0.6 s; the counters, the
# tree's release and the exit about 0.25 s.
#
# Then each new note's name looked up once before the first note is made,
# while its folder is still empty: the kernel then knows the name is free,
# and creating the file no longer searches a folder of tens of thousands of
# entries for it first (about a fifth of the writer's time). 50,000 persons,
# new vault, cores 6,7, two series of five alternating runs, medians, wall /
# CPU: at load 9 to 14, 6.83 / 8.01 s -> 5.71 / 7.33 s; at load 4 to 11,
# 6.32 / 8.17 s -> 5.51 / 6.95 s; against BM_ImportFile/50000 1.63 and
# 1.59 s in the same minutes: wall about 4.0 -> 3.5 times. The same tree
# (3fe086ff), notes, pack, ref logs and index entries. The writer's thread
# now takes about 2.0 s of CPU instead of 2.7 (0.2 s of it the look-ups);
# the rest is the kernel's: each name's insertion into the folder (ext4
# searching a directory block for room), the inode, the write. The writer
# still ends 0.4 to 0.9 s after the rendering, and the first commit's
# preparation after it (about 0.35 s: the walk 0.15 s, the pack 0.12 s) is
# now longer than the last flush, which the flushing thread keeps short.
#
# Then the first commit's walk looking at each note by its name in its open
# folder, the pass's files found in a flat table, the index's entries
# sorted by their paths' first sixteen bytes held as numbers, the pack kept
# in pieces (the entries made while the notes were written hashed and
# written where they are: no 25 MB text in memory touched for the first
# time), and the notes given put in the blob stream while the writer
# catches up instead of after it; the periodic flush begun no more once
# fewer than its cadence of notes are left (the writer's end waited 0 to
# 0.1 s for one). A timing build, 50,000 persons, cores
# 6,7, load 9 to 12: preparing the first commit 0.38 to 0.44 s -> 0.26 to
# 0.33 s (its pack 0.13 to 0.17 -> 0.075 s, the sort and trees 0.05 to
# 0.09 -> 0.025 to 0.04 s). The whole command, ten alternating runs of the
# old and new tool (load 4.7 to 20): wall medians 6.02 -> 6.15 s, CPU 7.37
# -> 7.52 s, against BM_ImportFile/50000 2.13 and 2.15 s (two series of
# five); a third series with the flush change too (load 3 to 10): wall
# 5.66 -> 5.66 s, CPU 7.41 -> 7.45 s, BM_ImportFile/50000 2.09 s (2.7
# times). The change is below this machine's spread (4.4 to 7.3 s for one
# binary); the writer's end to the command's end went 0.7 to 1.0 s -> 0.6
# to 0.72 s in the timing build. The same tree (ca1e02c4), notes, pack, index entries, ref logs.
# Tried and taken back: looking the new names up on a thread beside the
# writer (both take the folder's lock: the writing took 0.4 to 0.8 s
# longer).
#
# Then small files: a new vault's first commit made by the program itself
# from its first note on (with counters.toml below 200 notes, as git's add
# and commit of a small pass always took it), not by git's add, diff, add,
# commit and count-objects (ten git processes, each with its look-up of the
# drivers); the identity settings read in one git run and set beside the
# conversion and the writing once the opening is done. Files exported from
# the synthetic vault at 42 and 2,157 persons, cores 6,7, alternating runs
# of the old and new tool, wall medians (min-max): at load 8 to 9, 42
# persons 0.18 s (0.16-0.20) -> 0.09 s (0.08-0.10), CPU 0.17 -> 0.10 s
# (seven runs); 2,157 persons 0.26 s (0.21-0.38) -> 0.25 s (0.21-0.52),
# CPU 0.33 -> 0.32 s (eleven runs); at load 34 to 35, 42 persons 0.30 ->
# 0.15 s. The same notes, tree, commit (with fixed dates), refs and logs;
# a small vault's objects now in one pack where git left them loose, and
# its index without git's cache of trees, as a large one's already was.
# Where the 2,157 persons' 0.25 s goes now (a timing build, quiet
# machine): 30 ms to start the tool (loading its 80 libraries, Qt's among
# them), the conversion 80 ms (the opening and git init beside it), the
# rendering 55 ms, then 50 ms waiting for the writer, which the kernel's
# creation of each file in the persons' folder bounds (about 40 us each),
# the flush and the commit 15 ms. The goal of 0.24 s is met only on a
# quiet machine.
#
# Then the writer's flushing thread begun after 1,024 notes instead of
# 4,096 (its cadence doubling up to 4,096), so that a pass of a couple of
# thousand notes no longer waits 45 to 50 ms for one flush at its end; the
# built-in town and region tables read beside the conversion (two streams
# side by side) when the file gives coordinates to under a third of its
# places, and the region and county names kept for the batch's texts alone
# (about 0.1 s of unordered maps for all 90,000 rows before); the
# program's texts read beside the conversion; the import command ending
# with _Exit once its files are written and flushed (no destructors of
# the tables at exit). Files exported from the synthetic vault (42 and
# 2,157 persons, and copies without their MAP coordinates), cores 6,7,
# alternating runs of the old and new tool, each into a fresh folder,
# wall medians (min-max), CPU medians:
#   at load 6.5: 2,157 persons 0.263 s (0.217-0.282) -> 0.236 s (0.215-0.263)
#                (nine runs); 42 persons 0.131 -> 0.112 s
#   at load 8.4 to 9.5 (nine runs each):
#     2,157 persons             0.272 s (0.253-0.310) -> 0.248 s (0.220-0.274), CPU 0.34 -> 0.34 s
#     2,157 without coordinates 0.439 s (0.352-0.479) -> 0.308 s (0.274-0.382), CPU 0.53 -> 0.49 s
#     42 persons                0.107 s (0.091-0.115) -> 0.107 s (0.086-0.116), CPU 0.107 -> 0.102 s
#     42 without coordinates    0.311 s (0.294-0.325) -> 0.189 s (0.173-0.209), CPU 0.31 -> 0.24 s
#   at load 2.2 to 3.2 (eleven runs each):
#     2,157 persons             0.250 s (0.219-0.272) -> 0.240 s (0.183-0.257), CPU 0.32 -> 0.32 s
#     2,157 without coordinates 0.440 s (0.390-0.456) -> 0.293 s (0.248-0.320), CPU 0.54 -> 0.46 s
#     42 persons                0.110 s (0.103-0.115) -> 0.110 s (0.087-0.118), CPU 0.111 -> 0.104 s
#     42 without coordinates    0.299 s (0.269-0.313) -> 0.169 s (0.155-0.194), CPU 0.30 -> 0.21 s
# The goal of 0.24 s for the 2,157 persons is met at loads up to about 6.5,
# not at 8 to 9; the 42 persons' file with its coordinates gained nothing
# measurable (its time is the loader, git init and git's runs at the end).
# The same notes, tree, index entries, commit messages, pack (made in the
# same second) and output, with and without the tables' answers (a copy
# with real place names: 115 of 200 places placed). Where the 2,157
# persons' time goes now (a timing build): 28 ms before main (the loader:
# Qt's GUI and widget libraries, which only other commands use, about 12
# of them), the conversion 55 ms beside git init,
# the place steps 10 ms, the rendering 60 ms, the place notes 20 ms, then
# about 60 ms of the pass's end (git's identity run, the first commit
# made ready, git update-ref) of which the flush is now 3 to 15 ms.
#
# Then the pass's flushes narrowed to its own files: no syncfs of the whole
# file system (which also waited for every other program's writes), but
# the write-back of its notes begun along the way and, at the end, each
# file flushed (16 side by side) and then each folder up to the vault's.
# Under strace, 2,000 persons: 2 syncfs -> 0 syncfs, 2,075 fsync, 2,050
# sync_file_range. Wall time of the import command on ext4 of a virtual
# disk, a machine at load 20 to 27, alternating runs (sorted):
#   2,000 persons, nothing else writing:
#     syncfs 0.31 0.32 0.35 0.42 0.51 0.55 -> own files 0.41 0.42 0.44 0.51 0.54 0.57
#   2,000 persons beside a 400 MB write of another program (dd):
#     syncfs 0.95 1.10 1.21 1.45 -> own files (8 side by side) 0.52 1.18 1.18 1.20
#   20,000 persons, nothing else writing:
#     syncfs 2.05 1.88 -> own files 2.85 4.21 (sys 1.2-1.4 -> 2.2-2.7 s)
# Each file's flush makes the disk flush its cache: with nothing else
# writing, one flush of the file system is cheaper, and more so the more
# files; the import no longer waits for other programs' writes.
#
#   bench/import_command_bench.sh <build folder> [persons ...]   (default: 2000 50000)
# CORVANE_BENCH_CORES names the two cores (default 0,1).
set -eu
cores=${CORVANE_BENCH_CORES:-0,1}
build=${1:?usage: import_command_bench.sh <build folder> [persons ...]}
shift
[ $# -gt 0 ] || set -- 2000 50000
tool="$build/apps/vault-tool/corvane-vault-tool"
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
    taskset -c "$cores" /usr/bin/time -f "%e %U %S" -o "$work/time" "$tool" import "$work/export-$persons.ged" \
      "$work/vault-$persons" >/dev/null
    read -r wall user sys <"$work/time"
    # A repack git left running in the background belongs to the command.
    while [ -e "$work/vault-$persons/.git/gc.pid" ]; do sleep 0.1; done
    loose=$(find "$work/vault-$persons/.git/objects" -type f -path '*/objects/??/*' | wc -l)
    echo "$persons persons, round $round: wall $wall s, CPU $(awk "BEGIN { print $user + $sys }") s (user $user, sys $sys)," \
      "$(git -C "$work/vault-$persons" rev-list --count HEAD) commit, $loose loose objects," \
      "tree $(git -C "$work/vault-$persons" rev-parse --short HEAD^{tree})"
  done
done

# A later pass over a whole vault: the largest file replacing the notes of
# a vault of 2,000 persons, timed until any repack git started has ended.
largest=$(for persons in "$@"; do echo "$persons"; done | sort -n | tail -1)
"$tool" generate "$work/small-source" 2000 >/dev/null
"$tool" export "$work/small-source" "$work/small.ged" --keep-living >/dev/null
"$tool" import "$work/small.ged" "$work/small-base" >/dev/null
for round in 1 2 3; do
  rm -rf "$work/small"
  cp -a "$work/small-base" "$work/small"
  sync
  taskset -c "$cores" /usr/bin/time -f "%e %U %S" -o "$work/time" sh -c \
    "\"\$0\" import \"\$1\" \"\$2\" --replace --force >/dev/null && sleep 0.5 && while [ -e \"\$2/.git/gc.pid\" ]; do sleep 0.1; done" \
    "$tool" "$work/export-$largest.ged" "$work/small"
  read -r wall user sys <"$work/time"
  loose=$(find "$work/small/.git/objects" -type f -path '*/objects/??/*' | wc -l)
  echo "$largest persons replacing 2000, round $round: wall $wall s (repack included), CPU $(awk "BEGIN { print $user + $sys }") s," \
    "$loose loose objects"
done
