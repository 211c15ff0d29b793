"""The places panel in the program's real window on a virtual display.

Run on an X display (tools/own_display.py gives one): places_window_test.py <corvane-family> <source tree> <output folder>.
On a scratch git copy of examples/vault with an unplaced "Nowa Wieś" note (no
region, no country) that a person's birth cites, and a death place text that
nothing places, both geocoding hosts on a local HTTP server: Ctrl+M opens the
places panel; "Review places (1)…", Enter and Escape place the note and commit
"Place review: 1 decision"; "Fetch all missing" asks the server with the
program's User-Agent, one request per 1.1 s. The screenshots stay in the
output folder.
"""
import http.server
import os
import subprocess
import sys
import threading
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tools"))
import window_driver  # noqa: E402
from window_driver import check, finish, example_vault_home  # noqa: E402

PROGRAM, SOURCE, OUT = sys.argv[1], sys.argv[2], sys.argv[3]
TITLE = "Corvane Family"
# Where the panel's buttons lie in the 1024 x 768 window, the places panel
# open on the right, with no status line below it; a status line lifts them.
REVIEW_BUTTON = (732, 708)
FETCH_BUTTON = (724, 741)
FETCH_GREEN = (47, 107, 79)  # "Fetch all missing" is the panel's lowest filled button
REVIEW_ABOVE_FETCH = FETCH_BUTTON[1] - REVIEW_BUTTON[1]
# The review's "Accept" button under its first place, filled with the same
# green once the review's queue is built ("Building the queue..." before).
ACCEPT = (345, 644)
# How long the program may take to save, commit or ask: seconds in a
# sanitizer's build.
WAIT = window_driver.WAIT_SECONDS

# Every request the geocoding hosts saw: (time, path, User-Agent).
asked = []


class GeocodeHost(http.server.BaseHTTPRequestHandler):
    def do_GET(self):
        asked.append((time.monotonic(), self.path, self.headers.get("User-Agent", "")))
        body = b'{"type":"FeatureCollection","features":[]}' if self.path.startswith("/api") else b"[]"
        self.send_response(200)
        self.send_header("Content-Type", "application/json")
        self.send_header("Content-Length", str(len(body)))
        self.end_headers()
        self.wfile.write(body)

    def log_message(self, *args):
        pass


server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), GeocodeHost)
threading.Thread(target=server.serve_forever, daemon=True).start()
host = f"http://127.0.0.1:{server.server_address[1]}"

scratch, home, env, vault, config = example_vault_home("corvane-places-window-", SOURCE, OUT)
env.update(CORVANE_NOMINATIM_URL=host, CORVANE_PHOTON_URL=host)
note = os.path.join(vault, "Places", "L5.md")
with open(note, "w", encoding="utf-8") as f:
    f.write("---\ntype: place\nid: L5\nname: Nowa Wieś\n---\n")
with open(os.path.join(vault, "Persons", "I31.md"), "w", encoding="utf-8") as f:
    f.write("---\ntype: person\ngiven: Antoni\nsurname: Nowak\nsex: male\nborn: 1850\n"
            "birthplace: '[[L5|Nowa Wieś]]'\ndied: 1910\ndeathplace: Zielona Dolina pod Lasem\n"
            "gedcom_id: '@I31@'\n---\n")
with open(os.path.join(vault, "counters.toml"), "w", encoding="utf-8") as f:
    f.write("person = 31\nsource = 3\nresearch = 1\nplace = 5\nunion = 11\n")
git = window_driver.commit_vault(vault, env)


def shot(name):
    path = os.path.join(OUT, name)
    window_driver.screenshot(wid, path, lambda c: c is not None, env, tries=5)
    return path


def settled(name, seconds=15):
    """Screenshots until two in a row are alike (the panel has slid open and
    the busy machine has drawn it): the last one."""
    previous = None
    deadline = time.time() + seconds
    while True:
        path = shot(name)
        now = window_driver.file_bytes(path)
        if now == previous or time.time() > deadline:
            return path
        previous = now
        time.sleep(0.5)


