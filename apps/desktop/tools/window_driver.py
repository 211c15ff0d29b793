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


class Picture:
    """A screenshot's pixels: width, height and RGB bytes, row by row."""

    def __init__(self, width, height, rgb):
        self.width, self.height, self.rgb = width, height, rgb

    def pixel(self, x, y):
        if x < 0:  # counted from the right edge
            x += self.width
        at = (y * self.width + x) * 3
        return tuple(self.rgb[at:at + 3])

    def area(self, box):
        """The bytes of the pixels inside `box` (x0, y0, x1, y1), clipped to
        the picture; the whole picture for None."""
        if box is None:
            return self.rgb
        x0, y0 = max(box[0], 0), max(box[1], 0)
        x1, y1 = min(box[2], self.width), min(box[3], self.height)
        return b"".join(self.rgb[(y * self.width + x0) * 3:(y * self.width + x1) * 3] for y in range(y0, y1))


def picture(path):
    """The Picture of a PNG file."""
    return Picture(*read_ppm(path))


def grab_picture(window_id, env=None):
    """The window's pixels as they are now, or None when the window is gone
    (or not viewable). The pixels are read from the X server in one request,
    at once: a program started for each picture lags by a second or more on
    a loaded machine, too long for what lasts a moment on screen."""
    display = (env or os.environ).get("DISPLAY")
    try:
        d = xdisplay.Display(display)
    except Exception:
        return None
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
        return None
    finally:
        d.close()
    data = image.data
    if isinstance(data, str):
        data = data.encode("latin-1")
    if len(data) < width * height * 4:
        return None
    # 24-bit colour comes as four bytes a pixel, blue first.
    rgb = bytearray(width * height * 3)
    rgb[0::3] = data[2::4]
    rgb[1::3] = data[1::4]
    rgb[2::3] = data[0::4]
    return Picture(width, height, bytes(rgb))


def grab(window_id, path, env=None):
    """A screenshot of the window as it is now, into `path`; returns the path.
    A window that is gone (or not viewable) leaves the file as it was."""
    shot = grab_picture(window_id, env)
    if shot is not None:
        write_png(path, shot.width, shot.height, shot.rgb)
    return path


# How long a step waits for the state it acts on. A sanitizer's build draws
# many times slower than a release build, and a busy machine slower again;
# a state that comes is taken at once, so the long limit costs only a run
# that fails. CORVANE_WINDOW_WAIT (seconds) sets another.
WAIT_SECONDS = float(os.environ.get("CORVANE_WINDOW_WAIT", "60"))


def drawn(box, least=30, tolerance=40):
    """A look for wait_for: something (a label, a button's edge, an icon) is
    drawn inside `box`: at least `least` of its pixels differ by more than
    `tolerance` in some channel from the box's commonest colour, on a light
    or a dark theme alike."""
    def looks(shot):
        area = shot.area(box)
        pixels = [area[i:i + 3] for i in range(0, len(area), 3)]
        if not pixels:
            return False
        counts = {}
        for p in pixels:
            counts[p] = counts.get(p, 0) + 1
        ground = max(counts, key=counts.get)
        far = sum(n for p, n in counts.items() if max(abs(p[k] - ground[k]) for k in range(3)) > tolerance)
        return far >= least
    return looks


def share(box, colour, tolerance=12, least=0.3):
    """A look for wait_for: at least the fraction `least` of the pixels
    inside `box` lie within `tolerance` per channel of `colour` (a selected
    pill's fill, a ticked box's green)."""
    def looks(shot):
        area = shot.area(box)
        total = len(area) // 3
        near = sum(1 for i in range(0, len(area), 3)
                   if abs(area[i] - colour[0]) <= tolerance and abs(area[i + 1] - colour[1]) <= tolerance and
                   abs(area[i + 2] - colour[2]) <= tolerance)
        return total > 0 and near >= least * total
    return looks


