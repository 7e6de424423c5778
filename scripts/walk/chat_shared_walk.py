"""Content shared in a chat, walked by name in the real program (scripts/e2e-chat-shared runs it).

demo.client signs in, skips the home tour and opens the conversation with
her trainer Marco Bianchi from the sidebar's quick messages. The shared
diet's card opens the diet import sheet; "Salva nei miei piani" saves it
(the save route in the backend's request log) and the card then reads
"Salvata nei tuoi piani". The shared workout, further up the conversation,
opens its plan sheet and "Salva nei miei allenamenti" saves it. The diet's
"Copia nel mio piano" with "Aggiungi solo i mancanti" copies only the
missing meals into her week. At last the window is narrowed to 880x700.

    chat_shared_walk.py BINARY PROGRAM_LOG BACKEND_REQUESTS OUT_FOLDER WIDTHxHEIGHT
"""

import re

import pyatspi

from atspi_walk import WalkError, find, find_all, gone, key, press, run, scroll_until, type_into, wait_for

SAVE = re.compile(r"/api/messages/[^ /]+/save-attachment")


def conversation_list(card):
    node = card
    while node is not None:
        box = node.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
        if box.height >= 400:
            return node
        node = node.parent
    raise WalkError("no list around the card")


def step(text):
    print("[walk] " + text, flush=True)


def sign_in(p):
    step("sign in as demo.client")
    type_into(find(p.app, "text", "Username"), "demo.client")
    type_into(find(p.app, "text", "Password"), "demo1234")
    key("Return")
    p.wait_log(r"\[Router\] at /home", "the client's home")
    p.wait_log(r"\[HomeTour\] started", "the home tour")
    press(find(p.app, "push button", "Salta", "the tour's Salta"))
    gone(p.app, "push button", "Salta", "the tour to close")


def walk(p, size):
    width, height = (int(v) for v in size.split("x"))
    p.resize(width, height)
    sign_in(p)

    step("the conversation with Marco Bianchi")
    press(find(p.app, "push button", "Marco Bianchi", "the quick message of Marco Bianchi"))
    p.wait_request("GET", re.compile(r"/api/messages/conversation/[^ /]+"), 200, "the conversation read")
    diet = find(p.app, "push button", re.compile(r"^Dieta di Marco Bianchi"), "the shared diet's card")
    p.shot("1-conversation-%s.png" % size)

    step("the diet saved among her plans")
    press(diet)
    save = find(p.app, "push button", "Salva nei miei piani", "the diet import sheet")
    p.shot("2-diet-sheet-%s.png" % size)
    press(save)
    p.wait_request("POST", SAVE, 200, "the diet saved")
    gone(p.app, "push button", "Salva nei miei piani", "the sheet to close")
    find(p.app, None, re.compile(r"Salvata nei tuoi piani"), "the card to read Salvata nei tuoi piani")
    p.shot("3-diet-saved-%s.png" % size)

    step("the shared workout, further up, saved among her workouts")
    # The wheel turns over the conversation's list (the card's first tall ancestor).
    area = conversation_list(find(p.app, "push button", re.compile(r"^Dieta di Marco Bianchi"), "the diet's card"))
    workout = scroll_until(area, lambda: next(iter(find_all(p.app, "push button", re.compile(r"^Upper body forza"))), None),
                           "the workout's card Upper body forza", up=True)
    saves = p.request_count("POST", SAVE, 200)
    press(workout)
    keep = find(p.app, "push button", "Salva nei miei allenamenti", "the plan import sheet")
    p.shot("4-workout-sheet-%s.png" % size)
    press(keep)
    p.wait_request("POST", SAVE, 200, "the workout saved", saves + 1)
    gone(p.app, "push button", "Salva nei miei allenamenti", "the sheet to close")
    p.shot("5-workout-saved-%s.png" % size)

    step("the diet copied into her week, only the missing meals")
    copy = scroll_until(area, lambda: next(iter(find_all(p.app, "push button", "Copia nel mio piano")), None),
                        "the diet card's Copia nel mio piano", up=False)
    press(copy)
    choice = find(p.app, "push button", re.compile(r"^Aggiungi solo i mancanti"), "the copy's choices")
    p.shot("6-copy-choice-%s.png" % size)
    press(choice)
    p.wait_request("POST", re.compile(r"/api/client/[^ ]*meal[^ ]*"), re.compile(r"20[01]"), "a missing meal copied")
    p.shot("7-copied-%s.png" % size)

    step("the conversation at 880x700")
    p.resize(880, 700)
    find(p.app, "text", "Messaggio", "the composer at 880x700")
    p.shot("8-conversation-880x700.png")


if __name__ == "__main__":
    run(walk)
