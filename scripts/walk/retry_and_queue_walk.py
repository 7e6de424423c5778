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
- agenda: demo.owner opens the team agenda while every read of the team
  calendar fails: from the sidebar's "Agenda team" on a wide window, from the
  dashboard team zone's "Agenda" chip on a narrow one (up to 1024 px the
  console has no sidebar); the page shows "Impossibile caricare l'agenda"
  with "Riprova". The picture waits until "Riprova" is painted: the page's
  slide paints a picture of it taken at the push, with its spinner.

    retry_and_queue_walk.py BINARY PROGRAM_LOG BACKEND_REQUESTS OUT_FOLDER SCENE WIDTHxHEIGHT LOOK
"""

import re
import subprocess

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


def drawn(p, node, what):
    """Waits until the window's pixels under node show its accent fill. A
    pushed page slides in as a picture taken when it was pushed (its spinner),
    over the live page the accessibility tree already reads."""
    def accent():
        box = node.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
        frame = p.frame.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
        window = subprocess.run(["import", "-window", p.window, "png:-"], capture_output=True).stdout
        mean = subprocess.run(["convert", "-", "-crop", "%dx%d+%d+%d" % (box.width, box.height, box.x - frame.x, box.y - frame.y),
                               "+repage", "-resize", "1x1!", "-depth", "8", "txt:-"],
                              input=window, capture_output=True).stdout.decode(errors="replace")
        rgb = re.search(r"\((\d+),(\d+),(\d+)", mean)
        return rgb is not None and int(rgb.group(1)) - int(rgb.group(3)) > 80
    wait_for(accent, what + " painted on the screen")


def facilities(p, tag):
    sign_in(p, "demo.owner", "owner", "the owner's dashboard")
    if find_all(p.app, "push button", "Salta per ora"):
        skip_tour(p)
    step("Strutture, whose bundle cannot be read")
    press(find(p.app, None, "Strutture", "the Strutture entry"))
    find(p.app, "label", "Impossibile caricare le strutture", "the load failure")
    retry = find(p.app, "push button", "Riprova", "Riprova")
    settled(retry, "Riprova")
    drawn(p, retry, "Riprova")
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


def agenda(p, tag, width):
    sign_in(p, "demo.owner", "owner", "the owner's dashboard")
    if find_all(p.app, "push button", "Salta per ora"):
        skip_tour(p)
    step("the team agenda, whose calendar cannot be read")
    if width > 1024:
        press(find(p.app, None, "Agenda team", "the sidebar's Agenda team"))
    else:
        press(find(p.app, "push button", "Agenda", "the team zone's Agenda chip"))
    find(p.app, "label", "Impossibile caricare l'agenda", "the load failure")
    retry = find(p.app, "push button", "Riprova", "Riprova")
    settled(retry, "Riprova")
    drawn(p, retry, "Riprova")
    p.shot("agenda-failed-%s.png" % tag)
    reads = p.request_count("GET", "/api/team/calendar")
    press(retry)
    p.wait_request("GET", "/api/team/calendar", None, "the read again", reads + 1)
    find(p.app, "push button", "Riprova", "Riprova after the second failure")


SCENES = {"facilities": facilities, "coach": coach, "post": post, "agenda": agenda}


def walk(p, scene, size, look):
    width, height = (int(v) for v in size.split("x"))
    p.resize(width, height)
    tag = "%s-%s" % (size, look)
    if scene == "agenda":
        SCENES[scene](p, tag, width)
    else:
        SCENES[scene](p, tag)


if __name__ == "__main__":
    run(walk)
