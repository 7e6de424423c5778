"""Dialogs over forms, the tours, the light look at the compact size, the
legal documents and the desk's cards in the real program, walked by name
(scripts/screenshot-forms-and-tours runs it against the demo backend, one
program per role, size and look).

client  the home tour's weight and photo steps (each its own block); the
        booking form with a professional, a day and a time (its button
        whole at the card's foot), a click on the veil (the question, the
        form kept), Escape and "Lascia"; at the wide size the settings'
        "Dati corporei" and "Il mio trainer" over the settings window (one
        veil, no seam), the privacy sheet's "Privacy Policy" without a
        browser (the address to copy) and "Dati su questo computer"; the
        add-food summary over the food search.
owner   the welcome sheet, the tour's first step (the shell's bars under its
        veil at the compact size), "Vai", "Capito" and back (the step shows
        again), Escape (the tour closes); "Tema chiaro" chosen on
        "Preferenze" and the settings behind; the roles editor and Escape.
staff   the desk's member cards (no debug removal) at the compact size, the
        day pass's waiver step with "Firma ora" in view.

    forms_and_tours_walk.py BINARY PROGRAM_LOG BACKEND_REQUESTS OUT_FOLDER ROLE WIDTHxHEIGHT LOOK
"""

import os
import re
import subprocess
import time

import pyatspi

from atspi_walk import (WalkError, bring_into_view, card_of, find, find_all, focus, gone, key, nearest, press, run,
                        sign_in, standing, step, type_into, wait_for)

TIME = re.compile(r"^\d\d:\d\d$")


class Shots:
    """Pictures of the whole window from the screen (the X server's copy), once the window stood still."""

    def __init__(self, p, tag):
        self.p = p
        self.tag = tag

    def grab(self, box, fmt="rgb:-"):
        x, y, w, h = box
        crop = "%dx%d+%d+%d" % (w, h, x, y)
        return subprocess.run(["import", "-window", "root", "-crop", crop, "+repage", fmt], capture_output=True,
                              check=True, timeout=60).stdout

    def __call__(self, name, node=None, wait=True):
        """The window's picture once `node`'s card is still (its pixels the
        same twice running) or, without a node, once the window's controls
        stand in their places (the home's cards keep glowing)."""
        frame = box_of(self.p.frame)
        if wait and node is not None:
            watched = box_of(card_of(node))
            last = [None]

            def still():
                now = self.grab(watched)
                same = now == last[0]
                last[0] = now
                return same
            wait_for(still, "%s to be still" % name)
        elif wait:
            standing(self.p, "%s in its place" % name)
        path = "%s/%s-%s.png" % (self.p.out, name, self.tag)
        self.grab(frame, path)
        step("shot %s" % path)


def box_of(node):
    b = node.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
    return b.x, b.y, b.width, b.height


def click_at(x, y):
    subprocess.run(["xdotool", "mousemove", str(x), str(y), "click", "1"], check=True)


def wide(size):
    return int(size.split("x")[0]) > 1024


# --- client -----------------------------------------------------------------------------------

def client_tour(p, shot):
    step("the home tour's weight and photo steps")
    nxt = find(p.app, "push button", "Avanti", "the home tour")
    for _ in range(2):
        press(nxt)
        time.sleep(0.2)
        nxt = find(p.app, "push button", "Avanti")
    find(p.app, "label", "Peso e metriche", "the weight step")
    shot("client-tour-step3")
    press(find(p.app, "push button", "Avanti"))
    find(p.app, "label", "Foto dei progressi", "the photo step")
    shot("client-tour-step4")
    press(find(p.app, "push button", "Salta", "the tour's skip"))
    gone(p.app, "label", "Foto dei progressi", "the tour to close")


def open_booking(p, size):
    if wide(size):
        press([n for n in find_all(p.app, "push button", "Prenota") if box_of(n)[0] < 240][0])
    else:
        press(find(p.app, "push button", "Azioni rapide", "the bottom bar's quick actions"))
        press(find(p.app, "push button", "Prenota", "the quick action Prenota"))
    p.wait_request("GET", "/api/client/gym-trainers", 200, "the gym's professionals read")
    return card_of(find(p.app, "push button", "Indietro", "the wizard's back button"))


def fill_booking(p):
    press(find(p.app, "push button", "Personal Training", "the training type"))
    wizard = card_of(find(p.app, "push button", "Indietro"))
    press(find(wizard, "push button", "Scegli un professionista...", "the professionals field"))
    press(find(wizard, "push button", "Marco Bianchi", "Marco Bianchi"))
    find(wizard, "push button", "Marco Bianchi", "Marco Bianchi chosen")
    press(find(p.app, "push button", "Seleziona una data...", "the date field"))
    picker = find(p.app, None, "Giorno dell'appuntamento", "the day picker")
    focus(picker)
    key("Right")
    key("Right")
    press(nearest(picker, "push button", "OK"))
    gone(p.app, None, "Giorno dell'appuntamento", "the day picker to close")
    press(find(wizard, "push button", TIME, "a free time"))
    return wizard


