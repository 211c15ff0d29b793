// The static site export against its floor, on the 10,000-person synthetic
// vault: the whole export (privacy view, composing, writing) should take at
// most 1.5 x the time to write the same files' bytes into a fresh folder,
// and composing alone at most 0.5 x the vault's load time.
//
//   corvane-site-bench [--persons=N] [--runs=N] [--compose-only=N [--threads=T] [--fresh-views=1]]
//
// "compose" is composing as the export composes: each page handed over as
// it is made, on the threads the export uses, none kept ("into files" keeps
// each in a SiteFile, as build_site_files does for the floor's files).
// --compose-only=N: only composes, N times on one thread (on T with
// --threads=T), and prints each run's time and CPU time (for a profiler's
// eye on the composing alone). CPU is the process's, as for "compose":
// a compose "on one thread" still names its pages and works out the
// trees' steps on threads of their own; the calling thread's share is
// printed beside it. --fresh-views=1: each compose on a privacy view made
// just before it, as the export and the whole bench compose, rather than
// on one view the last compose left in the caches.
// Single-threaded; run it under taskset with two cores, as the export job
// shares the machine with the window. The vault is the benches' shared one
// under the temporary folder (generated when missing).
//
// On 2 cores at load 13 to 21, medians of 5 alternating runs of one export
// each, before and after new files were written unnamed and then linked:
// export 2,984 -> 2,495 ms against a floor of 692 -> 648 ms (4.1 -> 3.9
// times, the goal of 1.5 still missed: composing is 1.5 s of it).
// Before and after the trees of one export shared one graph index (load
// 19-20, medians of 3, one run each): compose 1,659 -> 990 ms (without trees
// 187 -> 121 ms), export / floor 3.61 -> 2.98, compose / load 2.82 -> 2.63.
// With the pages written on a thread of their own while the next ones are
// composed (through a queue of 32, so few pages are held at once), at load
// 19-24, medians of 3: export 2,820 ms against compose 2,742 ms and a floor
// of 1,483 ms, export / floor 1.90 (the writing is hidden behind the
// composing; what is left above 1.5 is composing the mini-trees, 2.5 s of
// the 2.7 s at this load), the same 87,294,476 bytes; a later run at load
// 20-23: export 1,361 ms, compose 1,147 ms, floor 787 ms, 1.73.
// With the person pages composed on up to four threads (two under taskset),
// pages made by an exclusive create where nothing stands and each page
// link made once per export, one binary of each alternating, medians of 3,
// at load 18-44 (other helpers compiling on every core, cores 0 and 1
// among them, so the threads rarely had a core each): export / floor
// 3.45/3.62/3.42/3.02 -> 2.21/2.97/2.92/2.52; compose 1,017/837/841/963 ->
// 601/1,262/1,052/1,333 ms (on one thread 727-940 ms, once 3,795); the
// export without trees 852-1,185 ms against floors of 575-939 ms (about
// 1.5 x: the writing alone nearly spends the goal). The same files, byte
// for byte, on the 10k, 2k and example vaults.
// With each person's card made once per export (TreeCardTemplates), each
// card's link asked as it is drawn instead of a map per tree, and the SVG
// writer's numbers, plain texts and short names written in one piece:
// one binary of each alternating, medians of 5, load 20-28 (cores 0 and 1
// shared with other builds throughout): compose on one thread, CPU,
// 766/687 -> 783/697 ms (no change visible at this load; the profile had
// the card texts, the link maps and the number writing at about 2, 5 and
// 4 % of the export each); export / floor 2.13/2.04 -> 2.35/1.84, compose
// / load 1.09/2.17 -> 2.41/1.22 (the load itself swung 190-700 ms). The
// export's CPU is 1.5-1.8 s against a floor's 0.5-0.7 s plus a compose of
// 0.7-0.8 s: it runs on about one core at this load. The same files.
// The whole `corvane-vault-tool site` on this vault (its load included)
// against `cp -r` of its output, both under taskset -c 0,1, five pairs at
// load 27: 3,155/2,492/3,574/2,877/2,389 ms against 1,710/1,911/1,451/
// 1,486/1,333 ms, 1.30-2.46 x, median 1.84 x.
// With each person page written by the thread that composed it, from one
// text that thread reuses (no writer thread, no hand-over queue, no page
// freed on another thread) and each person's name and link markup made once
// per export: the `site` command against `cp -r`, five alternating pairs at
// load 14-15: 1,460 -> 1,299 ms (CPU 2,313 -> 2,221 ms), 2.07 -> 1.91 x.
// This bench at load 11-14 (cores 0 and 1 shared with other benches, the
// export's CPU about equal to its wall time): export / floor 2.43 -> 2.67,
// compose / load 1.86 -> 2.34, one-thread compose CPU 878 -> 1,064 ms in
// five pairs, then 806/564 -> 805/787 ms in two more at load 9: no change
// readable at these loads; the mini-trees' layout and SVG are four fifths
// of composing, the pages' own text about a sixth.
// With the site's cards holding only what the image draws (and each
// card's long-name flag kept) and the image written straight into the
// page's text: five alternating pairs at load 2.3-2.5, export / floor
// 1.30 -> 1.37, compose / load 2.19 -> 1.97, one-thread compose CPU
// 670 -> 596 ms; the `site` command against `cp -r` at load 3.8-4.1:
// 1,430 -> 1,310 ms (CPU 2,410 -> 2,340 ms) against 0.80 -> 0.73 s.
// With each person's card written once per export with its numbers left
// out (only the numbers written on each page), the mini-trees' cards left
// blank but for their places, the pages' fixed texts looked up once and
// the graph's marriage dates read once: five alternating pairs at load
// 12-14, one-thread compose CPU 911 -> 744 ms, export CPU 1,572 -> 1,370
// ms, export / floor 1.32 -> 1.14, compose / load 1.87 -> 1.82 (the load
// itself 231-509 ms); the `site` command against `cp -r` of its output,
// five alternating pairs at load 12-13: 2.06 -> 1.71 x (wall, medians).
// With each person's descent and ascent steps worked out once per export
// (kept by the drawn card set), the image's kept cards and lines written
// straight into the page's storage with their numbers from a per-thread
// memo of the last texts written, each card's page link kept opened and
// escaped beside its card once per export, and the couple lanes' rows in
// one sorted list: one one-thread compose under callgrind 2.11 -> 1.33 G
// instructions (0.1 G of both the date words read at the first use);
// five alternating runs at load 8.6-13.6 (a full test run on the other
// cores), medians: one-thread compose CPU 723 -> 380 ms, compose 562 ->
// 333 ms against loads of 224 / 174 ms, compose / load 2.55 -> 1.63,
// export / floor 1.45 -> 1.08 (export CPU 1,514 -> 1,211 ms). The same
// files, byte for byte, on the 10k, 2k and example vaults. The `site`
// command on this vault against `cp -r` of its output, five alternating
// pairs at load 10.7-12.0 (wall): 1.56 -> 1.30 x (medians of the pairs).
// With a helper making pages on (held, up to 8 MB) while the first files
// are made instead of waiting for them, the index's rows sorted by their
// places on a key's first bytes, the pages' frame, headings and labels
// escaped once per export, children sorted on a year read once each and
// "compose" timed as the export composes (before: build_site_files, which
// copied each page into a SiteFile): five alternating runs at load 6-12,
// medians: compose 279 -> 201 ms (into files as before: 254 ms; CPU 372 ms
// on two cores, both busy), without trees 115 -> 49 ms, one-thread compose
// CPU 399 -> 339 ms, loads 186 / 178 ms, compose / load 1.51 -> 1.13,
// export / floor 1.10 -> 1.08. Under callgrind, per compose on one thread:
// the pages' own text 99 -> 61 M instructions, the index's rows 77 -> 34 M,
// the page links 26 -> 22 M. The `site` command against `cp -r` of its
// output, five alternating pairs at load 9-11: 1.38 -> 1.22 x (medians).
// With a tree's card ids read where its layout keeps them (no strings
// copied per tree), the focus card written from its person's kept card,
// the lines of one link sharing their parent's and bus's numbers, a kept
// card's rows' numbers made once per image and its texts copied in steps
// of 16 bytes, and the kept cards' texts made without an append per piece:
// one compose on one thread under callgrind 678 -> 639 M instructions
// (the image 217 -> 204 M, the trees' layout step 307 -> 294 M, the
// provider's bind 70 -> 59 M); five alternating runs at load 8-12,
// medians: compose 201 -> 175 ms (CPU 364 -> 309 ms) against loads of
// 200 / 203 ms, compose / load 1.07 -> 0.86, one-thread CPU 285 -> 259
// ms; at load 7-10 another five: compose 184 -> 160 ms. The same files.
// With a kept card's row numbers written with the fixed texts between
// them (one copy per row run instead of a number and a text each), its
// corner x and middle written once per column of the image, and a
// couple's label lines written as they are worked out (no lists per
// connector): one compose on one thread under callgrind 491 -> 470 M
// instructions (the image 202 -> 178 M, the kept cards 111 -> 95 M);
// --compose-only=7 alternating, 4-5 rounds each at load 3.6-3.8: on two
// threads compose 115 -> 103 ms (CPU 199 -> 183 ms, medians of 28), on one
// thread CPU 182 -> 182 ms (no change readable); five alternating runs of
// the whole bench at load 3.7-6.0: compose 145 -> 128 ms, CPU 267 -> 228
// ms, compose / load 0.91 -> 0.86 (the load itself 127-216 ms). The same
// files, byte for byte, on the 10k, 2k and example vaults.
// With each tree laid out again into what an earlier tree of the export
// left (spares kept by the export, taken back first by the thread that
// let them go), the kept cards' rows and columns and the links' starts
// written once per thread for all its images, and a kept link copied in
// steps: one compose on the calling thread under callgrind 442 -> 397 M
// instructions (the image 176 -> 144 M, the kept cards 93 -> 68 M, the
// trees' layout 147 -> 135 M; the binding's share, 32-47 M, swings with
// how TBB splits the cards between threads); five alternating runs at
// load 9-11, medians: compose 165 -> 164 ms, CPU 283 -> 246 ms, loads
// 153 / 139 ms (an earlier five at load 9-11: compose 135 -> 127 ms, CPU
// 230 -> 212 ms). The helper thread's pages are not dearer in CPU:
// sampled per thread over eight composes, image / layout is 1.27 on it
// against 1.23 on the calling thread, and it runs 88-97 % of its life;
// its pages' wall times also count the time its core served the naming
// and steps threads. The same files.
// With the persons of an export in one table (each found by one look-up,
// its page's stem and link, name and link markup in one block, made in
// runs on the pool), the page names taken in id order from the packed
// title pass with no map, the index's rows written into one block and
// sorted by the ranks of their names' keys, a person page's frame,
// headings and tree block opening made once per export, and texts that
// need no escape copied whole: one compose on one thread under callgrind,
// all threads counted, 541 -> 482 M instructions (naming 65 -> 42 M, the
// index's rows 34 -> 21 M, the pages' own text and frame 65 -> 47 M);
// five alternating runs at load 12-22, medians: compose 160 -> 130 ms
// (CPU 265 -> 225 ms), against the ten runs' load (median 161 ms, spread
// 124-266 ms) 1.00 -> 0.81. The same files, byte for byte, on the 10k, 2k
// and example vaults and two vaults of namesakes and hostile names.
// Where a compose on two threads spends its time (cores 6,7, load 9-18):
// it holds no more than each thread's page and what a helper makes while
// the first files are made (pages of ~8.7 KB; only "into files" keeps all
// 87 MB), so memory is not what it waits on: 1,100-1,500 page faults per
// compose after the first (3,600 in the first: 14 MB), system time 5 ms
// of 168 ms CPU. Sampled per thread, both cores are busy (1.96 cores over
// the compose at load 9): the head before the first page (the provider's
// index, cards and steps beside the page names and the index's rows) is
// about a fifth of the wall time and a third of the CPU, the pages the
// rest, the teardown and the last page's straggle 1-2 ms. A shorter wall
// time needs less work, not more overlap.
// With each thread taking runs of 32 neighbouring pages instead of one
// page at a time (their mini-trees share cards and the thread's kept
// layout and numbers): 24 alternating rounds of five --compose-only
// composes at load 10-12, medians of 120: compose 103.5 -> 97.1 ms, CPU
// 193 -> 181 ms; five alternating runs of the whole bench at load 9-14,
// medians: compose 121.7 -> 109.6 ms (CPU 217 -> 206 ms), compose / load
// 0.81 -> 0.74, export / floor 0.84 -> 0.88. The same files.
// Twenty more rounds of the old and new binaries at load 12, medians of
// 100: compose 115.3 -> 108.9 ms, CPU 209 -> 196 ms. The `site` command
// on this vault, eleven alternating pairs at load 9-12.5: 0.75 -> 0.77 s
// (wall, medians; the runs spread 0.57-1.01 s): no readable change.
// With the mini-trees' kept cards written in runs (one bounded write per
// run, room for the longest kept card each, the rows' and columns' texts
// looked up with the thread's memo in hand), the columns kept for one
// card width, two-point connectors, link starts and each child's line
// after them kept per thread by the values they were made of, the
// writer's small copies always inlined: one compose on one thread under
// callgrind, the image 144 -> 114 M instructions, the whole compose
// 373 -> 342 M (measured with each tree's share count kept in a block of
// its thread's as well, since dropped: one allocation per tree, too small
// to read on the clock for what it asked). (Memos twice as
// large gave 106 M, but the binaries' thread storage grew from 194 to
// 470 KB and the trees' layout bench, untouched, ran 20-40 % slower:
// they stay at 253 KB.) On the clock
// nothing readable at load 8-17 (other helpers building on every core):
// --compose-only alternating, five rounds at load 8.6-8.9, medians: on
// two threads 110.3 -> 112.4 ms (CPU 206 -> 210 ms), on one thread CPU
// 140 -> 125 ms; five alternating runs of the whole bench at load 9.6-13.7:
// compose 93.6 -> 103.7 ms, its "without trees", untouched, swinging
// 16-38 ms. The same files, byte for byte, on the 10k, 2k and example
// vaults and a vault of hostile names, each with default options,
// --year 2025 and --gens 3 --no-privacy.
// Where a compose on two threads spends its time (per-thread timestamps
// of each phase, temporary; cores 6,7, load 7-20): the one-thread
// compose's CPU printed before was the calling thread's alone, while such
// a compose still names its pages and works out the trees' steps on
// threads of their own. Counted for the whole process, one thread and
// two cost alike: 154 and 158 ms (medians of 40 composes each,
// alternating, load 7-9; the calling thread's share on one thread 109 ms),
// so going parallel adds about 3 % of CPU, not a third. Both cores are
// busy throughout: 1.7-2.0 cores over the head before the first page
// (21-30 ms at load 10: the page names, 19-25 ms, then the kept links,
// 2-3 ms, beside the provider's index, cards and steps), 1.8-2.0 over the
// pages; the last claim straggles under 0.3 ms, the helper's join and the
// teardown take 1.3-2 ms. Sampled, TBB's workers spin for 0.2 % of the
// CPU. A compose is bound by its CPU: a shorter one needs less work.
// What both threads wrote on every page was the export's list of spare
// trees behind one lock, taken and given back once per page; each thread
// now keeps its spares in a slot of its own, and the export writes a page
// without the lock its writing threads share once the pages' folder is
// ready. --compose-only on two threads, alternating, medians of 40 at
// load 7-9: 95.8 -> 84.7 ms (CPU 178 -> 158 ms); of 50 at load 6.6-7.1:
// 117.8 -> 113.3 ms (CPU 216 -> 199 ms); of 50 at load 9-9.7: 88.0 ->
// 84.2 ms (CPU 155 -> 153 ms). Five alternating runs of
// the whole bench at load 9-13: compose 96.9 -> 100.6 ms (CPU 185 -> 186
// ms), compose / load 0.70 -> 0.79 (the load, the same code in both,
// 145 -> 119 ms), export / floor 0.88 -> 0.85: no change readable there.
// The `site` command on this vault, seven alternating pairs at load 10:
// 0.85 -> 0.86 s (medians). The same files.
// Where the same binary's swings come from (cores 6,7, load 7-18, per
// phase timestamps and the scheduler's own record, both temporary): in
// some series a third to a half of the composes ran on one core's worth
// of time, the two page threads taking turns on one core while the other
// idled for 40-60 ms (a thread started or woken while every core is busy
// stays where it was put; the head's naming and steps threads end soon
// after the page threads begin). The page threads now step aside for a
// moment when they find an earlier one on their core, and are put on the
// idle one when woken. The rest of the swing is the CPU itself, 100-200
// ms per compose for the same instructions as the machine's load moves.
// It is not the pages' memory: each thread writes its pages into one text
// it keeps, the callback reads a page where it was written (no copy), and
// only the pages a helper makes before the first files are handed (about
// a hundred, under a megabyte) are fresh; about 1,100 page faults a
// compose. Under callgrind's cache model with a 4 MB last level, the
// calling thread of a one-thread compose misses about 0.8 M lines: the
// kept cards the images copy 155 k, the layout 95 k, the pages' own text
// (the persons read) 120 k, the provider's tables made at the head 325 k,
// taking them apart 70 k. The index's rows are now made by the caller with
// the first files while a helper makes pages, and the trees' steps begin
// right after the graph's index instead of after the cards: the head
// before the first page is then about its CPU over two cores (about 40
// ms of CPU in 20-23 ms at load 7-10), the page names its longest chain.
// Instructions per compose on two threads: 2,966.9 -> 2,972.8 M for three
// (+0.6 %, the pool's scheduling). --compose-only=8 on two threads, six
// alternating rounds each, three series at load 9-10: medians 92.8 ->
// 98.6, 90.4 -> 86.8, 69.1 -> 73.3 ms (CPU 168 -> 180, 166 -> 166, 134 ->
// 141 ms); composes on less than 1.6 cores 4 -> 4, 7 -> 0, 2 -> 0 of 48.
// Five alternating runs of the whole bench at load 10-18: compose 89.0
// -> 83.6 ms, compose / load 0.68 -> 0.71, export / floor 0.90 -> 0.80;
// the `site` command on this vault, seven pairs at load 9-10: 0.69 ->
// 0.65 s. No change readable beyond the swing; the same files.
// Where the wall time of a compose on two threads goes around its pages
// (per-thread timestamps of each phase, temporary; cores 12,13, load 3-7):
// the head before the first page is 15-25 ms at 1.4-1.8 cores, bound by
// its CPU (the page names, the provider's cards and the trees' steps all
// end within a millisecond or two of one another, three threads or more
// on the two cores throughout); the last claims straggle under 0.1 ms.
// What followed the last page was serial: the helper's end (its thread's
// memory given back, 0.4-1.3 ms), then, once joined, the composer taken
// apart (0.5-1 ms: the provider's tables 0.4-0.8 ms, its cards most of
// them, the table of persons 0.15 ms) with the other core idle. The
// composer now goes as soon as every page is handed over, while the
// helpers end: from the last page to the return 1.2-2.0 -> 0.6-1.6 ms.
// Instructions per compose alike: on one thread 266.98 -> 266.96 M, on
// two 269.56 -> 269.49 M. On the clock, at load 6-15, nothing readable:
// --compose-only=8 on two threads, eight alternating rounds, medians of
// 64: 47.8 -> 51.9 ms (CPU 92.5 -> 96.8 ms) at load 6-7, 59.3 -> 57.1 ms
// (CPU 102.4 -> 104.3 ms) at load 9-10, one binary's rounds swinging by
// 20 ms and more; five alternating runs of the whole bench at load 6-15:
// compose 77.6 -> 83.4 ms, compose / load 0.61 -> 0.60. The same files.
// Where the head's wall time goes once more (per-thread timestamps with
// each thread's core and the process's CPU at each, temporary; cores 6,7,
// load 6-15, other processes' tests on those cores too): to both threads
// making pages 10-16 ms at 1.4-1.6 cores. Its idle lies where the caller,
// its cards kept, waits for the page names while the naming thread shares
// the other core with the steps' thread: 3-7 ms at 1.0-1.1 cores in most
// composes. Tried and dropped, medians of 48 alternating composes each:
// the names' table made by the caller when it came first and the index's
// rows by the naming thread when it was free: head 10.0 -> 11.4 ms, both
// threads on pages 13.2 -> 13.7 ms; the rows alone so: 9.7 -> 10.5 and
// 12.6 -> 12.6 ms (the work moves, the CPU it needs stays, and a caller
// left waiting for rows made late lost 3-5 ms); the naming thread stepping
// aside for 50 us when the caller waits: it was woken on its own core.
// The head stays bound by its CPU. With the title pass numbering a base no
// candidate numbers without looking its numbered titles up or keeping them
// in its table (packed candidates tell whether any ends in a digit), and
// its numbered titles written into shared blocks: the page names' title
// pass 5.93 -> 4.42 M instructions per compose (the load's 4.98 -> 4.91 M),
// the compose's total within its swing (235.1-235.4 -> 233.0-235.1 M);
// --compose-only=8 on two threads, eight alternating rounds, medians of
// 64: 28.6 -> 28.8 ms (CPU 54.8 -> 54.5 ms) at load 14-15, 33.7 -> 30.9 ms
// (CPU 63.7 -> 59.5 ms) at load 12; five alternating runs of the whole
// bench at load 8-12: compose 40.8 -> 44.2 ms, compose / load 0.54 ->
// 0.58, one binary's runs swinging 35-51 ms. The same files.
// With the trees' index numbering persons by their ids' numbers (pages
// come in id order, so each page's tree reads its kin's cards and steps
// near one another instead of strewn by the map's hashing) and the cards'
// page links kept in blocks on the pool (they were asked on one thread
// while the other core idled): --compose-only alternating, 12 rounds of
// 10 on a busy host: median 45.5 -> 37.7 ms, CPU 84.0 -> 71.8 ms, the index
// order alone about half of it; ten alternating runs of the whole bench
// on a quiet machine (load 1.4-2): compose 41.9 -> 36.8 ms, compose / load
// 0.595 -> 0.555 (runs 0.49-0.67 -> 0.46-0.69). Tried and dropped: laying
// out a claim's trees before writing their pages (first-level instruction
// misses 4.35 -> 1.12 M a compose under callgrind, yet 2.5-5 % slower on
// the clock), the steps as a task group the caller helps with, -O3 on the
// layout, card and site units (no readable gain). The same files.
// With the page names' chain leaner (packed titles shared with the one
// before without a look-up, namesakes' numbers counted up, the persons put
// in id order by their numbers instead of a sort, the people table's
// places made once): the naming thread 17.4 -> 10.2 M instructions a
// compose; the provider's head (an index without the descendant walk's
// table, links written straight into their blocks) about -2.7 M; and the
// pages asking for the next persons' records and family lists while one
// is made (perf: the page's own text 6.3 -> 4.2 % of the samples, the
// children's birth years 2.7 -> 1 %). Ten alternating runs of the whole
// bench against the binary before the index order above, on a
// host whose speed moved the load from 94 to 106 ms: compose 59.5 -> 55.9
// ms, compose / load 0.623 -> 0.523 (runs 0.46-0.56). The same files.
// With the mini-trees asking for what they read next (the image its cards'
// records and links before it writes the lines, the passes the focus's,
// the parents' and the children's steps and entries), the provider's
// cards, birth years and links asking for the next persons' records, and
// an export's largest tables taken apart on both cores. Measured with each
// change switched on and off within one process at every other compose (a
// switch kept out of the code: alternating processes swing by a tenth),
// medians of 148-178 pairs: the trees' reads 0.963 and 0.952 of the time,
// the cards' and links' 0.988 / 0.982 and 0.989 / 0.990, the teardown
// 0.982 / 0.989. Alternating runs of the whole bench against the binary
// before, one series after another as the host's speed moved: compose /
// load 0.461 -> 0.427 (ten, load 42-44 ms), 0.472 -> 0.504 (twelve, right
// after a test run on every core), 0.560 -> 0.515 (twelve, load 86-90 ms),
// with the first two changes 0.493 -> 0.458 (twelve), with all three
// 0.481 -> 0.451 (twelve, load 60-66 ms, runs 0.35-0.52). Tried and
// dropped the same way: eight pages' trees laid out before their pages
// (1.007), the focus's kept card asked ahead (0.998), a column memo four
// times larger (0.974, 1.000, 1.000), the columns asked ahead (0.998), the
// next page's families (1.017), the grandchildren's steps (0.996), the
// steps' persons (1.006), trees holding no share of the export's tables
// (1.013); the allocator's large pages made the whole bench slower (0.488
// -> 0.584). The same files.
// Where the whole bench's composes differ from --compose-only's (per-phase
// timestamps, temporary; cores 0,1): the head before the first page takes
// 13-16 ms there against 5-7 ms on one view composed again or 6-8 ms on a
// fresh view each time (--fresh-views=1), the page names and the graph's
// marriage dates and birth years (the first passes over the view) two to
// three times as long; the pages themselves alike. Each of its composes
// takes 600-4,000 page faults (median about 1,200) against about 290 on
// one view, what the export before it freed having gone back to the
// system by then (mimalloc's delay of 25 ms); yet with freed memory kept
// for 5 s (MIMALLOC_DECOMMIT_DELAY=5000) ten alternating runs composed in
// 40.7 -> 41.0 ms: the faults are not what the head waits for.
// Counted since, the faults stayed with that delay (245-2,122 a compose):
// what made them was the run before's files, 87 MB of pages held through
// the next compose (much of it made on threads that had ended), so that
// its allocations found little freed memory to reuse. Now let go of
// before each run's view, as an export composes with no earlier site
// held: page faults a compose about 1,200 (466-1,994) -> 11-300 (the
// first compose about 3,000 either way); the same binary with the files
// let go of after or before the compose, alternating: compose / load
// 0.459 -> 0.440 (ten pairs, compose 36.4 -> 31.4 ms), 0.450 -> 0.410
// (sixteen, 23.5 -> 21.3 ms). The whole bench's composes are now those of
// --compose-only --fresh-views=1 at the same time (20.4, 22.9, 20.0 ms
// against medians of 20.2, 20.2, 19.4 ms). Alternating runs against the
// bench before: 0.484 -> 0.478 (twelve), 0.477 -> 0.431 (fourteen), with
// twelve other cores spinning 0.445 -> 0.382 (eight), during and after a
// full test run on the other cores 0.445 -> 0.388 (eight); twelve runs
// alone later, load 64 ms: median 0.465 (0.341-0.506). The composes on
// one thread and without trees run with no files held too (made again
// for the floor after them). Tried and dropped, in one process: trees
// holding no share of the export's tables, measured again, 0.994 (88
// pairs). A helper thread makes its pages 3-5 % slower than the caller
// (thread CPU per page, 3.2-3.7 us), too little to keep threads across
// composes for.
#include <algorithm>
#include <atomic>
#include <charconv>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include <fmt/format.h>
#include <sys/resource.h>
#include <time.h>
#include <unistd.h>

