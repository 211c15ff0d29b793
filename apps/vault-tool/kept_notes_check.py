#!/usr/bin/env python3
"""Notes shaped by hand stay byte for byte through the tool's passes.

Person notes of the example vault are shaped as other editors leave them:
block scalars with each chomping and an indentation indicator, texts padded
with spaces, a known fact padded and one kept with its blank lines, numbers
and nulls spelt otherwise, a tagged text, an anchor and its alias, a body
whose first line is indented and that ends in blank lines, one without a
last line end, CRLF line ends, a byte-order mark, front matter closed by
"...", words the reader reads through a block scalar ("sex: >") or does
not know ("sex: M", a certainty it has no word for), texts padded inside
lists, and a source whose id is a block scalar. `rewrite` and a merge of
the vault's own export (which change nothing) leave each of those notes as
it was; a note `rewrite` does change keeps its file's mode, and the block
texts in it (each chomping, folded, an indentation indicator; in the middle,
last or alone; LF or CRLF) their bytes and the note its one closing line. Persons whose
names carry a prefix or a suffix, imported from a GEDCOM file, come through
`rewrite` unchanged.

    kept_notes_check.py <corvane-vault-tool> <source dir> <scratch dir>
"""
import pathlib
import shutil
import subprocess
import sys

HAND_KEYS = (
    "story: |\n  first line\n  second line\n"
    "keep: |+\n  kept\n\n"
    "ind: |2\n    four spaces\n  two\n"
    "pad: '  two leading'\n"
    "blank: '   '\n"
    "occupation: '  padded occ  '\n"
    "religion: |+\n  Catholic\n\n"
    "height: 1.50\n"
    "nothing: ~\n"
    "code: !!str 123\n"
    "base: &b Kraków\n"
    "again: *b\n"
)


def with_body(note: str, body: str, keys: str = "", closing: str = "---\n") -> str:
    front, _, _ = note.partition("\n---\n")
    return front + "\n" + keys + closing + body


def shaped(name: str, note: str) -> bytes:
    if name == "hand":
        return with_body(note, "    indented first line (code)\nmore\n\n\n", HAND_KEYS).encode()
    if name == "crlf":
        text = with_body(note.replace("type: person\n", "type: person\n# kept by hand\n"),
                         "\n  Body line\n\nsecond\n\n")
        return text.replace("\n", "\r\n").encode()
    if name == "bom":
        return b"\xef\xbb\xbf" + with_body(note.replace("sex: ", "# by hand\nsex: "), "\nBody\n").encode()
    if name == "dots":
        return with_body(note, "Body after the end of the document\n", closing="...\n").encode()
    if name == "no-last-line-end":
        return with_body(note, "\nLast line without its end").encode()
    if name == "words-in-blocks":
        return replaced(note, ("sex: female\n", "sex: >\n  female\n"),
                        ("gedcom_id: '@I8@'\n", "gedcom_id: |\n  @I8@\n")).encode()
    if name == "unknown-words":
        return replaced(note, ("sex: male\n", "sex: M\n"),
                        ("  page: '64'\n", "  page: '64'\n  certainty: \"pri\\tmary\"\n")).encode()
    if name == "tab":
        return replaced(note, ("  certainty: primary\n", '  certainty: "primary\\t"\n')).encode()
    if name == "padded-in-lists":
        return replaced(note, ("  note: Called up in August.\n", "  note: '  Called up in August.  '\n"),
                        ("  page: '2'\n", "  page: ' 2 '\n")).encode()
    if name == "source-id-block":
        return replaced(note, ("gedcom_id: '@S3@'\n", "gedcom_id: |\n  @S3@\n")).encode()
    raise ValueError(name)


def replaced(note: str, *pairs) -> str:
    for before, after in pairs:
        if before not in note:
            raise ValueError(f"{before!r} is not in the note")
        note = note.replace(before, after, 1)
    return note


SHAPES = {"Persons/I1.md": "hand", "Persons/I3.md": "crlf", "Persons/I4.md": "bom", "Persons/I5.md": "dots",
          "Persons/I7.md": "no-last-line-end", "Persons/I8.md": "words-in-blocks", "Persons/I9.md": "unknown-words",
          "Persons/I26.md": "tab", "Persons/I13.md": "padded-in-lists", "Sources/S3.md": "source-id-block"}
