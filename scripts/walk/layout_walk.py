"""Walks the places of the client's home where the layout was checked (scripts/screenshot-layout runs it).

A new client at one window size: the home tour's first two steps, the
notifications panel with its tabs, the course agenda's week reached through
"Prenota" > "Corso di Gruppo" (the home's "Corsi" on a narrow window) and
the day sheet of Thursday opened from it. Controls are found by name; the
week grid is painted, so Thursday is clicked where its column lies at these
two sizes.

    layout_walk.py BINARY PROGRAM_LOG BACKEND_REQUESTS OUT_FOLDER WIDTHxHEIGHT LOOK
"""

import re
import subprocess
import time

import pyatspi

from atspi_walk import describe, find, find_all, gone, key, press, run, sign_in, step, wait_for


def settle(seconds=1.5):
    # Pictures only: the waits that matter are on the tree and the log.
    time.sleep(seconds)


def walk(p, size, look):
    width, height = (int(v) for v in size.split("x"))
    tag = "%s-%s" % (size, look)
    p.resize(1200, 800)
    sign_in(p, "demo.client", "home", "the client's home")
    p.resize(width, height)

    step("the home tour")
    skip = find(p.app, "push button", "Salta", "the tour's card")
    settle(2.5)
    p.shot("tour-1-%s.png" % tag)
    press(find(p.app, "push button", "Avanti", "the tour's next button"))
    settle(2)
    p.shot("tour-2-%s.png" % tag)
    press(find(p.app, "push button", "Salta", "the tour's card"))
    gone(p.app, "push button", "Avanti", "the tour to close")
    settle()

    step("the notifications panel")
    bell = wait_for(lambda: next(iter(find_all(p.app, None, "Notifiche")), None), "the notifications entry")
    press(bell)
    find(p.app, None, re.compile(r"^Messaggi$"), "the panel's tabs")
    settle(2)
    p.shot("panel-%s.png" % tag)
    close = find_all(p.app, "push button", re.compile(r"^Chiudi"))
    if close:
        press(close[0])
    else:
        key("Escape")
    settle()

    step("the course week")
    if width >= 1200:
        # The sidebar's "Prenota", then the group course.
        press(wait_for(lambda: next(iter(find_all(p.app, None, "Prenota")), None), "the booking entry"))
        press(find(p.app, None, re.compile(r"^Corso di Gruppo"), "the course choice"))
    else:
        # The home's gym panel: "Corsi".
        press(find(p.app, "push button", "Corsi", "the gym panel's courses"))
    find(p.app, None, "Prenota un corso", "the course agenda")
    settle(3)
    p.shot("week-%s.png" % tag)

    step("a day's sheet")
    # Thursday's column (a tap on a day or on its lesson opens the day).
    x, y = (745, 600) if width >= 1200 else (540, 450)
    subprocess.run(["xdotool", "mousemove", str(x), str(y), "click", "1"], check=True)
    find(p.app, None, re.compile(r"^Giovedì "), "the day's sheet")
    settle(2.5)
    p.shot("day-%s.png" % tag)


if __name__ == "__main__":
    run(walk)
