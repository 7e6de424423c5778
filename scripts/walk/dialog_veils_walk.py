"""Dialogs over the page and over each other in the real program, walked by
name (scripts/screenshot-dialog-veils runs it against the demo backend).

As demo.client at 1440x900: skips the home tour, opens "Prenota" from the
sidebar (the booking dialog), then "Corso di Gruppo" (the course week) and
a lesson of Thursday (the day's sheet over the dialog). The window is then
made 1000x700 with both open (the sidebar goes: the veil must still cover
the whole window, once), and Escape closes the day's sheet and leaves the
course dialog open.

    dialog_veils_walk.py BINARY PROGRAM_LOG BACKEND_REQUESTS OUT_FOLDER LOOK
"""

import re

from atspi_walk import WalkError, card_of, find, find_all, gone, key, press, run, sign_in, skip_tour, step

THURSDAY_LESSON = re.compile(r"^[^,]+, giovedì \d+ \w+, \d\d:\d\d")
DAY_SHEET = re.compile(r"^Giovedì ")


def walk(p, look):
    p.resize(1200, 800)
    sign_in(p, "demo.client", "home", "the client's home")
    p.resize(1440, 900)
    skip_tour(p, "Salta")

    size = "1440x900"
    step("the booking dialog at %s" % size)
    entries = find_all(p.app, "push button", "Prenota")
    if not entries:
        raise WalkError("no Prenota entry in the sidebar")
    press(entries[0])
    dialog = card_of(find(p.app, "push button", "Consulenza Nutrizionale", "the booking dialog"))
    p.still(dialog, "the booking dialog drawn")
    p.shot("veil-%s-%s-dialog.png" % (size, look))

    step("the course week")
    reads = p.request_count("GET", "/api/client/gym/course-lessons", 200)
    press(find(p.app, "push button", "Corso di Gruppo"))
    p.wait_request("GET", "/api/client/gym/course-lessons", 200, "the week's lessons read", reads + 1)
    lesson = find(p.app, "push button", THURSDAY_LESSON, "a lesson of Thursday")
    week = card_of(find(p.app, "label", "Prenota un corso", "the course week"))
    p.still(week, "the course week drawn")
    p.shot("veil-%s-%s-course.png" % (size, look))

    step("Thursday's sheet over the dialog")
    press(lesson)
    sheet = card_of(find(p.app, "label", DAY_SHEET, "the day's sheet"))
    p.still(sheet, "the day's sheet drawn")
    p.shot("veil-%s-%s-nested.png" % (size, look))

    size = "1000x700"
    step("both at %s" % size)
    p.resize(1000, 700)
    sheet = card_of(find(p.app, "label", DAY_SHEET, "the day's sheet after the resize"))
    if find_all(p.app, "push button", "Esci"):
        raise WalkError("the sidebar is still shown at %s" % size)
    p.still(sheet, "the day's sheet drawn at %s" % size)
    p.shot("veil-%s-%s-nested.png" % (size, look))

    step("Escape closes the sheet, not the dialog")
    key("Escape")
    gone(p.app, "label", DAY_SHEET, "the day's sheet to close")
    week = card_of(find(p.app, "label", "Prenota un corso", "the course dialog still open"))
    p.still(week, "the course dialog drawn")
    p.shot("veil-%s-%s-dialog.png" % (size, look))
    step("%s: the veils" % look)


if __name__ == "__main__":
    run(walk)
