"""The trainer's workout editor in the real program, walked by name
(scripts/screenshot-workout-editor runs it against the demo backend).

demo.trainer signs in and opens "Allenamenti". On a wide window: the
workouts' "Crea", "Workout" opens the editor; three exercises of its
catalogue are dragged into the builder (each drop checked in the builder's
count), "Superset" adds a block and the first two cards are dragged into its
"Aggiungi esercizio" place; the title "Petto forza" and 55 minutes are typed;
the first card's preview, with a secondary click, opens its video menu and
the video picker (closed with Escape); "Salva" saves (the backend answers)
and a catalogue row of the library opens its inline preview on the
exercise's clip. On a compact window, where the library is one tab at a
time and "Modifica" edits a workout in a sheet: the "Esercizi" tab, an
exercise's detail sheet (its clip), the "Workout" tab, the first workout's
actions and its "Modifica" sheet. Pictures are
<step>-<WIDTHxHEIGHT>-<LOOK>.png, each once the window's controls stand
in their places (a menu, a sheet or a card also drawn still).

    workout_editor_walk.py BINARY PROGRAM_LOG BACKEND_LOG OUT_FOLDER WIDTHxHEIGHT LOOK
"""

import re

import pyatspi

import atspi_walk
from atspi_walk import (WalkError, card_of, click, find, find_all, gone, key, nearest, press, run, sign_in,
                        standing, step, text_of, type_into, wait_for, window_remade)
from pointer_walk import drag, secondary_click

TITLE = "Petto forza"
SAVED = re.compile(r"/api/trainer/workouts(?:/[^ /]+)?")
EXERCISES = ("Panca piana con bilanciere", "Panca piana con manubri", "Panca inclinata con bilanciere")


class Shots:
    def __init__(self, p, size, look):
        self.p, self.size, self.look = p, size, look

    def __call__(self, name, node=None):
        standing(self.p, "%s in its place" % name)
        if node is not None:
            self.p.still(card_of(node), "%s drawn" % name)
        self.p.shot("%s-%s-%s.png" % (name, self.size, self.look))
        step(name)


def summary(editor, blocks, exercises):
    return find(editor, "label", "%d blocchi · %d esercizi totali" % (blocks, exercises),
                "the builder to hold %d blocks, %d exercises" % (blocks, exercises))


def drag_in(p, row, where):
    """Drags a row onto a place (a node or a point) and waits for the program to say the drag ended in a drop."""
    log = p.log_text().count("[Builder] drag ended: dropped")
    drag(row, where, steps=12)
    wait_for(lambda: p.log_text().count("[Builder] drag ended: dropped") > log, "the drop of %r" % row.name)


def handle_of(editor, name):
    """The drag handle of the builder's card of that exercise (not the catalogue's row)."""
    label = find(editor, "label", name, "the card of %s" % name)
    handle = nearest(label, "push button", "Trascina per riordinare")
    if handle is None:
        raise WalkError("no drag handle by the card of %s" % name)
    return handle


