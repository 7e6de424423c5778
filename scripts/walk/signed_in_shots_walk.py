"""A role's first page pictured in the real program at several sizes, by name
(scripts/screenshot-desk and scripts/screenshot-trainer-shell run it).

The account signs in through the sign-in page's fields and the router
reaches LANDING; with READY, the walk also waits for a control or label of
that name in the tree (the page's data read and shown). Then for each size
it waits until the page's controls stand in their places and keeps
PREFIX-<size>.png.

    signed_in_shots_walk.py BINARY PROGRAM_LOG BACKEND_LOG OUT_FOLDER USER LANDING PREFIX SIZES [READY]
"""

import re

from atspi_walk import find, run, sign_in, standing, step


def walk(p, user, landing, prefix, sizes, ready=None):
    p.resize(1200, 800)
    sign_in(p, user, re.escape(landing.lstrip("/")), "the first page of %s" % user)
    if ready:
        find(p.app, None, re.compile(ready), "%r on the page" % ready)
    for size in sizes.split():
        width, height = (int(v) for v in size.split("x"))
        p.resize(width, height)
        standing(p, "the page at %s in its place" % size)
        p.shot("%s-%s.png" % (prefix, size))
        step("%s-%s" % (prefix, size))


if __name__ == "__main__":
    run(walk)
