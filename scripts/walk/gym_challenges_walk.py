"""The owner's gym challenges in the real program, by name
(scripts/screenshot-gym-challenges with PROGRAM=1 runs it).

demo.owner signs in through the sign-in page's fields and puts the
activation tour off ("Salta per ora"). The products zone is wheeled into
view (1-products-zone) and its "Sfide" docks the challenges in the side
panel once the backend answered them (2-challenges). "Da confermare" lists
the completions (3-pending) and the first one's "Conferma" confirms it (the
backend's answer, 4-confirmed). "Le mie sfide", the "Azioni" of "10
allenamenti" (5-menu) and its "Modifica" open the editor (6-editor), the
reward is typed over with 30 (7-editor-reward) and "Salva modifiche" saves
it (8-edited). The points chip opens the purchase (9-points); the pack of
5000 points asks for a checkout, which the stand-in browser pays on the
loopback page (10-checkout-opened); the next read of the balance finds the
points and the purchase ends with "Punti acquistati!" (11-points-bought),
whose "OK" closes it; closed and opened again the purchase shows the new
balance (12-points-after-payment). At last the window takes 1000x760
(13-challenges-1000x760). Every wait is on the tree, the backend's
request log, the stand-in browser's file or the pixels.

    gym_challenges_walk.py BINARY PROGRAM_LOG BACKEND_LOG OUT_FOLDER PAID_FILE
"""

import os
import re

from atspi_walk import (bring_into_view, card_of, find, gone, press, run, sign_in, standing, step, type_into,
                        wait_for)

CONFIRM = re.compile(r"^Conferma: ")
SAVED = re.compile(r"/api/gym-challenges/[^ /]+")


def pictured(p, name, card=None):
    standing(p, name + " in its place")
    if card is not None:
        p.still(card, name + " drawn")
    p.shot(name + ".png")
    step(name)


def walk(p, paid_file):
    p.resize(1200, 800)
    sign_in(p, "demo.owner", "owner", "the owner's console")
    p.resize(1440, 900)
    press(find(p.app, "push button", "Salta per ora", "the activation tour's welcome"))
    gone(p.app, "push button", "Salta per ora", "the welcome to close")

    chip = find(p.app, "push button", "Sfide", "the products zone's Sfide")
    bring_into_view(chip, "the products zone in view")
    pictured(p, "1-products-zone")
    press(chip)
    p.wait_request("GET", "/api/gym-challenges/admin/pending", 200, "the completions read")
    find(p.app, "push button", re.compile(r"^Azioni: "), "the challenges listed")
    pictured(p, "2-challenges")

    press(find(p.app, "push button", "Da confermare", "the segment Da confermare"))
    confirm = find(p.app, "push button", CONFIRM, "a completion's Conferma")
    pictured(p, "3-pending")
    step(confirm.name)
    press(confirm)
    p.wait_request("POST", re.compile(r"/api/gym-challenges/completions/[^ /]+/confirm"), 200, "the completion confirmed")
    pictured(p, "4-confirmed")

    press(find(p.app, "push button", "Le mie sfide", "the segment Le mie sfide"))
    press(find(p.app, "push button", "Azioni: 10 allenamenti", "the actions of 10 allenamenti"))
    edit = find(p.app, "menu item", "Modifica", "the challenge's menu")
    pictured(p, "5-menu", card_of(edit))
    press(edit)
    save = find(p.app, "push button", "Salva modifiche", "the challenge's editor")
    pictured(p, "6-editor", card_of(save))
    reward = find(p.app, "text", "Gemme in premio", "the reward's field")
    type_into(reward, "30")
    wait_for(lambda: reward.queryText().getText(0, -1) == "30", "the reward to read 30")
    pictured(p, "7-editor-reward", card_of(save))
    saves = p.request_count("PUT", SAVED, 200)
    press(save)
    p.wait_request("PUT", SAVED, 200, "the challenge saved", saves + 1)
    gone(p.app, "push button", "Salva modifiche", "the editor to close")
    pictured(p, "8-edited")

    press(find(p.app, "push button", "Punti palestra", "the points chip"))
    p.wait_request("GET", "/api/gym-points/packs", 200, "the packs read")
    pack = find(p.app, "push button", "20,00 €", "the pack of 5000 points")
    pictured(p, "9-points", card_of(pack))
    press(pack)
    p.wait_request("POST", "/api/gym-points/checkout", 200, "the checkout asked for")
    wait_for(lambda: os.path.exists(paid_file) and os.path.getsize(paid_file) > 0, "the loopback page paid")
    pictured(p, "10-checkout-opened")
    ok = find(p.app, "push button", "OK", "the purchase confirmed paid")
    pictured(p, "11-points-bought")
    press(ok)
    gone(p.app, "push button", "OK", "the confirmation to close")

    press(find(p.app, "push button", "Chiudi", "the purchase's Chiudi"))
    gone(p.app, "push button", "20,00 €", "the purchase to close")
    packs = p.request_count("GET", "/api/gym-points/packs", 200)
    press(find(p.app, "push button", "Punti palestra", "the points chip"))
    p.wait_request("GET", "/api/gym-points/packs", 200, "the packs read again", packs + 1)
    pack = find(p.app, "push button", "20,00 €", "the purchase again")
    pictured(p, "12-points-after-payment", card_of(pack))
    press(find(p.app, "push button", "Chiudi", "the purchase's Chiudi"))
    gone(p.app, "push button", "20,00 €", "the purchase to close")
    p.resize(1000, 760)
    pictured(p, "13-challenges-1000x760")


if __name__ == "__main__":
    run(walk)