def fetch_row(path):
    """The middle row of the "Fetch all missing" button in a screenshot, or
    None: the lowest run of its green in the button's column, the gap its
    label's letters leave (about 11 px) within it."""
    width, height, rgb = window_driver.read_ppm(path)
    rows = []
    for y in range(height - 1, height // 2, -1):
        i = (y * width + FETCH_BUTTON[0]) * 3
        if all(abs(rgb[i + k] - FETCH_GREEN[k]) <= 12 for k in range(3)):
            if rows and rows[-1] - y > 16:
                break  # a green above the button's own
            rows.append(y)
    return (rows[0] + rows[-1]) // 2 if rows else None


def panel_buttons(name):
    """The review and fetch buttons where the panel draws them now: a status
    line (the archive's copies, a save) lifts the buttons while it shows, and
    it is waited out for up to 20 s, as a person waits for it to go."""
    deadline = time.time() + 20
    drawn_by = time.time() + WAIT
    while True:
        row = fetch_row(shot(name))
        # At rest within a few pixels (the middle of an even run rounds down);
        # a status line lifts the buttons by about 25.
        if row is not None and (row >= FETCH_BUTTON[1] - 8 or time.time() > deadline):
            return (REVIEW_BUTTON[0], row - REVIEW_ABOVE_FETCH), (FETCH_BUTTON[0], row)
        if time.time() > drawn_by:
            check(False, f"the places panel shows its Fetch all missing button (waited {WAIT:.0f} s)")
            return REVIEW_BUTTON, FETCH_BUTTON
        time.sleep(0.5)


def wait_until(condition, seconds):
    deadline = time.time() + seconds
    while not condition() and time.time() < deadline:
        time.sleep(0.25)


def note_text():
    with open(note, encoding="utf-8") as f:
        return f.read()


def last_commit():
    out = subprocess.run(git + ["log", "-1", "--format=%s"], capture_output=True, text=True, env=env)
    return out.stdout.strip()


proc = subprocess.Popen([PROGRAM], env=env, stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)
try:
    ids = window_driver.find_window(TITLE, env)
    if check(len(ids) > 0, f"a window titled {TITLE!r} appears"):
        wid = ids[0]
        start = window_driver.wait_for(wid, os.path.join(OUT, "places-start.png"), "the switcher",
                                       window_driver.drawn(window_driver.SWITCHER), env)
        window_driver.press_keys(wid, "ctrl+m", env)
        time.sleep(1)
        panel = settled("places-panel.png")
        check(window_driver.file_bytes(panel) != window_driver.file_bytes(start), "Ctrl+M opens the places panel")

        review_button, _ = panel_buttons("places-buttons.png")
        window_driver.click(wid, review_button, env)
        # Enter answers the place the review shows: it is pressed once the
        # queue is built and its first place stands with its Accept button.
        window_driver.wait_for(wid, os.path.join(OUT, "places-review.png"), "the review's first place to accept",
                               window_driver.all_of(
                                   window_driver.share((ACCEPT[0] - 25, ACCEPT[1] - 6, ACCEPT[0] + 25, ACCEPT[1] + 6),
                                                       FETCH_GREEN),
                                   window_driver.drawn((312, 215, 600, 245))), env)
        window_driver.press_keys(wid, "Return", env)
        # Each decision is saved at once: the note is placed before the review closes.
        wait_until(lambda: "lat:" in note_text(), WAIT)
        shot("places-review-answered.png")
        window_driver.press_keys(wid, "Escape", env)
        wait_until(lambda: "lat:" in note_text() and last_commit() == "Place review: 1 decision", WAIT)
        text = note_text()
        check("lat:" in text and "lon:" in text, f"the review placed the note ({text!r})")
        commit = last_commit()
        check(commit == "Place review: 1 decision", f"the review's commit ({commit!r})")
        shot("places-after-review.png")

        before = len(asked)
        _, fetch_button = panel_buttons("places-buttons.png")
        window_driver.click(wid, fetch_button, env)
        wait_until(lambda: len(asked) - before >= 2, WAIT)
        time.sleep(1)
        shot("places-fetched.png")
        fetched = asked[before:]
        check(len(fetched) >= 2, f"the run asked both hosts ({[p for _, p, _ in fetched]})")
        agents = {agent for _, _, agent in fetched}
        check(all(a.startswith("corvane-family/") and a.endswith("(desktop family-tree app)") for a in agents),
              f"every request carries our User-Agent ({agents})")
        gaps = [b[0] - a[0] for a, b in zip(fetched, fetched[1:])]
        # Arrival times: the first request's connection set-up delays its
        # arrival a little more than the next one's.
        check(all(g >= 1.0 for g in gaps), f"requests 1.1 s apart ({[round(g, 2) for g in gaps]})")
        window_driver.close_until_gone(wid, proc, seconds=120)
    _, err = proc.communicate(timeout=120)
except Exception:
    proc.kill()
    raise
finally:
    server.shutdown()
check(proc.returncode == 0, f"the window closes with status 0 (got {proc.returncode})")
window_driver.check_no_sanitizer_report(err)
finish(scratch, OUT)
