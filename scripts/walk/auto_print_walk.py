"""Automatic fiscal printing on the desk, by name (scripts/e2e-auto-print runs it).

demo.staff signs in through the sign-in page's fields on a computer chosen as
the Milano gym's printing desk; once the program says it listens on the
payments channel, a cash payment is recorded at the desk through the
backend's desk payment route (as a second desk computer would). The walk
checks in the backend's log that the Epson printed it and that the
printer's number was confirmed. A second payment recorded after it is the
mark that the first one's later changes have all reached the program: once
the second is printed and confirmed, the first must have been printed once.
Every wait is on the program's log, the backend's log or the tree.

    auto_print_walk.py BINARY PROGRAM_LOG BACKEND_LOG OUT_FOLDER BACKEND_URL
"""

import json
import re
import urllib.parse
import urllib.request

from atspi_walk import WalkError, run, sign_in, standing, step, wait_for

EPSON = r"\[FakeRT\] epson_fp90 @ 127\.0\.0\.40 N\. [0-9-]+ .*\b%d cent"


def post(url, path, body, token=None, form=False):
    data = urllib.parse.urlencode(body).encode() if form else json.dumps(body).encode()
    request = urllib.request.Request(url + path, data=data, method="POST")
    request.add_header("Content-Type", "application/x-www-form-urlencoded" if form else "application/json")
    if token:
        request.add_header("Authorization", "Bearer " + token)
    with urllib.request.urlopen(request, timeout=30) as answer:
        return json.load(answer)


def backend_text(p):
    with open(p.requests, errors="replace") as f:
        return f.read()


def record_cash(p, url, token, cents, key):
    """A cash payment at the desk, printed by this computer and confirmed to the backend."""
    paid = post(url, "/api/owner/payments/manual", {"amount": cents / 100, "method": "cash",
                                                   "description": "Ingresso giornaliero", "idempotency_key": key}, token)
    payment = paid["payment_id"]
    step("payment %s of %d cents recorded at the desk" % (payment, cents))
    wait_for(lambda: re.search(EPSON % cents, backend_text(p)), "the Epson to print %d cents" % cents)
    p.wait_request("POST", "/api/owner/payments/%s/fiscal-confirm" % payment, 200, "the receipt confirmed")
    return payment


def walk(p, url):
    p.resize(1200, 800)
    sign_in(p, "demo.staff", "staff/members", "the desk")
    p.wait_log(r"subscribed to payments channel", "automatic printing to start")
    p.wait_request("GET", "/realtime/v1/websocket", 101, "the realtime connection")
    p.resize(1440, 900)
    standing(p, "the desk in its place")
    p.shot("0-staff-desk.png")
    token = post(url, "/api/auth/login", {"username": "demo.staff", "password": "demo1234"}, form=True)["access_token"]
    record_cash(p, url, token, 1250, "e2e-auto-print-1")
    number = re.search(r"\[FakeRT\] epson_fp90 @ 127\.0\.0\.40 N\. ([0-9-]+)", backend_text(p)).group(1)
    step("printed on the Epson as N. %s and confirmed" % number)
    standing(p, "the desk after the receipt")
    p.shot("1-printed.png")
    # Nothing more is printed for it: the later payment is the mark.
    record_cash(p, url, token, 800, "e2e-auto-print-2")
    printed = len(re.findall(EPSON % 1250, backend_text(p)))
    if printed != 1:
        raise WalkError("the Epson printed the first payment %d times" % printed)


if __name__ == "__main__":
    run(walk)
