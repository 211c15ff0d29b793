#!/usr/bin/env python3
"""Checks that the core library stays standard C++ that Clang reads too.

Runs `clang++ -fsyntax-only` with the include paths, definitions and
language level of the build's compile_commands.json (the GCC build's),
without the precompiled header:

  clang_syntax_check.py CLANG BUILD_DIR SOURCE_FOLDER [--sources] [--jobs N]
                        [--flags-of FOLDER]

By default over the headers, a module at a time (see check_headers; about
75 seconds of CPU for the core: cheap enough for every test run); with --sources over every
source file of the folder, each with its own entry (some 14 minutes of CPU
for the core: a check to run by hand, in a build configured with
-DCORVANE_UNITY=OFF, where every source has an entry of its own).

Clang 16 keeps __cpp_concepts at 201907 although it implements what
libstdc++ 12 asks for before it offers std::expected (conditionally
trivial special members), so the check states the level of the feature
that the compiler does implement. Exit 1 with Clang's messages on the first
files that fail; 0 when every file passes.
"""
import argparse
import concurrent.futures
import json
import os
import shlex
import subprocess
import sys
import tempfile

# Flags of the GCC build that are not the code's: the precompiled header,
# the object file, optimisation and warnings (the syntax is the point).
DROPPED_WITH_VALUE = {"-o", "-include", "-MF", "-MT", "-MQ"}
DROPPED_PREFIXES = ("-O", "-W", "-fprofile", "-g", "-MD", "-MMD", "-ffp-contract")


def clang_arguments(entry):
    args = entry.get("arguments") or shlex.split(entry["command"])
    out = []
    skip = False
    for arg in args[1:]:
        if skip:
            skip = False
            continue
        if arg in DROPPED_WITH_VALUE:
            skip = True
            continue
        if arg == "-c" or arg.startswith(DROPPED_PREFIXES):
            continue
        if arg == entry["file"]:
            continue
        if arg.startswith("-std=c++23"):
            arg = "-std=c++2b"  # Clang 16's name of the same level
        out.append(arg)
    return out


def check(clang, entry):
    command = [clang, "-fsyntax-only", "-Wno-builtin-macro-redefined", "-U__cpp_concepts",
               "-D__cpp_concepts=202002L"] + clang_arguments(entry) + [entry["file"]]
    try:
        done = subprocess.run(command, cwd=entry["directory"], capture_output=True, text=True)
    except OSError as error:
        return entry["file"], 1, f"cannot run {clang}: {error} (scripts/bootstrap installs it)"
    return entry["file"], done.returncode, done.stderr


def header_file(path, headers, first):
    """A file that includes `headers`, with the flags of `first`."""
    with open(path, "w", encoding="utf-8") as f:
        f.writelines(f'#include "{h}"\n' for h in headers)
    args = first.get("arguments") or shlex.split(first["command"])
    return {"directory": first["directory"], "file": path,
            "arguments": [path if a == first["file"] else a for a in args]}


def header_modules(folder):
    """The headers of each module: each folder below `folder`, and its top level."""
    modules = {}
    for root, _, names in os.walk(folder):
        relative = os.path.relpath(root, folder)
        module = "top" if relative == "." else relative.split(os.sep)[0]
        for name in names:
            if name.endswith(".hpp"):
                modules.setdefault(module, []).append(os.path.join(root, name))
    return {module: sorted(headers) for module, headers in sorted(modules.items())}


def check_headers(clang, folder, first, scratch, jobs):
    """One file a module that includes each header of the module, with the
    flags of the folder's first source (the sources of one library share
    them). A module whose file fails is read again a header at a time, so
    that a name two headers both hold (which no source includes together)
    is not taken for a fault of the compiler's."""
    modules = header_modules(folder)
    batches = [header_file(os.path.join(scratch, f"{m}.cpp"), hs, first) for m, hs in modules.items()]
    failures = []
    with concurrent.futures.ThreadPoolExecutor(max_workers=max(1, jobs)) as pool:
        again = []
        for (module, headers), (_, code, _) in zip(modules.items(),
                                                   pool.map(lambda e: check(clang, e), batches)):
            if code != 0:
                again += [header_file(os.path.join(scratch, f"{module}-{i}.cpp"), [h], first)
                          for i, h in enumerate(headers)]
        for entry, (_, code, messages) in zip(again, pool.map(lambda e: check(clang, e), again)):
            if code != 0:
                with open(entry["file"], encoding="utf-8") as f:
                    failures.append((f.read().strip(), messages))
    count = sum(len(hs) for hs in modules.values())
    return f"{count} headers in {len(modules)} modules", failures


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("clang")
    parser.add_argument("build_dir")
    parser.add_argument("source_folder")
    parser.add_argument("--sources", action="store_true")
    parser.add_argument("--jobs", type=int, default=2)
    parser.add_argument("--flags-of", help="the folder whose sources give the flags (default: SOURCE_FOLDER)")
    options = parser.parse_args()

    with open(os.path.join(options.build_dir, "compile_commands.json"), encoding="utf-8") as f:
        entries = json.load(f)
    folder = os.path.realpath(options.source_folder) + os.sep
    flags_of = os.path.realpath(options.flags_of or options.source_folder) + os.sep
    chosen = {}
    for entry in entries:
        path = os.path.realpath(os.path.join(entry["directory"], entry["file"]))
        if path.startswith(flags_of) and path.endswith(".cpp"):
            chosen[path] = entry  # one entry per file
    if not chosen:
        print(f"no source of {flags_of} in {options.build_dir}/compile_commands.json", file=sys.stderr)
        return 1

    with tempfile.TemporaryDirectory() as scratch:
        if not options.sources:
            what, failures = check_headers(options.clang, folder, chosen[sorted(chosen)[0]], scratch, options.jobs)
        else:
            what = f"{len(chosen)} sources"
            failures = []
            with concurrent.futures.ThreadPoolExecutor(max_workers=max(1, options.jobs)) as pool:
                for path, code, messages in pool.map(lambda e: check(options.clang, e), chosen.values()):
                    if code != 0:
                        failures.append((path, messages))
    for path, messages in sorted(failures)[:5]:
        print(f"== {path}\n{messages}", file=sys.stderr)
    state = "do not all read cleanly" if failures else "read cleanly"
    print(f"{what} of {folder} {state} by {options.clang}")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
