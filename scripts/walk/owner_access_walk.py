"""The owner's "Accessi e docce", "Comunicazioni" and "Dati" settings, walked
by name in the real program (scripts/e2e-owner-access runs it against the
demo backend).

demo.owner signs in and opens the settings console. On "Accessi e docce" the
turnstile card lists Milano's three devices; "Collega un dispositivo" shows
the activation code, and after "Wi-Fi" and a typed network the network code:
both are read off the window (zbarimg) and the script plays the reader,
presenting the activation code to the backend as a device does; "Fatto"
reloads the list with the new device "Online". Its sheet renames it and
ties it to "Sala pesi"; the gate time goes to 8 s; "Avanzate" and "Rigenera
chiave" make a new device key; the shower timer goes to 10 minutes. On
"Comunicazioni" a test e-mail goes out, the Gmail preset is saved, "Accedi
con Google" sends the owner to the browser (a stand-in that visits the
address) and the toast's "Ricarica" shows "OAuth2 (Google)"; a test e-mail
goes through Google and "Disconnetti" goes back to the SMTP server. On
"Dati" the sample client list is chosen in the file dialog, the people
named Costa are imported with the plans made for them. A walk at 1440x900
ends by narrowing the window to 1000x700 (the list, then "Accessi e docce").
Every step waits on the accessibility tree or the backend's request log.

    owner_access_walk.py BINARY PROGRAM_LOG BACKEND_LOG OUT_FOLDER WIDTHxHEIGHT BACKEND_URL OPENED_LOG CSV
"""

import json
import os
import re
import subprocess
import urllib.request

import pyatspi

from atspi_walk import (WalkError, find, find_all, gone, is_focused, key, nearest, press, run, sign_in, skip_tour,
                        step, type_into, wait_for)
from owner_fiscal_walk import open_settings, page

DEVICES = "/api/kiosk/devices"
SHOWERS = "/api/owner/shower-settings"
SMTP = "/api/owner/smtp-settings"
SERIAL = "10000000c0ffee"
# "Movara Ospiti", a line break and the password, in base32.
WIFI_CODE = "kalw-jvxxmylsmeqe643qnf2gsctqmvzwsljsgazdm"


def read_qr(p, prefix, what, expected=None):
    """The QR code starting with `prefix` that the window shows, read off its picture
    (the code `expected` when given: the picture follows the typing)."""
    picture = os.path.join(p.out, "qr-reading.png")

    def read():
        p.shot("qr-reading.png")
        out = subprocess.run(["zbarimg", "-q", "--raw", picture], capture_output=True, text=True).stdout
        return next((line for line in out.split() if line.startswith(prefix) and line == (expected or line)), None)
    try:
        return wait_for(read, what, 30)
    finally:
        if os.path.exists(picture):
            os.remove(picture)


def activate_reader(url, code):
    """What the reader does with the activation code it read: it presents it to the backend."""
    request = urllib.request.Request(url + "/demo/kiosk/activate", method="POST",
                                     data=json.dumps({"pairing": code, "hw_serial": SERIAL}).encode(),
                                     headers={"Content-Type": "application/json"})
    with urllib.request.urlopen(request, timeout=30) as reply:
        answer = json.loads(reply.read())
    if "device_id" not in answer:
        raise WalkError("the activation was refused: %s" % answer)


def settled(node, what):
    """Waits until the node has stood still on the screen for five looks in a row
    (a page that slides in is pictured once in its place)."""
    seen = []

    def still():
        box = node.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
        seen.append((box.x, box.y, box.width, box.height))
        return len(seen) >= 5 and len(set(seen[-5:])) == 1
    wait_for(still, what)


def row_action(p, action, row, what):
    """A settings row's action: its button on a wide window; on a narrow one the
    row itself, which does the same (its name starts with the row's title)."""
    def found():
        buttons = find_all(p.app, "push button", action)
        if buttons:
            return buttons[0]
        return next(iter(find_all(p.app, "push button", re.compile("^" + re.escape(row) + ", "))), None)
    return wait_for(found, what)


def device_row(p, pattern, what):
    return find(p.app, "push button", re.compile(pattern), what)


