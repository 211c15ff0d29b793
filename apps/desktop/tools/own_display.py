"""Runs a command on a virtual display of its own.

  own_display.py [--screen=WxHxD] <command> [<argument>...]

Xvfb picks a free display number itself and reports it once it accepts
clients (-displayfd), so window tests started side by side never pick the
same number, as xvfb-run -a can when two look for a free one at once. The
screen is 1280 x 1024 at 24 bits unless --screen names another; the server
ends with the command, whose exit status is this one's.
"""
import os
import select
import subprocess
import sys
import tempfile

SCREEN = "1280x1024x24"
START_SECONDS = 60


def start_server(screen=SCREEN):
    """Starts Xvfb; (process, display name), or (None, None) when it did not
    come up in time."""
    read_end, write_end = os.pipe()
    # A file, not a pipe: a server that warns all along never blocks on it.
    log = tempfile.TemporaryFile()
    server = subprocess.Popen(["Xvfb", "-displayfd", str(write_end), "-screen", "0", screen, "-noreset",
                               "-nolisten", "tcp"],
                              pass_fds=(write_end,), stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                              stderr=log)
    os.close(write_end)
    number = b""
    with os.fdopen(read_end, "rb", buffering=0) as reader:
        while not number.endswith(b"\n"):
            ready, _, _ = select.select([reader], [], [], START_SECONDS)
            if not ready:
                break
            chunk = reader.read(16)
            if not chunk:  # the server ended before it was ready
                break
            number += chunk
    number = number.strip()
    if not number.isdigit():
        server.kill()
        server.wait()
        log.seek(0)
        sys.stderr.write(log.read().decode(errors="replace"))
        return None, None
    return server, ":" + number.decode()


def main(argv):
    screen = SCREEN
    if len(argv) > 1 and argv[1].startswith("--screen="):
        screen = argv[1][len("--screen="):]
        argv = argv[:1] + argv[2:]
    if len(argv) < 2:
        print("usage: own_display.py <command> [<argument>...]", file=sys.stderr)
        return 2
    server, display = start_server(screen)
    if server is None:
        print("own_display.py: the virtual display did not start", file=sys.stderr)
        return 1
    try:
        return subprocess.run(argv[1:], env=dict(os.environ, DISPLAY=display)).returncode
    finally:
        server.terminate()
        try:
            server.wait(timeout=10)
        except subprocess.TimeoutExpired:
            server.kill()
            server.wait()


if __name__ == "__main__":
    sys.exit(main(sys.argv))
