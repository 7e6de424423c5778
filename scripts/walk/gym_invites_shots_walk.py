"""The desk's sent invitations, pictured by name (scripts/screenshot-gym-invites runs it).

demo.staff signs in; at 1440x900 and then 800x700 the desk is pictured
(real-desk-SIZE.png), its "Operazioni" column is scrolled until the
"Inviti inviati" bar is in view (real-desk-scrolled-SIZE.png), the bar is
pressed and the list of invitations it opens is pictured once its sheet
stands still with its rows (real-outgoing-SIZE.png); Escape closes it.

    gym_invites_shots_walk.py BINARY PROGRAM_LOG BACKEND_LOG OUT_FOLDER
"""

import re

from atspi_walk import bring_into_view, card_of, find, gone, key, press, run, sign_in, standing, step

BAR = re.compile(r"^Inviti inviati: ")
SIZES = ((1440, 900), (800, 700))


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
        bring_into_view(bar, "the Inviti inviati bar in view")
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
