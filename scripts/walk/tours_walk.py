"""The guided tours and the league page pictured in the real program, by
name (scripts/screenshot-tours runs it).

ROLE client: demo.client signs in; the home tour starts by itself and its
first step is pictured at 1440x900 and 1000x700 once its card is drawn
still (client-tour-<size>), then skipped with its "Salta". At each size the
league opens ("Classifica": the sidebar's row, the top bar's trophy on the
narrow window) and is pictured at its top (leaderboard-<size>) and wheeled
down to the daily quests (leaderboard-quests-<size>). On the narrow window
the league's "Indietro" shows the home's top bar (home-top-bar-1000x700) and
its trophy the league again (leaderboard-from-top-bar-1000x700). Back at
1440x900 ("Indietro" again) the sidebar's gear opens the settings on "Schermo"
(client-settings-1440x900) and its "Avvia" replays the tour
(client-tour-replayed-1440x900).

ROLE owner: demo.owner is offered the activation tour: its welcome sheet
(owner-welcome-1440x900), then "Inizia tour" and its step at both sizes
(owner-tour-<size>).

Every wait is on the tree, the program's log or the pixels.

    tours_walk.py BINARY PROGRAM_LOG BACKEND_LOG OUT_FOLDER ROLE
"""

import re

from atspi_walk import bring_into_view, card_of, find, gone, press, run, sign_in, standing, step

STEP = re.compile(r"^Passo [0-9]+ di [0-9]+$")


def pictured(p, name, card=None):
    standing(p, name + " in its place")
    if card is not None:
        p.still(card, name + " drawn")
    p.shot(name + ".png")
    step(name)


def tour_card(p, what):
    return card_of(find(p.app, "push button", "Salta", what))


def league(p, size):
    find(p.app, "label", "CLASSIFICHE", "the league's rankings")
    pictured(p, "leaderboard-" + size)
    bring_into_view(find(p.app, "label", "SFIDE GIORNALIERE", "the daily quests"), "the daily quests in view")
    pictured(p, "leaderboard-quests-" + size)
    bring_into_view(find(p.app, "label", "Classifica", "the league's title"), "the top of the league")


def client(p):
    p.resize(1200, 800)
    sign_in(p, "demo.client", "home", "the client's home")
    p.wait_log(r"\[HomeTour\] started", "the home tour")
    for size in ("1440x900", "1000x700"):
        p.resize(*(int(v) for v in size.split("x")))
        pictured(p, "client-tour-" + size, tour_card(p, "the tour's first step"))
    press(find(p.app, "push button", "Salta", "the tour's Salta"))
    gone(p.app, "push button", "Salta", "the tour to close")

    p.resize(1440, 900)
    press(find(p.app, "push button", "Classifica", "the sidebar's Classifica"))
    league(p, "1440x900")
    p.resize(1000, 700)
    league(p, "1000x700")
    press(find(p.app, "push button", "Indietro", "the league's back arrow"))
    gone(p.app, "label", "CLASSIFICHE", "the league to close")
    find(p.app, "push button", "Classifica", "the top bar's trophy")
    pictured(p, "home-top-bar-1000x700")
    press(find(p.app, "push button", "Classifica", "the top bar's trophy"))
    find(p.app, "label", "CLASSIFICHE", "the league from the top bar")
    pictured(p, "leaderboard-from-top-bar-1000x700")

    p.resize(1440, 900)
    press(find(p.app, "push button", "Indietro", "the league's back arrow"))
    gone(p.app, "label", "CLASSIFICHE", "the league to close")
    press(find(p.app, "push button", "Impostazioni", "the sidebar's gear"))
    press(find(p.app, "push button", "Schermo", "the settings' Schermo"))
    start = find(p.app, "push button", re.compile(r"^(?:.+, )?Avvia$"), "the tour's Avvia")
    pictured(p, "client-settings-1440x900", card_of(start))
    starts = p.log_text().count("[HomeTour] started")
    press(start)
    p.wait_log(r"(?s)(\[HomeTour\] started.*){%d}" % (starts + 1), "the tour to start again")
    pictured(p, "client-tour-replayed-1440x900", tour_card(p, "the replayed tour's first step"))


def owner(p):
    p.resize(1200, 800)
    sign_in(p, "demo.owner", "owner", "the owner's console")
    p.resize(1440, 900)
    begin = find(p.app, "push button", "Inizia tour", "the activation tour's welcome")
    pictured(p, "owner-welcome-1440x900", card_of(begin))
    press(begin)
    for size in ("1440x900", "1000x700"):
        p.resize(*(int(v) for v in size.split("x")))
        pictured(p, "owner-tour-" + size, card_of(find(p.app, "label", STEP, "the tour's step")))


def walk(p, role):
    {"client": client, "owner": owner}[role](p)


if __name__ == "__main__":
    run(walk)
