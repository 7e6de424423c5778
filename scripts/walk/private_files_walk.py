"""Signs one demo account in, lets its first page load, signs out, and lists every file the program wrote under its HOME (scripts/e2e-private-files runs it).

The fields and the "Esci" button are found in the accessibility tree. After
the first page has loaded (and its pictures reached the disk cache, when the
page has any) the walk lists every entry under HOME with its mode; after the
sign-out it lists them again and looks for cached pictures ("*.img"). It
fails when an entry lets another account in (group or others bits) or when a
picture is left after the sign-out.

    private_files_walk.py BINARY PROGRAM_LOG BACKEND_REQUESTS OUT_FOLDER USERNAME HOME
"""

import os
import stat

from atspi_walk import WalkError, find, key, press, run, type_into, wait_for


def entries(home):
    """(mode, path under home) of every file and folder under home, in path order; links are skipped."""
    out = []
    for folder, dirs, files in os.walk(home):
        for name in dirs + files:
            path = os.path.join(folder, name)
            info = os.lstat(path)
            if stat.S_ISLNK(info.st_mode):
                continue
            out.append((stat.S_IMODE(info.st_mode), path[len(home):]))
    return sorted(out, key=lambda e: e[1])


def pictures(home):
    return [p for _, p in entries(home) if p.endswith(".img")]


def report(home, when):
    listed = entries(home)
    print("[e2e] %s: %d entries under HOME (mode, path)" % (when, len(listed)), flush=True)
    for mode, path in listed:
        print("  %03o %s" % (mode, path), flush=True)
    return ["%03o %s" % (mode, path) for mode, path in listed if mode & 0o077]


def walk(p, username, home):
    p.resize(1200, 800)
    type_into(find(p.app, "text", "Username", "the username field"), username)
    key("Return")
    type_into(find(p.app, "text", "Password"), "demo1234")
    key("Return")
    p.wait_log(r"\[Router\] at /(owner|home)", "the first page of %s" % username)
    p.wait_request("POST", "/api/auth/login", 200, "the sign-in answered")
    sign_out = find(p.app, "push button", "Esci", "the sign-out button")
    # The first page's pictures: wait until the disk cache holds some, or give up quietly after a while (a page without pictures).
    try:
        wait_for(lambda: pictures(home), "a cached picture", 20)
    except WalkError:
        pass
    cached = len(pictures(home))
    print("[e2e] %s: %d pictures in the disk cache while signed in" % (username, cached), flush=True)
    open_signed_in = report(home, "%s signed in" % username)

    press(sign_out)
    p.wait_log(r"\[Router\] at /login", "the sign-in page after the sign-out")
    try:
        wait_for(lambda: not pictures(home), "the pictures to go", 20)
    except WalkError:
        pass
    left = pictures(home)
    open_signed_out = report(home, "%s signed out" % username)
    print("[e2e] %s: %d pictures left after the sign-out" % (username, len(left)), flush=True)

    faults = []
    if open_signed_in or open_signed_out:
        faults.append("entries another account could read: %s" % ", ".join(sorted(set(open_signed_in + open_signed_out))))
    if left:
        faults.append("pictures left after the sign-out: %s" % ", ".join(left))
    if faults:
        raise WalkError("; ".join(faults))


if __name__ == "__main__":
    run(walk)
