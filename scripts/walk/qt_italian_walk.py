"""Qt's own pieces of the real program in Italian (scripts/screenshot-qt-italian runs it).

A text field's context menu: the sign-in page's username field, found by
name, gets a text and the keyboard's menu key; the screenshot of the whole
display is kept once the menu's window is on the display and drawn (Qt's
pop-up menus are not in the accessibility tree).

The print dialog: demo.owner signs in, opens the receipts archive from the
settings ("Fiscale", "Ricevute"), opens the first receipt and presses
"Stampa"; with no default printer set, "No, stampa ora" leads to the
system's print dialog, kept as its own window once it is drawn, then
closed with Escape (nothing is printed).

    qt_italian_walk.py BINARY PROGRAM_LOG BACKEND_REQUESTS OUT_FOLDER
"""

import os
import re
import subprocess

from atspi_walk import (WalkError, click, find, gone, key, press, run, settled, sign_in, skip_tour, step,
                        type_into, wait_for)


def screen_shot(out, name):
    subprocess.run(["import", "-window", "root", os.path.join(out, name)], check=True)


def context_menu(p):
    step("the username field's context menu")
    user = find(p.app, "text", "Username")
    type_into(user, "demo.owner")
    key("ctrl+a")
    before = p.windows()
    key("Menu")
    menu = wait_for(lambda: [w for w in p.windows() if w not in before], "the context menu's window")[0]
    wait_for(lambda: p.painted(menu), "the context menu drawn")
    screen_shot(p.out, "context-menu-it.png")
    key("Escape")
    wait_for(lambda: len(p.windows()) == len(before), "the context menu to close")


def print_dialog(p):
    sign_in(p, "demo.owner", "owner", "the owner's console")
    skip_tour(p)
    step("the receipts archive")
    press(find(p.app, "push button", "Impostazioni"))
    press(find(p.app, "push button", "Fiscale"))
    press(find(p.app, "push button", re.compile(r"^Ricevute, Archivio")))
    p.wait_request("GET", "/api/owner/receipts", 200, "the archive read")
    first = find(p.app, "list item", None, "the archive's first receipt")
    # The list lays its rows out once the archive is in: clicked where the row has settled.
    settled(first, "the first row to settle")
    pdf = re.compile(r"/api/owner/payments/[^ /]+/ricevuta-pdf")
    for _ in range(3):
        click(first)
        try:
            p.wait_request("GET", pdf, 200, "the receipt's PDF", bound=15)
            break
        except WalkError:
            continue  # the click came while the list was still busy: a person clicks again
    p.wait_request("GET", pdf, 200, "the receipt's PDF")
    step("Stampa, with no default printer: the print dialog")
    before = p.windows()
    press(find(p.app, "push button", "Stampa", "the preview's Stampa"))
    press(find(p.app, "push button", "No, stampa ora", "the default printer question"))
    dialog = find(p.app, "dialog", None, "the print dialog")
    window = wait_for(lambda: [w for w in p.windows() if w not in before], "the print dialog's window")[0]
    wait_for(lambda: p.painted(window), "the print dialog drawn")
    find(dialog, "push button", "Stampa", "the dialog's own Stampa")
    subprocess.run(["import", "-window", window, os.path.join(p.out, "print-dialog-it.png")], check=True)
    screen_shot(p.out, "print-dialog-it-screen.png")
    key("Escape")
    gone(p.app, "dialog", None, "the print dialog to close")
    if p.request_count("POST", re.compile(r"/api/[^ ]*print[^ ]*")):
        raise SystemExit("[walk] something was sent as printed")


def walk(p, size="1440x900"):
    width, height = (int(v) for v in size.split("x"))
    p.resize(width, height)
    context_menu(p)
    print_dialog(p)


if __name__ == "__main__":
    run(walk)
