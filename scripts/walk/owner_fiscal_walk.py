"""The owner's fiscal printer and payment settings, walked by name in the real
program (scripts/e2e-owner-fiscal runs it against the demo backend and its
three fake fiscal printers on 127.0.0.40-42).

demo.owner signs in and opens the settings console ("Impostazioni");
"Pagamenti" reads the fiscal till; "Trova il mio IP" sweeps the loopback /24
and finds the Epson, the Custom and the RCH; "Usa" on the Custom at
127.0.0.41 and "Salva configurazione RT" save the till. On "Fiscale" the
payment mode goes to "Manuale" ("Pagamenti" leaves the page list); "Esporta
mese scorso" saves last month's workbook through the save dialog (read back
from the disk); the mode goes back to "Stripe" ("Pagamenti" returns), whose
"Impostazioni Quorin" sheet runs "Applica IVA agli abbonamenti attivi". Every
step waits on the accessibility tree or the backend's request log.

    owner_fiscal_walk.py BINARY PROGRAM_LOG BACKEND_LOG OUT_FOLDER WIDTHxHEIGHT SAVE_FOLDER
"""

import glob
import os
import re

from atspi_walk import (WalkError, find, find_all, gone, key, nearest, press, run, sign_in, skip_tour, step,
                        text_of, wait_for)

PROVIDER = "/api/owner/fiscal-provider"
SETTINGS = "/api/owner/gym-settings"
CUSTOM = "127.0.0.41"
STRIPE = "Stripe (online + automatico)"
MANUAL = "Manuale (POS bancario / contanti / bonifico)"


def offers_press(node):
    try:
        actions = node.queryAction()
        return any(actions.getName(i) in ("Press", "press") for i in range(actions.nActions))
    except Exception:
        return False


def entries(p, name):
    return [n for n in find_all(p.app, "push button", name) if offers_press(n)]


def page(p, name):
    """A page of the console's list: a push button named as its caption that can be pressed
    (the dashboard under the console has a "Pagamenti" of its own that cannot). On a narrow
    window a page covers the list: "Indietro" goes back to it."""
    def entry():
        found = entries(p, name)
        if found:
            return found[0]
        back = [n for n in find_all(p.app, "push button", "Indietro") if offers_press(n)]
        if back:
            press(back[0])
            wait_for(lambda: entries(p, name), "the list after Indietro", 10)
        return None
    return wait_for(entry, "the page %s in the list" % name)


def open_settings(p):
    """The gear by the account in the side bar; on a narrow window the side bar gives way to
    the top bar, whose "Account" button opens a menu with "Impostazioni"."""
    gear = wait_for(lambda: next(iter(find_all(p.app, "push button", "Impostazioni")), None)
                    or next(iter(find_all(p.app, "push button", "Account")), None), "the account's gear or tab")
    if gear.name == "Account":
        press(gear)
        gear = find(p.app, "menu item", "Impostazioni", "Impostazioni in the account's menu")
    press(gear)


def payment_mode(p, mode, what):
    saves = p.request_count("POST", SETTINGS, 200)
    press(find(p.app, "radio button", re.compile("^" + re.escape(mode)), "the payment mode %s" % mode))
    p.wait_request("POST", SETTINGS, 200, what, saves + 1)


def walk(p, size, saves_to):
    width, height = (int(v) for v in size.split("x"))
    p.resize(width, height)
    sign_in(p, "demo.owner", "owner", "the owner's console")
    skip_tour(p)

    step("the settings console: Pagamenti reads the fiscal till")
    open_settings(p)
    reads = p.request_count("GET", PROVIDER, 200)
    press(page(p, "Pagamenti"))
    p.wait_request("GET", PROVIDER, 200, "the fiscal till read", reads + 1)
    p.shot("%s-1-pagamenti.png" % size)

    step("Trova il mio IP: the sweep finds the three printers")
    press(find(p.app, "push button", "Trova il mio IP", "the sweep's button"))
    found = wait_for(lambda: [n for n in find_all(p.app, None, re.compile(re.escape(CUSTOM)))
                              if n.getRoleName() != "text"], "the Custom at %s found" % CUSTOM)
    for ip in ("127.0.0.40", "127.0.0.42"):
        find(p.app, None, re.compile(re.escape(ip)), "the printer at %s found" % ip)
    p.shot("%s-2-sweep.png" % size)
    use = nearest(found[0], "push button", "Usa")
    if use is None:
        raise WalkError("no Usa by the Custom")
    press(use)
    address = find(p.app, "text", "Indirizzo IP stampante (LAN)", "the till's printer address")
    wait_for(lambda: text_of(address) == CUSTOM, "the Custom's address in the till")

    step("Salva configurazione RT")
    press(find(p.app, "push button", "Salva configurazione RT", "the till's save"))
    p.wait_request(r"(?:POST|PUT|PATCH)", PROVIDER, re.compile("20[0-9]"), "the fiscal till saved")
    p.shot("%s-3-till-saved.png" % size)

    step("Fiscale: the payment mode to Manuale, Pagamenti leaves the list")
    press(page(p, "Fiscale"))
    payment_mode(p, MANUAL, "the manual mode saved")
    fiscale = page(p, "Fiscale")  # the list in view (a narrow window goes back to it)
    wait_for(lambda: not entries(p, "Pagamenti"), "Pagamenti to leave the list")
    press(fiscale)
    p.shot("%s-4-manual.png" % size)

    step("Esporta mese scorso: the workbook through the save dialog")
    press(find(p.app, "push button", "Esporta mese scorso", "the export of last month"))
    p.wait_request("GET", re.compile(r"/api/owner/[^ ]*export[^ ]*"), 200, "the export asked")
    dialog = find(p.app, "dialog", None, "the save dialog")
    p.shot("%s-5-export-dialog.png" % size)
    press(nearest(dialog, "push button", re.compile(r"^(Salva|Save)$")))
    pattern = os.path.join(saves_to, "*_fiscale_*.xlsx")

    def saved():
        for path in glob.glob(pattern):
            with open(path, "rb") as f:
                if f.read(2) == b"PK":
                    return path
        return None
    workbook = wait_for(saved, "the workbook on the disk")
    step("saved %s" % os.path.basename(workbook))

    step("back to Stripe: Pagamenti returns, Impostazioni Quorin runs the VAT backfill")
    payment_mode(p, STRIPE, "card payments saved")
    press(page(p, "Pagamenti"))
    press(find(p.app, "push button", "Impostazioni Quorin", "the card account's gear"))
    backfill = find(p.app, "push button", "Applica IVA agli abbonamenti attivi", "the Quorin sheet")
    p.shot("%s-6-quorin-sheet.png" % size)
    posts = p.request_count("POST", re.compile(r"/api/[^ ]+"), 200)
    press(backfill)
    p.wait_request("POST", re.compile(r"/api/[^ ]+"), 200, "the backfill run", posts + 1)
    p.shot("%s-7-backfill.png" % size)
    key("Escape")
    step("%s: printers found, the Custom saved; manual mode, export, Stripe again, backfill" % size)


if __name__ == "__main__":
    run(walk)