#include "load/vault_load.hpp"
#include "model/privacy.hpp"
#include "reports/site_export.hpp"
#include "reports/site_files.hpp"
#include "bench_timing.hpp"
#include "gui/views/tree/layout.hpp"
#include "gui/views/tree/site_cards.hpp"
#include "synthetic_vault.hpp"

namespace {

namespace fs = std::filesystem;
using namespace corvane;
using bench::Clock;
using bench::flag;
using bench::median;
using bench::ms_since;

// The floor: the same bytes into a fresh folder, one whole file after the other.
bool write_plain(const fs::path& folder, const std::vector<SiteFile>& files) {
  fs::create_directories(folder / "persons");
  for (const SiteFile& file : files) {
    std::FILE* f = std::fopen((folder / file.path).c_str(), "wb");
    if (!f) return false;
    bool ok = std::fwrite(file.contents.data(), 1, file.contents.size(), f) == file.contents.size();
    if (std::fclose(f) != 0 || !ok) return false;
  }
  return true;
}

// The process's CPU time (user and system, all threads) in milliseconds:
// beside the wall time it tells how much of an export waits.
double cpu_ms() {
  rusage usage{};
  ::getrusage(RUSAGE_SELF, &usage);
  auto ms = [](const timeval& t) { return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_usec) / 1e3; };
  return ms(usage.ru_utime) + ms(usage.ru_stime);
}

