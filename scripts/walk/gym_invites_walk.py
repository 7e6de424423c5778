"""A gym invitation across two real programs, walked by name (scripts/e2e-gym-invites runs it).

demo.staff (the right window) opens "Registra" → "Utente Movara Fit" → "Non è
allo sportello? Invia un invito a distanza", finds demo.client by username,
offers the monthly plan with a message and sends. demo.client (the left
window) opens the invitation from the home's banner, closes it with Escape
(nothing is sent), opens it again and accepts; the desk's waiting sheet
turns to the acceptance by itself and the staff confirms the paperwork; the
client's dialog shows the ways to pay and she chooses the counter; her
notification "Documenti confermati" opens the payment picker. Each step is
checked in the backend's request log and the programs' logs. At last both
windows are narrowed to 800x700.

    gym_invites_walk.py BINARY WORK_FOLDER BACKEND_REQUESTS OUT_FOLDER
"""

import os
import re
import sys

from atspi_walk import Program, WalkError, click, describe, find, gone, key, press, type_into, wait_for

# The desk on the right, the client on the left (her notification row is clicked: points read
# from the accessibility tree are right in a window at the screen's left edge).
STAFF_X, CLIENT_X = 1450, 0


def step(text):
    print("[walk] " + text, flush=True)


def start(binary, work, requests, out, who, user, x, home_route):
    home = os.path.join(work, "home-" + who)
    os.makedirs(os.path.join(home, ".config", "Movara"), exist_ok=True)
    if who == "client":
        # The client home's first-visit tour has its own walk: seen here.
        with open(os.path.join(home, ".config", "Movara", "Movara.ini"), "w") as f:
            f.write("[General]\nclient_home_tour_v1=true\nwelcome_seen=true\n")
    env = {"HOME": home, "XDG_CONFIG_HOME": os.path.join(home, ".config"), "XDG_DATA_HOME": os.path.join(home, ".local/share"),
           "XDG_CACHE_HOME": os.path.join(home, ".cache"), "XDG_STATE_HOME": os.path.join(home, ".local/state"),
           "MOVARA_INSTANCE_KEY": "movara-gym-invites-e2e-%s-%d" % (who, os.getpid())}
    p = Program(binary, os.path.join(work, who + ".log"), requests, out, env)
    p.resize(1440, 900, x)
    step("sign in as " + user)
    type_into(find(p.app, "text", "Username"), user)
    type_into(find(p.app, "text", "Password"), "demo1234")
    key("Return")
    p.wait_log(r"\[Router\] at /%s" % home_route, "%s's first page" % user)
    return p


