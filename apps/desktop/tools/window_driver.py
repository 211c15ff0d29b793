"""Driving the program's window on an X display: finding it, reading its
icon, taking a screenshot, closing it the way a window manager does.

As a program (under tools/own_display.py when there is no display):
  window_driver.py <corvane-family> <screenshot.png> [<after-ctrl-b.png>]
starts the program, keeps one screenshot of its window (and, with a second
name, presses Ctrl+B in it and keeps another), closes it and exits with the
program's status;
  window_driver.py --time-to-mapped <runs> <title> <program>
starts the program `runs` times, each time measuring from the start to the
mapping of its window of that title, and prints the times and their median.
"""
import os
import re
import select
import shutil
import statistics
import struct
import subprocess
import sys
import tempfile
import time
import zlib

from Xlib import X, display as xdisplay, protocol

TITLE = "Corvane Family"

# The checks of a window test script: each prints its verdict, and the
# failed ones are kept for the script's exit status.
failures = []


def check(condition, what):
    print(("ok   " if condition else "FAIL ") + what, flush=True)
    if not condition:
        failures.append(what)
    return condition


def scratch_home(prefix, out):
    """A scratch folder holding an empty home and a private runtime folder,
    and the environment that runs the program there: no inherited XDG
    folders, display platform or log setting, no user git configuration.
    The output folder is made too. Returns (scratch, home, env)."""
    scratch = tempfile.mkdtemp(prefix=prefix)
    home = os.path.join(scratch, "home")
    runtime = os.path.join(scratch, "runtime")
    os.makedirs(runtime, mode=0o700)
    os.makedirs(out, exist_ok=True)
    env = {k: v for k, v in os.environ.items()
           if not k.startswith("XDG_") and k not in ("QT_QPA_PLATFORM", "CORVANE_FAMILY_LOG", "WAYLAND_DISPLAY")}
    env.update(HOME=home, XDG_RUNTIME_DIR=runtime, GIT_CONFIG_GLOBAL="/dev/null", GIT_CONFIG_NOSYSTEM="1",
               LANG="C.UTF-8")
    return scratch, home, env


def example_vault_home(prefix, source, out, settings="", last_person=None):
    """scratch_home with a copy of the source tree's examples/vault as the one
    known vault, in the light theme without the update check; `settings` is
    config text put ahead of the vault list (a [keybindings] table, say);
    `last_person` the person the vault opens on. Returns (scratch, home, env,
    vault, config)."""
    scratch, home, env = scratch_home(prefix, out)
    vault = os.path.join(scratch, "family")
    shutil.copytree(os.path.join(source, "examples", "vault"), vault)
    config = os.path.join(home, ".config", "corvane-family", "config.toml")
    os.makedirs(os.path.dirname(config), exist_ok=True)
    archive = f'\n[archives."{vault}"]\nlast_person = "{last_person}"\n' if last_person else ""
    with open(config, "w", encoding="utf-8") as f:
        f.write(f'update_check = false\ntheme = "light"\n\n{settings}'
                f'[[vaults]]\nid = "v"\nname = "V"\npath = "{vault}"\nmanaged = false\n{archive}')
    return scratch, home, env, vault, config


def commit_vault(vault, env):
    """Makes the vault folder a git repository holding everything in it in
    one first commit; returns the git command line for it, author set."""
    git = ["git", "-C", vault, "-c", "user.name=Test", "-c", "user.email=test@example.invalid"]
    subprocess.run(["git", "init", "-q", vault], check=True, env=env)
    subprocess.run(git + ["add", "-A"], check=True, env=env)
    subprocess.run(git + ["commit", "-qm", "start"], check=True, env=env)
    return git


def file_bytes(path):
    with open(path, "rb") as f:
        return f.read()


def finish(scratch, out):
    """The script's verdict: the scratch folder is kept when a check failed."""
    if failures:
        print(f"{len(failures)} check(s) failed; scratch folder kept: {scratch}")
        sys.exit(1)
    shutil.rmtree(scratch)
    print("all checks passed; screenshots in", out)