def turnstile(p, url, size):
    step("Accessi e docce: the turnstile card lists Milano's devices")
    press(page(p, "Accessi e docce"))
    loads = p.request_count("GET", DEVICES, 200)
    press(find(p.app, "push button", re.compile(r"^Tornello / Kiosk"), "the turnstile card"))
    p.wait_request("GET", DEVICES, 200, "the devices loaded", loads + 1)
    for name in ("Ingresso principale", "Spogliatoio sauna"):
        device_row(p, "^%s, " % name, "the device %s" % name)
    p.shot("%s-1-turnstile-card.png" % size)

    step("Collega un dispositivo: the activation code, then a Wi-Fi network's code")
    codes = p.request_count("POST", "/api/kiosk/pair-code", 200)
    press(find(p.app, "push button", "Collega un dispositivo"))
    p.wait_request("POST", "/api/kiosk/pair-code", 200, "a pairing code asked", codes + 1)
    code = read_qr(p, "kalp-", "the activation code on screen")
    step("activation code read: " + code)
    press(find(p.app, "push button", "Wi-Fi", "the sheet's Wi-Fi choice"))
    type_into(find(p.app, "text", "Nome rete Wi-Fi", "the network's name field"), "Movara Ospiti")
    type_into(find(p.app, None, "Password Wi-Fi", "the network's password field"), "pesi-2026")
    read_qr(p, "kalw-", "the network code of Movara Ospiti on screen", WIFI_CODE)
    p.shot("%s-2-pairing.png" % size)

    step("the reader presents the code; Fatto shows it Online")
    activate_reader(url, code)
    loads = p.request_count("GET", DEVICES, 200)
    press(find(p.app, "push button", "Fatto", "the pairing sheet's Fatto"))
    p.wait_request("GET", DEVICES, 200, "the devices reloaded", loads + 1)
    fresh = device_row(p, r"^Tornello · %s, Online" % SERIAL[-6:], "the new device online")
    p.shot("%s-3-paired.png" % size)

    step("its sheet: Ingresso laterale, in Sala pesi")
    press(fresh)
    title = find(p.app, "label", "Gestisci tornello", "the device sheet")
    type_into(find(p.app, "text", "Nome", "the device's name field"), "Ingresso laterale")
    press(find(p.app, "push button", "Sala pesi", "Sala pesi among the facilities"))
    p.shot("%s-4-device-sheet.png" % size)
    press(nearest(title, "push button", "Salva"))
    p.wait_request("PATCH", re.compile(DEVICES + r"/[0-9]+"), 200, "the device saved")
    device_row(p, r"^Ingresso laterale, Online, Sala pesi", "the device renamed, in Sala pesi")

    step("the gate open for 8 s")
    saves = p.request_count("PUT", SHOWERS, 200)
    gate = find(p.app, "text", "Durata apertura cancello (secondi)", "the gate time")
    type_into(gate, "8")
    press(nearest(gate, "push button", "Salva"))
    p.wait_request("PUT", SHOWERS, 200, "the gate time saved", saves + 1)

    step("Avanzate: Rigenera chiave, confirmed")
    press(find(p.app, "push button", "Avanzate (installazione manuale)"))
    press(find(p.app, "push button", "Rigenera chiave", "the technician's corner"))
    question = find(p.app, "label", "Rigenerare la chiave?", "the question before a new key")
    p.shot("%s-5-regenerate-question.png" % size)
    press(nearest(question, "push button", "Rigenera"))
    p.wait_request("POST", "/api/owner/generate-device-key", 200, "the device key regenerated")
    gone(p.app, "label", "Rigenerare la chiave?", "the question to close")
    find(p.app, "push button", "Copia comando", "the set-up command with the new key")
    p.shot("%s-6-key-regenerated.png" % size)

    step("the showers: a 10-minute timer")
    anchors = [n for n in find_all(p.app, "push button", "Docce")]
    if anchors:
        press(anchors[0])
    saves = p.request_count("PUT", SHOWERS, 200)
    type_into(find(p.app, "text", "Durata Timer (minuti)", "the shower timer"), "10")
    press(find(p.app, "push button", "Salva Docce"))
    p.wait_request("PUT", SHOWERS, 200, "the shower timer saved", saves + 1)
    find(p.app, "label", "Docce salvate", "the showers' toast")
    p.shot("%s-7-showers-saved.png" % size)


