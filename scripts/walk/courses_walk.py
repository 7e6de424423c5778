"""The courses calendar of a console, by name (scripts/screenshot-courses runs it).

The account signs in through the sign-in page's fields; at 1440x900 its
console is pictured (console-ROLE-1440x900.png), the setup tour (the owner's
first visit) is skipped, "Corsi" of the side bar opens the calendar's week
(courses-week-ROLE-1440x900.png), then the window narrows to 1000x700
(courses-week-ROLE-1000x700.png). Every picture waits until the page's
controls stand in their places.

    courses_walk.py BINARY PROGRAM_LOG BACKEND_LOG OUT_FOLDER USER ROLE
"""

import pyatspi

from atspi_walk import find, find_all, press, run, sign_in, skip_tour, standing, step, wait_for


def left_of(node):
    return node.queryComponent().getExtents(pyatspi.DESKTOP_COORDS).x


def shot(p, name):
    standing(p, "%s in its place" % name)
    p.shot(name + ".png")
    step(name)


def walk(p, user, role):
    p.resize(1200, 800)
    sign_in(p, user, role, "the console of %s" % user)
    p.resize(1440, 900)
    shot(p, "console-%s-1440x900" % role)
    if find_all(p.app, "push button", "Salta per ora"):
        skip_tour(p)
    # The side bar's, leftmost of the "Corsi" the console shows.
    find(p.app, "push button", "Corsi", "Corsi in the side bar")
    press(wait_for(lambda: min(find_all(p.app, "push button", "Corsi"), key=left_of), "Corsi in the side bar"))
    p.wait_log(r"\[Router\] at /%s/courses" % role, "the courses calendar")
    shot(p, "courses-week-%s-1440x900" % role)
    p.resize(1000, 700)
    shot(p, "courses-week-%s-1000x700" % role)


if __name__ == "__main__":
    run(walk)
