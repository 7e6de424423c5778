"""Starts the real program, signs a demo account in through the login page by
the fields' names, waits for a line of the program's log that marks the moment
the caller wants (the landing page, the dashboard's first paint with data) and
closes the program. For the shell scripts that need a signed-in session stored
before they start the program themselves (scripts/bench-startup,
scripts/startup-order) or that drive it afterwards.

The program runs with Qt's AT-SPI bridge on for this start only
(QT_LINUX_ACCESSIBILITY_ALWAYS_ON is set here, not by the caller), on the
session bus of the caller's scripts/with-keyring, under the caller's display.

    sign_in_once.py BINARY PROGRAM_LOG USERNAME LOG_PATTERN [WIDTHxHEIGHT]
"""

import os
import sys
import tempfile

from atspi_walk import Program, WalkError, find, key, step, type_into


def main():
    binary, log, username, mark = sys.argv[1:5]
    size = sys.argv[5] if len(sys.argv) > 5 else "1200x800"
    width, height = (int(v) for v in size.split("x"))
    out = tempfile.mkdtemp(prefix="movara-sign-in-")
    try:
        p = Program(binary, log, os.devnull, out, env={"QT_LINUX_ACCESSIBILITY_ALWAYS_ON": "1"})
        try:
            p.resize(width, height)
            step("sign in as " + username)
            type_into(find(p.app, "text", "Username", "the username field"), username)
            type_into(find(p.app, "text", "Password", "the password field"), "demo1234")
            key("Return")
            p.wait_log(mark, "%r in the program's log" % mark)
            step("signed in: %s" % mark)
        finally:
            p.close()
    except WalkError as error:
        print("[walk] failed: %s" % error, flush=True)
        sys.exit(1)
    finally:
        os.rmdir(out)


if __name__ == "__main__":
    main()