# Notes `rewrite` changes (their aliases taken out), each with a mode of
# its own.
MODES = {"Persons/I10.md": 0o600, "Persons/I14.md": 0o640, "Persons/I15.md": 0o604}
# More shapes another editor may leave: a folded text kept with its blank
# line, a double-quoted padded text, a plain text over two lines, a key
# without a value, a list with a padded item, a mapping holding a kept
# block text, comments on and after a block text, a quoted key, flow
# collections, indentation indicators with chomping, empty block texts,
# spaces and a comment after a plain value.
EXTRA_KEYS = (
    "foldkeep: >+\n  folded\n\n"
    "dq: \"double  \"\n"
    "multi: plain\n  continued\n"
    "empty:\n"
    "lst:\n- a\n-   b\n"
    "map:\n  x: 1\n  y: |+\n    z\n\n"
    "cmt: | # why\n  text\n"
    "after: |+\n  kept\n\n# a comment\n"
    "'quoted key': v\n"
    "flow: [a,  b]\n"
    "fmap: {x: 1,  y: 2}\n"
    "tabbed: \"a\\tb\"\n"
    "lit3: |3\n     three\n"
    "keepind: |+2\n    x\n\n"
    "stripkeep: |-\n  a\n\n\n"
    "nested:\n  - |+\n    in list\n\n"
    "emptyblock: |\n"
    "emptykeep: |+\n\n"
    "trail: value   \n"
    "comment_after: value # note\n"
)
# Keys of those notes that the write renders afresh, at the front matter's
# start or before `sex`: a block text kept with its blank line, which the
# YAML writer follows with a "..." line; every custom shape.
REWRITTEN_KEYS = {"Persons/I14.md": ("\nsex: ", "keep: |+\n  kept\n\n"),
                  "Persons/I10.md": ("\ntype: ", HAND_KEYS + EXTRA_KEYS),
                  "Persons/I15.md": ("\nsex: ", HAND_KEYS + EXTRA_KEYS)}
# Block texts of each shape in notes `rewrite` writes afresh: in the middle
# of the front matter and as its last key, or as the note's only key of its
# own (last); and in the middle and last with CRLF line ends. The line
# break before the closing line is the last text line's.
BLOCK_TEXTS = {
    "clip": "|\n  first line\n  second line\n",
    "keep-one": "|+\n  kept\n\n",
    "keep-two": "|+\n  kept\n\n\n",
    "strip": "|-\n  cut text\n",
    "folded": ">\n  folded\n  text\n",
    "indented": "|2\n    four spaces\n  two\n",
}
BLOCK_PLACES = ("middle-and-last", "only", "crlf-middle-and-last")
BLOCK_NOTES = dict(zip(
    (f"Persons/I{n}.md" for n in (2, 6, 11, 12, 16, 17, 18, 19, 20, 21, 22, 23, 24, 25, 27, 28, 29, 30)),
    ((shape, place) for place in BLOCK_PLACES for shape in BLOCK_TEXTS)))


def with_block_text(note: str, shape: str, place: str) -> str:
    text = BLOCK_TEXTS[shape]
    front, _, body = note.partition("\n---\n")
    if place == "only":
        return front + "\nsolo: " + text + "---\n" + body
    front = replaced(front, ("\nsex: ", "\nmid: " + text + "sex: "))
    whole = front + "\nzend: " + text + "---\n" + body
    return whole.replace("\n", "\r\n") if place.startswith("crlf") else whole


AFFIXED_NAMES = (
    "0 HEAD\n1 SOUR Check\n1 GEDC\n2 VERS 5.5.1\n2 FORM LINEAGE-LINKED\n1 CHAR UTF-8\n"
    "0 @I1@ INDI\n1 NAME John /Massey/ Sr\n1 SEX M\n1 FAMS @F1@\n"
    "0 @I2@ INDI\n1 NAME Mary /Smith/\n1 SEX F\n1 FAMS @F1@\n"
    "0 @I3@ INDI\n1 NAME Dr. William /Massey/ Jr.\n2 NPFX Dr.\n2 GIVN William\n2 SURN Massey\n2 NSFX Jr.\n"
    "1 SEX M\n1 FAMC @F1@\n"
    "0 @I4@ INDI\n1 NAME Henry /Massey/ Sr\n2 GIVN Henry\n2 SURN Massey\n2 NSFX Sr\n1 SEX M\n"
    "0 @F1@ FAM\n1 HUSB @I1@\n1 WIFE @I2@\n1 CHIL @I3@\n1 MARR\n2 TYPE Marriage of Massey, John and Smith, Mary\n"
    "0 TRLR\n"
)


