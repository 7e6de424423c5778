"""The trainer library in the real program, walked by name
(scripts/screenshot-trainer-library runs it, once for each window size).

demo.trainer signs in and opens "Allenamenti" (library). On a wide window
(1440x900): the folder "Ipertrofia" and its "Principianti" open
(folders-open); the first workout there is dragged onto the folder "Forza"
(moved-to-forza) and the next one onto Giulia Rossi's row of the clients
(dropped-on-client), whose assignment is confirmed with "Assegna"
(assigned); a workout's and a folder's menus (workout-menu, folder-menu);
the "Split" tab (splits). On a compact window (1000x700): the workout tab
(mobile-workouts), a sideways drag on the cards held midway
(mobile-swipe-midway) and let go on the split tab (mobile-splits); in
"Benessere" › "Mobilità e postura" the first split held until it lifts and
dragged (mobile-split-dragging), held and let go without moving
(mobile-split-held, mobile-split-selecting); the "Esercizi" tab
(mobile-exercises); from the split tab a pull past the last tab leads to
the community (mobile-swiped-out). Pictures are <step>-<SIZE>.png. Every
step waits on the accessibility tree, the program's log or the backend's
request log; with STEPS "shots" only the library is pictured.

    trainer_library_walk.py BINARY PROGRAM_LOG BACKEND_LOG OUT_FOLDER SIZE STEPS
"""

import contextlib
import re
import subprocess

import atspi_walk

from atspi_walk import (WalkError, card_of, click, find, find_all, gone, key, nearest, press, run, sign_in, standing, step,
                        wait_for)
from pointer_walk import drag, middle, move_to, secondary_click

MEMBERSHIP = re.compile(r"/api/trainer/workouts/[^ /]+/folders")


class Shots:
    def __init__(self, p, size):
        self.p = p
        self.size = size

    def __call__(self, name, card=None):
        """NAME-SIZE.png, once the window's controls stand in their places (and a card in front is drawn still)."""
        standing(self.p, name + " in its place")
        if card is not None:
            self.p.still(card, name + " drawn")
        self.p.shot("%s-%s.png" % (name, self.size))
        step(name)


def log_count(p, pattern):
    return len(re.findall(pattern, p.log_text()))


def wait_log_count(p, pattern, count, what):
    wait_for(lambda: log_count(p, pattern) >= count, what)


def row_after(rows, name, what):
    """The row right below the row called `name` in the list rows() (the first
    one inside a folder just opened). The list and its rows are read afresh
    each time: they are made again when the list changes."""
    def below():
        shown = rows()
        children = [shown.getChildAtIndex(i) for i in range(shown.childCount)]
        named = [c for c in children if c is not None and c.getRoleName() == "list item" and c.name]
        at = next(i for i, c in enumerate(named) if row_name(name).search(c.name))
        return named[at + 1] if at + 1 < len(named) else None
    return wait_for(below, what)


def row_name(name):
    """A row of the library by its title: a folder row reads "Cartella <title>, <count>"."""
    return re.compile(r"^(?:Cartella )?%s(?:, \d+)?$" % re.escape(name))


def row(rows, name, what=None):
    return wait_for(lambda: next(iter(find_all(rows(), "list item", row_name(name))), None), what or "the row " + name)


def rows_of(p, folder):
    """The list that shows the folder row `folder`, found anew at each call."""
    return lambda: find(p.app, "list item", row_name(folder), "the folder " + folder).parent


def open_folder(rows, name):
    """Opens the folder row of that name with a click (the list's rows have
    no action of their own that opens them)."""
    click(row(rows, name, "the folder " + name))


@contextlib.contextmanager
def held(p, node, x, y):
    """The left button held on node at (x, y) until the row lifts: its
    picture changes from the hovered one (a held row is tinted once it can be
    dragged; nothing else repaints it meanwhile). Let go when the block ends."""
    move_to(x, y)
    hovered = [None]

    def still():
        now = p.picture(node)
        same = now == hovered[0]
        hovered[0] = now
        return same
    wait_for(still, "the hovered row drawn still")
    subprocess.run(["xdotool", "mousedown", "1"], check=True)
    try:
        wait_for(lambda: p.picture(node) != hovered[0], "the held row to lift")
        yield
    finally:
        subprocess.run(["xdotool", "mouseup", "1"], check=True)


def tab(p, name):
    return find(p.app, "page tab", name, "the tab " + name)


def turn_to(p, name):
    press(tab(p, name))
    wait_for(lambda: atspi_walk.is_selected(tab(p, name)), "the tab %s chosen" % name)


