"""The gym editors of demo.owner, walked by name in the real program
(scripts/e2e-gym-editors runs it against the demo backend).

The profile tab's gym page, "Modifica profilo": a new name refused with a
wrong password and saved with the right one, a longer bio, a picked JPEG
cover and PNG logo, Sunday opened in the hours, saved in the order
settings, cover, logo; the settings' "Liberatoria": the adults' text typed
into (a placeholder chip), the leave question, saved, then reset to the
platform text; the dashboard team zone's "Team delle altre palestre": the
trainer shared by both gyms taken off Milano; the CRM's "Registra" →
"Giornaliero" → "Prezzi e avvertenze": the day waiver opened over the
sheet, a price and the VAT rate saved; the dashboard title's "Le tue
palestre": a new gym created and entered, then Torino, whose waivers are
the platform texts. Each step waits on the accessibility tree or the
backend's request log and is checked there.

    gym_editors_walk.py BINARY PROGRAM_LOG BACKEND_LOG OUT_FOLDER WIDTHxHEIGHT PICTURES_FOLDER
"""

import os
import re

import atspi_walk

from atspi_walk import (WalkError, bring_into_view, card_of, find, find_all, focus, gone, is_checked, key, nearest,
                        press, run, sign_in, skip_tour, standing, step, text_of, type_into, type_text, wait_for)

SETTINGS = "/api/owner/gym-settings"
WAIVERS = "/api/owner/waiver-templates"
FAMILY = "/api/owner/team/family"
DAY_PASS = "/api/staff/day-pass/config"
MOVED = re.compile(r"/api/owner/trainers/[^ /]+/gyms")
PICKED = re.compile(r"^(Cambia|Aggiungi)$")


class Shots:
    def __init__(self, p):
        self.p = p
        self.n = 0

    def __call__(self, name, node=None):
        """A picture once the card in front (or the page) stands still."""
        if node is not None:
            self.p.still(card_of(node), "%s to be still" % name)
        else:
            standing(self.p, "%s in its place" % name)
        self.n += 1
        self.p.shot("%02d-%s.png" % (self.n, name))
        step(name)


def line_of(p, method, path, status):
    """The line of the backend's log where that request was last answered."""
    pattern = re.compile("^%s %s %d(?: |$)" % (method, re.escape(path), status))
    with open(p.requests, errors="replace") as f:
        lines = [i for i, line in enumerate(f) if pattern.match(line)]
    if not lines:
        raise WalkError("no %s %s %d in the backend's log" % (method, path, status))
    return lines[-1]


def pick(p, title, path):
    """Types the file's path into the open file dialog and opens it."""
    dialog = find(p.app, "dialog", title, "the file dialog %r" % title)
    type_into(find(dialog, "text", "Nome del file:", "the dialog's file name"), path)
    press(find(dialog, "push button", "Apri", "the dialog's Apri"))
    gone(p.app, "dialog", title, "the file dialog to close")
    p.activate()  # the main window takes the keyboard back


def open_settings(p):
    """The gear by the account in the side bar; on a narrower window the side bar gives way to
    the top bar, whose "Account" button opens a menu with "Impostazioni"."""
    gear = wait_for(lambda: next(iter(find_all(p.app, "push button", "Impostazioni")), None)
                    or next(iter(find_all(p.app, "push button", "Account")), None), "the account's gear or button")
    if gear.name == "Account":
        press(gear)
        gear = find(p.app, "menu item", "Impostazioni", "Impostazioni in the account's menu")
    press(gear)


def close_settings(p):
    """The settings' "Chiudi (Esc)" over a wide console; on a narrower window the settings are
    pages of their own, left with "Indietro" until the console's tabs are back."""
    close = find_all(p.app, "push button", "Chiudi (Esc)")
    if close:
        press(close[0])
        gone(p.app, "push button", "Chiudi (Esc)", "the settings to close")
        return

    # The settings list has an "Account" page of its own: the console is back once its
    # "Dashboard" shows again.
    for _ in range(4):
        if find_all(p.app, "push button", "Dashboard"):
            return
        back = find(p.app, "push button", "Indietro", "the settings' Indietro")
        where = atspi_walk._box(back)
        press(back)
        # Until that page has gone (its Indietro left or moved) or the console is back.
        wait_for(lambda: find_all(p.app, "push button", "Dashboard")
                 or [atspi_walk._box(n) for n in find_all(p.app, "push button", "Indietro")] != [where],
                 "the settings page to go back")
    find(p.app, "push button", "Dashboard", "the console after the settings")


