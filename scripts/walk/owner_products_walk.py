"""The owner dashboard's products zone, walked by name in the real program
(scripts/e2e-owner-products runs it).

demo.owner signs in and skips the welcome tour. The zone's header
"Prodotti" folds the zone and opens it again. "+ Nuovo" beside "Piani": a
12-month plan "Annuale Mattina" at 480 in 4 instalments, valid in both gyms,
with the access window switched on (Lun–Ven 08:00–13:00), created. "Open
mensile"'s bin: "Elimina", refused by the backend as the plan is in use, then
"Disattiva" from the question. "+ Crea" beside "Offerte": "Estate insieme",
mixed (a plan and demo.trainer), -25% with the coupon "estate25", published
in the feed with a banner whose picture is chosen in the file dialog
(uploaded through its signed address before the offer), created. "Porta un amico" paused and
activated again from its card. demo.client's pack request ("Giulia Rossi ·
5 sessioni PT") accepted at the desk ("Incassato"). At last the window is
narrowed to 1000x700 (the zone stacked). Every step is checked in the
backend's request log.

    owner_products_walk.py BINARY PROGRAM_LOG BACKEND_REQUESTS OUT_FOLDER WIDTHxHEIGHT PICTURE
"""

import os
import re
import subprocess

import pyatspi

from atspi_walk import (WalkError, find, find_all, focus, gone, is_checked, is_focused, key, nearest, press, run,
                        scroll_until, sign_in, skip_tour, step, type_into, wait_for)

PLANS = "/api/owner/subscription-plans"
ONE_PLAN = re.compile(r"/api/owner/subscription-plans/[^ /]+")
OFFERS = "/api/owner/offers"
ONE_OFFER = re.compile(r"/api/owner/offers/[^ /]+")


def sign_in_owner(p):
    sign_in(p, "demo.owner", "owner", "the owner's console")
    skip_tour(p)


def header(p, state):
    return find(p.app, "push button", re.compile(r"^Prodotti, .*, %s$" % state), "the products zone's header (%s)" % state)


def _row(p, title):
    """The painted row of cards under its title ("Piani", "Offerte")."""
    row = nearest(find(p.app, "label", title, "the %s title" % title), "list", None)
    if row is None:
        raise WalkError("no row of cards under %s" % title)
    return row


def _on_screen(p, node):
    box = node.queryComponent().getExtents(pyatspi.WINDOW_COORDS)
    frame = p.frame.queryComponent().getExtents(pyatspi.WINDOW_COORDS)
    return box.y >= 0 and box.y + min(box.height, 200) <= frame.height


def card_button(p, title, pattern, what):
    """A button of a card in the row under `title` (the card, its bin, its
    action), brought into sight as a person does: the page scrolled with the
    wheel until the row is on screen, then the row taken with the keyboard
    and its cards walked with the arrows until the button shows."""
    wanted = re.compile(pattern)
    row = _row(p, title)
    if not _on_screen(p, row):
        up = row.queryComponent().getExtents(pyatspi.WINDOW_COORDS).y < 0
        scroll_until(p.frame, lambda: _on_screen(p, row), "the %s row on screen" % title, up=up)

    def shown():
        for i in range(row.childCount):
            item = row.getChildAtIndex(i)
            if item is not None and wanted.search(item.name or "") and item.getState().contains(pyatspi.STATE_SHOWING):
                return item
        return None
    if shown():
        return shown()
    focus(row)
    key("Home")
    for _ in range(row.childCount):
        try:
            return wait_for(shown, what, 0.5)
        except WalkError:
            key("Right")
    return wait_for(shown, what, 5)


def choose(p, combo_name, item, what):
    press(find(p.app, "combo box", combo_name, what))
    press(find(p.app, "menu item", item, "%s among the choices" % item))
    wait_for(lambda: any(n.name == combo_name for n in find_all(p.app, "combo box", combo_name)), "the menu to close")


def field(p, name, what=None):
    return find(p.app, "text", name, what or "the field %s" % name)


def request_lines(p, patterns):
    """The line of the backend's request log where each pattern is last matched (-1 when never)."""
    with open(p.requests, errors="replace") as f:
        lines = f.read().splitlines()
    found = []
    for pattern in patterns:
        wanted = re.compile(pattern)
        found.append(max((i for i, line in enumerate(lines) if wanted.search(line)), default=-1))
    return found