def wide(p, shot):
    rows = rows_of(p, "Ipertrofia")
    open_folder(rows, "Ipertrofia")
    open_folder(rows, "Principianti")
    first = row_after(rows, "Principianti", "the first workout in Principianti")
    move_to(*middle(first))
    shot("folders-open")

    moved = first.name
    step("%s dragged into Forza" % moved)
    drags = log_count(p, r"\[Library\] drag ")
    drops = log_count(p, r"\[Library\] drop ")
    moves = p.request_count("POST", MEMBERSHIP, 200)
    drag(first, row(rows, "Forza"), until=lambda: log_count(p, r"\[Library\] drag ") > drags, what="the drag to start")
    wait_log_count(p, r"\[Library\] drop ", drops + 1, "the drop on Forza")
    p.wait_request("POST", MEMBERSHIP, 200, "the workout filed in Forza", moves + 1)
    wait_for(lambda: row_after(rows, "Principianti", "").name != moved, "the workout gone from Principianti")
    shot("moved-to-forza")

    second = row_after(rows, "Principianti", "the next workout in Principianti")
    step("%s dropped on Giulia Rossi" % second.name)
    clients = find(p.app, "text", "Cerca clienti...", "the clients' search")
    giulia = wait_for(lambda: nearest(clients, "label", "Giulia Rossi"), "Giulia Rossi's row")
    drags = log_count(p, r"\[Library\] drag ")
    drag(second, giulia, until=lambda: log_count(p, r"\[Library\] drag ") > drags, what="the drag to start")
    title = find(p.app, "label", "Assegna workout", "the assignment for Giulia Rossi")
    card = card_of(title)
    shot("dropped-on-client", card)
    assign = find(card, "push button", "Assegna", "the assignment's Assegna")
    press(assign)
    gone(p.app, "label", "Assegna workout", "the assignment to close")
    find(p.app, "label", re.compile(r"assegnato a Giulia Rossi"), "the assignment's notice")
    shot("assigned")
    # The notice goes before the next pictures (they show the menus alone).
    gone(p.app, "label", re.compile(r"assegnato a Giulia Rossi"), "the assignment's notice to go")

    secondary_click(row_after(rows, "Principianti", "a workout in Principianti"))
    find(p.app, None, "Assegna a un cliente", "the workout's menu")
    shot("workout-menu")
    key("Escape")
    gone(p.app, None, "Assegna a un cliente", "the workout's menu to close")
    secondary_click(row(rows, "Dimagrimento"))
    find(p.app, None, "Aggiungi ai preferiti", "the folder's menu")
    shot("folder-menu")
    key("Escape")
    gone(p.app, None, "Aggiungi ai preferiti", "the folder's menu to close")

    turn_to(p, "Split")
    find(p.app, "text", "Cerca split...", "the split tab")
    shot("splits")


def compact(p, shot):
    shot("mobile-workouts")
    search = find(p.app, "text", "Cerca workout...", "the workout tab's search")
    cards = wait_for(lambda: nearest(search, "list", None), "the workout cards")
    step("a sideways drag on the cards, held midway")
    box = atspi_walk._box(cards)
    x, y = box[0] + box[2] * 7 // 10, box[1] + box[3] // 2
    left = atspi_walk._box(search)[0]
    move_to(x, y)
    subprocess.run(["xdotool", "mousedown", "1"], check=True)
    try:
        for s in range(1, 9):
            move_to(x - s * 40, y)
        # The pages follow the pointer: the search field has moved with them.
        wait_for(lambda: atspi_walk._box(search)[0] <= left - 300, "the pages to follow the drag")
        shot("mobile-swipe-midway")
        for s in range(9, 13):
            move_to(x - s * 40, y)
    finally:
        subprocess.run(["xdotool", "mouseup", "1"], check=True)
    wait_for(lambda: atspi_walk.is_selected(tab(p, "Split")), "the split tab chosen")
    find(p.app, "text", "Cerca split...", "the split tab")
    shot("mobile-splits")

    rows = rows_of(p, "Benessere")
    open_folder(rows, "Benessere")
    open_folder(rows, "Mobilità e postura")
    split = row_after(rows, "Mobilità e postura", "the first split in Mobilità e postura")
    name = split.name
    step("%s held until it lifts, then dragged" % name)
    x, y = middle(split)
    with held(p, split, x, y):
        drags = log_count(p, r"\[Library\] drag ")
        for s in range(1, 9):
            move_to(x + s * 12, y - s * 8)
        wait_log_count(p, r"\[Library\] drag ", drags + 1, "the lifted row to drag")
        shot("mobile-split-dragging")
        # Escape ends the drag where it is (the key alone: with the modifiers
        # cleared xdotool would let the button go too, and drop the row).
        drops = log_count(p, r"\[Library\] drop ")
        subprocess.run(["xdotool", "key", "Escape"], check=True)
    if log_count(p, r"\[Library\] drop ") > drops:
        raise WalkError("the split was dropped, not put back, when Escape ended its drag")

    step("%s held and let go without moving" % name)
    split = row_after(rows, "Mobilità e postura", "the first split in Mobilità e postura again")
    if split.name != name:
        raise WalkError("%r is no longer the first split of Mobilità e postura (%r is)" % (name, split.name))
    x, y = middle(split)
    with held(p, split, x, y):
        shot("mobile-split-held")
    find(p.app, "push button", "Annulla", "the selection's bar")
    shot("mobile-split-selecting")
    press(find(p.app, "push button", "Annulla", "the selection's Annulla"))
    gone(p.app, "push button", "Annulla", "the selection to end")

    turn_to(p, "Esercizi")
    find(p.app, "text", "Cerca esercizi...", "the exercise tab")
    shot("mobile-exercises")
    turn_to(p, "Split")

    step("a pull past the last tab")
    splits = nearest(find(p.app, "text", "Cerca split...", "the split tab"), "list", None)
    box = atspi_walk._box(splits)
    x, y = box[0] + box[2] * 6 // 10, box[1] + box[3] * 6 // 10
    drag((x, y), (x - 240, y), steps=8)
    p.wait_log(r"\[Router\] at /trainer/community", "the community after the pull")
    shot("mobile-swiped-out")


def walk(p, size, steps="all"):
    width, height = (int(v) for v in size.split("x"))
    p.resize(width, height)
    sign_in(p, "demo.trainer", "trainer", "the trainer's first page")
    press(find(p.app, "push button", "Allenamenti", "Allenamenti"))
    p.wait_log(r"\[Router\] at /trainer/workouts", "the workout library")
    find(p.app, "text", "Cerca workout...", "the library's search field")
    shot = Shots(p, size)
    shot("library")
    if steps == "shots":
        return
    if width > 1024:
        wide(p, shot)
    else:
        compact(p, shot)
    step("library walked")


if __name__ == "__main__":
    run(walk)