def appears(before, box, least=30):
    """A look for wait_for: something is drawn inside `box` that was not
    there in the screenshot `before`: the button the next click aims at has
    come."""
    return all_of(drawn(box, least), changed_from(before, box, least))


def changed_from(before, box=None, least=200, tolerance=24):
    """A look for wait_for: at least `least` pixels inside `box` (the whole
    picture for None) differ by more than `tolerance` from the screenshot
    `before` (a path or a Picture): what an action opens has been drawn."""
    old = picture(before) if isinstance(before, str) else before

    def looks(shot):
        a, b = old.area(box), shot.area(box)
        if len(a) != len(b):
            return True
        n = 0
        for i in range(0, len(a), 3):
            if abs(a[i] - b[i]) > tolerance or abs(a[i + 1] - b[i + 1]) > tolerance or \
                    abs(a[i + 2] - b[i + 2]) > tolerance:
                n += 1
                if n >= least:
                    return True
        return False
    return looks


def unchanged_from(before, box=None, most=50, tolerance=2):
    """A look for wait_for: fewer than `most` pixels inside `box` differ by
    more than `tolerance` from the screenshot `before`: the picture has come
    back."""
    changed = changed_from(before, box, most, tolerance)
    return lambda shot: not changed(shot)


def blank(box, least=30, tolerance=40):
    """A look for wait_for: nothing is drawn inside `box` (see drawn): a
    line or a button has gone."""
    shown = drawn(box, least, tolerance)
    return lambda shot: not shown(shot)


def all_of(*looks):
    """A look for wait_for that holds when every one given holds."""
    return lambda shot: all(look(shot) for look in looks)


def wait_for(window_id, path, what, looks, env=None, still=None, seconds=None):
    """Screenshots until the window shows the state the next step acts on:
    `looks(Picture)` holds, and the `still` area (the whole window for None)
    is the same as in the screenshot before, a quarter of a second earlier,
    so that what a click aims at is drawn and no longer moving. Two alike
    pictures alone do not say the state has come: a busy window draws
    nothing for seconds while it works out a view. The last screenshot is
    kept in `path` (returned). A state that does not come within `seconds`
    (WAIT_SECONDS unless given) is a failed check naming `what`."""
    limit = WAIT_SECONDS if seconds is None else seconds
    deadline = time.monotonic() + limit
    last = shot = None
    while True:
        shot = grab_picture(window_id, env) or shot
        if shot is not None:
            now = shot.area(still)
            if now == last and looks(shot):
                break
            last = now
        if time.monotonic() > deadline:
            check(False, f"the window shows {what} (waited {limit:.0f} s)")
            break
        time.sleep(0.25)
    if shot is not None:
        write_png(path, shot.width, shot.height, shot.rgb)
    return path


def wait_for_window(known, what, env=None, seconds=None):
    """The id of a viewable top-level window with a name, other than the
    window `known` (a dialog the program opens), waiting for one for at most
    `seconds` (WAIT_SECONDS unless given); None, and a failed check naming
    `what`, when none comes."""
    limit = WAIT_SECONDS if seconds is None else seconds
    deadline = time.monotonic() + limit
    while time.monotonic() < deadline:
        try:
            d = xdisplay.Display((env or os.environ).get("DISPLAY"))
        except Exception:
            d = None
        if d is not None:
            try:
                for child in d.screen().root.query_tree().children:
                    try:
                        if child.id != known and child.get_attributes().map_state == X.IsViewable and \
                                child.get_wm_name():
                            return child.id
                    except Exception:  # gone while asked
                        pass
            finally:
                d.close()
        time.sleep(0.25)
    check(False, f"{what} opens (waited {limit:.0f} s)")
    return None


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
    """A function (window id, name[, what, looks, still]) -> path giving the
    picture after each action of one run, saved as `folder`/`prefix``name`.
    Given `looks`, the picture of the state the next action needs, waited
    for as wait_for does (`what` names it); otherwise a picture that
    differs from the one the step before settled on, once the window stops
    changing."""
    last = [None]

    def step(window_id, name, what=None, looks=None, still=None):
        path = os.path.join(folder, prefix + name)
        if looks is not None:
            wait_for(window_id, path, what or name, looks, env, still)
        else:
            settled(window_id, path, env, unlike=last[0])
        last[0] = file_bytes(path)
        return path

    return step


