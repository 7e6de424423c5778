"""The client's own workout builder in the real program, walked by name
(scripts/screenshot-client-builder runs it against the demo backend, once
for each look).

demo.client signs in and skips the home tour. Then, at 1440x900 and again
at 1000x700, one road: the home (home), the workout card's "Altro" menu
(home-menu) and its "I miei allenamenti" (library); "Crea Nuovo Workout"
opens the builder (step1), where the focus "Petto" plays its clip and the
title is typed (step1-filled); "Avanti" (step2), a misspelt search, two
exercises added with their "Aggiungi" and the first one opened to play its
clip (step2-chosen); "Avanti" (step3), the first entry's "Aggiungi
alternative" (alternatives) and the picker's first row (step3-alternative);
"Crea Allenamento" saves (the backend answers) and the library comes back
(library-saved); the new workout searched by its title, its card's menu
(card-menu) and "Attiva per oggi" (activated); the library's "Indietro"
goes home, whose workout card then names the new workout (home-today).
Pictures are <step>-<WIDTHxHEIGHT>-<LOOK>.png, each once the window's
controls stand in their places (a menu or a picker also drawn still).

    client_builder_walk.py BINARY PROGRAM_LOG BACKEND_LOG OUT_FOLDER LOOK
"""

import re

import atspi_walk
from atspi_walk import (card_of, click, find, find_all, gone, nearest, press, run, sign_in, standing, step, text_of,
                        type_into, wait_for, window_remade)
from pointer_walk import move_to

ROADS = (("1440x900", "Spinta serale"), ("1000x700", "Spinta compatta"))
SEARCH = "panca pina"
CHOSEN = ("Panca piana con bilanciere", "Panca piana con manubri")
# What the home's panels show once their data is in (until then each stands in with its title alone).
HOME_PANELS = (("push button", "Calendario"), ("text", "Chiedi qualcosa a Veyla…"), ("label", "PROSSIME LEZIONI"),
               ("push button", "Apri"))


class Shots:
    def __init__(self, p, look):
        self.p, self.look, self.size = p, look, None

    def __call__(self, name, node=None):
        standing(self.p, "%s in its place" % name)
        if node is not None:
            self.p.still(node, "%s drawn" % name)
        self.p.shot("%s-%s-%s.png" % (name, self.size, self.look))
        step("%s %s" % (name, self.size))


def visits(p, path):
    """How many times the router has reached `path` so far."""
    return len(re.findall(r"^\[Router\] at %s$" % re.escape(path), p.log_text(), re.M))


def routed(p, path, before, what):
    wait_for(lambda: visits(p, path) > before, what)


def row_height(p, name):
    return atspi_walk._box(find(p.app, "filler", name, "the library's row of %s" % name))[3]


def home_loaded(p):
    """Waits for the home's panels to show their data (the week, the coach, the gym, the community:
    the cards beside a panel move when it fills in) and takes the pointer off the cards, where it lights one."""
    for role, name in HOME_PANELS:
        find(p.app, role, name, "the home's panel with its %s %r" % (role, name))
    move_to(5, 5)


