"""The client's diet day pictured in the real program, by name
(scripts/screenshot-diet-day runs it).

demo.client signs in through the sign-in page's fields and skips the home
tour; the sidebar's "Dieta" opens the day at 1440x900 (first). The window
then takes 1000x700, where the tab bar's "Dieta" shows the day as rows of
slots: pictured (first), wheeled to the end where the last slot, "Cena",
shows above the floating tab bar (scrolled), opened with its header's press (opened, once the header
reads the slot alone), and the page wheeled to its end (opened-foot).
Every picture waits until the page's controls stand in their places.

    diet_day_walk.py BINARY PROGRAM_LOG BACKEND_LOG OUT_FOLDER LOOK
"""

import re
import subprocess

import pyatspi

from atspi_walk import WalkError, find, find_all, gone, press, run, sign_in, standing, step, wait_for
from pointer_walk import move_to

# The last slot of the day, collapsed ("Cena, <first meal>, 420 kcal") or open ("Cena").
LAST = re.compile(r"^Cena(, |$)")
LAST_OPEN = re.compile(r"^Cena(, [0-9]+/[0-9]+)?$")


def pictured(p, name):
    standing(p, name + " in its place")
    p.shot(name + ".png")
    step(name)


def page_bar(p):
    """The day's vertical scroll bar: the tallest showing one in the window."""
    def tallest():
        bars = [(b.queryComponent().getExtents(pyatspi.DESKTOP_COORDS), b) for b in find_all(p.frame, "scroll bar")]
        bars = [(box.height, b) for box, b in bars if box.height > 200]
        return max(bars, key=lambda hb: hb[0])[1] if bars else None
    return wait_for(tallest, "the day's scroll bar")


def wheel_to_end(p, bar, what, limit=80):
    box = bar.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
    move_to(box.x - 24, box.y + box.height // 2)

    def at_end():
        value = bar.queryValue()
        return value.currentValue >= value.maximumValue
    for _ in range(limit):
        try:
            return wait_for(at_end, what, 0.6)
        except WalkError:
            subprocess.run(["xdotool", "click", "5"], check=True)
    return wait_for(at_end, what, 5)


def walk(p, look):
    p.resize(1200, 800)
    sign_in(p, "demo.client", "home", "the client's home")
    p.wait_log(r"\[HomeTour\] started", "the home tour")
    press(find(p.app, "push button", "Salta", "the tour's Salta"))
    gone(p.app, "push button", "Salta", "the tour to close")

    p.resize(1440, 900)
    press(find(p.app, "push button", "Dieta", "the sidebar's Dieta"))
    find(p.app, "push button", LAST, "the day's last meal")
    pictured(p, "diet-1440x900-%s-first" % look)

    p.resize(1000, 700)
    press(find(p.app, "push button", "Dieta", "the tab bar's Dieta"))
    find(p.app, "push button", LAST, "the day's last slot")
    pictured(p, "diet-1000x700-%s-first" % look)
    # The last slot lies under the floating tab bar until the page is wheeled to its end.
    wheel_to_end(p, page_bar(p), "the end of the day")
    pictured(p, "diet-1000x700-%s-scrolled" % look)
    step("the last slot opened")
    press(find(p.app, "push button", LAST, "the day's last slot"))
    find(p.app, "push button", LAST_OPEN, "the last slot open")
    pictured(p, "diet-1000x700-%s-opened" % look)
    wheel_to_end(p, page_bar(p), "the end of the day")
    pictured(p, "diet-1000x700-%s-opened-foot" % look)


if __name__ == "__main__":
    run(walk)