def read_ppm(png):
    """Width, height and the RGB bytes of a PNG."""
    raw = subprocess.run(["/usr/bin/convert", png, "-depth", "8", "ppm:-"], capture_output=True, check=True).stdout
    header = re.match(rb"P6\s+(\d+)\s+(\d+)\s+255\s", raw)
    return int(header.group(1)), int(header.group(2)), raw[header.end():]


def changed_pixels(a, b, area, tolerance):
    """The pixels inside `area` (x0, y0, x1, y1) whose colour differs by more
    than `tolerance` in some channel between two screenshots."""
    wa, _, pa = read_ppm(a)
    _, _, pb = read_ppm(b)
    changed = 0
    for y in range(area[1], area[3]):
        for x in range(area[0], area[2]):
            i = (y * wa + x) * 3
            if max(abs(pa[i + k] - pb[i + k]) for k in range(3)) > tolerance:
                changed += 1
    return changed


def find_window(title=TITLE, env=None):
    """The ids of the visible windows with the title, waiting for one."""
    found = subprocess.run(["xdotool", "search", "--sync", "--onlyvisible", "--name", title],
                           env=env, capture_output=True, text=True, timeout=60)
    return [int(w) for w in found.stdout.split()]


def icon_sizes(window_id, env=None):
    """The sizes in the window's _NET_WM_ICON, as (width, height) pairs."""
    text = subprocess.run(["xprop", "-id", str(window_id), "_NET_WM_ICON"], env=env,
                          capture_output=True, text=True, timeout=30).stdout
    return [(int(w), int(h)) for w, h in re.findall(r"Icon \((\d+) x (\d+)\)", text)]


def pixel_of(png, x, y):
    raw = subprocess.run(["/usr/bin/convert", png, "-depth", "8", "ppm:-"], capture_output=True, check=True).stdout
    header = re.match(rb"P6\s+(\d+)\s+(\d+)\s+255\s", raw)
    width = int(header.group(1))
    if x < 0:  # counted from the right edge
        x += width
    at = header.end() + (y * width + x) * 3
    return tuple(raw[at:at + 3])


def screenshot(window_id, path, painted, env=None, tries=100, at=(16, 16)):
    """Takes screenshots until `painted(pixel at `at`)` holds (the first
    frame may follow the mapping); the last such pixel. `at` defaults to
    near the top left corner; a negative x counts from the right edge."""
    colour = None
    for _ in range(tries):
        grab(window_id, path, env)
        if os.path.exists(path):
            colour = pixel_of(path, *at)
            if painted(colour):
                break
        time.sleep(0.1)
    return colour


def png_chunk(kind, data):
    """One PNG chunk: its length, kind, data and CRC."""
    return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)


def write_png(path, width, height, rgb):
    """An 8-bit RGB PNG of the rows in `rgb`, written whole under a temporary
    name and then renamed, so that a reader never meets half a picture."""
    stride = width * 3
    rows = b"".join(b"\0" + rgb[y * stride:(y + 1) * stride] for y in range(height))
    png = (b"\x89PNG\r\n\x1a\n" + png_chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0)) +
           png_chunk(b"IDAT", zlib.compress(rows, 1)) + png_chunk(b"IEND", b""))
    part = path + ".part"
    with open(part, "wb") as f:
        f.write(png)
    os.replace(part, path)


def grab(window_id, path, env=None):
    """A screenshot of the window as it is now, into `path`; returns the path.
    The pixels are read from the X server in one request, at once: a program
    started for each picture lags by a second or more on a loaded machine,
    too long for what lasts a moment on screen. A window that is gone (or
    not viewable) leaves the file as it was."""
    display = (env or os.environ).get("DISPLAY")
    try:
        d = xdisplay.Display(display)
    except Exception:
        return path
    try:
        window = d.create_resource_object("window", window_id)
        geometry = window.get_geometry()
        width, height = geometry.width, geometry.height
        # A window a pixel wider than its screen (a scale's rounding) is
        # read as far as the screen shows it: the server refuses the rest.
        root = d.screen().root
        screen = root.get_geometry()
        at = root.translate_coords(window, 0, 0)
        width = max(1, min(width, screen.width - max(at.x, 0)))
        height = max(1, min(height, screen.height - max(at.y, 0)))
        image = window.get_image(0, 0, width, height, X.ZPixmap, 0xFFFFFFFF)
    except Exception:
        return path
    finally:
        d.close()
    data = image.data
    if isinstance(data, str):
        data = data.encode("latin-1")
    if len(data) < width * height * 4:
        return path
    # 24-bit colour comes as four bytes a pixel, blue first.
    rgb = bytearray(width * height * 3)
    rgb[0::3] = data[2::4]
    rgb[1::3] = data[1::4]
    rgb[2::3] = data[0::4]
    write_png(path, width, height, bytes(rgb))
    return path


