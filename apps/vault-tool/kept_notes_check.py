#!/usr/bin/env python3
"""Notes shaped by hand stay byte for byte through the tool's passes.

Person notes of the example vault are shaped as other editors leave them:
block scalars with each chomping and an indentation indicator, texts padded
with spaces, a known fact padded and one kept with its blank lines, numbers
and nulls spelt otherwise, a tagged text, an anchor and its alias, a body
whose first line is indented and that ends in blank lines, one without a
last line end, CRLF line ends, a byte-order mark, front matter closed by
"...". `rewrite` and a merge of the vault's own export (which change
nothing) leave each of those notes as it was.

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
    raise ValueError(name)


SHAPES = {"I1": "hand", "I3": "crlf", "I4": "bom", "I5": "dots", "I7": "no-last-line-end"}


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
    for person, shape in SHAPES.items():
        path = vault / "Persons" / f"{person}.md"
        notes[person] = shaped(shape, path.read_text())
        path.write_bytes(notes[person])
    run("git", "init", "-q", cwd=vault)
    run("git", "-c", "user.name=Check", "-c", "user.email=check@example.org", "add", "-A", cwd=vault)
    run("git", "-c", "user.name=Check", "-c", "user.email=check@example.org", "commit", "-qm", "shaped", cwd=vault)

    failures = []

    def check(step):
        for person, before in notes.items():
            after = (vault / "Persons" / f"{person}.md").read_bytes()
            if after != before:
                failures.append(f"{step}: {person} ({SHAPES[person]}) changed:\n--- before\n{before!r}\n--- after\n{after!r}")

    run(tool, "rewrite", vault)
    check("rewrite")
    run(tool, "export", vault, work / "own.ged")
    out = run(tool, "import", work / "own.ged", vault, "--merge")
    if "0 persons added" not in out:
        failures.append(f"the merge of the vault's own export added persons:\n{out}")
    check("merge of the own export")
    if failures:
        sys.exit("\n\n".join(failures))
    print("kept:", ", ".join(f"{p} ({s})" for p, s in SHAPES.items()))


if __name__ == "__main__":
    main()