def profile_editor(p, shot, pictures):
    step("the gym page and its editor")
    press(find(p.app, "push button", "Profilo", "the profile tab"))
    editor = find(p.app, "push button", "Modifica profilo", "the gym page's Modifica profilo")
    shot("gym-page")
    press(editor)
    name = find(p.app, "text", "Nome palestra", "the editor's name field")
    shot("profile-editor", name)
    type_into(name, "Movara Fitness Milano Porta Romana")
    password = find(p.app, "password text", "La tua password", "the password the new name asks for")
    shot("name-asks-password", name)
    type_into(password, "sbagliata")
    refused = p.request_count("POST", SETTINGS, 400)
    saved = p.request_count("POST", SETTINGS, 200)
    card = card_of(name)
    press(find(card, "push button", "Salva"))
    p.wait_request("POST", SETTINGS, 400, "the wrong password refused", refused + 1)
    find(card, "label", "Password errata", "the refusal under the fields")
    shot("wrong-password", name)

    type_into(password, "demo1234")
    bio = find(card, "text", "Bio")
    focus(bio)
    key("ctrl+End")
    type_text(" Open day il primo sabato del mese.")
    press(nearest(find(card, "label", "Copertina"), "push button", PICKED))
    pick(p, "Copertina", os.path.join(pictures, "copertina.jpg"))
    press(nearest(find(card, "label", "Logo"), "push button", PICKED))
    pick(p, "Logo", os.path.join(pictures, "logo.png"))
    shot("pictures-picked", name)

    hours = nearest(find(card, "label", "Orari di apertura"), "push button", "Modifica")
    bring_into_view(hours)
    press(hours)
    sunday = find(p.app, "check box", "Dom", "Sunday in the hours")
    shot("hours-editor", sunday)
    press(sunday)
    # The row is built again with its hours: asked afresh each time.
    wait_for(lambda: any(is_checked(n) for n in find_all(p.app, "check box", "Dom")), "Sunday open")
    sunday = find(p.app, "check box", "Dom", "Sunday in the hours")
    shot("hours-changed", sunday)
    press(find(card_of(sunday), "push button", "Salva", "the hours' Salva"))
    gone(p.app, "check box", "Dom", "the hours editor to close")
    find(card, "label", re.compile(r"Dom\xa0\d"), "Sunday's hours in the editor")
    if p.request_count("POST", "/api/owner/gym-cover-image"):
        raise WalkError("a picture went up before Salva")
    press(find(card, "push button", "Salva"))
    p.wait_request("POST", "/api/owner/gym-logo", 200, "the logo uploaded")
    p.wait_request("POST", SETTINGS, 200, "the settings saved", saved + 1)
    if not (line_of(p, "POST", SETTINGS, 200) < line_of(p, "POST", "/api/owner/gym-cover-image", 200)
            < line_of(p, "POST", "/api/owner/gym-logo", 200)):
        raise WalkError("not saved in the order settings, cover, logo")
    gone(p.app, "text", "Nome palestra", "the editor to close")
    find(p.app, "label", "Movara Fitness Milano Porta Romana", "the new name on the gym page")
    shot("gym-page-saved")


