"""The compact trainer library's quick edit sheet in the real program, by
name (scripts/screenshot-edit-workout-sheet runs it).

demo.trainer signs in through the sign-in page's fields at SIZE; the tab
bar's "Allenamenti" opens the library (library), the first workout card
its action sheet (card-actions) and its "Modifica" the edit sheet (sheet).
With STEPS "all" the title is typed over ("Forza estiva A", sheet-edited)
and "SALVA" saves it: the walk waits for the backend to answer the change
and for the sheet to close (saved). Pictures are <step>-<SIZE>.png, each
taken once the window's controls stand in their places and the sheet is
drawn still.

    edit_workout_sheet_walk.py BINARY PROGRAM_LOG BACKEND_LOG OUT_FOLDER SIZE STEPS
"""

import re

from atspi_walk import card_of, click, find, gone, nearest, press, run, sign_in, standing, step, type_into, wait_for

TITLE = "Forza estiva A"
SAVED = re.compile(r"/api/trainer/workouts/[^ /]+")


def pictured(p, name, size, card=None):
    standing(p, name + " in its place")
    if card is not None:
        p.still(card, name + " drawn")
    p.shot("%s-%s.png" % (name, size))
    step(name)


def walk(p, size, steps="all"):
    width, height = (int(v) for v in size.split("x"))
    p.resize(width, height)
    sign_in(p, "demo.trainer", "trainer", "the trainer's first page")
    press(find(p.app, "push button", "Allenamenti", "the tab bar's Allenamenti"))
    p.wait_log(r"\[Router\] at /trainer/workouts", "the workout library")
    search = find(p.app, "text", "Cerca workout...", "the library's search field")
    first = wait_for(lambda: nearest(search, "list item", None), "the library's first workout")
    pictured(p, "library", size)

    step("the actions of " + first.name)
    click(first)
    edit = find(p.app, "filler", "Modifica", "the card's action sheet")
    pictured(p, "card-actions", size, card_of(edit))
    click(edit)
    title = find(p.app, "text", "Titolo", "the edit sheet's title")
    save = find(p.app, "push button", "SALVA", "the edit sheet's SALVA")
    pictured(p, "sheet", size, card_of(save))
    if steps == "shots":
        return

    step("the title typed over and saved")
    type_into(title, TITLE)
    wait_for(lambda: title.queryText().getText(0, -1) == TITLE, "the title to read %r" % TITLE)
    pictured(p, "sheet-edited", size, card_of(save))
    saves = p.request_count("(?:PUT|PATCH)", SAVED, 200)
    press(save)
    p.wait_request("(?:PUT|PATCH)", SAVED, 200, "the change saved on the backend", saves + 1)
    gone(p.app, "push button", "SALVA", "the edit sheet to close")
    pictured(p, "saved", size)


if __name__ == "__main__":
    run(walk)
