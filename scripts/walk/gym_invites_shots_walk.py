"""The desk's sent invitations, pictured by name (scripts/screenshot-gym-invites runs it).

demo.staff signs in; at 1440x900 and then 800x700 the desk is pictured
(real-desk-SIZE.png), its "Operazioni" column is scrolled until the
"Inviti inviati" bar is in sight, above the compact window's tab bar
(real-desk-scrolled-SIZE.png), the bar is
pressed and the list of invitations it opens is pictured once its sheet
stands still with its rows (real-outgoing-SIZE.png); Escape closes it.

    gym_invites_shots_walk.py BINARY PROGRAM_LOG BACKEND_LOG OUT_FOLDER
"""

import re

import atspi_walk

from atspi_walk import bring_into_view, card_of, find, find_all, gone, key, press, run, scroll_until, sign_in, standing, step

BAR = re.compile(r"^Inviti inviati: ")
SIZES = ((1440, 900), (800, 700))


def tab_bar(p):
    """The floating tab bar at the bottom of a compact window (the row of its "Utenti"), or None."""
    frame = atspi_walk._box(p.frame)
    for tab in find_all(p.app, "push button", "Utenti"):
        row = atspi_walk._box(tab.parent)
        if row[1] > frame[1] + frame[3] // 2:
            return row
    return None


def in_sight(p, node, what):
    """Scrolls until node is in view and, on a compact window, above the tab bar that floats over the page's
    foot (a control under it cannot be read or clicked)."""
    bring_into_view(node, what)
    bar = tab_bar(p)
    if bar is not None:
        scroll_until(p.frame, lambda: sum(atspi_walk._box(node)[1::2]) <= bar[1], what, up=False)


def walk(p):
    p.resize(1200, 800)
    sign_in(p, "demo.staff", "staff", "the desk")
    for width, height in SIZES:
        size = "%dx%d" % (width, height)
        p.resize(width, height)
        bar = find(p.app, "push button", BAR, "the Inviti inviati bar")
        standing(p, "the desk at %s" % size)
        p.shot("real-desk-%s.png" % size)
        step("the desk at " + size)
        in_sight(p, bar, "the Inviti inviati bar in sight")
        standing(p, "the scrolled desk at %s" % size)
        p.shot("real-desk-scrolled-%s.png" % size)
        press(bar)
        title = find(p.app, "filler", "Inviti inviati", "the list of sent invitations")
        find(p.app, "push button", re.compile(r"^Stefano Longo, "), "the pending invitation's row")
        p.still(card_of(title), "the sent invitations to stand still")
        p.shot("real-outgoing-%s.png" % size)
        step("the sent invitations at " + size)
        key("Escape")
        gone(p.app, "filler", "Inviti inviati", "the list to close")


if __name__ == "__main__":
    run(walk)