def walk(binary, work, requests, out):
    staff = start(binary, work, requests, out, "staff", "demo.staff", STAFF_X, "staff")
    people = [staff]
    try:
        step("the desk sends the invitation from the enrolment wizard")
        press(find(staff.app, "push button", "Registra", "the desk's Registra"))
        press(find(staff.app, "push button", "Utente Movara Fit", "the wizard's first step"))
        staff.shot("01-staff-wizard-account.png")
        press(find(staff.app, "push button", "Non è allo sportello? Invia un invito a distanza"))
        staff.wait_request("GET", "/api/staff/subscription-plans", 200, "the invitation sheet's plans")
        staff.activate()
        type_into(find(staff.app, "text", "Username o email", "the invitation's search field"), "demo.client")
        key("Return")
        staff.wait_request("GET", re.compile(r"/api/staff/search-users-to-invite[^ ]*"), 200, "the search")
        staff.shot("02-staff-search.png")
        press(find(staff.app, "push button", "Giulia Rossi, @demo.client", "demo.client among the results"))
        press(find(staff.app, "push button", re.compile(r"^Open mensile, "), "the monthly plan"))
        find(staff.app, "push button", re.compile(r"^Open mensile, .*, scelto$"), "the monthly plan chosen")
        staff.activate()
        type_into(find(staff.app, "text", "Messaggio"), "Ciao Giulia, ti aspettiamo in sala!")
        staff.shot("03-staff-confirm.png")
        press(find(staff.app, "push button", "Invia invito"))
        staff.wait_request("POST", "/api/staff/gym-invite", 201, "the invitation sent")
        staff.shot("04-staff-waiting-pending.png")

        step("the invited person opens it from her home, closes it with Escape, accepts")
        client = start(binary, work, requests, out, "client", "demo.client", CLIENT_X, "home")
        people.append(client)
        banner = find(client.app, "push button", re.compile(r"^Invito da Movara Fitness Milano"), "the home's invitation banner")
        client.shot("05-client-home-banner.png")
        press(banner)
        client.wait_log(r"INVITE-DEBUG/client\] loaded", "the invitation dialog loaded")
        accept = find(client.app, "push button", "Accetta", "the invitation's Accetta")
        client.shot("06-client-invitation.png")
        client.activate()
        key("Escape")
        client.wait_log(r"INVITE-DEBUG/client\] dialog closed", "Escape to close the dialog")
        if client.request_count("POST", re.compile(r"/api/client/gym-invite[^ ]*")):
            raise WalkError("closing the dialog sent an answer")
        loads = len(re.findall(r"INVITE-DEBUG/client\] loaded", client.log_text()))
        press(find(client.app, "push button", re.compile(r"^Invito da Movara Fitness Milano"), "the banner again"))
        wait_for(lambda: len(re.findall(r"INVITE-DEBUG/client\] loaded", client.log_text())) > loads, "the dialog loaded again")
        press(find(client.app, "push button", "Accetta", "the invitation's Accetta again"))
        client.wait_request("POST", re.compile(r"/api/client/gym-invite/[^ /]+/accept"), 200, "the acceptance")
        staff.wait_log(r"waiting sheet of [^ ]*: accepted", "the desk's waiting sheet to learn of it")
        client.shot("07-client-paperwork-wait.png")
        staff.shot("08-staff-waiting-accepted.png")

        step("the desk confirms the paperwork")
        press(find(staff.app, "push button", "Conferma documenti", "the waiting sheet's Conferma documenti"))
        staff.shot("09-staff-confirm-question.png")
        press(find(staff.app, "push button", "Sì, confermo", "the question's Sì, confermo"))
        staff.wait_request("POST", re.compile(r"/api/staff/gym-invite/[^ /]+/confirm-paperwork"), 200, "the paperwork confirmed")
        staff.wait_log(r"waiting sheet of [^ ]*: paperwork_signed", "the waiting sheet to move on")
        staff.shot("10-staff-waiting-signed.png")

        step("she pays at the counter; her notification opens the payment picker")
        counter = find(client.app, "push button", re.compile(r"^Paga al banco"), "the ways to pay")
        client.shot("11-client-pay-choices.png")
        press(counter)
        gone(client.app, "label", "Invito in palestra", "the invitation dialog to close")
        client.shot("12-client-counter.png")
        press(find(client.app, "push button", re.compile(r"^Notifiche"), "the side menu's Notifiche"))
        note = find(client.app, "list item", re.compile(r"^Documenti confermati"), "the notification Documenti confermati")
        client.shot("13-client-notifications.png")
        click(note)  # a row of the notifications' list, which opens on a click (its own action only selects it)
        client.wait_request("GET", re.compile(r"/api/client/gym-invite/[^ /]+/payment-options"), 200, "the picker's options")
        find(client.app, "label", "Totale", "the picker's total, with the service fee")
        find(client.app, "push button", re.compile(r"^Paga al banco"), "the picker's ways to pay")
        client.shot("14-client-picker.png")

        step("both at 800x700")
        client.resize(800, 700, CLIENT_X)
        staff.resize(800, 700, STAFF_X)
        client.shot("15-client-picker-800x700.png")
        staff.shot("16-staff-waiting-signed-800x700.png")
        client.resize(1000, 700, CLIENT_X)
        client.shot("17-client-picker-1000x700.png")
    except WalkError:
        for p in people:
            print("[walk] what %s shows:\n%s" % (p.log, describe(p.app)), flush=True)
        raise
    finally:
        for p in people:
            p.close()


if __name__ == "__main__":
    try:
        walk(*sys.argv[1:5])
    except WalkError as error:
        print("[walk] failed: %s" % error, flush=True)
        sys.exit(1)