def waiver(p, shot):
    step("the settings, Liberatoria: the adults' text")
    open_settings(p)
    press(find(p.app, "push button", "Liberatoria", "the Liberatoria page"))
    adults = find(p.app, "label", "Liberatoria maggiorenni", "the adults' card")
    shot("liberatoria")
    reads = p.request_count("GET", WAIVERS, 200)
    press(nearest(adults, "push button", re.compile(r"^(Modifica il testo|Leggi e modifica)$")))
    p.wait_request("GET", WAIVERS, 200, "the waiver editor loaded", reads + 1)
    text = find(p.app, "text", "Testo della liberatoria", "the waiver's text")
    shot("waiver-editor")
    focus(text)
    key("ctrl+End")
    type_text(" Firma: ")
    press(find(p.app, "push button", "{{cognome}}", "a placeholder chip"))
    wait_for(lambda: text_of(text).endswith("Firma: {{cognome}}"), "the placeholder at the cursor")
    shot("waiver-placeholder")
    key("Escape")
    stay = find(p.app, "push button", "Resta", "the leave question")
    shot("leave-question", stay)
    press(stay)
    gone(p.app, "push button", "Resta", "the leave question to close")
    puts = p.request_count("PUT", WAIVERS + "/adult", 200)
    press(find(p.app, "push button", "Salva", "the editor's Salva"))
    p.wait_request("PUT", WAIVERS + "/adult", 200, "the text saved", puts + 1)
    find(p.app, "label", re.compile(r"^Testo salvato"), "the saved notice")
    shot("waiver-saved")
    gone(p.app, "label", re.compile(r"^Testo salvato"), "the saved notice to go")
    press(find(p.app, "push button", "Ripristina", "the editor's Ripristina"))
    question = find(p.app, "label", "Ripristinare il testo della piattaforma?", "the reset question")
    shot("reset-question", question)
    press(find(card_of(question), "push button", "Ripristina", "the question's Ripristina"))
    p.wait_request("PUT", WAIVERS + "/adult", 200, "the text reset", puts + 2)
    find(p.app, "label", re.compile(r"^Testo della piattaforma ripristinato"), "the reset notice")
    shot("waiver-reset")
    gone(p.app, "label", re.compile(r"^Testo della piattaforma ripristinato"), "the reset notice to go")
    press(find(p.app, "push button", "Chiudi", "the editor's Chiudi"))
    gone(p.app, "text", "Testo della liberatoria", "the editor to close")
    adults = find(p.app, "label", "Liberatoria maggiorenni", "the adults' card")
    find(adults.parent, "label", "Testo di Movara Fit", "the platform's text on the adults' card")
    shot("liberatoria-after")
    close_settings(p)


def hidden_child(parent, role, name):
    """A child of parent that may lie out of view (painted lists keep every item in the tree)."""
    for i in range(parent.childCount):
        child = parent.getChildAtIndex(i)
        if child is not None and child.getRoleName() == role and child.name == name:
            return child
    return None


def family_team(p, shot):
    step("the dashboard's team zone: the team of the gyms")
    press(find(p.app, "push button", "Dashboard", "the dashboard"))

    def link():
        for lst in find_all(p.app, "list"):
            found = hidden_child(lst, "link", "Team delle altre palestre")
            if found is not None:
                return found
        return None
    family = wait_for(link, "the team list's Team delle altre palestre")
    bring_into_view(family.parent.parent, "the team list in view")
    bring_into_view(family, "Team delle altre palestre in view")
    reads = p.request_count("GET", FAMILY, 200)
    press(family)
    p.wait_request("GET", FAMILY, 200, "the team of the gyms", reads + 1)
    shared = find(p.app, "label", re.compile(r"^Trainer · anche in "), "the trainer both gyms share")
    shot("family-team", shared)
    chip = nearest(shared, "push button", re.compile(r"^Movara Fitness Milano"))
    if chip is None:
        raise WalkError("no Milano chip on the shared trainer's row")
    bring_into_view(chip)
    moves = p.request_count("PUT", MOVED, 200)
    press(chip)
    p.wait_request("PUT", MOVED, 200, "the trainer moved", moves + 1)
    p.wait_request("GET", FAMILY, 200, "the team read again", reads + 2)
    gone(p.app, "label", re.compile(r"^Trainer · anche in "), "no trainer shared any more")
    sheet = card_of(find(p.app, "label", re.compile(r"^Trainer · "), "the team's rows"))
    shot("trainer-moved", sheet)
    press(find(sheet, "push button", "Chiudi", "the team's Chiudi"))
    gone(p.app, "label", re.compile(r"^Trainer · "), "the team of the gyms to close")


