"""The chat pictured in the real program, by name (scripts/screenshot-chat,
-chat-addons, -chat-cards and -chat-media run it).

demo.client (who first skips the home tour) or demo.trainer signs in through
the sign-in page's fields; the window takes SIZE; "Messaggi" (the sidebar's
row, or the top bar's key on a narrow window) opens the inbox, docked in the
side panel or as a page, and its first row the conversation. Then, by SCENE:
  chat    the inbox pictured (inbox-docked or inbox-page), a message typed
          and sent, the trainer's scripted answer waited for in the tree,
          the conversation pictured (chat-docked or chat-page);
  addons  the inbox pictured on the wide window (program-inbox), the
          conversation (program-chat), then the composer's emoji toggle
          opens its panel (program-emoji);
  cards   the wheel turned over the conversation until the shared workout's
          card is whole in view (program-<role>-cards);
  media   the conversation (program-<role>-chat), then a secondary click on
          the conversation's last message opens its action menu
          (program-<role>-menu).
Every picture waits until the page's controls stand in their places.

    chat_shots_walk.py BINARY PROGRAM_LOG BACKEND_LOG OUT_FOLDER ROLE SIZE SCENE
"""

import re

from atspi_walk import (bring_into_view, card_of, click, find, gone, nearest, press, run, sign_in, standing, step,
                        type_into, key, wait_for)
from pointer_walk import secondary_click

CONVERSATION = re.compile(r"/api/messages/conversation/[^ /]+")
# The last message of the conversation between demo.client and demo.trainer.
LAST_LINE = "Ottimo lavoro oggi, domani scarico!"
ANSWER = re.compile(r"^Ricevuto! Domani allora")
TYPED = {"1440x900": "Stasera riesco a fare anche 20 minuti di cardio", "880x700": "Ok grazie, a domani!"}


def pictured(p, name, what):
    standing(p, what + " in its place")
    p.shot(name)
    step(name)


def walk(p, role, size, scene):
    width, height = (int(v) for v in size.split("x"))
    wide = width > 1024
    p.resize(1200, 800)
    sign_in(p, "demo." + role, "home" if role == "client" else "trainer", "the first page of demo." + role)
    if role == "client":
        p.wait_log(r"\[HomeTour\] started", "the home tour")
        press(find(p.app, "push button", "Salta", "the tour's Salta"))
        gone(p.app, "push button", "Salta", "the tour to close")
    p.resize(width, height)

    step("the inbox")
    press(find(p.app, "push button", re.compile(r"^Messaggi(, \d+)?$"), "the messages key"))
    search = find(p.app, "text", "Cerca conversazione...", "the inbox's search field")
    # The inbox's own rows (a trainer's page beneath lists clients too).
    first = wait_for(lambda: nearest(search, "list item", None), "the inbox's first row")
    standing(p, "the inbox in its place")
    if scene == "chat":
        pictured(p, "inbox-%s-%s.png" % ("docked" if wide else "page", size), "the inbox")
    elif scene == "addons" and wide:
        pictured(p, "program-inbox-%s.png" % size, "the inbox")

    step("the conversation with " + first.name)
    requests = p.request_count("GET", CONVERSATION, 200)
    click(first)
    p.wait_request("GET", CONVERSATION, 200, "the conversation read", requests + 1)
    composer = find(p.app, "text", "Messaggio", "the composer")

    if scene == "chat":
        type_into(composer, TYPED.get(size, TYPED["880x700"]))
        key("Return")
        find(p.app, None, ANSWER, "the trainer's answer in the conversation")
        pictured(p, "chat-%s-%s.png" % ("docked" if wide else "page", size), "the conversation with the answer")
    elif scene == "addons":
        pictured(p, "program-chat-%s.png" % size, "the conversation")
        step("the emoji panel")
        press(find(p.app, "push button", "Emoji · GIF · Sticker", "the composer's emoji toggle"))
        # A first run has no recent emoji yet: the panel opens on that note.
        find(p.app, "label", "Nessun emoji recente", "the emoji panel")
        pictured(p, "program-emoji-%s.png" % size, "the emoji panel")
    elif scene == "cards":
        card = find(p.app, "push button", re.compile(r"^Dieta di "), "the shared diet's card")
        bring_into_view(card, "the shared diet's card in view")
        pictured(p, "program-%s-cards-%s.png" % (role, size), "the shared cards")
    elif scene == "media":
        pictured(p, "program-%s-chat-%s.png" % (role, size), "the conversation")
        line = find(p.app, "filler", LAST_LINE, "the conversation's last message")
        step("the action menu of " + line.name)
        secondary_click(line)
        find(p.app, "push button", "Rispondi", "the message's action menu")
        standing(p, "the action menu")
        p.still(card_of(find(p.app, "push button", "Rispondi")), "the action menu drawn")
        p.shot("program-%s-menu-%s.png" % (role, size))
        step("program-%s-menu-%s.png" % (role, size))
    else:
        raise SystemExit("unknown scene %r" % scene)


if __name__ == "__main__":
    run(walk)
