"""The place database offer and its download in the program's real window on
a virtual display.

Run on an X display (tools/own_display.py gives one): place_data_window_test.py <corvane-family> <source tree> <output folder> <corvane-vault-tool>.
A pack made by `corvane-vault-tool make-pack` is zipped here and served by a
web server on 127.0.0.1 as /places-v3-2026-09-22.zip; CORVANE_DATA_HOST_URL
points the program at it. On a scratch copy of examples/vault (persons, and
no offer made yet): the first open shows the offer (screenshot); a click on
Install downloads the pack (served slowly: a screenshot 7 s in shows the
status line with the bytes received of the total) into geodata/places-v3 of the data folder and the
status line tells the count; config.toml then says place_data_prompted =
true, and a second open shows no offer. The screenshots stay in the output
folder (place-data-*.png).

Install is clicked where the offer's card draws it in the 1024 x 768 window
the program opens on a fresh home: the card is centred.
"""
import http.server
import io
import os
import subprocess
import sys
import threading
import time
import zipfile

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tools"))
import window_driver  # noqa: E402
from window_driver import check, finish, example_vault_home, file_bytes  # noqa: E402

PROGRAM, SOURCE, OUT, VAULT_TOOL = sys.argv[1], sys.argv[2], sys.argv[3], sys.argv[4]
ARCHIVE_PATH = "/places-v3-2026-09-22.zip"
scratch, home, env, vault, config = example_vault_home("corvane-place-data-window-", SOURCE, OUT)
data_folder = os.path.join(home, ".config", "corvane-family")
pack_folder = os.path.join(data_folder, "geodata", "places-v3")

# Window coordinates of the offer's Install button (see the module's note),
# and a point of its card that the home screen draws otherwise.
INSTALL = (329, 391)
CARD = (450, 310)
# The Install button's green.
GREEN = (47, 107, 79)

# The pack, as the program's maintainers make it, zipped flat.
made = os.path.join(scratch, "made-pack")
result = subprocess.run([VAULT_TOOL, "make-pack", made], capture_output=True, text=True, timeout=600)
check(result.returncode == 0, f"make-pack writes a pack ({result.stderr.strip()})")
buffer = io.BytesIO()
with zipfile.ZipFile(buffer, "w", zipfile.ZIP_DEFLATED) as archive:
    for name in sorted(os.listdir(made)):
        archive.write(os.path.join(made, name), name)
ARCHIVE = buffer.getvalue()
with open(os.path.join(made, "MANIFEST.toml"), encoding="utf-8") as f:
    manifest = f.read()
places_line = next((line for line in manifest.splitlines() if line.startswith("places")), "places = 0")
PLACES = int(places_line.split("=")[1].strip())

requests = []


class PackHost(http.server.BaseHTTPRequestHandler):
    def do_GET(self):  # noqa: N802
        requests.append(self.path)
        if self.path != ARCHIVE_PATH:
            self.send_error(404)
            return
        self.send_response(200)
        self.send_header("Content-Type", "application/zip")
        self.send_header("Content-Length", str(len(ARCHIVE)))
        self.end_headers()
        # Slowly, over about ten seconds: the window must show the download
        # running well past an ordinary status line's few seconds.
        step = max(1, len(ARCHIVE) // 40)
        for at in range(0, len(ARCHIVE), step):
            self.wfile.write(ARCHIVE[at:at + step])
            self.wfile.flush()
            time.sleep(0.25)

    def log_message(self, *args):
        pass


server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), PackHost)
threading.Thread(target=server.serve_forever, daemon=True).start()
env["CORVANE_DATA_HOST_URL"] = f"http://127.0.0.1:{server.server_address[1]}"


def shot(wid, name):
    path = os.path.join(OUT, f"place-data-{name}.png")
    window_driver.screenshot(wid, path, lambda c: c is not None, env)
    return path


def config_text():
    with open(config, encoding="utf-8") as f:
        return f.read()


shots = {}


def first_open(wid):
    # The offer comes once the vault is open (seconds late in a sanitizer's
    # build): Install is clicked when its green button stands.
    shots["offer"] = window_driver.wait_for(wid, os.path.join(OUT, "place-data-offer.png"),
                                            "the offer with its Install button",
                                            window_driver.share(window_driver.box_around(INSTALL, 20, 6), GREEN), env)
    check("place_data_prompted = true" in config_text(), "the offer is remembered in config.toml at once")
    window_driver.click(wid, INSTALL, env)
    time.sleep(7)
    shots["downloading"] = shot(wid, "downloading")
    check(not os.path.exists(os.path.join(pack_folder, "MANIFEST.toml")), "7 s in, the slow download still runs")
    manifest_path = os.path.join(pack_folder, "MANIFEST.toml")
    for _ in range(120):
        if os.path.exists(manifest_path):
            break
        time.sleep(0.5)
    # The status line shows the outcome, the offer gone.
    offer = window_driver.pixel_of(shots["offer"], *CARD)
    shots["installed"] = window_driver.wait_for(wid, os.path.join(OUT, "place-data-installed.png"),
                                                "the offer closed", lambda p: p.pixel(*CARD) != offer, env)
    check(requests == [ARCHIVE_PATH], f"Install asks the data host once for the archive (asked {requests})")
    check(os.path.exists(manifest_path), "geodata/places-v3 holds the pack's MANIFEST.toml")
    if os.path.exists(manifest_path):
        check(file_bytes(manifest_path) == file_bytes(os.path.join(made, "MANIFEST.toml")),
              "the installed manifest is the served pack's")
    check(not os.path.exists(pack_folder + ".incoming") and not os.path.exists(pack_folder + ".previous"),
          "no staging or parked folder is left")
    check(window_driver.pixel_of(shots["installed"], *CARD) != window_driver.pixel_of(shots["offer"], *CARD),
          "Install closes the offer")


def second_open(wid):
    shots["again"] = shot(wid, "second-open")
    check(window_driver.pixel_of(shots["again"], *CARD) != window_driver.pixel_of(shots["offer"], *CARD),
          "a second open shows no offer")


window_driver.run_once(PROGRAM, env, first_open)
check("place_data_prompted = true" in config_text(), "config.toml says place_data_prompted = true")
window_driver.run_once(PROGRAM, env, second_open)
check(len(requests) == 1, "the second open downloads nothing")
print(f"served pack: {PLACES} places, {len(ARCHIVE)} bytes")
server.shutdown()
finish(scratch, OUT)
