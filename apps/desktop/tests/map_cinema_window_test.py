"""A person's life story in cinema mode in the program's real window on a
virtual display.

Run on an X display (tools/own_display.py gives one): map_cinema_window_test.py <corvane-family> <source tree> <output folder>.
On a scratch copy of examples/vault whose settings name a last person, the
inspector shows that person at start; its "Life story" button opens their
life story on the map, the header's "Cinema mode" pill turns the cinema on
and Space plays the film, an express film of 15 s. The title card stands
over the map's middle during the first 2.5 s, the progress bar still empty;
the map changes between about 1 s and 4 s after Space; a caption's dark
block stands in the map's lower middle between the cards; the progress bar
along the map's foot grows and never shrinks; the end card stands over the
map's middle 2.5 s + 15 s after Space, the bar full. The film's clock starts
once its plan is made, which a busy machine delays: the times after the
title card count from when the bar first grows, the title card's from when
it first shows; Esc is pressed; the log
holds at most one "no audio device" line, no crash file is written and the
window closes with status 0. The screenshots stay in the output folder
(cinema-title-card.png, cinema-caption.png and cinema-end-card.png among them).
"""
import os
import shutil
import sys
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tools"))
import window_driver  # noqa: E402
from window_driver import check, example_vault_home, file_bytes, finish, read_ppm  # noqa: E402

PROGRAM, SOURCE, OUT = sys.argv[1], sys.argv[2], sys.argv[3]
TITLE = "Corvane Family"
# The inspector's "Life story" button at the window's first size (1024 x 768).
LIFE_STORY = (130, 175)
# The map header's "Cinema mode" pill.
CINEMA_MODE = (547, 84)
# In the cinema the map fills the window alone: the map (left, top, right,
# bottom) and the middle line of the progress bar along its foot.
MAP = (0, 0, 1024, 760)
BAR_ROW = 765
# A strip along the top: the map in the cinema, the switcher outside it.
TOP = (0, 0, 1024, 40)

# The film: express, 15 s between its title and end cards (the drawing of
# the descendants after the story, which would add its own seconds, off).
FILM_SETTINGS = "[life_story]\nexpress = true\nfilm_seconds = 15\nlegacy_off = true\n\n"
TITLE_CARD_AT = 1.2  # seconds after Space, inside the 2.5 s title card
END_CARD_AT = 19.0   # inside the 3 s end card, which starts at 17.5 s
# Grabs that count as under the end card: once it has faded in, before it ends.
END_CARD_SEEN = (18.3, 20.3)
# The card stands over the middle of the map.
CARD = (312, 230, 712, 530)
# A caption's dark block stands in the lower middle of the map between the
# cards.
CAPTION = (200, 500, 824, 660)
CAPTION_BETWEEN = (3.0, 16.0)
# The times above count from when the window takes the key, the title card
# beginning to show; a busy machine (a sanitizer's build) takes it later.
# The film's clock starts as the title card ends, once the film's plan is
# made, which a busy machine makes later again: every time after the title
# card counts from when the progress bar first grows, the film's own start.
BAR_STARTS = 2.5

scratch, home, env, vault, config = example_vault_home("corvane-map-cinema-window-", SOURCE, OUT, FILM_SETTINGS)
with open(config, "a", encoding="utf-8") as f:
    f.write(f'\n[archives."{vault}"]\nlast_person = "@I5@"\n')
data = os.path.dirname(config)
log_file = os.path.join(data, "logs", "corvane-family.log")


settled = window_driver.settled_steps(OUT, env)


def bar_width(pixels, width):
    """The progress bar's filled length: the run of its dark ink from the
    map's left edge along the bar's middle line."""
    row = pixels[BAR_ROW * width * 3:(BAR_ROW + 1) * width * 3]
    n = 0
    for x in range(MAP[0], MAP[2]):
        if max(row[3 * x:3 * x + 3]) >= 90:
            break
        n += 1
    return n


def dark_pixels(path, area):
    """The pixels inside an area dark enough to be a caption's block."""
    width, _, pixels = read_ppm(path)
    n = 0
    for y in range(area[1], area[3]):
        row = pixels[(y * width + area[0]) * 3:(y * width + area[2]) * 3]
        n += sum(1 for i in range(0, len(row), 3) if max(row[i:i + 3]) < 70)
    return n


def map_changes(a, b, area=MAP):
    """The pixels inside an area that differ between two screenshots."""
    return window_driver.changed_pixels(a, b, area, 24)


def around(at, dx, dy):
    """The box reaching `dx` and `dy` either side of a point."""
    return (at[0] - dx, at[1] - dy, at[0] + dx, at[1] + dy)