def client_booking(p, shot, size):
    step("the booking form and its veil")
    open_booking(p, size)
    wizard = fill_booking(p)
    find(p.app, "push button", "Prenota Appuntamento", "the booking button")
    shot("client-booking-form")
    x, y, w, h = box_of(wizard)
    fx, fy, fw, fh = box_of(p.frame)
    # The veil: above the card, right of the sidebar when there is one.
    click_at(x + w // 2, max(fy + 8, y - 12) if y - 12 > fy else y + h + 12)
    question = find(p.app, "label", "Lasciare la prenotazione?", "the question on the veil")
    shot("client-booking-veil-question", question)
    press(find(p.app, "push button", "Continua", "Continua"))
    gone(p.app, "label", "Lasciare la prenotazione?", "the question to close")
    find(p.app, "push button", "Marco Bianchi", "the form kept its professional")
    key("Escape")
    find(p.app, "label", "Lasciare la prenotazione?", "Escape asks too")
    press(find(p.app, "push button", "Lascia", "Lascia"))
    gone(p.app, "push button", "Prenota Appuntamento", "the booking to close")


def open_settings_page(p, page):
    press(find(p.app, "push button", "Impostazioni", "the account card's gear"))
    entry = wait_for(lambda: next((n for n in find_all(p.app, "push button", page) if 100 < box_of(n)[0] < 400), None),
                     "the settings' %s" % page)
    press(entry)


def client_settings(p, shot):
    step("the settings: Dati corporei and Il mio trainer over the settings window")
    open_settings_page(p, "Attività")
    press(find(p.app, "push button", re.compile(r"^Dati corporei"), "Dati corporei"))
    body = find(p.app, "label", "Parlaci di te", "the body data wizard")
    shot("client-settings-body-data", body)
    key("Escape")
    gone(p.app, "label", "Parlaci di te", "the body data wizard to close")
    press(find(p.app, "push button", re.compile(r"^Il mio trainer"), "Il mio trainer"))
    find(p.app, "push button", "Personal Training", "the booking over the settings")
    shot("client-settings-booking", find(p.app, "push button", "Personal Training"))
    key("Escape")
    gone(p.app, "push button", "Personal Training", "the booking to close")
    step("the privacy sheet's legal documents")
    press([n for n in find_all(p.app, "push button", "Account") if 100 < box_of(n)[0] < 400][0])
    press(find(p.app, "push button", re.compile(r"^Privacy, "), "the privacy row"))
    press(find(p.app, "push button", re.compile(r"^Privacy Policy"), "Privacy Policy"))
    copy = find(p.app, "push button", "Copia link", "the address to copy")
    shot("client-privacy-link", copy)
    press(find(p.app, "push button", "Chiudi", "the link dialog's Chiudi"))
    gone(p.app, "push button", "Copia link", "the link dialog to close")
    press(find(p.app, "push button", re.compile(r"^Dati su questo computer"), "Dati su questo computer"))
    text = find(p.app, "label", re.compile(r"^Movara è un programma"), "the program's own text")
    shot("client-device-data", text)
    key("Escape")
    gone(p.app, "label", re.compile(r"^Movara è un programma"), "the text to close")
    key("Escape")
    key("Escape")


def client_diet(p, shot, size):
    step("the add-food summary over the search")
    if wide(size):
        press([n for n in find_all(p.app, "push button", "Dieta") if box_of(n)[0] < 240][0])
    else:
        press(find(p.app, "push button", "Dieta", "the Dieta tab"))
    press(find(p.app, "push button", "Aggiungi pasto", "Aggiungi pasto"))
    press(find(p.app, "menu item", "Cerca alimento", "Cerca alimento"))
    type_into(find(p.app, "text", re.compile(r"^Es\. pasta"), "the food search"), "pollo")
    first = find(p.app, "push button", "Aggiungi", "the first result's mark")
    press(first)
    press(find(p.app, "push button", re.compile(r"^Continua con"), "Continua"))
    summary = find(p.app, "label", "Modifica grammi e pasto", "the summary")
    shot("client-food-summary", summary)


CLIENT = [("tour", lambda p, shot, size: client_tour(p, shot)),
          ("booking", client_booking),
          ("settings", lambda p, shot, size: client_settings(p, shot) if wide(size) else None),
          ("diet", lambda p, shot, size: client_diet(p, shot, size) if wide(size) else None)]


# --- owner ------------------------------------------------------------------------------------

def owner_tour(p, shot, size):
    step("the welcome sheet and the tour")
    start = find(p.app, "push button", "Inizia tour", "the welcome sheet")
    shot("owner-welcome", start)
    press(start)
    go = find(p.app, "push button", "Vai", "the tour's first step")
    shot("owner-tour-step")
    press(go)
    find(p.app, "push button", "Capito", "the step's page")
    shot("owner-tour-page")
    press(find(p.app, "push button", "Capito", "the step's page"))
    gone(p.app, "push button", "Capito", "Capito to close")
    if wide(size):
        press(find(p.app, "push button", "Chiudi (Esc)", "the settings window's close"))
    else:
        press(find(p.app, "push button", "Indietro", "the page's back"))
    find(p.app, "push button", "Vai", "the step again with its bubble")
    shot("owner-tour-back")
    key("Escape")
    gone(p.app, "push button", "Vai", "Escape to close the tour")
    shot("owner-tour-closed")


def owner_settings(p, size):
    """The settings (the window when wide, the list when compact), unless they show."""
    if find_all(p.app, "push button", "Preferenze"):
        return
    if wide(size):
        press(find(p.app, "push button", re.compile(r"^Impostazioni"), "the settings"))
    else:
        press(find(p.app, "push button", "Profilo", "the Profilo tab"))
        press(find(p.app, "push button", "Impostazioni palestra", "the gym settings"))
    find(p.app, "push button", "Preferenze", "the settings")


def owner_preferences(p, shot, size):
    step("Preferenze in the light look")
    owner_settings(p, size)
    press(find(p.app, "push button", "Preferenze", "Preferenze"))
    light = find(p.app, "check box", "Tema chiaro", "Tema chiaro")
    # Already on in the light look: chosen again (off and on), never turned off.
    if light.getState().contains(pyatspi.STATE_CHECKED):
        press(light)
        time.sleep(0.5)
        light = find(p.app, "check box", "Tema chiaro", "Tema chiaro")
    press(light)
    time.sleep(0.5)
    shot("owner-preferences-light")
    if not wide(size):
        press(find(p.app, "push button", "Indietro", "back to the list"))
        find(p.app, "push button", "Preferenze", "the settings list")
        shot("owner-settings-list-light")


def owner_roles(p, shot, size):
    step("the roles editor and Escape")
    owner_settings(p, size)
    press(find(p.app, "push button", "Team", "Team"))
    press(find(p.app, "push button", re.compile(r"^Ruoli e permessi, (Gestisci|Cosa vede)"), "Ruoli e permessi"))
    new = find(p.app, "push button", "Nuovo ruolo", "the roles editor")
    shot("owner-roles", new)
    key("Escape")
    gone(p.app, "push button", "Nuovo ruolo", "the roles editor to close")
    shot("owner-roles-escaped")


OWNER = [("tour", owner_tour), ("preferences", owner_preferences), ("roles", owner_roles)]


# --- staff ------------------------------------------------------------------------------------

def staff_members(p, shot, size):
    if not wide(size):
        step("the member cards")
        find(p.app, None, "Clienti", "the members list")
        shot("staff-members")


def staff_day_pass(p, shot, size):
    step("the day pass's waiver")
    press(find(p.app, "push button", "Registra", "the desk's Registra"))
    press(find(p.app, "push button", "Giornaliero", "the day pass kind"))
    search = find(p.app, "text", "Già venuto/a? Cerca per cognome o telefono", "the former visitors' search")
    type_into(search, "Ricciardi")
    key("Return")
    press(find(p.app, "push button", "Usa i dati", "the former visitor found"))
    surname = find(p.app, "text", "Cognome *", "the surname field")
    press(find(card_of(surname), "push button", "Avanti", "the data's Avanti"))
    sign = find(p.app, "push button", "Firma ora", "the waiver's Firma ora")
    bring_into_view(sign, "Firma ora in view")
    shot("staff-day-pass-sign", sign)


STAFF = [("members", staff_members),
         ("daypass", lambda p, shot, size: staff_day_pass(p, shot, size) if wide(size) else None)]


def walk(p, role, size, look):
    """The role's scenes in order (SCENES= a comma list picks some). With
    MOVARA_WALK_TOLERANT=1 a scene that does not go as it should is pictured
    where it stopped ("<role>-<scene>-stopped") and the walk ends there: the
    pictures of a program before a mend."""
    width, height = (int(v) for v in size.split("x"))
    shot = Shots(p, "%s-%s" % (size, look))
    p.resize(1200, 800) if role != "owner" else p.resize(width, height)
    sign_in(p, "demo." + role, role if role != "client" else "home", "the home of demo." + role)
    p.resize(width, height)
    picked = [s for s in os.environ.get("SCENES", "").split(",") if s]
    if role == "owner" and picked and "tour" not in picked:
        press(find(p.app, "push button", "Salta per ora", "the welcome sheet"))
        gone(p.app, "push button", "Salta per ora", "the welcome sheet to close")
    if role == "client" and picked and "tour" not in picked:
        press(find(p.app, "push button", "Salta", "the home tour"))
        gone(p.app, "label", re.compile(r"^Passo \d+ di \d+$"), "the home tour to close")
    for name, scene in {"client": CLIENT, "owner": OWNER, "staff": STAFF}[role]:
        if picked and name not in picked:
            continue
        try:
            scene(p, shot, size)
        except (WalkError, NotImplementedError) as error:  # a node gone while it was pressed
            if os.environ.get("MOVARA_WALK_TOLERANT") != "1":
                raise
            step("%s stopped: %s" % (name, error))
            shot("%s-%s-stopped" % (role, name), wait=False)
            return
    step("%s walked at %s, %s" % (role, size, look))


if __name__ == "__main__":
    run(walk)