def day_passes(p, shot, size):
    step("the CRM: Registra, Giornaliero, Prezzi e avvertenze")
    press(find(p.app, "push button", "CRM", "the CRM"))
    find(p.app, "label", "Pagamenti in scadenza", "the CRM's page")
    reads = p.request_count("GET", DAY_PASS, 200)
    # The compact CRM has no Registra: the wizard is opened wide, then the window narrowed.
    compact = not find_all(p.app, "push button", "Registra")
    if compact:
        p.resize(1440, 900)
    press(find(p.app, "push button", "Registra", "the CRM's Registra"))
    press(find(p.app, "push button", "Giornaliero", "the day pass kind"))
    p.wait_request("GET", DAY_PASS, 200, "the day-pass configuration", reads + 1)
    if compact:
        p.resize(*size)
    settings = find(p.app, "push button", "Prezzi e avvertenze", "the day pass's settings")
    shot("day-mode", settings)
    press(settings)
    sheet = card_of(find(p.app, "label", "Prezzi, IVA, liberatoria e avvertenze", "the day-pass settings"))
    shot("day-pass-settings", sheet)
    waivers = p.request_count("GET", WAIVERS, 200)
    edit = find(sheet, "push button", re.compile(r"^(Modifica il testo|Leggi e modifica)$"), "the day waiver's button")
    bring_into_view(edit)
    press(edit)
    p.wait_request("GET", WAIVERS, 200, "the day waiver opened", waivers + 1)
    find(p.app, "label", "Liberatoria accesso giornaliero", "the day waiver over the sheet")
    find(p.app, "text", "Testo della liberatoria", "the day waiver's text")
    shot("day-waiver-over-sheet")
    press(find(p.app, "push button", "Chiudi", "the waiver's Chiudi"))
    gone(p.app, "text", "Testo della liberatoria", "the day waiver to close")
    price = find(sheet, "text", 'Prezzo per "Settimana di prova"', "the trial week's price")
    bring_into_view(price)
    type_into(price, "35")
    rate = find(sheet, "push button", "10%", "the 10% rate")
    bring_into_view(rate)
    press(rate)
    wait_for(lambda: text_of(price) == "35", "the price typed")
    shot("day-pass-priced", sheet)
    saves = p.request_count("PUT", "/api/owner/day-pass/config", 200)
    press(find(sheet, "push button", "Salva", "the settings' Salva"))
    p.wait_request("PUT", "/api/owner/day-pass/config", 200, "the day passes saved", saves + 1)
    gone(p.app, "label", "Prezzi, IVA, liberatoria e avvertenze", "the settings to close")
    # The wizard reads the saved configuration again: its controls are new.
    settings = find(p.app, "push button", "Prezzi e avvertenze", "the day pass's settings after the save")
    shot("day-pass-saved", settings)
    press(find(card_of(settings), "push button", "Chiudi", "the registration's Chiudi"))
    gone(p.app, "push button", "Prezzi e avvertenze", "the registration to close")


def gyms(p, shot):
    step("Le tue palestre: a new gym, then Torino")
    press(find(p.app, "push button", "Dashboard", "the dashboard"))
    press(find(p.app, "push button", re.compile(r"^Movara Fitness Milano"), "the dashboard's gym title"))
    create = find(p.app, "push button", "Nuova palestra", "the switcher's Nuova palestra")
    shot("switcher", create)
    press(create)
    name = find(p.app, "text", "Nome della palestra", "the new gym's name")
    type_into(name, "movara fitness bergamo")
    wait_for(lambda: text_of(name) == "Movara Fitness Bergamo", "the name with its capitals")
    shot("new-gym-name", name)
    key("Return")
    p.wait_request("POST", "/api/owner/gyms", 200, "the gym created")
    p.wait_request("POST", "/api/owner/gyms/g-new-1/switch", 200, "the new gym entered")
    title = find(p.app, "push button", re.compile(r"^Movara Fitness Bergamo"), "the new gym's title")
    shot("new-gym")
    press(title)
    torino = find(p.app, "push button", re.compile(r"^Movara Fitness Torino, Tocca per aprire"), "Torino in the switcher")
    shot("switcher-with-new-gym", torino)
    press(torino)
    p.wait_request("POST", "/api/owner/gyms/g2/switch", 200, "Torino entered")
    find(p.app, "push button", re.compile(r"^Movara Fitness Torino"), "Torino's title")
    shot("torino")
    open_settings(p)
    press(find(p.app, "push button", "Liberatoria", "the Liberatoria page"))
    wait_for(lambda: len(find_all(p.app, "label", "Testo di Movara Fit")) == 3, "Torino's three platform texts")
    shot("torino-liberatoria")


def walk(p, size, pictures):
    width, height = (int(v) for v in size.split("x"))
    p.resize(1200, 800)
    sign_in(p, "demo.owner", "owner", "the owner's console")
    p.resize(width, height)
    skip_tour(p)
    shot = Shots(p)
    profile_editor(p, shot, pictures)
    waiver(p, shot)
    family_team(p, shot)
    day_passes(p, shot, (width, height))
    gyms(p, shot)
    step("%s: profile, waiver, team, day passes and gyms walked" % size)


if __name__ == "__main__":
    run(walk)
