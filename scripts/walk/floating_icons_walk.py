"""The round icons that float over the compact pages, by name
(scripts/screenshot-floating-icons runs it against the demo backend).

The account (demo.client on its home, demo.owner on its dashboard) signs in
through the sign-in page's fields and skips its first tour; at 1440x900 and
at 1000x700 the page is pictured at rest, scrolled five notches of the
wheel so that it runs under the icons, and at 1000x700 with a dialog open
over them (the client's "Accesso", the owner's "Crea"), closed with Escape.
Every picture waits until the page's controls stand in their places.

    floating_icons_walk.py BINARY PROGRAM_LOG BACKEND_LOG OUT_FOLDER ROLE LOOK
"""

import subprocess

import pyatspi

from atspi_walk import find, find_all, key, press, run, sign_in, skip_tour, standing, step, wait_for

ACCOUNTS = {"client": ("demo.client", "home", "Salta", "Accesso"),
            "owner": ("demo.owner", "owner", "Salta per ora", "Crea")}


def wheel(p, notches, up):
    """The mouse wheel over the middle of the window, as a person scrolls the page."""
    box = p.frame.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
    subprocess.run(["xdotool", "mousemove", str(box.x + box.width // 2), str(box.y + box.height // 2)], check=True)
    for _ in range(notches):
        subprocess.run(["xdotool", "click", "4" if up else "5"], check=True)


def shown_labels(p):
    return sorted(n.name for n in find_all(p.app, "label") if n.name)


def walk(p, role, look):
    user, landing, skip, opener = ACCOUNTS[role]
    p.resize(1200, 800)
    sign_in(p, user, landing, "the first page of %s" % user)
    p.resize(1440, 900)
    if role == "client":
        p.wait_log(r"\[HomeTour\] started", "the home's tour")
    skip_tour(p, skip)
    for width, height in ((1440, 900), (1000, 700)):
        size = "%dx%d" % (width, height)
        name = "%s-%s-%s-" % (role, size, look)
        p.resize(width, height)
        standing(p, "the page at %s in its place" % size)
        p.shot(name + "rest.png")
        step(name + "rest")
        wheel(p, 5, up=False)
        standing(p, "the page scrolled at %s" % size)
        p.shot(name + "scrolled.png")
        step(name + "scrolled")
        if width == 1000:
            before = shown_labels(p)
            press(find(p.app, "push button", opener, "the %s icon" % opener))
            wait_for(lambda: shown_labels(p) != before, "the dialog of %s" % opener)
            standing(p, "the dialog of %s in its place" % opener)
            p.shot(name + "dialog.png")
            step(name + "dialog")
            key("Escape")
            wait_for(lambda: shown_labels(p) == before, "the dialog of %s to close" % opener)
        wheel(p, 8, up=True)


if __name__ == "__main__":
    run(walk)