def settled(window_id, path, env=None, tries=60, unlike=None):
    """Screenshots into `path` until two in a row are the same picture (the
    window has stopped changing), at most `tries`; with `unlike` (the bytes
    of the picture before an action) the first picture that counts is one
    that differs from it. Returns the path."""
    last = None
    for _ in range(tries):
        grab(window_id, path, env)
        if unlike is None or not os.path.exists(path) or file_bytes(path) != unlike:
            break
        time.sleep(0.1)
    for _ in range(tries):
        grab(window_id, path, env)
        now = file_bytes(path) if os.path.exists(path) else None
        if now is not None and now == last:
            break
        last = now
        time.sleep(0.25)
    return path


def settled_steps(folder, env=None, prefix=""):
    """A function (window id, name) -> path giving the settled picture after
    each action of one run, saved as `folder`/`prefix``name`: a picture that
    differs from the one the step before settled on, once the window stops
    changing."""
    last = [None]

    def step(window_id, name):
        path = settled(window_id, os.path.join(folder, prefix + name), env, unlike=last[0])
        last[0] = file_bytes(path)
        return path

    return step


def close_window(window_id):
    """Sends WM_DELETE_WINDOW, as a window manager's close button does."""
    d = xdisplay.Display()
    window = d.create_resource_object("window", window_id)
    event = protocol.event.ClientMessage(window=window, client_type=d.intern_atom("WM_PROTOCOLS"),
                                         data=(32, [d.intern_atom("WM_DELETE_WINDOW"), X.CurrentTime, 0, 0, 0]))
    window.send_event(event, event_mask=X.NoEventMask)
    d.flush()
    d.close()


def time_to_mapped(program, title, timeout=60.0, env=None):
    """Seconds from starting the program to the mapping of its window (X's
    MapNotify on the root window, no polling); the window is then closed.
    A window must carry its title when it is mapped to be recognised."""
    d = xdisplay.Display()
    root = d.screen().root
    root.change_attributes(event_mask=X.SubstructureNotifyMask)
    d.sync()
    start = time.monotonic()
    proc = subprocess.Popen([program], stdout=subprocess.DEVNULL, env=env)
    mapped = None
    try:
        while mapped is None and time.monotonic() - start < timeout:
            if not d.pending_events():
                select.select([d.fileno()], [], [], 0.5)
            while d.pending_events():
                event = d.next_event()
                if event.type == X.MapNotify:
                    try:
                        name = event.window.get_wm_name()
                    except Exception:
                        name = None
                    if name == title:
                        mapped = time.monotonic() - start
                        window_id = event.window.id
                        break
    finally:
        d.close()
    if mapped is None:
        proc.kill()
        proc.wait()
        raise RuntimeError(f"no window {title!r} was mapped")
    close_until_gone(window_id, proc)
    return mapped


def close_until_gone(window_id, proc, seconds=300.0):
    """Sends WM_DELETE_WINDOW until the program has ended and gives its exit
    status (killed: None). Without a window manager a close sent while the
    window is being placed (the launch maximises it) can be lost, so one
    message is not enough."""
    deadline = time.monotonic() + seconds
    while time.monotonic() < deadline:
        try:
            close_window(window_id)
        except Exception:  # the window, or the display's connection, is gone already
            pass
        try:
            return proc.wait(timeout=2.0)
        except subprocess.TimeoutExpired:
            pass
    proc.kill()
    proc.wait()
    return None