// This thread's CPU time in milliseconds: the calling thread's share of a
// compose, whatever else runs on the machine.
double thread_cpu_ms() {
  timespec t{};
  ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) / 1e6;
}

// Keeps a result from being optimised away.
volatile std::size_t g_kept = 0;
void benchmark_keep(std::size_t n) { g_kept = n; }

// Composes the site as the export does (each page handed over as it is
// made, on `threads` threads, none kept) and gives its bytes.
std::size_t compose_as_made(const FamilyTree& view, const SiteOptions& options, const SiteTreeCards* cards,
                            std::size_t threads = 0) {
  std::atomic<std::size_t> bytes{0};
  build_site_files_as_made(
      view, options, cards,
      [&](SiteFile&& file) {
        bytes += file.contents.size();
        return true;
      },
      [&](std::size_t, const std::string&, std::string_view page) {
        bytes.fetch_add(page.size(), std::memory_order_relaxed);
        return true;
      },
      threads);
  return bytes.load();
}

}  // namespace

int main(int argc, char** argv) {
  const std::size_t persons = flag(argc, argv, "--persons=", 10000);
  const std::size_t runs = std::max<std::size_t>(1, flag(argc, argv, "--runs=", 5));
  const fs::path vault = bench::bench_vault(persons);
  const fs::path scratch = fs::temp_directory_path() / fmt::format("corvane-site-bench-{}", ::getpid());

  auto [tree, load_ms] = bench::timed_vault_loads(vault, runs);
  const std::int32_t year = *privacy_reference_year(true);
  SiteOptions options{"Bench family", std::nullopt, 2};
  // The real tree pictures: the family tree's layout and SVG writer.
  ui::start_offscreen_tree_platform();
  const std::shared_ptr<const SiteTreeCards> tree_cards = ui::site_tree_cards();

  if (const std::size_t only = flag(argc, argv, "--compose-only=", 0); only > 0) {
    SharedTree view = build_privacy_view(tree, year);
    const std::size_t threads = std::max<std::size_t>(1, flag(argc, argv, "--threads=", 1));
    const bool fresh = flag(argc, argv, "--fresh-views=", 0) != 0;
    for (std::size_t i = 0; i < only; ++i) {
      // As the export composes: on a view made just before, not one the
      // last compose left in the caches.
      if (fresh && i > 0) {
        view.reset();
        view = build_privacy_view(tree, year);
      }
      const double cpu_start = cpu_ms();
      const double thread_start = thread_cpu_ms();
      const auto start = Clock::now();
      benchmark_keep(compose_as_made(*view, options, tree_cards.get(), threads));
      const double wall = ms_since(start);
      fmt::print("compose on {} thread(s)  {:.1f} ms  CPU {:.1f} ms (this thread {:.1f} ms)\n", threads, wall,
                 cpu_ms() - cpu_start, thread_cpu_ms() - thread_start);
    }
    return 0;
  }

  std::vector<double> views;
  std::vector<double> composes;
  std::vector<double> compose_cpus;
  std::vector<double> file_composes;
  std::vector<SiteFile> files;
  std::size_t made_bytes = 0;
  for (std::size_t i = 0; i < runs; ++i) {
    // The run before's files go first: an export composes with no earlier
    // site held. Held, its 87 MB (much of it made on threads that have
    // ended) left each compose to fault in fresh memory: about 1,200 page
    // faults a compose against 11-300.
    files.clear();
    auto start = Clock::now();
    SharedTree view = build_privacy_view(tree, year);
    views.push_back(ms_since(start));
    start = Clock::now();
    const double cpu_start = cpu_ms();
    made_bytes = compose_as_made(*view, options, tree_cards.get());
    composes.push_back(ms_since(start));
    compose_cpus.push_back(cpu_ms() - cpu_start);
    // The same into files held in memory (each page copied out once), for the floor.
    start = Clock::now();
    files = build_site_files(*view, options, tree_cards.get());
    file_composes.push_back(ms_since(start));
  }
  std::size_t bytes = 0;
  for (const SiteFile& f : files) bytes += f.contents.size();
  if (bytes != made_bytes) {
    fmt::print(stderr, "the files hold {} bytes, the pages as made {}\n", bytes, made_bytes);
    return 1;
  }
  const std::size_t file_count = files.size();
  files.clear();  // the composes below alike; made again for the floor
  // The same without tree pictures: what the pictures add.
  // On one thread: what the other threads save.
  std::vector<double> serial_composes;
  std::vector<double> serial_cpus;
  std::vector<double> serial_thread_cpus;
  for (std::size_t i = 0; i < runs; ++i) {
    SharedTree view = build_privacy_view(tree, year);
    auto start = Clock::now();
    const double cpu_start = cpu_ms();
    const double thread_start = thread_cpu_ms();
    benchmark_keep(compose_as_made(*view, options, tree_cards.get(), 1));
    serial_cpus.push_back(cpu_ms() - cpu_start);
    serial_thread_cpus.push_back(thread_cpu_ms() - thread_start);
    serial_composes.push_back(ms_since(start));
  }
  std::vector<double> plain_composes;
  for (std::size_t i = 0; i < runs; ++i) {
    SharedTree view = build_privacy_view(tree, year);
    auto start = Clock::now();
    benchmark_keep(compose_as_made(*view, options, nullptr));
    plain_composes.push_back(ms_since(start));
  }

  files = build_site_files(*build_privacy_view(tree, year), options, tree_cards.get());
  std::vector<double> floors;
  std::vector<double> exports;
  std::vector<double> export_cpus;
  std::vector<double> floor_cpus;
  std::vector<double> plain_exports;
  for (std::size_t i = 0; i < runs; ++i) {
    fs::remove_all(scratch);
    auto start = Clock::now();
    double cpu_start = cpu_ms();
    if (!write_plain(scratch / "floor", files)) {
      fmt::print(stderr, "cannot write under {}\n", scratch.string());
      return 1;
    }
    floors.push_back(ms_since(start));
    floor_cpus.push_back(cpu_ms() - cpu_start);

    SiteExportRequest request;
    request.vault_folder = vault;
    request.options = options;
    request.reference_year = year;
    request.family = tree;
    request.output_folder = scratch / "site";
    request.tree_cards = tree_cards;
    SiteExportRequest plain = request;
    plain.tree_cards = nullptr;
    start = Clock::now();
    cpu_start = cpu_ms();
    auto exported = export_site(std::move(request));
    exports.push_back(ms_since(start));
    export_cpus.push_back(cpu_ms() - cpu_start);
    if (!exported) {
      fmt::print(stderr, "export failed: {}\n", exported.error().message);
      return 1;
    }
    // The same export without tree pictures: what writing the pages costs
    // when composing them costs little.
    fs::remove_all(scratch / "site");
    start = Clock::now();
    exported = export_site(std::move(plain));
    plain_exports.push_back(ms_since(start));
    if (!exported) {
      fmt::print(stderr, "export failed: {}\n", exported.error().message);
      return 1;
    }
  }
  fs::remove_all(scratch);

  const double view_ms = median(views);
  const double compose_ms = median(composes);
  const double floor_ms = median(floors);
  const double export_ms = median(exports);
  fmt::print("vault {} ({} persons, {} families), median of {} runs\n", vault.string(), tree->persons.size(),
             tree->families.size(), runs);
  fmt::print("load                {:9.1f} ms\n", load_ms);
  fmt::print("privacy view {}    {:9.1f} ms\n", year, view_ms);
  fmt::print("compose             {:9.1f} ms  CPU {:.1f} ms  {} files  {} bytes\n", compose_ms, median(compose_cpus),
             file_count, bytes);
  fmt::print("  into files        {:9.1f} ms\n", median(file_composes));
  fmt::print("  on one thread     {:9.1f} ms  CPU {:.1f} ms (this thread {:.1f} ms)\n", median(serial_composes),
             median(serial_cpus), median(serial_thread_cpus));
  fmt::print("  without trees     {:9.1f} ms\n", median(plain_composes));
  fmt::print("write floor         {:9.1f} ms  CPU {:.1f} ms\n", floor_ms, median(floor_cpus));
  fmt::print("export              {:9.1f} ms  CPU {:.1f} ms\n", export_ms, median(export_cpus));
  fmt::print("  without trees     {:9.1f} ms\n", median(plain_exports));
  fmt::print("export / floor      {:9.3f} (at most 1.5)\n", export_ms / floor_ms);
  fmt::print("compose / load      {:9.3f} (at most 0.5)\n", compose_ms / load_ms);
  return 0;
}
