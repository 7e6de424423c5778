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
taken at 1440x900 and the place page at 1000x700; the import picker and the
week at both sizes.

    hostile_hours_walk.py BINARY PROGRAM_LOG BACKEND_REQUESTS OUT_FOLDER WALK SPREADSHEET
"""

import re
import subprocess

from atspi_walk import WalkError, click, find, gone, key, press, run, type_into, wait_for


def step(text):
    print("[walk] " + text, flush=True)


def sign_in(p, username, landing):
    type_into(find(p.app, "text", "Username", "the username field"), username)
    type_into(find(p.app, "text", "Password"), "demo1234")
    key("Return")
    p.wait_log(r"\[Router\] at /%s" % landing, "the first page of %s" % username)


def skip_tour(p, label):
    try:
        press(find(p.app, "push button", label, "the welcome tour", 15))
        gone(p.app, "push button", label, "the welcome tour to close")
    except WalkError:
        pass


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
    sign_in(p, "demo.owner", "owner")
    skip_tour(p, "Salta per ora")
    step("the developer page from the settings, then Spazi (prova)")
    press(find(p.app, "push button", "Impostazioni"))
    press(find(p.app, "push button", re.compile(r"^Sviluppatore")))
    press(find(p.app, "push button", re.compile(r"^Pagina sviluppatore|^Sviluppatore")))
    press(find(p.app, "push button", re.compile(r"^Spazi \(prova\)")))
    p.wait_request("GET", re.compile(r"/api/owner/facilities[^ ]*"), 200, "the spaces read")
    step("the weights room's hours (the workspace shows on a wide window)")
    click(find(p.app, None, re.compile(r"^Sala pesi"), "the weights room in the list"))
    press(find(p.app, None, "Orari", "the hours tab"))
    p.wait_request("GET", "/api/owner/facilities/g1-fac-pesi/availability", 200, "the weights room's hours read")
    find(p.app, None, re.compile(r"Orario non valido"), "a refused hours chip")
    settle(p)
    p.shot("spaces-hours-1440x900.png")
    step("the member view on a compact window, the weights room's place page")
    p.resize(1000, 700)
    settle(p)
    p.shot("spaces-member-1000x700.png")
    click(find(p.app, None, re.compile(r"^Sala pesi"), "the weights room's card"))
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


def owner_import(p, spreadsheet):
    step("the CRM's client import")
    key("Escape")
    p.resize(1440, 900)
    press(find(p.app, None, re.compile(r"^CRM"), "the CRM"))
    press(find(p.app, "push button", re.compile(r"^Importa clienti"), "the import button"))
    dialog = find(p.app, "dialog", None, "the file dialog")
    field = find(dialog, "text", None, "the file name field")
    type_into(field, spreadsheet)
    key("Return")
    p.wait_request("POST", "/api/owner/import-clients/preview", 200, "the preview read")
    find(p.app, None, re.compile(r"Franco"), "the preview's rows")
    settle(p)
    p.shot("import-picker-1440x900.png")
    p.resize(1000, 700)
    settle(p)
    p.shot("import-picker-1000x700.png")


def nutri(p):
    sign_in(p, "demo.nutri", "nutritionist")
    skip_tour(p, "Salta per ora")
    step("the agenda's week")
    press(find(p.app, None, "Agenda", "the agenda"))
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