# The screen switcher's row of tabs at the window's first size (1024 x 768):
# drawn once a vault is open.
SWITCHER = (60, 5, 600, 30)
# The status line's close button at the window's first size (1024 x 768).
STATUS_CLOSE = (1010, 755)


def close_status_line(window_id, path, env=None):
    """Closes the status line along the window's foot by its close button,
    as a person does before working in a view: the line goes by itself some
    seconds later, and the view then grows into its room and is drawn again,
    moving what a click aims at. Waits for the line (an archive that was
    never copied says so at every start), clicks and waits for it to go;
    the last screenshot is kept in `path` (returned)."""
    button = (STATUS_CLOSE[0] - 6, STATUS_CLOSE[1] - 6, STATUS_CLOSE[0] + 6, STATUS_CLOSE[1] + 6)
    wait_for(window_id, path, "the status line with its close button", drawn(button, 10), env)
    click(window_id, STATUS_CLOSE, env)
    return wait_for(window_id, path, "the window without the status line", blank(button, 10), env)


def box_around(at, dx, dy):
    """The box reaching `dx` and `dy` either side of a point."""
    return (at[0] - dx, at[1] - dy, at[0] + dx, at[1] + dy)


# The inspector's person page and form at the window's first size
# (1024 x 768), the inspector open on the left: the page's Edit link, the
# form's Personal details header, and the fields that section opens, from
# the Given name down to the Nickname.
PERSON_EDIT = (291, 84)
PERSONAL_DETAILS = (176, 276)
PERSONAL_FIELDS = (96, 290, 350, 530)


def open_personal_details(window_id, prefix, env=None):
    """Opens the person form from the inspector's person page by its Edit
    link, then its Personal details section, each click once what it aims
    at is drawn and stands still (the page and the form come seconds late
    in a sanitizer's build). The pictures are kept as `prefix` + page.png,
    form.png and details.png; the last one's path is returned."""
    page = wait_for(window_id, prefix + "page.png", "the inspector's person page with its Edit link",
                    drawn(box_around(PERSON_EDIT, 18, 8)), env)
    click(window_id, PERSON_EDIT, env)
    form = wait_for(window_id, prefix + "form.png", "the person form with its Personal details section",
                    appears(page, box_around(PERSONAL_DETAILS, 60, 9)), env)
    click(window_id, PERSONAL_DETAILS, env)
    return wait_for(window_id, prefix + "details.png", "the Personal details section's fields",
                    appears(form, (96, 312, 348, 344)), env)


def typed(window_id, before, path, env=None):
    """Waits until what was typed into the Personal details section shows
    (the picture `before` it was typed changes there); the path."""
    return wait_for(window_id, path, "the typed text in the Personal details section",
                    changed_from(before, PERSONAL_FIELDS, 20), env)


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


# The first line of a sanitizer's report.
SANITIZER_REPORT = re.compile(r"runtime error:|ERROR: (Address|Leak|Undefined)Sanitizer")


def check_no_sanitizer_report(err):
    """Checks the program's error output for a sanitizer's report: a
    sanitizer's build goes on after what UBSan finds, saying it there only."""
    reports = [line for line in (err or "").splitlines() if SANITIZER_REPORT.search(line)]
    check(not reports, f"the program's error output holds no sanitizer report ({reports[:3]})")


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
        _, err = proc.communicate(timeout=120)
    except Exception:
        proc.kill()
        raise
    check(proc.returncode == 0, f"the window closes with status 0 (got {proc.returncode})")
    check_no_sanitizer_report(err)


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