def walk(p, size, picture):
    width, height = (int(v) for v in size.split("x"))
    p.resize(width, height)
    sign_in_owner(p)

    step("the zone folded and opened again")
    press(header(p, "aperta"))
    press(header(p, "chiusa"))
    header(p, "aperta")
    find(p.app, "label", "Piani", "the plans' row again")
    p.shot("1-zone.png")

    step("+ Nuovo: Annuale Mattina, 12 months in 4 instalments, both gyms, the morning window")
    press(nearest(find(p.app, "label", "Piani"), "push button", "+ Nuovo"))
    type_into(field(p, "Nome Piano", "the plan editor"), "Annuale Mattina")
    choose(p, "Durata Piano", "Annuale (12 mesi)", "the plan's duration")
    type_into(field(p, "Prezzo Annuale (€)"), "480")
    choose(p, "Rate", "4 rate", "the instalments")
    press(find(p.app, "push button", "Movara Fitness Torino", "the second gym among Valido in"))
    restrict = find(p.app, "check box", "Fasce orarie di accesso")
    press(restrict)
    find(p.app, "label", re.compile(r"08:00.*13:00|Lun.*Ven"), "the morning window")
    p.shot("2-plan-editor.png")
    made = p.request_count("POST", PLANS, 201)
    press(find(p.app, "push button", "Crea Piano"))
    p.wait_request("POST", PLANS, 201, "the plan created", made + 1)
    card_button(p, "Piani", r"^Annuale Mattina, ", "the new plan's card")
    p.shot("3-plan-created.png")

    step("Open mensile: refused as in use, switched off instead")
    press(card_button(p, "Piani", r"^Elimina Open mensile$", "Open mensile's bin"))
    question = find(p.app, "label", re.compile(r"^Eliminare .Open mensile"), "the question before deleting")
    press(nearest(question, "push button", "Elimina"))
    p.wait_request("DELETE", ONE_PLAN, 400, "the plan in use refused")
    press(find(p.app, "push button", "Disattiva", "the question after the refusal"))
    p.wait_request("PUT", ONE_PLAN, 200, "the plan switched off")
    card_button(p, "Piani", r"^Open mensile, .*Disattivo", "Open mensile switched off")
    p.shot("4-plan-off.png")

    step("+ Crea: Estate insieme, mixed (a plan and demo.trainer), -25% with the coupon estate25")
    press(nearest(find(p.app, "label", "Offerte"), "push button", "+ Crea"))
    type_into(field(p, "Titolo Offerta", "the offer editor"), "Estate insieme")
    press(find(p.app, "push button", "Misto", "the offer's target Misto"))
    press(find(p.app, "push button", "demo.trainer", "demo.trainer among the trainers"))
    find(p.app, "push button", "demo.trainer, scelto", "demo.trainer chosen")
    type_into(field(p, "Valore Sconto"), "25")
    type_into(field(p, "Codice Coupon"), "estate25")
    p.shot("5-offer-editor.png")

    step("Pubblica nel feed, with a banner whose picture is chosen in the file dialog")
    publish = find(p.app, "check box", "Pubblica nel feed")
    press(publish)
    wait_for(lambda: is_checked(publish), "Pubblica nel feed on")
    tile = find(p.app, "push button", re.compile(r"^Tocca per scegliere un.immagine"), "the banner's picture tile")
    p.shot("5b-offer-banner.png")
    press(tile)
    dialog = find(p.app, None, "Scegli un'immagine", "the file dialog")
    name_field = wait_for(lambda: next((n for n in find_all(dialog, "text") if is_focused(n)), None),
                          "the file dialog's name field to take the keyboard")
    shown = wait_for(lambda: p.window_named("Scegli un'immagine"), "the file dialog's window")
    subprocess.run(["import", "-window", shown[0], os.path.join(p.out, "5c-file-dialog.png")], check=True)
    type_into(name_field, picture)
    key("Return")
    gone(p.app, None, "Scegli un'immagine", "the file dialog to close")
    # Without a window manager on the virtual display nothing gives the keyboard back to the main window.
    p.activate()
    # The tile shows the picture now, not its invitation; the sheet scrolled to it for the picture.
    gone(p.app, "push button", re.compile(r"^Tocca per scegliere un.immagine"), "the tile to show the picture")
    remove = find(p.app, "push button", "Rimuovi immagine", "the picture's remove mark")
    scroll_until(field(p, "Titolo Offerta"), lambda: _on_screen(p, remove), "the banner's picture in sight", up=False)
    p.shot("5d-offer-picture.png")

    made = p.request_count("POST", OFFERS, 201)
    press(find(p.app, "push button", "Crea Offerta"))
    p.wait_request("POST", OFFERS, 201, "the offer created", made + 1)
    # The picture went up through its signed address before the offer was made.
    order = request_lines(p, [r"^POST /api/uploads/signed-url 200", r"^PUT /storage/v1/object/upload/sign/\S+\.png 200",
                              r"^POST %s 201" % re.escape(OFFERS)])
    if not (order[0] < order[1] < order[2]):
        raise WalkError("the banner picture did not go up before the offer (request lines %s)" % order)
    card_button(p, "Offerte", r"^Estate insieme, ", "the new offer's card")
    p.shot("6-offer-created.png")

    step("Porta un amico: paused, then active again")
    saves = p.request_count("PUT", ONE_OFFER, 200)
    press(card_button(p, "Offerte", r"^Pausa: Porta un amico$", "Porta un amico's Pausa"))
    p.wait_request("PUT", ONE_OFFER, 200, "the offer paused", saves + 1)
    press(card_button(p, "Offerte", r"^(Attiva|Riattiva): Porta un amico$", "Porta un amico's Attiva"))
    p.wait_request("PUT", ONE_OFFER, 200, "the offer active again", saves + 2)
    card_button(p, "Offerte", r"^Pausa: Porta un amico$", "Porta un amico active")
    p.shot("7-offer-again.png")

    step("Giulia Rossi's pack request: Incassato")
    request = find(p.app, "label", re.compile(r"^Giulia Rossi · "), "demo.client's pack request")
    press(nearest(request, "push button", "Incassato"))
    p.wait_request("POST", re.compile(r"/api/staff/pt-packs/requests/[^ /]+/accept"), 200, "the pack request accepted")
    gone(p.app, "label", re.compile(r"^Giulia Rossi · "), "the request to leave the list")
    p.shot("8-pack-accepted.png")

    step("1000x700: the zone stacked")
    p.resize(1000, 700)
    card_button(p, "Piani", r"^Annuale Mattina, ", "the plans' row at 1000x700")
    p.shot("9-zone-1000x700.png")


if __name__ == "__main__":
    run(walk)