def road(p, shot, size, title, first_clip):
    width, height = (int(v) for v in size.split("x"))
    shot.size = size
    p.resize(width, height)
    step("%s: %s" % (size, title))
    # The workout card's menu (its only "Altro" on the home).
    menu = find(p.app, "push button", "Altro", "the workout card's Altro")
    home_loaded(p)
    shot("home")
    press(menu)
    mine = find(p.app, "menu item", "I miei allenamenti", "the workout card's menu")
    shot("home-menu", card_of(mine))
    libraries = visits(p, "/workouts")
    press(mine)
    routed(p, "/workouts", libraries, "the workout library")
    create = find(p.app, "push button", "Crea Nuovo Workout", "the library's Crea Nuovo Workout")
    shot("library")

    step("step 1: the focus and the title")
    builders = visits(p, "/client-workout-builder")
    press(create)
    routed(p, "/client-workout-builder", builders, "the builder")
    field = find(p.app, "text", "Titolo", "the builder's title")
    shot("step1")
    old = p.window
    click(find(p.app, "filler", "Petto", "the focus Petto"))
    if first_clip:
        window_remade(p, old, "the window made again for the focus's clip")
    type_into(field, title)
    wait_for(lambda: text_of(field) == title, "the title typed")
    shot("step1-filled", field)

    step("step 2: two exercises and a clip")
    press(find(p.app, "push button", "Avanti", "the builder's Avanti"))
    search = find(p.app, "text", "Cerca esercizi...", "the exercise search")
    shot("step2")
    type_into(search, SEARCH)
    wait_for(lambda: text_of(search) == SEARCH, "the search typed")
    for name in CHOSEN:
        row = find(p.app, "filler", name, "the library's row of %s" % name)
        press(nearest(row, "push button", "Aggiungi"))
        wait_for(lambda: nearest(find(p.app, "filler", name), "push button", "Rimuovi"), "%s chosen" % name)
    find(p.app, "label", "2 esercizi selezionati", "the count of the chosen")
    closed = row_height(p, CHOSEN[0])
    click(find(p.app, "filler", CHOSEN[0], "the row of %s" % CHOSEN[0]))
    wait_for(lambda: row_height(p, CHOSEN[0]) > closed + 100, "the row of %s opened on its clip" % CHOSEN[0])
    shot("step2-chosen")

    step("step 3: an alternative")
    press(find(p.app, "push button", "Avanti", "the builder's Avanti"))
    entry = find(p.app, "push button", CHOSEN[0], "the entry of %s" % CHOSEN[0])
    shot("step3")
    press(nearest(entry, "push button", "Aggiungi alternative"))
    head = find(p.app, "label", re.compile(r"^Alternativa per "), "the alternative picker")
    picker = card_of(head)
    field = find(picker, "text", "Cerca esercizio...", "the picker's search")
    below = atspi_walk._box(field)[1]
    first = wait_for(lambda: next((n for n in find_all(picker, "push button", re.compile("."))
                                   if atspi_walk._box(n)[1] > below), None), "the picker's first row")
    shot("alternatives", picker)
    step("the alternative: " + first.name)
    press(first)
    gone(p.app, "label", re.compile(r"^Alternativa per "), "the picker to close")
    find(p.app, "label", "1/3", "the entry's one alternative")
    shot("step3-alternative")

    step("saved, then set for today")
    creates = p.request_count("POST", "/api/client/workout/create", 201)
    libraries = visits(p, "/workouts")
    press(find(p.app, "push button", "Crea Allenamento", "the builder's Crea Allenamento"))
    p.wait_request("POST", "/api/client/workout/create", 201, "the workout saved", creates + 1)
    routed(p, "/workouts", libraries, "the library after the save")
    search = find(p.app, "text", "Cerca allenamento…", "the library's search")
    find(p.app, "push button", title, "the new workout's card")
    shot("library-saved")
    type_into(search, title)
    wait_for(lambda: [n.name for n in find_all(p.app, "push button", re.compile(r"^(?!…$)")) if
                      n.name in (title, "Spinta - Petto e spalle")] == [title], "the search to leave the new workout alone")
    card = find(p.app, "push button", title)
    press(nearest(card, "push button", "…"))
    today = find(p.app, "menu item", "Attiva per oggi", "the card's menu")
    shot("card-menu", card_of(today))
    activations = p.request_count("POST", "/api/client/workout/activate", 200)
    press(today)
    p.wait_request("POST", "/api/client/workout/activate", 200, "the workout set for today", activations + 1)
    find(p.app, "label", "Allenamento attivato per oggi", "the toast")
    wait_for(lambda: nearest(find(p.app, "push button", title), "label", "OGGI"), "the card marked OGGI")
    shot("activated")

    homes = visits(p, "/home")
    press(find(p.app, "push button", "Indietro", "the library's Indietro"))
    routed(p, "/home", homes, "the home again")
    wait_for(lambda: nearest(find(p.app, "push button", "Altro"), "label", title), "the home's card naming %s" % title)
    home_loaded(p)
    shot("home-today")


def walk(p, look):
    shot = Shots(p, look)
    p.resize(1440, 900)
    sign_in(p, "demo.client", "home", "the client's home")
    p.wait_log(r"\[HomeTour\] started", "the home tour")
    press(find(p.app, "push button", "Salta", "the tour's Salta"))
    gone(p.app, "push button", "Salta", "the tour to close")
    for n, (size, title) in enumerate(ROADS):
        road(p, shot, size, title, n == 0)
    step("%s: the client's builder walked" % look)


if __name__ == "__main__":
    run(walk)
