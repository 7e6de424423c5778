"""The demo client's dashboard pictured at several window sizes, by name
(scripts/screenshot-home and scripts/screenshot-dashboard run it).

demo.client signs in through the sign-in page's fields. With "tour", the new
client's home tour is pictured once its card stands still and skipped with
its "Salta"; with "skip", only skipped (it holds the page from scrolling). Then, for each size, the window is pictured at the top of the
dashboard and again scrolled down: to the community panel ("panels") or to
the end of the page ("end"), the mouse wheel turned over the page until the
tree says so. Every wait is on the tree, the program's log or the pixels.

    client_home_walk.py BINARY PROGRAM_LOG BACKEND_LOG OUT_FOLDER TOP_NAME DOWN_NAME DOWN SIZES [tour|skip]

TOP_NAME and DOWN_NAME are file names with {w} (the width) and {size} (WxH).
"""

import re
import subprocess

import pyatspi

from atspi_walk import (WalkError, bring_into_view, card_of, find, find_all, gone, press, run, sign_in,
                        standing, step, wait_for)

# A heading on a card, faded in with the page (the date above the cards lies
# on the glowing background, which never stands still).
HEADING = "La tua settimana"


def page_bar(p):
    """The dashboard's vertical scroll bar: the tallest showing one in the window."""
    def tallest():
        bars = [b for b in find_all(p.frame, "scroll bar")
                if b.queryComponent().getExtents(pyatspi.DESKTOP_COORDS).height > 200]
        bars.sort(key=lambda b: -b.queryComponent().getExtents(pyatspi.DESKTOP_COORDS).height)
        return bars[0] if bars else None
    return wait_for(tallest, "the dashboard's scroll bar")


def wheel(p, bar, down, reached, what, limit=80):
    """Turns the wheel over the page, beside its scroll bar (clear of the
    strips that scroll sideways), one notch at a time until reached()."""
    box = bar.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
    subprocess.run(["xdotool", "mousemove", str(box.x - 24), str(box.y + box.height // 2)], check=True)
    for _ in range(limit):
        try:
            return wait_for(reached, what, 0.6)
        except WalkError:
            subprocess.run(["xdotool", "click", "5" if down else "4"], check=True)
    return wait_for(reached, what, 5)


def at(bar, end):
    value = bar.queryValue()
    return value.currentValue >= value.maximumValue if end else value.currentValue <= value.minimumValue


def pictured(p, what):
    """The page in its place and a card's heading (faded in by the entrance) drawn still."""
    standing(p, what + " (its controls in their places)")
    p.still(find(p.app, "label", HEADING, "the week's card"), what + " (its cards drawn)")


def walk(p, top_name, down_name, down, sizes, tour=""):
    p.resize(1200, 800)
    sign_in(p, "demo.client", "home", "the client's home")
    if tour in ("tour", "skip"):
        p.wait_log(r"\[HomeTour\] started", "the home tour")
        skip = find(p.app, "push button", "Salta", "the tour's Salta")
        if tour == "tour":
            p.resize(1440, 900)
            p.still(card_of(skip), "the tour's card to be drawn")
            p.shot("home-1440-tour.png")
            step("home-1440-tour")
        press(skip)
        gone(p.app, "push button", "Salta", "the tour to close")
    for size in sizes.split():
        width, height = (int(v) for v in size.split("x"))
        names = {"w": width, "size": size}
        p.resize(width, height)
        bar = page_bar(p)
        if not at(bar, False):
            wheel(p, bar, False, lambda: at(bar, False), "the top of the dashboard")
        pictured(p, "the dashboard at %s" % size)
        p.shot(top_name.format(**names))
        step(top_name.format(**names))
        if down == "end":
            wheel(p, bar, True, lambda: at(bar, True), "the end of the dashboard")
        else:
            panel = find(p.app, "label", "Dalla community", "the community panel")
            bring_into_view(panel, "the community panel in view")
        standing(p, "the dashboard scrolled at %s" % size)
        p.shot(down_name.format(**names))
        step(down_name.format(**names))
        wheel(p, bar, False, lambda: at(bar, False), "the top of the dashboard")


if __name__ == "__main__":
    run(walk)
