"""The system's file and print dialogs of the real program, reached by name
(scripts/screenshot-file-print-dialogs runs it against the demo backend).

demo.owner signs in; each dialog is opened from the control a person uses,
looked at once it is drawn (its own window and the whole display), read
through the accessibility tree (title, folder, file types, buttons: no
English left) and closed with "Annulla", nothing chosen:
  the gym page's editor, "Copertina": the picture picker;
  the settings' "Dati", "Carica file (CSV o Excel)": the spreadsheet picker;
  the settings' "Dati e documenti", "Esporta dati", "Dati personali (GDPR)":
    the save dialog;
  a receipt of the archive, "Stampa", "No, stampa ora": the print dialog,
    and its "..." beside the output file: the save dialog it opens.

    file_print_dialogs_walk.py BINARY PROGRAM_LOG BACKEND_LOG OUT_FOLDER WIDTHxHEIGHT HOME
"""

import os
import re
import subprocess

from atspi_walk import (WalkError, card_of, click, find, find_all, gone, key, nearest, nodes, press, run, settled, sign_in,
                        skip_tour, step, wait_for)
from owner_fiscal_walk import offers_press

# Words of Qt's own dialogs that show when its Italian is not loaded.
ENGLISH = re.compile(r"\b(Cancel|Open|Save|Look in|File name|Files of type|All Files|Detail View|List View|Back|"
                     r"Forward|Parent Directory|Create New Folder|Name|Size|Type|Date Modified|Print|Printer|"
                     r"Properties|Options|Copies|Pages|Close|Directory|Folder|bytes)\b:?")


def texts(dialog):
    """Every (role, name) showing in the dialog, and the text of its text fields and combo boxes."""
    out = []
    for n in nodes(dialog):
        try:
            role = n.getRoleName()
            name = n.name or ""
            value = ""
            if role in ("text", "combo box"):
                try:
                    value = n.queryText().getText(0, -1)
                except Exception:
                    value = ""
            if name or value:
                out.append((role, name, value))
        except Exception:
            continue
    return out


def look_at(p, dialog, before, name, size):
    """The dialog's window once drawn: its picture, the display's, and what it says (in the walk's log)."""
    window = wait_for(lambda: [w for w in p.windows() if w not in before], "the window of %s" % name)[0]
    wait_for(lambda: p.painted(window), "%s drawn" % name)
    settled(dialog, "%s in its place" % name)
    subprocess.run(["import", "-window", window, os.path.join(p.out, "%s-%s.png" % (name, size))], check=True)
    subprocess.run(["import", "-window", "root", os.path.join(p.out, "%s-%s-screen.png" % (name, size))], check=True)
    said = texts(dialog)
    english = sorted({m.group(0) for _, n, v in said for m in ENGLISH.finditer(n + " " + v)})
    step("%s: %r" % (name, dialog.name))
    for role, n, v in said:
        if role in ("label", "push button", "combo box", "text", "check box", "radio button", "page tab"):
            step("   [%s] %s%s" % (role, n[:80], (" = " + v[:100]) if v else ""))
    if english:
        raise WalkError("%s shows English: %s" % (name, ", ".join(english)))
    return said


def open_settings(p):
    """The account's gear in the side bar (one that can be pressed: the settings' own title
    bears the same name); on a narrower window the top bar's "Account" menu, "Impostazioni"."""
    def gear():
        for n in find_all(p.app, "push button", "Impostazioni"):
            if offers_press(n):
                return n
        return next(iter(find_all(p.app, "push button", "Account")), None)
    found = wait_for(gear, "the account's gear or button")
    if found.name == "Account":
        press(found)
        found = find(p.app, "menu item", "Impostazioni", "Impostazioni in the account's menu")
    press(found)


def settings_page(p, name):
    """A page of the settings' list: the settings opened first when they are not; on a narrow
    window, where a page covers the list, "Indietro" goes back to it."""
    def entry():
        return next((n for n in find_all(p.app, "push button", name) if offers_press(n)), None)

    def reached():
        found = entry()
        if found:
            return found
        back = [n for n in find_all(p.app, "push button", "Indietro") if offers_press(n)]
        if back:
            press(back[0])
            wait_for(lambda: entry() or not find_all(p.app, "push button", "Indietro"), "the list after Indietro", 10)
            return None
        if not find_all(p.app, "push button", "Chiudi (Esc)"):
            open_settings(p)
            wait_for(lambda: entry() or find_all(p.app, "push button", "Indietro"), "the settings to open", 20)
        return None
    press(wait_for(reached, "the settings' %s" % name))


def close(p, dialog, name):
    press(find(dialog, "push button", "Annulla", "the Annulla of %s" % name))
    gone(p.app, "dialog", dialog.name, "%s to close" % name)
    p.activate()


def value_of(said, role, label):
    """The text of the field named `label`. Qt's dialogs name a combo box by
    what it shows: for role "combo box", the one that follows the label `label`."""
    labelled = False
    for r, n, v in said:
        if role == "combo box":
            if labelled and r == "combo box":
                return v or n
            labelled = labelled or (r == "label" and n == label)
        elif r == role and n == label:
            return v
    return None


def expect(condition, what):
    if not condition:
        raise WalkError(what)


