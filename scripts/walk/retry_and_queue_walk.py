"""A failed load, a coach message left in the queue and a post shared in a
chat, walked by name in the real program (scripts/screenshot-retry-and-queue
runs it, one scene per demo backend):

- facilities: demo.owner opens "Strutture" while every read of the
  facilities bundle fails: the page shows "Impossibile caricare le
  strutture" with "Riprova"; "Riprova" reads again (and fails again).
- coach: demo.trainer asks Veyla for a message to a client and sends it
  while every send fails for lack of a connection: the card reads "In coda".
- post: demo.client opens the conversation with Marco Bianchi, whose newest
  message is a post of the community.

    retry_and_queue_walk.py BINARY PROGRAM_LOG BACKEND_REQUESTS OUT_FOLDER SCENE WIDTHxHEIGHT LOOK
"""

import re

import pyatspi

from atspi_walk import WalkError, click, find, find_all, gone, nearest, press, run, sign_in, skip_tour, step, wait_for


def settled(node, what):
    """Waits until node stays where it is between two reads (a page that slides in has stopped)."""
    last = [None]

    def still():
        box = node.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
        now = (box.x, box.y, box.width, box.height)
        same = now == last[0]
        last[0] = now
        return same
    wait_for(still, what + " to stop moving")


def facilities(p, tag):
    sign_in(p, "demo.owner", "owner", "the owner's dashboard")
    if find_all(p.app, "push button", "Salta per ora"):
        skip_tour(p)
    step("Strutture, whose bundle cannot be read")
    press(find(p.app, None, "Strutture", "the Strutture entry"))
    find(p.app, "label", "Impossibile caricare le strutture", "the load failure")
    retry = find(p.app, "push button", "Riprova", "Riprova")
    settled(retry, "Riprova")
    p.shot("facilities-failed-%s.png" % tag)
    reads = p.request_count("GET", "/api/owner/facilities-bundle")
    press(retry)
    p.wait_request("GET", "/api/owner/facilities-bundle", None, "the read again", reads + 1)
    find(p.app, "push button", "Riprova", "Riprova after the second failure")


def coach(p, tag):
    sign_in(p, "demo.trainer", "trainer", "the trainer's home")
    if find_all(p.app, "push button", "Salta per ora"):
        skip_tour(p)
    step("Veyla drafts a message to a client")
    press(find(p.app, "push button", "Veyla", "the coach's button"))
    press(find(p.app, "push button", "Accetto", "the coach's notice"))
    click(find(p.app, "label", "Prepara un messaggio per ricordare l'allenamento a un cliente", "the coach's suggestion"))
    # The composer's own button is "Invia" too: the card's is the one beside its "Annulla".
    dismiss = find(p.app, "push button", "Annulla", "the drafted message's buttons")
    card_send = nearest(dismiss, "push button", "Invia")
    step("sent while every send fails: it waits in the queue")
    press(card_send)
    p.wait_log(r"\[Offline\] Message queued for later delivery", "the message queued")
    # The card's buttons give way to its verdict (painted text, not in the tree).
    gone(p.app, "push button", "Annulla", "the card's buttons to go")
    p.shot("coach-queued-%s.png" % tag)


def post(p, tag):
    sign_in(p, "demo.client", "home", "the client's home")
    p.wait_log(r"\[HomeTour\] started", "the home tour")
    press(find(p.app, "push button", "Salta", "the tour's Salta"))
    step("the conversation with Marco Bianchi, a post at its end")
    try:
        press(find(p.app, "push button", "Marco Bianchi", "the quick message of Marco Bianchi", 10))
    except WalkError:  # a narrow window has no quick messages: the inbox, from the trainer card
        press(find(p.app, "push button", "Scrivi al trainer", "the trainer card's Scrivi al trainer"))
        click(find(p.app, "list item", "Marco Bianchi", "Marco Bianchi in the inbox"))
    find(p.app, None, re.compile(r"Consiglio della settimana"), "the shared post's card")
    p.shot("chat-post-%s.png" % tag)


SCENES = {"facilities": facilities, "coach": coach, "post": post}


def walk(p, scene, size, look):
    width, height = (int(v) for v in size.split("x"))
    p.resize(width, height)
    SCENES[scene](p, "%s-%s" % (size, look))


if __name__ == "__main__":
    run(walk)