def run(*args, cwd=None):
    done = subprocess.run(list(map(str, args)), cwd=cwd, capture_output=True, text=True)
    if done.returncode != 0:
        sys.exit(f"{' '.join(map(str, args))} failed ({done.returncode}):\n{done.stdout}\n{done.stderr}")
    return done.stdout


def main():
    tool, source, work = sys.argv[1], pathlib.Path(sys.argv[2]), pathlib.Path(sys.argv[3])
    shutil.rmtree(work, ignore_errors=True)
    work.mkdir(parents=True)
    vault = work / "V"
    shutil.copytree(source / "examples" / "vault", vault)
    notes = {}
    for rel, shape in SHAPES.items():
        path = vault / rel
        notes[rel] = shaped(shape, path.read_text())
        path.write_bytes(notes[rel])
    whole = {}
    for rel in [*MODES, *BLOCK_NOTES]:
        path = vault / rel
        text = path.read_text()
        if rel in REWRITTEN_KEYS:
            before, keys = REWRITTEN_KEYS[rel]
            text = replaced(text, (before, "\n" + keys + before[1:]))
        if rel in BLOCK_NOTES:
            text = with_block_text(text, *BLOCK_NOTES[rel])
        whole[rel] = text.encode()
        eol = "\r\n" if "\r\n" in text else "\n"
        lines = text.split(eol)
        at = lines.index("aliases:")
        path.write_bytes(eol.join(lines[:at] + lines[at + 2:]).encode())
        if rel in MODES:
            path.chmod(MODES[rel])
    run("git", "init", "-q", cwd=vault)
    run("git", "-c", "user.name=Check", "-c", "user.email=check@example.org", "add", "-A", cwd=vault)
    run("git", "-c", "user.name=Check", "-c", "user.email=check@example.org", "commit", "-qm", "shaped", cwd=vault)

    failures = []

    def check(step):
        for rel, before in notes.items():
            after = (vault / rel).read_bytes()
            if after != before:
                failures.append(f"{step}: {rel} ({SHAPES[rel]}) changed:\n--- before\n{before!r}\n--- after\n{after!r}")
        for rel, was in whole.items():
            path = vault / rel
            if path.read_bytes() != was:
                shape = " ({}, {})".format(*BLOCK_NOTES[rel]) if rel in BLOCK_NOTES else ""
                failures.append(f"{step}: {rel}{shape} did not get its aliases back alone:\n--- wanted\n{was!r}\n"
                                f"--- got\n{path.read_bytes()!r}")
        for rel, mode in MODES.items():
            path = vault / rel
            if path.stat().st_mode & 0o7777 != mode:
                failures.append(f"{step}: {rel} has mode {path.stat().st_mode & 0o7777:o}, not {mode:o}")

    run(tool, "rewrite", vault)
    check("rewrite")
    run(tool, "export", vault, work / "own.ged")
    out = run(tool, "import", work / "own.ged", vault, "--merge")
    if "0 persons added" not in out:
        failures.append(f"the merge of the vault's own export added persons:\n{out}")
    check("merge of the own export")
    # Names with a prefix or a suffix, imported: the notes are written under
    # the titles they read back as, so that `rewrite` changes none of them
    # (no alias of the name without "Sr" comes in, no link text changes).
    (work / "affixed.ged").write_text(AFFIXED_NAMES)
    imported = work / "A"
    run(tool, "import", work / "affixed.ged", imported)
    before = {p: p.read_bytes() for p in sorted((imported / "Persons").glob("*.md"))}
    if len(before) != 4:
        failures.append(f"the affixed names gave {len(before)} notes")
    run(tool, "rewrite", imported)
    for path, was in before.items():
        if path.read_bytes() != was:
            failures.append(f"rewrite of the imported affixed names changed {path.name}:\n--- before\n{was!r}\n"
                            f"--- after\n{path.read_bytes()!r}")
    if failures:
        sys.exit("\n\n".join(failures))
    print("kept:", ", ".join(f"{p} ({s})" for p, s in SHAPES.items()))
    print("modes kept:", ", ".join(f"{p} ({m:o})" for p, m in MODES.items()))
    print("block texts kept:", ", ".join(f"{p} ({s}, {w})" for p, (s, w) in BLOCK_NOTES.items()))


if __name__ == "__main__":
    main()
