"""A trainer's invite link in the real program, walked by name
(scripts/screenshot-invite runs it against the demo backend).

1. The link movarafit://t/marco-bianchi opened without a session: the
   visitor's invite page.
2. The program started again: the stored invite survives the sign-in of
   demo.client (a sign-in, not a registration), which brings the invite page
   back; "Accetta" accepts it (the backend's log says so), "Scegli cosa
   condividere" opens the consent sheet, its notice folded shows the scopes.
3. Started once more, signed in still: the home's tour skipped, the
   settings' "Profilo", "Gestione consensi" opens the consent management.
Each picture is taken at 1440x900 and 1000x700 once the window stands
still: <name>-<size>.png. Every wait is on the accessibility tree, the
program's log or the backend's request log.

    invite_walk.py BINARY WORK_FOLDER BACKEND_LOG OUT_FOLDER
"""

import os
import re
import sys

from atspi_walk import Program, WalkError, card_of, describe, find, gone, press, sign_in, skip_tour, standing, step

LINK = "movarafit://t/marco-bianchi"
SIZES = ((1440, 900), (1000, 700))


def shoot(p, name, node=None):
    """The picture at each size, once the window (or the card that holds node) stands still."""
    for width, height in SIZES:
        p.resize(width, height)
        standing(p, "%s at %dx%d" % (name, width, height))
        if node is not None:
            p.still(card_of(node), "%s to be still" % name)
        p.shot("%s-%dx%d.png" % (name, width, height))
    p.resize(*SIZES[0])
    step(name)


def session(binary, log, requests, out, body, **started):
    """Starts the program, runs body(p), shows the window's contents when a step fails, closes it."""
    p = Program(binary, log, requests, out, **started)
    try:
        body(p)
    except WalkError:
        print("[walk] what the window shows:\n" + describe(p.app), flush=True)
        raise
    finally:
        p.close()


def visitor(p):
    find(p.app, "label", re.compile("Marco Bianchi"), "the trainer's name on the invite")
    shoot(p, "invite-visitor")


def accept(p):
    p.resize(1200, 800)
    sign_in(p, "demo.client", "t/marco-bianchi", "the invite page after the sign-in")
    p.resize(*SIZES[0])
    accepted = re.compile(r"/api/[^ ]*invit[^ ]*")
    before = p.request_count("POST", accepted)
    press(find(p.app, "push button", "Accetta", "the invite's Accetta"))
    p.wait_request("POST", accepted, re.compile("20[01]"), "the invite accepted", before + 1)
    share = find(p.app, "push button", "Scegli cosa condividere", "the accepted card's Scegli cosa condividere")
    shoot(p, "invite-accepted")
    press(share)
    notice = find(p.app, "push button", re.compile("Informativa"), "the consent sheet's notice")
    text = re.compile(r"^Stai per consentire")
    find(p.app, "label", text, "the notice's text, open")
    shoot(p, "invite-consent", notice)
    press(notice)
    gone(p.app, "label", text, "the notice to fold")
    find(p.app, "check box", None, "the scopes under the folded notice")
    shoot(p, "invite-consent-scopes", notice)


def consents(p):
    p.resize(*SIZES[0])
    skip_tour(p, "Salta")
    press(find(p.app, "push button", "Impostazioni", "the settings gear beside the account"))
    settings = card_of(find(p.app, "push button", "Chiudi (Esc)", "the settings"))
    press(find(settings, "push button", "Profilo", "the settings' Profilo"))
    press(find(settings, "push button", re.compile(r"^Gestione consensi"), "Profilo: Gestione consensi"))
    sheet = find(p.app, "label", "Gestione Consensi", "the consent management")
    shoot(p, "consent-management", sheet)


def main():
    binary, work, requests, out = sys.argv[1:5]
    try:
        step("the link opened without a session")
        session(binary, os.path.join(work, "visitor.log"), requests, out, visitor,
                first=r"\[Router\] at /t/marco-bianchi", args=(LINK,))
        step("signed in, the stored invite comes back")
        session(binary, os.path.join(work, "accept.log"), requests, out, accept)
        step("signed in still: the consent management from the settings")
        session(binary, os.path.join(work, "home.log"), requests, out, consents, first=r"\[HomeTour\] started")
        step("invite: visitor, accepted, consent sheet and consent management pictured")
    except WalkError as error:
        print("[walk] failed: %s" % error, flush=True)
        sys.exit(1)


if __name__ == "__main__":
    main()