def run_once(program, env, steps, title=TITLE, settle=4):
    """Starts the program, waits for its window and `settle` seconds (the
    vault loads, the home screen settles), calls `steps(window_id)`, closes
    the window and checks that the program ended with status 0."""
    proc = subprocess.Popen([program], env=env, stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)
    try:
        ids = find_window(title, env)
        if check(len(ids) > 0, f"a window titled {title!r} appears"):
            wid = ids[0]
            time.sleep(settle)
            steps(wid)
            close_until_gone(wid, proc, seconds=120)
        proc.communicate(timeout=120)
    except Exception:
        proc.kill()
        raise
    check(proc.returncode == 0, f"the window closes with status 0 (got {proc.returncode})")


def press_keys(window_id, chord, env=None):
    """Gives the window the keyboard focus and presses `chord` ("ctrl+b")
    through the X test extension, as a real keyboard would: the toolkit
    ignores key events that other clients send to the window directly."""
    subprocess.run(["xdotool", "windowfocus", "--sync", str(window_id)], env=env, capture_output=True, timeout=30)
    subprocess.run(["xdotool", "key", "--clearmodifiers", chord], env=env, capture_output=True, timeout=30)


def type_text(window_id, text, env=None):
    """Types `text` into the window through the X test extension."""
    subprocess.run(["xdotool", "windowfocus", "--sync", str(window_id)], env=env, capture_output=True, timeout=30)
    subprocess.run(["xdotool", "type", "--delay", "60", text], env=env, capture_output=True, timeout=60)


def drag(window_id, start, by, steps=20, env=None):
    """Presses the left button at `start` (window coordinates), moves it
    `by` = (dx, dy) in `steps` equal moves, as a hand does, and releases it."""
    x, y = start
    subprocess.run(["xdotool", "mousemove", "--window", str(window_id), str(x), str(y)], env=env,
                   capture_output=True, timeout=30)
    time.sleep(0.2)
    subprocess.run(["xdotool", "mousedown", "1"], env=env, capture_output=True, timeout=30)
    time.sleep(0.2)
    for i in range(1, steps + 1):
        subprocess.run(["xdotool", "mousemove", "--window", str(window_id), str(x + by[0] * i // steps),
                        str(y + by[1] * i // steps)], env=env, capture_output=True, timeout=30)
        time.sleep(0.03)
    time.sleep(0.2)
    subprocess.run(["xdotool", "mouseup", "1"], env=env, capture_output=True, timeout=30)


def click(window_id, at, env=None):
    """A left click at `at` (window coordinates)."""
    subprocess.run(["xdotool", "mousemove", "--window", str(window_id), str(at[0]), str(at[1]), "click", "1"],
                   env=env, capture_output=True, timeout=30)


def report(png, colour):
    print(f"screenshot {png}: corner pixel #{colour[0]:02X}{colour[1]:02X}{colour[2]:02X}" if colour else
          f"no screenshot taken")


def main(program, png, png_after_ctrl_b=None):
    proc = subprocess.Popen([program])
    ids = find_window()
    if not ids:
        proc.kill()
        print("no window appeared", file=sys.stderr)
        return 1
    colour = screenshot(ids[0], png, lambda c: c != (0, 0, 0))
    # The first painted frame may be mid-way through the home screen's
    # opening (its figures count up for a second and a half): the picture
    # kept is the one the window settles on once that is over.
    time.sleep(2.0)
    settled(ids[0], png)
    colour = pixel_of(png, 16, 16) if os.path.exists(png) else colour
    report(png, colour)
    if png_after_ctrl_b:
        press_keys(ids[0], "ctrl+b")
        time.sleep(1.0)  # the panel eases in over a fifth of a second
        report(png_after_ctrl_b, screenshot(ids[0], png_after_ctrl_b, lambda c: c != (0, 0, 0)))
    status = close_until_gone(ids[0], proc)
    return 1 if status is None else status


if __name__ == "__main__":
    if sys.argv[1] == "--time-to-mapped":
        runs, title, program = int(sys.argv[2]), sys.argv[3], sys.argv[4]
        times = [time_to_mapped(program, title) for _ in range(runs)]
        print(f"{title}: " + ", ".join(f"{t * 1000:.1f}" for t in times) +
              f" ms; median {statistics.median(times) * 1000:.1f} ms")
        sys.exit(0)
    sys.exit(main(*sys.argv[1:4]))