def mail(p, opened, size):
    step("Comunicazioni: a test e-mail")
    press(page(p, "Comunicazioni"))
    tests = p.request_count("POST", SMTP + "/test", 200)
    press(row_action(p, "Invia", "Email di prova", "the test e-mail's Invia"))
    p.wait_request("POST", SMTP + "/test", 200, "the test e-mail sent", tests + 1)

    step("the Gmail preset saved")
    press(row_action(p, "Modifica", "Configurazione", "the mailbox's Modifica"))
    title = find(p.app, "label", "Configurazione SMTP", "the SMTP dialog")
    find(p.app, "text", "Server SMTP", "the server field")
    press(find(p.app, "push button", "Gmail"))
    find(p.app, "push button", "Accedi con Google", "the Gmail preset")
    p.shot("%s-8-gmail-preset.png" % size)
    saves = p.request_count("PUT", SMTP, 200)
    press(nearest(title, "push button", "Salva"))
    p.wait_request("PUT", SMTP, 200, "the Gmail preset saved", saves + 1)
    find(p.app, "push button", "Server, smtp.gmail.com:587", "Gmail's server on the page")

    step("Accedi con Google: the browser, then Ricarica")
    press(row_action(p, "Modifica", "Configurazione", "the mailbox's Modifica"))
    press(find(p.app, "push button", "Accedi con Google", "the dialog on Gmail"))
    p.wait_request("GET", "/api/owner/smtp-oauth/google/authorize", 200, "the Google sign-in address asked")
    wait_for(lambda: os.path.exists(opened) and os.path.getsize(opened) > 0, "the browser opened")
    reads = p.request_count("GET", SMTP, 200)
    # The toast's action lasts a few seconds: pressed as soon as it shows.
    press(find(p.app, "push button", "Ricarica", "the toast's Ricarica"))
    p.wait_request("GET", SMTP, 200, "the mailbox read again", reads + 1)
    find(p.app, "push button", "Metodo, OAuth2 (Google)", "the mailbox through Google")
    p.shot("%s-9-google-connected.png" % size)

    step("a test e-mail through Google, then Disconnetti")
    tests = p.request_count("POST", SMTP + "/test", 200)
    press(row_action(p, "Invia", "Email di prova", "the test e-mail's Invia"))
    p.wait_request("POST", SMTP + "/test", 200, "the test e-mail through Google", tests + 1)
    press(row_action(p, "Disconnetti", "Disconnetti Google", "Disconnetti Google"))
    p.wait_request("DELETE", "/api/owner/smtp-oauth", re.compile("20[04]"), "Google disconnected")
    find(p.app, "push button", "Server, smtp.gmail.com:587", "the SMTP server again")
    p.shot("%s-10-google-disconnected.png" % size)


def data(p, csv, size):
    step("Dati: the sample client list through the file dialog")
    press(page(p, "Dati"))
    press(find(p.app, "push button", "Carica file (CSV o Excel)"))
    dialog = find(p.app, "dialog", "Importa clienti", "the file dialog")
    name_field = wait_for(lambda: next((n for n in find_all(dialog, "text") if is_focused(n)), None),
                          "the file dialog's name field to take the keyboard")
    type_into(name_field, csv)
    key("Return")
    gone(p.app, "dialog", "Importa clienti", "the file dialog to close")
    # Without a window manager on the virtual display nothing gives the keyboard back to the main window.
    p.activate()

    step("the people named Costa, chosen and imported with their plans")
    search = find(p.app, "text", "Cerca nome, e-mail, cellulare, codice fiscale", "the import picker")
    type_into(search, "Costa")

    def only_costa():
        people = [n.name for n in find_all(p.app, "list item")]
        return people and all(name.endswith(" Costa") for name in people)
    wait_for(only_costa, "the list filtered to Costa")
    press(find(p.app, "push button", re.compile(r"^Seleziona( mostrati)?$"), "Seleziona mostrati"))
    find(p.app, "label", re.compile(r"^Da importare \([1-9][0-9]*\)$"), "the people chosen")
    p.shot("%s-11-import-chosen.png" % size)
    press(find(p.app, "push button", re.compile(r"^Importa [0-9]+$"), "the picker's Importa"))
    plans = find(p.app, "label", "Piani dei clienti", "the plans of the file")
    p.shot("%s-12-import-plans.png" % size)
    press(nearest(plans, "push button", re.compile(r"^Importa [0-9]+$")))
    p.wait_request("POST", "/api/owner/import-clients", 200, "the import sent")
    find(p.app, "label", "Importazione completata", "the import's result")
    find(p.app, "label", "Creati: 5", "five clients made")
    find(p.app, "label", "Già presenti completati: 1", "one client completed")
    p.shot("%s-13-import-result.png" % size)
    press(find(p.app, "push button", "OK"))
    gone(p.app, "label", "Importazione completata", "the result to close")


def walk(p, size, url, opened, csv):
    width, height = (int(v) for v in size.split("x"))
    p.resize(width, height)
    sign_in(p, "demo.owner", "owner", "the owner's console")
    skip_tour(p)
    open_settings(p)
    turnstile(p, url, size)
    mail(p, opened, size)
    data(p, csv, size)
    if width > 1000:
        step("narrowed to 1000x700: the list, then Accessi e docce")
        p.resize(1000, 700)
        press(page(p, "Accessi e docce"))
        card = find(p.app, "push button", re.compile(r"^Tornello / Kiosk"), "the narrow page of Accessi e docce")
        find(p.app, "push button", "Indietro", "the narrow page's way back")
        settled(card, "the narrow page in its place")
        p.shot("%s-14-narrow-accessi.png" % size)
    step("%s: paired, renamed, gate and showers saved, key regenerated, test e-mails, Gmail and Google, clients imported"
         % size)


if __name__ == "__main__":
    run(walk)
