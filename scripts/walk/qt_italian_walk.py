"""A text field's context menu of the real program in Italian (scripts/screenshot-qt-italian runs it).

The sign-in page's username field, found by name, gets a text and the
keyboard's menu key; the screenshot of the whole display is kept once the
menu's window is on the display and drawn (Qt's pop-up menus are not in the
accessibility tree).

    qt_italian_walk.py BINARY PROGRAM_LOG BACKEND_REQUESTS OUT_FOLDER
"""

import subprocess
import os

from atspi_walk import find, key, run, type_into, wait_for


def screen_shot(out, name):
    subprocess.run(["import", "-window", "root", os.path.join(out, name)], check=True)


def walk(p):
    p.resize(1440, 900)
    print("[walk] the username field's context menu", flush=True)
    user = find(p.app, "text", "Username")
    type_into(user, "demo.owner")
    key("ctrl+a")
    before = p.windows()
    key("Menu")
    menu = wait_for(lambda: [w for w in p.windows() if w not in before], "the context menu's window")[0]
    wait_for(lambda: p.painted(menu), "the context menu drawn")
    screen_shot(out, "context-menu-it.png")
    key("Escape")
    wait_for(lambda: len(p.windows()) == len(before), "the context menu to close")



if __name__ == "__main__":
    run(walk)