def steps(wid):
    # Each click and key waits until what it acts on is drawn and stands
    # still: the life story shows "Computing..." for a while (seconds in a
    # sanitizer's build), and a click then lands on nothing.
    start = settled(wid, "cinema-0-start.png", "the inspector with the person's Life story button",
                    window_driver.drawn(around(LIFE_STORY, 30, 8)))
    window_driver.click(wid, LIFE_STORY, env)
    story = settled(wid, "cinema-1-life-story.png", "the life story's header with its Cinema mode pill",
                    window_driver.appears(start, around(CINEMA_MODE, 40, 8)))
    check(file_bytes(story) != file_bytes(start), "the inspector's Life story button opens the life story")
    window_driver.click(wid, CINEMA_MODE, env)
    cinema = settled(wid, "cinema-2-cinema.png", "the cinema, the map alone",
                     window_driver.changed_from(story, TOP, 5000))
    check(map_changes(story, cinema, TOP) > 5000, "the cinema shows the map alone, without the switcher")
    window_driver.press_keys(wid, "space", env)
    start = time.monotonic()
    film = []
    widths = []
    still_card = window_driver.picture(cinema).area(CARD)
    began = None  # when the title card first showed
    late = None  # how much later than BAR_STARTS after that the bar first grew
    # A loaded machine grabs slowly: keep grabbing until one picture lies
    # inside the end card, or the card is over; a window that does not take
    # the key, or a bar that does not grow, is waited for as long as any
    # state.
    while True:
        at = time.monotonic() - start
        if late is None and widths and widths[-1] > 0:
            late = max(0.0, film[-1][0] - (began or 0.0) - BAR_STARTS)
        if late is not None:
            shift = (began or 0.0) + late
            inside = any(END_CARD_SEEN[0] + shift <= t <= END_CARD_SEEN[1] + shift for t, _ in film)
            if (at >= END_CARD_AT + shift + 0.3 and inside) or at >= END_CARD_SEEN[1] + shift:
                break
        if at >= END_CARD_SEEN[1] + window_driver.WAIT_SECONDS:
            break
        path = os.path.join(OUT, f"cinema-3-film-{len(film):03d}.png")
        picture = window_driver.grab_picture(wid, env)
        if picture is None:
            time.sleep(0.05)
            continue
        window_driver.write_png(path, picture.width, picture.height, picture.rgb)
        film.append((at, path))
        widths.append(bar_width(picture.rgb, picture.width))
        if began is None and picture.area(CARD) != still_card:
            began = at
    began = began or 0.0
    late = late or 0.0
    print("progress bar:", widths)
    print("at:", [round(t, 2) for t, _ in film])
    print(f"the title card began {began:.1f} s after Space; the bar grew {late:.1f} s later than {BAR_STARTS} s after that")
    # Times of the title card, and of the film after it.
    card, shift = began, began + late
    one = min(film, key=lambda f: abs(f[0] - 1 - card))
    four = min(film, key=lambda f: abs(f[0] - 4 - shift))
    changed = map_changes(one[1], four[1])
    check(changed > 200, f"the map changes between {one[0]:.1f} s and {four[0]:.1f} s after Space ({changed} px)")
    check(widths[-1] > widths[0], f"the progress bar grows ({widths[0]} to {widths[-1]} px)")
    check(all(b >= a for a, b in zip(widths, widths[1:])), "and never shrinks")

    # The title card: over the middle of the map that stood before Space,
    # the bar not yet begun.
    title_at, title = min(film, key=lambda f: abs(f[0] - TITLE_CARD_AT - card))
    shutil.copyfile(title, os.path.join(OUT, "cinema-title-card.png"))
    covered = map_changes(cinema, title, CARD)
    check(covered > 20000, f"the title card stands over the map's middle {title_at:.1f} s after Space ({covered} px)")
    check(widths[film.index((title_at, title))] == 0, "the progress bar is empty under the title card")
    # The end card: the map's middle changed from the film's last moments,
    # the bar run to the map's right edge.
    in_card = [f for f in film if END_CARD_SEEN[0] + shift <= f[0] <= END_CARD_SEEN[1] + shift] or film
    end_at, end = min(in_card, key=lambda f: abs(f[0] - END_CARD_AT - shift))
    shutil.copyfile(end, os.path.join(OUT, "cinema-end-card.png"))
    before_at, before = min(film, key=lambda f: abs(f[0] - 16 - shift))
    covered = map_changes(before, end, CARD)
    check(covered > 20000,
          f"the end card stands over the map's middle {end_at:.1f} s after Space ({covered} px against {before_at:.1f} s)")
    full = widths[film.index((end_at, end))]
    check(full >= MAP[2] - MAP[0] - 4, f"the progress bar is full under the end card ({full} px)")
    # A caption: the grab between the cards with the most of a dark block
    # in the lower middle.
    between = [f for f in film if CAPTION_BETWEEN[0] + shift <= f[0] <= CAPTION_BETWEEN[1] + shift]
    if check(between, f"grabs were taken between the cards ({len(between)})"):
        dark, caption_at, caption = max((dark_pixels(p, CAPTION), t, p) for t, p in between)
        shutil.copyfile(caption, os.path.join(OUT, "cinema-caption.png"))
        check(dark > 8000, f"a caption's block stands in the map's lower middle {caption_at:.1f} s after Space ({dark} px)")
    window_driver.press_keys(wid, "Escape", env)
    back = settled(wid, "cinema-4-escape.png", "the switcher back after Esc",
                   window_driver.changed_from(film[-1][1], TOP, 5000))
    check(map_changes(film[-1][1], back, TOP) > 5000, "Esc leaves the cinema: the switcher is back")


window_driver.run_once(PROGRAM, env, steps)
with open(log_file, encoding="utf-8") as f:
    silent = sum(1 for line in f if "no audio device" in line)
check(silent <= 1, f"the log holds at most one \"no audio device\" line ({silent})")
crashes = [name for name in os.listdir(os.path.dirname(log_file)) if name.startswith("crash-")]
check(not crashes, f"no crash file is written ({crashes})")
finish(scratch, OUT)
