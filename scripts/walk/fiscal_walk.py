"""A fiscal receipt whose printer lost its answer, walked by name in the real
program (scripts/screenshot-fiscal-receipts runs it against the demo backend
started with --printer-fault lost: the first print of each printer is made and
its answer lost).

demo.staff signs in, opens Davide Russo's record and his payments ("Pagamenti
e scontrini"), goes to a payment waiting for its receipt with the keyboard
(the list's rows are painted: the row is made current where the
accessibility tree places it, and the menu key opens its menu) and prints it with "Stampa scontrino". The printer prints
and its answer is lost: the row reads "Scontrino: esito sconosciuto" and
offers "Riconferma scontrino", whose sheet shows "Verifica" and the manual
choice ("Stampato: inserisci numero" / "Non stampato: ristampa"); "Verifica"
reads the printer's last receipt. Every step waits on the accessibility tree
or the request logs; nothing is confirmed to the backend.

    fiscal_walk.py BINARY PROGRAM_LOG BACKEND_LOG OUT_FOLDER WIDTHxHEIGHT
"""

import re

from atspi_walk import WalkError, click, find, find_all, gone, is_focused, key, nearest, press, run, wait_for
from desk_walk import MEMBER_ID, open_member, sign_in, step
from hostile_hours_walk import settle

WAITING = ", Scontrino da stampare"
UNCLEAR = ", Scontrino: esito sconosciuto"

# A payment row's amount as the program writes it ("10,04 €").
PRICE = re.compile(r"\d+,\d\d\s€")


def rows(p):
    return [r for r in find_all(p.app, "list item") if PRICE.search(r.name or "")]


def go_to_row(p, ending, what):
    """The list's current row set on the first row whose spoken name ends so (a click where the
    accessibility tree places it: the painted rows have no action of their own); its name."""
    row = wait_for(lambda: next((r for r in rows(p) if r.name.endswith(ending)), None), what)
    wanted = row.name
    click(row)
    wait_for(lambda: any(r.name == wanted and is_focused(r) for r in rows(p)), "the keyboard on %s" % what, 20)
    return wanted


def row_menu(p, entry):
    key("Menu")
    press(find(p.app, "menu item", entry, "the row's menu with %s" % entry))


def walk(p, size):
    width, height = (int(v) for v in size.split("x"))
    p.resize(width, height)
    sign_in(p)
    card = open_member(p, size)
    step("open his record and his payments")
    press(card)
    press(find(p.app, "push button", "Pagamenti e scontrini", "the record's payments list"))
    p.wait_request("GET", "/api/owner/clients/%s/payments" % MEMBER_ID, 200, "his payments read")
    find(p.app, "label", re.compile(r"^Pagamenti di "), "the payments list")

    step("print a waiting receipt: the printer prints and its answer is lost")
    name = go_to_row(p, WAITING, "a payment waiting for its receipt")
    payment = name[: -len(WAITING)]
    row_menu(p, "Stampa scontrino")
    find(p.app, "label", "Esito sconosciuto: non ristampare, usa \"Riconferma scontrino\".", "the print's outcome")
    wait_for(lambda: find_all(p.app, "list item", payment + UNCLEAR), "the row to read esito sconosciuto")
    if p.request_count("POST", re.compile(r"/api/owner/payments/[^ /]+/fiscal-confirm")):
        raise WalkError("a receipt was confirmed although the printer's answer was lost")
    settle(p)
    p.shot("%s-1-esito-sconosciuto.png" % size)

    step("Riconferma scontrino: Verifica and the manual choice")
    go_to_row(p, payment + UNCLEAR, "the row whose answer was lost")
    row_menu(p, "Riconferma scontrino")
    verify = find(p.app, "push button", "Verifica", "the sheet's Verifica")
    find(p.app, "push button", "Non stampato: ristampa", "the manual choice")
    settle(p)
    p.shot("%s-2-riconferma-scontrino.png" % size)
    press(verify)
    last = re.compile(r"N\. \d{4}-\d{4}")
    wait_for(lambda: [n for n in find_all(p.app, None, last) if n.getRoleName() != "list item"], "the printer's last receipt read")
    settle(p)
    p.shot("%s-3-verifica.png" % size)
    press(nearest(find(p.app, "label", "Riconferma scontrino", "the sheet's title"), "push button", "Chiudi"))
    gone(p.app, "push button", "Verifica", "the sheet to close")
    if p.request_count("POST", re.compile(r"/api/owner/payments/[^ /]+/fiscal-confirm")):
        raise WalkError("a receipt was confirmed without the clerk's choice")
    step("%s: esito sconosciuto, Riconferma scontrino, Verifica" % size)


if __name__ == "__main__":
    run(walk)
