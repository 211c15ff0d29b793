#!/usr/bin/env python3
"""A vault's own GEDCOM export merged back writes nothing, and a file goes
out and comes back the same.

The example vault, its person notes given events and facts shaped by hand:
custom keys that are GEDCOM tags (`_WIT`, `REFN`) and keys that are not
(`witness`), numbers, truth values, nulls, lists and mappings as custom
values, a participant, a citation with a key of its own, a residence event
(RESI under a person is a fact), kinds a person's record has no tag for
(a divorce, an engagement) or a family's (an emigration), a kind another
program's file named in its own words (`kind: Residence`), and a marriage
with a custom key. `export` (with and without living persons) and
`import --merge` of it: no person added, no commit, every file byte for
byte. A fresh import of the export, exported again, gives the export's
structures (a residence event comes back a fact, written among the
facts, and a divorce a kind of the file's own), and a second cycle gives
the bytes of the first. The same for the public test files the
repository holds (the torture-test file, the 5.5.5 sample): merged again
into the vault they made, and that vault's own export merged back (a name
with a surname prefix and a suffix is told as the vault's own), nothing is
written and no difference is told. Name shapes of men, women and persons
of unknown sex (one NAME, a birth name, a married one, `_MARNM`) give the
note's surname keys and the export's NAME lines of a table, and come back
the same.

    own_export_merge_check.py <corvane-vault-tool> <source dir> <scratch dir>
"""
import hashlib
import pathlib
import shutil
import subprocess
import sys

# Entries put before each note's gedcom_id line, under keys it lacks.
SHAPED = {
    "Persons/I1.md": (
        "events:\n"
        "- kind: residence\n"
        "  date: '1900'\n"
        "  place: '[[L1|Lipowiec]]'\n"
        "  witness: Jan\n"
        "- kind: census\n"
        "  date: '1901'\n"
        "  _WIT: Ola\n"
        "  _N: 5\n"
        "  _SHARE: 0.5\n"
        "  _SEEN: true\n"
        "  _EMPTY:\n"
        "  REFN: abc\n"
        "  _LIST:\n"
        "  - one\n"
        "  - two\n"
        "  _MAP:\n"
        "    value: top\n"
        "    _SUB: below\n"
        "  source_note: kept by hand\n"
        "- kind: emigration\n"
        "  date: '1902'\n"
        "  with: '[[I2|Katarzyna Wrona]]'\n"
        "  ship: Batory\n"
        "  sources:\n"
        "  - source: '[[S1|Parish register of Lipowiec, baptisms and marriages 1830–1900]]'\n"
        "    page: '9'\n"
        "    seen: 2024-05-01\n"
        "- kind: divorce\n"
        "  date: '1903'\n"
        "- kind: engagement\n"
        "  place: '[[L3|Kraków]]'\n"
        "- kind: Residence\n"
        "  date: '1904'\n"
        "facts:\n"
        "- kind: occupation\n"
        "  value: Miller\n"
        "  date: '1880'\n"
        "  guild: millers\n"
        "  _GUILD: Lipowiec\n"
    ),
}

PUBLIC_FILES = ("TGC551LF.ged", "555SAMPLE.GED")

# Name shapes: (record, sex, NAME structures, the note's surname keys, the
# NAME lines of the export). A person's one surname is the birth surname
# (`maiden_name`, the key the notes give it) whatever the sex, and goes out
# as a plain NAME: a NAME typed married is written only for a surname the
# file gave as a married one.
NAMES = [
    ("I1", "M", "1 NAME John /Smith/\n", {"maiden_name": "Smith"}, ["John /Smith/"]),
    ("I2", "F", "1 NAME Anna /Smith/\n", {"maiden_name": "Smith"}, ["Anna /Smith/"]),
    ("I3", None, "1 NAME Kim /Smith/\n", {"maiden_name": "Smith"}, ["Kim /Smith/"]),
    ("I4", "M", "1 NAME John /Smith/\n2 GIVN John\n2 SURN Smith\n", {"maiden_name": "Smith"}, ["John /Smith/"]),
    ("I5", "F", "1 NAME Anna /Nowak/\n1 NAME Anna /Kowalska/\n2 TYPE birth\n",
     {"maiden_name": "Kowalska", "married_name": "Nowak"}, ["Anna /Kowalska/", "Anna /Nowak/ married"]),
    ("I6", "M", "1 NAME John /Smith/\n1 NAME John /Smythe/\n2 TYPE birth\n",
     {"maiden_name": "Smythe", "married_name": "Smith"}, ["John /Smythe/", "John /Smith/ married"]),
    ("I7", "F", "1 NAME Anna /Nowak/\n2 TYPE married\n", {"married_name": "Nowak"}, ["Anna /Nowak/ married"]),
    ("I8", "M", "1 NAME John /Smith/\n2 TYPE married\n", {"married_name": "Smith"}, ["John /Smith/ married"]),
    ("I9", "F", "1 NAME Anna /Kowalska/\n2 _MARNM Nowak\n",
     {"maiden_name": "Kowalska", "married_name": "Nowak"}, ["Anna /Kowalska/", "Anna /Nowak/ married"]),
    ("I10", "M", "1 NAME John /Smith/\n1 NAME Johnny /Smith/\n2 TYPE aka\n", {"maiden_name": "Smith"},
     ["John /Smith/", "Johnny /Smith/"]),
    ("I11", "F", "1 NAME Anna /Kowalska/\n2 TYPE birth\n1 NAME Anna /Nowak/\n2 TYPE married\n",
     {"maiden_name": "Kowalska", "married_name": "Nowak"}, ["Anna /Kowalska/", "Anna /Nowak/ married"]),
]


