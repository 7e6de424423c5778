"""The front desk pictured in the real program at several sizes, by name
(scripts/screenshot-desk runs it).

demo.staff signs in through the sign-in page's fields; the walk waits for
the members' list to be read and shown ("Clienti" and its first rows in the
tree), then for each size waits until the page's controls stand in their
places and keeps real-desk-<size>.png.

    desk_shots_walk.py BINARY PROGRAM_LOG BACKEND_LOG OUT_FOLDER SIZES
"""

import re

from atspi_walk import find, run, sign_in, standing, step


def walk(p, sizes):
    p.resize(1200, 800)
    sign_in(p, "demo.staff", "staff/members", "the desk")
    find(p.app, "label", "Clienti", "the members' list")
    find(p.app, "label", re.compile(r"^\d+ clienti totali$"), "the members counted")
    for size in sizes.split():
        width, height = (int(v) for v in size.split("x"))
        p.resize(width, height)
        standing(p, "the desk at %s in its place" % size)
        p.shot("real-desk-%s.png" % size)
        step("real-desk-%s" % size)


if __name__ == "__main__":
    run(walk)