def cover_picker(p, size, home):
    step("the gym page's editor: the cover's picture picker")
    press(find(p.app, "push button", "Profilo", "the profile tab"))
    press(find(p.app, "push button", "Modifica profilo", "the gym page's Modifica profilo"))
    card = card_of(find(p.app, "text", "Nome palestra", "the editor's name field"))
    cover = find(card, "label", "Copertina", "the cover's label")
    before = p.windows()
    press(nearest(cover, "push button", re.compile(r"^(Cambia|Aggiungi)$")))
    dialog = find(p.app, "dialog", "Copertina", "the picture picker")
    said = look_at(p, dialog, before, "picture-picker", size)
    folder = value_of(said, "combo box", "Cerca in:") or ""
    expect(folder.rstrip("/").endswith("Immagini"), "the picture picker opens in %r, not the pictures folder" % folder)
    kinds = value_of(said, "combo box", "File di tipo:") or ""
    expect(kinds.startswith("Immagini ("), "the picture picker's file types read %r" % kinds)
    close(p, dialog, "the picture picker")
    key("Escape")
    gone(p.app, "text", "Nome palestra", "the editor to close")


def import_picker(p, size):
    step("the settings' client import: the spreadsheet picker")
    settings_page(p, "Dati")
    before = p.windows()
    press(find(p.app, "push button", re.compile(r"^Carica file \(CSV o Excel\)"), "the import's Carica file"))
    dialog = find(p.app, "dialog", re.compile("Importa clienti"), "the spreadsheet picker")
    said = look_at(p, dialog, before, "import-picker", size)
    kinds = value_of(said, "combo box", "File di tipo:") or ""
    expect(kinds.startswith("Fogli di calcolo ("), "the import's file types read %r" % kinds)
    folder = value_of(said, "combo box", "Cerca in:") or ""
    expect(folder.rstrip("/").endswith("Documenti"), "the import opens in %r, not the documents folder" % folder)
    close(p, dialog, "the spreadsheet picker")


def save_dialog(p, size):
    step("the settings' data export: the save dialog")
    settings_page(p, "Account")
    press(find(p.app, "push button", re.compile(r"^Dati e documenti"), "the settings' Dati e documenti"))
    press(find(p.app, "push button", re.compile(r"^Esporta dati"), "the page's Esporta dati"))
    before = p.windows()
    press(find(p.app, "push button", re.compile(r"^Dati personali \(GDPR\)"), "the personal data entry"))
    dialog = find(p.app, "dialog", "Salva esportazione", "the save dialog")
    said = look_at(p, dialog, before, "save-dialog", size)
    folder = value_of(said, "combo box", "Cerca in:") or ""
    expect(folder.rstrip("/").endswith("Documenti"), "the save dialog opens in %r, not the documents folder" % folder)
    name = value_of(said, "text", "Nome del file:") or ""
    expect(name.endswith(".json"), "the save dialog proposes %r" % name)
    close(p, dialog, "the save dialog")


def print_dialog(p, size):
    step("a receipt of the archive: the print dialog")
    settings_page(p, "Fiscale")
    press(find(p.app, "push button", re.compile(r"^Ricevute, Archivio")))
    p.wait_request("GET", "/api/owner/receipts", 200, "the archive read")
    first = find(p.app, "list item", None, "the archive's first receipt")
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
    before = p.windows()
    press(find(p.app, "push button", "Stampa", "the preview's Stampa"))
    press(find(p.app, "push button", "No, stampa ora", "the default printer question"))
    dialog = find(p.app, "dialog", None, "the print dialog")
    find(dialog, "push button", "Stampa", "the dialog's own Stampa")
    said = look_at(p, dialog, before, "print-dialog", size)
    proposed = [v for r, n, v in said if r == "text" and v.lower().endswith(".pdf")]
    expect(proposed and all(os.path.dirname(v).endswith("Documenti") for v in proposed),
           "Stampa su file proposes %r, not the documents folder" % proposed)
    before = p.windows()
    # A click: its press action would wait on the dialog it opens for its answer.
    click(find(dialog, "push button", "...", "the output file's ..."))
    browser = find(p.app, "dialog", re.compile(r"^Stampa su file"), "the output file's save dialog")
    said = look_at(p, browser, before, "print-to-file-dialog", size)
    folder = value_of(said, "combo box", "Cerca in:") or ""
    expect(folder.rstrip("/").endswith("Documenti"), "the output file's dialog opens in %r, not the documents folder" % folder)
    close(p, browser, "the output file's save dialog")
    close(p, dialog, "the print dialog")
    if p.request_count("POST", re.compile(r"/api/[^ ]*print[^ ]*")):
        raise WalkError("something was sent as printed")


def walk(p, size, home):
    width, height = (int(v) for v in size.split("x"))
    p.resize(1200, 800)
    sign_in(p, "demo.owner", "owner", "the owner's console")
    p.resize(width, height)
    skip_tour(p)
    cover_picker(p, size, home)
    import_picker(p, size)
    print_dialog(p, size)
    save_dialog(p, size)
    step("%s: picture picker, import picker, save dialog and print dialog seen" % size)


if __name__ == "__main__":
    run(walk)