def names_file() -> str:
    out = "0 HEAD\n1 CHAR UTF-8\n"
    for record, sex, lines, _, _ in NAMES:
        out += f"0 @{record}@ INDI\n" + lines + (f"1 SEX {sex}\n" if sex else "")
    return out + "0 TRLR\n"


def name_lines(gedcom: str, record: str):
    """The NAME values of a record, each followed by " married" when typed so."""
    lines = gedcom.split("\n")
    start = lines.index(f"0 @{record}@ INDI")
    out = []
    for line in lines[start + 1:]:
        if line.startswith("0 "):
            break
        if line.startswith("1 NAME "):
            out.append(line[len("1 NAME "):])
        elif line == "2 TYPE married" and out:
            out[-1] += " married"
    return out


def check_names(tool, work):
    file = work / "names.ged"
    file.write_text(names_file(), encoding="utf-8")
    vault = work / "names-vault"
    run(tool, "import", file, vault)
    exported = work / "names-own.ged"
    run(tool, "export", vault, exported, "--keep-living")
    gedcom = exported.read_text(encoding="utf-8")
    for record, _, _, keys, written in NAMES:
        note = (vault / "Persons" / f"{record}.md").read_text(encoding="utf-8")
        got = {key: line.split(": ", 1)[1] for line in note.split("\n")
               for key in ("maiden_name", "married_name", "surname") if line.startswith(key + ": ")}
        if got != keys:
            sys.exit(f"{record}: the note holds {got}, not {keys}:\n{note}")
        if name_lines(gedcom, record) != written:
            sys.exit(f"{record}: the export writes {name_lines(gedcom, record)}, not {written}")
    merge_writes_nothing(tool, exported, vault, "the names' own export")
    export_cycles_are_stable(tool, work, exported, "names")


# (note, text after which the lines go, lines): a marriage's own event.
# A family's emigration, which a family's record has no tag for, in both
# partners' notes.
INSERTED = [
    ("Persons/I1.md", "    date: 1862-10-12\n", "    witness: Piotr\n    _WIT: Piotr\n"),
    ("Persons/I1.md", "      page: '3'\n", "  - kind: emigration\n    date: '1880'\n"),
    ("Persons/I2.md", "      page: '3'\n", "  - kind: emigration\n    date: '1880'\n"),
]


def run(*args, cwd=None):
    done = subprocess.run(list(map(str, args)), cwd=cwd, capture_output=True, text=True)
    if done.returncode != 0:
        sys.exit(f"{' '.join(map(str, args))} failed ({done.returncode}):\n{done.stdout}\n{done.stderr}")
    return done.stdout


def git(vault, *args):
    return run("git", "-c", "user.name=check", "-c", "user.email=check@example.org", *args, cwd=vault)


def state(vault: pathlib.Path):
    return {str(p.relative_to(vault)): hashlib.sha1(p.read_bytes()).hexdigest()
            for p in sorted(vault.rglob("*")) if p.is_file() and ".git" not in p.relative_to(vault).parts}


def merge_writes_nothing(tool, file, vault, what):
    commits = git(vault, "rev-list", "--count", "HEAD")
    before = state(vault)
    out = run(tool, "import", file, vault, "--merge")
    if "merged: 0 persons added" not in out:
        sys.exit(f"{what}: the merge added persons:\n{out}")
    if "kept the vault's" in out:
        sys.exit(f"{what}: the merge found the file differing from the vault:\n{out}")
    after = state(vault)
    changed = sorted(k for k in set(before) | set(after) if before.get(k) != after.get(k))
    if changed:
        diff = git(vault, "diff", "HEAD~1", "HEAD") if git(vault, "rev-list", "--count", "HEAD") != commits else ""
        sys.exit(f"{what}: the merge changed {changed}:\n{out}\n{diff}")
    if git(vault, "rev-list", "--count", "HEAD") != commits:
        sys.exit(f"{what}: the merge made a commit")
    if git(vault, "status", "--porcelain").strip():
        sys.exit(f"{what}: the merge left changes:\n{git(vault, 'status', '--porcelain')}")


