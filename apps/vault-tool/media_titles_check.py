#!/usr/bin/env python3
"""Media files beside an imported GEDCOM file keep their titles and formats.

With the real tool and the real command-line program: a small GEDCOM file
beside a photo, a scan in a sub-folder and a portrait names them in each
form another program writes (FORM and TITL beside FILE, both under FILE,
and a pointer to an OBJE record), names a file that is not there, a file
one folder up ("../") and one by an absolute path outside the file's
folder. After the import each found file is in Media/, its person's note
holds the title (and the format where it is not the file's extension),
nothing of it is named as not kept, the export writes both back; a file
outside the GEDCOM's folder is never copied; merged again, the file
changes nothing.

    media_titles_check.py <corvane-vault-tool> <corvane-family-cli> <scratch dir>
"""
import hashlib
import os
import pathlib
import shutil
import subprocess
import sys

tool, cli, work = sys.argv[1:4]
work = pathlib.Path(work)
failures = []
ENV = {**os.environ, "GIT_CONFIG_GLOBAL": "/dev/null", "GIT_CONFIG_NOSYSTEM": "1", "HOME": str(work),
       "GIT_AUTHOR_NAME": "Test", "GIT_AUTHOR_EMAIL": "test@example.invalid",
       "GIT_COMMITTER_NAME": "Test", "GIT_COMMITTER_EMAIL": "test@example.invalid"}


def check(condition, what):
    print(("ok   " if condition else "FAIL ") + what, flush=True)
    if not condition:
        failures.append(what)


def run(*args):
    done = subprocess.run([str(a) for a in args], capture_output=True, env=ENV)
    return done.returncode, done.stdout.decode("utf-8", "replace") + done.stderr.decode("utf-8", "replace")


shutil.rmtree(work, ignore_errors=True)
folder = work / "in"
(folder / "scans").mkdir(parents=True)
(work / "far").mkdir()
# Files of their own bytes each, so that a copy is known by its bytes.
files = {
    folder / "photo.jpg": b"\xff\xd8\xff\xe0 wedding photo",
    folder / "scans" / "letter.png": b"\x89PNG\r\n\x1a\n letter scan",
    folder / "portrait.jpg": b"\xff\xd8\xff\xe0 portrait",
    work / "outside.jpg": b"\xff\xd8\xff\xe0 one folder up",
    work / "far" / "elsewhere.jpg": b"\xff\xd8\xff\xe0 far away",
}
for path, data in files.items():
    path.write_bytes(data)
outside = {files[work / "outside.jpg"], files[work / "far" / "elsewhere.jpg"]}

far = (work / "far" / "elsewhere.jpg").resolve()
gedcom = folder / "family.ged"
gedcom.write_text(
    "0 HEAD\n1 GEDC\n2 VERS 5.5.1\n2 FORM LINEAGE-LINKED\n1 CHAR UTF-8\n"
    # GEDCOM 5.5: FORM and TITL beside FILE; "jpeg" is not the file's extension.
    "0 @I1@ INDI\n1 NAME Anna /Berg/\n1 OBJE\n2 FILE photo.jpg\n2 FORM jpeg\n2 TITL Wedding 1910\n"
    # GEDCOM 5.5.1: both under FILE; "png" is.
    "0 @I2@ INDI\n1 NAME Carl /Berg/\n1 OBJE\n2 FILE scans/letter.png\n3 FORM png\n3 TITL Letter from Carl\n"
    # A pointer to a media record.
    "0 @I3@ INDI\n1 NAME Dora /Berg/\n1 OBJE @M1@\n"
    # A file that is not there, and files outside the file's folder.
    "0 @I4@ INDI\n1 NAME Eva /Berg/\n1 OBJE\n2 FILE gone.jpg\n3 FORM jpg\n3 TITL Lost picture\n"
    f"1 OBJE\n2 FILE ../outside.jpg\n2 TITL One up\n1 OBJE\n2 FILE {far}\n2 TITL Far away\n"
    "0 @M1@ OBJE\n1 FILE portrait.jpg\n2 FORM jpg\n2 TITL Dora at five\n"
    "0 TRLR\n", encoding="utf-8")

vault = work / "vault"
code, out = run(tool, "import", gedcom, vault)
print(out)
check(code == 0, "the import succeeds")
check("not kept" not in out, "no title or format is named as not kept")
check("media: 3 copied" in out, "the three files beside the GEDCOM file are copied")

media = vault / "Media"
copied = {p.read_bytes() for p in media.rglob("*") if p.is_file()} if media.is_dir() else set()
check(copied == {files[folder / "photo.jpg"], files[folder / "scans" / "letter.png"], files[folder / "portrait.jpg"]},
      "Media/ holds the three files and nothing from outside the GEDCOM's folder")
check(not (copied & outside), "no file outside the GEDCOM's folder is copied")


def note_of(record):
    for path in (vault / "Persons").glob("*.md"):
        text = path.read_text(encoding="utf-8")
        if f"gedcom_id: '{record}'" in text:
            return text
    return ""


anna, carl, dora, eva = (note_of(f"@I{n}@") for n in range(1, 5))
check("Wedding 1910" in anna and "jpeg" in anna, "the photo's title and format are in its person's note")
check("Letter from Carl" in carl and "FORM" not in carl, "the scan's title is kept; its format is its extension's")
check("Dora at five" in dora, "the media record's title is kept with the file it names")
for title in ("Lost picture", "One up", "Far away"):
    check(title in eva, f"a link to a file not copied keeps its title ({title})")
check("FORM: jpg" in eva, "a link to a missing file keeps its format")

exported = work / "out.ged"
code, out = run(cli, vault, "export", exported)
check(code == 0, "the export succeeds: " + out)
text = exported.read_text(encoding="utf-8") if exported.exists() else ""
for block in ("1 OBJE\n2 FILE Media/photo.jpg\n3 FORM jpeg\n2 TITL Wedding 1910\n",
              "1 OBJE\n2 FILE Media/letter.png\n3 FORM png\n2 TITL Letter from Carl\n",
              "1 OBJE\n2 FILE Media/portrait.jpg\n3 FORM jpg\n2 TITL Dora at five\n",
              "1 OBJE\n2 FILE gone.jpg\n3 FORM jpg\n3 TITL Lost picture\n"):
    check(block in text, "the export writes " + repr(block))
for title in ("Wedding 1910", "Letter from Carl", "Dora at five"):
    check(text.count(title) == 1, f"the export writes {title} once")


def commits():
    return run("git", "-C", vault, "rev-list", "--count", "HEAD")[1].strip()


def state():
    return sorted((str(p.relative_to(vault)), hashlib.sha1(p.read_bytes()).hexdigest())
                  for p in vault.rglob("*") if p.is_file() and ".git" not in p.relative_to(vault).parts)


before_commits, before = commits(), state()
code, out = run(tool, "import", gedcom, vault, "--merge")
print(out)
check(code == 0, "the merge succeeds")
check("not kept" not in out, "the merge names nothing as not kept")
check(commits() == before_commits, "merged again, the file makes no commit")
check(state() == before, "merged again, the file changes no file of the vault")

if failures:
    print(f"{len(failures)} check(s) failed", file=sys.stderr)
    sys.exit(1)
shutil.rmtree(work, ignore_errors=True)
