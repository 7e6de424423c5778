"""The screens that read hours and row numbers, in the real program against a
backend whose replies have gone wrong (scripts/screenshot-hostile-hours runs
it against the demo backend started with --hostile-hours).

One walk per account, found by the controls' names:
  owner   the spaces workspace ("Spazi (prova)" from the developer page):
          the weights room's "Orari" tab, then its place page in the member
          view and a day of it that cannot be cut into turns; then the CRM's client
          import with a spreadsheet whose preview has missing, repeated and
          huge row numbers.
  nutri   the agenda's week with starts before and after the day.
The owner's workspace shows on a window wider than 1024 and the member view
(whose place pages read the same hours) on a narrower one, so the hours are
taken at 1440x900 and at 1040x700 (the workspace's narrowest window), the
place page at 1000x700 and widened to 1440x900 while it is open; the import
picker and the week at both sizes.

    hostile_hours_walk.py BINARY PROGRAM_LOG BACKEND_REQUESTS OUT_FOLDER WALK SPREADSHEET
"""

import re
import subprocess

import pyatspi

from atspi_walk import (WalkError, click, find, find_all, gone, is_selected, key, press, run, sign_in, skip_tour, step,
                        type_into, type_text, wait_for)


def settle(p, bound=20):
    """Waits until the window's picture stops changing (two grabs a moment apart alike): what was just asked is drawn."""
    last = [None]

    def still():
        image = subprocess.run(["import", "-window", p.window, "rgb:-"], capture_output=True).stdout
        same = image == last[0]
        last[0] = image
        return same and len(image) > 0
    try:
        wait_for(still, "the window to settle", bound)
    except WalkError:
        pass  # a spinner or a caret keeps moving: the picture is taken as it is


def owner(p, spreadsheet):
    sign_in(p, "demo.owner", "owner", "the owner's console")
    # The owner's first visit opens the welcome tour: it is waited for (on the
    # tree, with the walk's generous bound) and skipped.
    skip_tour(p)
    step("the developer page from the compact console's account menu, then Spazi (prova)")
    p.resize(1000, 700)
    press(find(p.app, "push button", "Account"))
    entry = find(p.app, None, "Sviluppatore", "the menu's developer entry")
    try:
        press(entry)
    except Exception:
        click(entry)
    press(find(p.app, "push button", re.compile(r"^Spazi \(prova\)")))
    p.wait_request("GET", re.compile(r"/api/owner/facilities[^ ]*"), 200, "the spaces read")
    step("the member view on a compact window, the weights room's place page")
    settle(p)
    p.shot("spaces-member-1000x700.png")
    click(find(p.app, None, re.compile(r"^Sala pesi"), "the weights room's card"))
    p.wait_request("GET", "/api/owner/facilities/g1-fac-pesi/availability", 200, "the weights room's hours read")
    settle(p)
    p.shot("place-page-1000x700.png")
    for day in (re.compile(r"^Lun"), re.compile(r"^Mar")):
        try:
            click(find(p.app, None, day, "a hostile day", 10))
        except WalkError:
            continue
        find(p.app, None, "Orari non disponibili.", "the refusal of the day's turns")
        settle(p)
        p.shot("place-page-refused-1000x700.png")
        break
    step("the place page widened to 1440x900 (it stays open over the workspace)")
    p.resize(1440, 900)
    settle(p)
    p.shot("place-page-1440x900.png")
    press(find(p.app, "push button", "Indietro", "the place page's back button"))
    step("the weights room's hours (the workspace shows on a wide window)")
    p.resize(1440, 900)
    find(p.app, "push button", re.compile(r"Nuovo spazio"), "the workspace")
    # The room's entry in the list on the left (named by the room, its type and its access line).
    press(find(p.app, "push button", re.compile(r"^Sala pesi, "), "the weights room in the list"))
    wait_for(lambda: is_selected(find(p.app, "page tab", "Panoramica", "the room's tabs")), "the room's Panoramica")
    orari = find(p.app, "page tab", "Orari", "the room's Orari tab")
    press(orari)
    wait_for(lambda: is_selected(find(p.app, "page tab", "Orari")), "the Orari tab chosen")
    # The tab reads the room's hours again (the place page read them once).
    p.wait_request("GET", "/api/owner/facilities/g1-fac-pesi/availability", 200, "the hours tab's read", at_least=2)
    settle(p)
    p.shot("spaces-hours-1440x900.png")
    # At 1000x700 an owner gets the member view (above): the workspace's
    # narrowest window is just over 1024 px, here at the compact height.
    step("the workspace's hours on its narrowest window")
    p.resize(1040, 700)
    find(p.app, "push button", re.compile(r"Nuovo spazio"), "the workspace")
    settle(p)
    p.shot("spaces-hours-1040x700.png")
    p.resize(1440, 900)


def owner_import(p, spreadsheet):
    step("the CRM's client import")
    # Back past the spaces and the developer page to the console.
    for _ in range(3):
        try:
            press(find(p.app, None, re.compile(r"^CRM"), "the CRM", 5))
            break
        except WalkError:
            press(find(p.app, "push button", "Indietro", "a back button"))
    press(find(p.app, "push button", re.compile(r"^Importa clienti"), "the import button"))
    find(p.app, "dialog", None, "the file dialog")
    # The dialog opens with the keyboard in its file name field.
    type_text(spreadsheet)
    key("Return")
    p.wait_request("POST", "/api/owner/import-clients/preview", 200, "the preview read")
    find(p.app, None, re.compile(r"Franco"), "the preview's rows")
    settle(p)
    p.shot("import-picker-1440x900.png")
    p.resize(1000, 700)
    settle(p)
    p.shot("import-picker-1000x700.png")


def nutri(p):
    sign_in(p, "demo.nutri", "nutritionist", "the nutritionist's console")
    # The nutritionist's console has no welcome tour: its client list is waited for instead.
    find(p.app, None, re.compile(r"^Cerca clienti"), "the nutritionist's client list")
    step("the agenda's week")
    press(find(p.app, None, "Agenda", "the agenda"))
    p.wait_log(r"\[Router\] at /nutritionist/schedule", "the agenda")
    p.wait_request("GET", re.compile(r"/api/nutritionist/appointments[^ ]*"), 200, "the week read")
    settle(p)
    p.shot("nutritionist-week-1440x900.png")
    p.resize(1000, 700)
    settle(p)
    p.shot("nutritionist-week-1000x700.png")


def walk(p, which, spreadsheet):
    p.resize(1440, 900)
    if which == "owner":
        owner(p, spreadsheet)
        owner_import(p, spreadsheet)
    elif which == "nutri":
        nutri(p)
    else:
        raise WalkError("no walk %r" % which)


if __name__ == "__main__":
    run(walk)