def wide(p, shot):
    search = find(p.app, "text", "Cerca workout...", "the workouts' search")
    press(nearest(search, "push button", "Crea"))
    entry = find(p.app, "menu item", re.compile(r"^Workout"), "the create menu's Workout")
    shot("create-menu", entry)
    press(entry)
    hint = find(p.app, "label", "Trascina qui gli esercizi", "the empty builder")
    editor = card_of(hint)
    title = find(editor, "text", "Titolo workout", "the builder's title")
    shot("editor-empty", hint)

    step("three exercises dragged into the builder")
    x, y, w, h = atspi_walk._box(hint.parent)
    bottom = (x + w // 2, y + h - 40)  # the builder's foot: below the last block
    for n, name in enumerate(EXERCISES, 1):
        drag_in(p, find(editor, "list item", name, "the catalogue's %s" % name), bottom)
        summary(editor, n, n)
    shot("editor-three", title)

    step("a superset made of the first two")
    press(find(editor, "push button", "Superset", "the block bar's Superset"))
    summary(editor, 4, 3)
    for n, name in enumerate(EXERCISES[:2]):
        place = find(editor, None, re.compile(r"^Aggiungi esercizio \(%s\)" % "AB"[n]), "the superset's place")
        drag_in(p, handle_of(editor, name), place)
        wait_for(lambda: find_all(editor, None, re.compile(r"^Aggiungi esercizio \(%s\)" % "BC"[n])),
                 "%s in the superset" % name)
    summary(editor, 2, 3)
    shot("editor-superset", title)

    step("the title and the duration")
    type_into(title, TITLE)
    wait_for(lambda: text_of(title) == TITLE, "the title typed")
    duration = find(editor, "text", "Durata in minuti")
    type_into(duration, "55")
    wait_for(lambda: text_of(duration) == "55", "the duration typed")
    shot("editor-titled", title)

    step("the first card's video menu and the video picker")
    preview = find(editor, "push button", re.compile(r"^Anteprima · tasto destro"), "the first card's preview")
    secondary_click(preview)
    choose = find(p.app, "menu item", None, "the card's video menu")
    shot("card-video-menu", choose)
    items = find_all(p.app, "menu item", None)
    step("the video menu: %s" % ", ".join(i.name for i in items))
    press(items[0])
    picker = find(p.app, "label", "Cerca dal catalogo", "the video picker")
    shot("video-picker", picker)
    key("Escape")
    gone(p.app, "label", "Cerca dal catalogo", "the video picker to close")

    step("Salva")
    saves = p.request_count("(?:POST|PUT)", SAVED, re.compile("20[01]"))
    press(find(editor, "push button", "Salva", "the editor's Salva"))
    p.wait_request("(?:POST|PUT)", SAVED, re.compile("20[01]"), "the workout saved", saves + 1)
    gone(p.app, "label", re.compile(r"^Crea Workout"), "the editor to close")
    shot("saved")

    step("a catalogue row's inline preview")
    row = find(p.app, "list item", EXERCISES[0], "the library's catalogue row")
    closed = atspi_walk._box(row)[3]
    old = p.window
    click(row)
    # The row opens in place on the exercise's clip, the first video of the window.
    wait_for(lambda: atspi_walk._box(find(p.app, "list item", EXERCISES[0]))[3] > closed + 100, "the row's inline preview")
    window_remade(p, old, "the window made again for the preview's clip")
    shot("inline-preview")


def chosen(node):
    try:
        return node.getState().contains(pyatspi.STATE_SELECTED)
    except Exception:
        return False


def tab(p, name):
    """Chooses the compact library's tab of that name and waits for it to be the chosen one."""
    press(find(p.app, "page tab", name, "the library's %s tab" % name))
    wait_for(lambda: chosen(find(p.app, "page tab", name)), "the %s tab chosen" % name)


def compact(p, shot):
    step("the exercise tab and an exercise's detail")
    tab(p, "Esercizi")
    row = find(p.app, "list item", EXERCISES[0], "the exercise tab's %s" % EXERCISES[0])
    shot("exercise-tab")
    old = p.window
    click(row)
    find(p.app, "push button", "Segnala", "the exercise's detail sheet")
    # The sheet plays the exercise's clip, the first video of the window.
    window_remade(p, old, "the window made again for the sheet's clip")
    shot("detail-sheet")
    key("Escape")
    gone(p.app, "push button", "Segnala", "the detail sheet to close")

    step("the workout tab, a workout's actions and its edit sheet")
    tab(p, "Workout")
    search = find(p.app, "text", "Cerca workout...", "the workout tab's search")
    below = atspi_walk._box(search)[1]
    # The first workout card of the tab in view (the other tabs lie beside it, out of the window).
    first = wait_for(lambda: next((n for n in find_all(p.app, "list item", re.compile("."))
                                   if atspi_walk._box(n)[1] > below and 0 <= atspi_walk._box(n)[0] < atspi_walk._box(p.frame)[2]),
                                  None), "the first workout")
    name = first.name
    shot("workout-tab")
    click(first)
    edit = find(p.app, "push button", "Modifica", "the workout's actions")
    shot("workout-actions", edit)
    press(edit)
    save = find(p.app, "push button", "SALVA", "the workout's edit sheet")
    title = find(card_of(save), "text", "Titolo", "the edit sheet's title")
    wait_for(lambda: text_of(title) == name, "the edit sheet holding %s" % name)
    shot("editor-compact", save)
    key("Escape")
    gone(p.app, "push button", "SALVA", "the edit sheet to close")


def walk(p, size, look):
    width, height = (int(v) for v in size.split("x"))
    p.resize(1200, 800)
    sign_in(p, "demo.trainer", "trainer", "the trainer's first page")
    p.resize(width, height)
    shot = Shots(p, size, look)
    press(find(p.app, "push button", "Allenamenti", "the library's tab"))
    p.wait_log(r"\[Router\] at /trainer/workouts", "the workout library")
    shot("library")
    if width > 1024:
        wide(p, shot)
    else:
        compact(p, shot)
    step("%s %s: the workout editor walked" % (size, look))


if __name__ == "__main__":
    run(walk)