def records(gedcom: str):
    """Each record's first line and its level-1 structures, those in order."""
    out = []
    for line in gedcom.split("\n"):
        if line.startswith("0 "):
            out.append((line, []))
        elif line.startswith("1 "):
            out[-1][1].append(line)
        elif out and out[-1][1]:
            out[-1][1][-1] += "\n" + line
    return out


def export_cycles_are_stable(tool, work, file, name, facts_move=False):
    """Import, export, twice over: each export holds the bytes of `file`.
    With `facts_move` the first export may give a record's structures in
    another order (a person's residence event goes out among the events
    and comes back a fact, written among the facts), and the second holds
    the bytes of the first."""
    previous = file
    for cycle in (1, 2):
        vault = work / f"{name}-vault-{cycle}"
        exported = work / f"{name}-{cycle}.ged"
        run(tool, "import", previous, vault)
        run(tool, "export", vault, exported, "--keep-living")
        if facts_move and cycle == 1:
            got = [(head, sorted(lines)) for head, lines in records(exported.read_text(encoding="utf-8"))]
            want = [(head, sorted(lines)) for head, lines in records(file.read_text(encoding="utf-8"))]
            if got != want:
                sys.exit(f"{name}, cycle 1: {exported} holds other structures than {file}")
        elif exported.read_bytes() != previous.read_bytes():
            sys.exit(f"{name}, cycle {cycle}: {exported} differs from {previous}")
        previous = exported


def main():
    tool, source, work = sys.argv[1], pathlib.Path(sys.argv[2]), pathlib.Path(sys.argv[3])
    shutil.rmtree(work, ignore_errors=True)
    work.mkdir(parents=True)
    vault = work / "V"
    shutil.copytree(source / "examples" / "vault", vault)
    git(vault, "init", "-q")
    git(vault, "add", "-A")
    git(vault, "commit", "-qm", "example")
    for note, lines in SHAPED.items():
        path = vault / note
        text = path.read_text(encoding="utf-8")
        anchor = "gedcom_id: "
        if anchor not in text:
            sys.exit(f"{note} has no gedcom_id line")
        path.write_text(text.replace(anchor, lines + anchor, 1), encoding="utf-8")
    for note, after, lines in INSERTED:
        path = vault / note
        text = path.read_text(encoding="utf-8")
        if after not in text:
            sys.exit(f"{after!r} is not in {note}")
        path.write_text(text.replace(after, after + lines, 1), encoding="utf-8")
    git(vault, "add", "-A")
    git(vault, "commit", "-qm", "shaped by hand")
    # The notes as the program writes them.
    run(tool, "rewrite", vault)
    git(vault, "add", "-A")
    git(vault, "commit", "-qm", "rewritten", "--allow-empty")

    for living in ("--keep-living", None):
        exported = work / f"own{'-living' if living else ''}.ged"
        run(tool, "export", vault, exported, *([living] if living else []))
        merge_writes_nothing(tool, exported, vault, f"own export {living or 'without living persons'}")
        merge_writes_nothing(tool, exported, vault, f"own export {living or 'without living persons'}, again")

    exported = work / "own-living.ged"
    text = exported.read_text(encoding="utf-8")
    for line in ("2 _WIT Ola\n", "2 REFN abc\n", "2 _N 5\n", "1 RESI\n2 DATE 1900\n",
                 "1 EVEN\n2 TYPE Divorce\n2 DATE 1903\n", "2 _WIT Piotr\n",
                 "1 EVEN\n2 TYPE Emigration\n2 DATE 1880\n"):
        if line not in text:
            sys.exit(f"the export lacks {line!r}")
    export_cycles_are_stable(tool, work, exported, "own", facts_move=True)
    # The fresh import reads RESI under a person as the residence fact, and
    # an EVEN as a kind of the file's own under its type.
    note = (work / "own-vault-1" / "Persons" / "I1.md").read_text(encoding="utf-8")
    for lines in ("facts:\n- kind: residence\n  date: '1900'\n", "- kind: Divorce\n  date: '1903'\n",
                  "- kind: Engagement\n"):
        if lines not in note:
            sys.exit(f"the fresh import of the export lacks {lines!r} in I1:\n{note}")

    # The public test files the repository holds: merged into the vault
    # they made, and the vault's own export merged back.
    for name in PUBLIC_FILES:
        file = source / "core" / "tests" / "fixtures" / "gedcom_import" / name
        vault = work / f"{name}-vault"
        run(tool, "import", file, vault)
        merge_writes_nothing(tool, file, vault, f"{name} again")
        for living in ("--keep-living", None):
            exported = work / f"{name}-own{'-living' if living else ''}.ged"
            run(tool, "export", vault, exported, *([living] if living else []))
            merge_writes_nothing(tool, exported, vault, f"{name}'s own export {living or 'without living persons'}")
        export_cycles_are_stable(tool, work, work / f"{name}-own-living.ged", name)
    check_names(tool, work)
    print("ok")


if __name__ == "__main__":
    main()
