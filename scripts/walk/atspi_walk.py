"""Drives the real Movara through its accessibility tree (AT-SPI, python3-pyatspi).

Controls are found by their role and accessible name, never by a point on the
screen; every wait is on a condition of the program (its accessibility tree,
its log, the backend's request log) with a generous bound, never a fixed sleep.
The program runs under a virtual X display with Qt's AT-SPI bridge on
(QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1) on the session bus of scripts/with-keyring.
"""

import os
import re
import subprocess
import sys
import time

import pyatspi

BOUND = float(os.environ.get("MOVARA_WALK_BOUND", "90"))


class WalkError(Exception):
    pass


def wait_for(condition, what, bound=BOUND):
    """The first true value of condition(), asked every 0.1 s for at most `bound` seconds."""
    end = time.monotonic() + bound
    while True:
        try:
            value = condition()
        except Exception:  # a node that went away while it was read
            value = None
        if value:
            return value
        if time.monotonic() > end:
            raise WalkError("waited %.0f s for %s" % (bound, what))
        time.sleep(0.1)


def _showing(node):
    try:
        state = node.getState()
        return state.contains(pyatspi.STATE_SHOWING) and state.contains(pyatspi.STATE_VISIBLE)
    except Exception:
        return False


def nodes(root):
    """Every showing node under root, root first, in tree order."""
    stack = [root]
    while stack:
        node = stack.pop()
        yield node
        try:
            children = [node.getChildAtIndex(i) for i in range(node.childCount)]
        except Exception:
            continue
        stack.extend(c for c in reversed(children) if c is not None and _showing(c))


def _matches(node, role, name):
    try:
        if role and node.getRoleName() != role:
            return False
        if name is None:
            return True
        text = node.name or ""
        return bool(name.search(text)) if isinstance(name, re.Pattern) else text == name
    except Exception:
        return False


def find_all(root, role=None, name=None):
    return [n for n in nodes(root) if _matches(n, role, name)]


def find(root, role=None, name=None, what=None, bound=BOUND):
    """The first showing node of that role whose name is `name` (a text or a compiled pattern)."""
    return wait_for(lambda: next(iter(find_all(root, role, name)), None), what or "%s %r" % (role, _shown(name)), bound)


def gone(root, role=None, name=None, what=None, bound=BOUND):
    wait_for(lambda: not find_all(root, role, name), what or "%s %r to go" % (role, _shown(name)), bound)


def nearest(node, role, name):
    """The control of that role and name closest to node: in its own subtree, else its parent's, and so on up."""
    current = node
    while current is not None:
        found = [n for n in find_all(current, role, name) if n != node]
        if found:
            return found[0]
        try:
            current = current.parent
        except Exception:
            return None
    return None


def _shown(name):
    return name.pattern if isinstance(name, re.Pattern) else name


def describe(root):
    """The showing controls and labels under root, one a line (for a failed walk's report)."""
    lines = []
    for n in nodes(root):
        try:
            role = n.getRoleName()
            if role in ("push button", "label", "text", "list item", "check box", "page tab", "dialog") and n.name:
                lines.append("  [%s] %s" % (role, n.name[:100]))
        except Exception:
            continue
    return "\n".join(lines)


def is_enabled(node):
    try:
        return node.getState().contains(pyatspi.STATE_ENABLED)
    except Exception:
        return False


def is_checked(node):
    try:
        return node.getState().contains(pyatspi.STATE_CHECKED)
    except Exception:
        return False


def is_selected(node):
    """True for the chosen tab of a tab list, the current row of a list."""
    try:
        return node.getState().contains(pyatspi.STATE_SELECTED)
    except Exception:
        return False


def is_focused(node):
    try:
        return node.getState().contains(pyatspi.STATE_FOCUSED)
    except Exception:
        return False


def press(node):
    """Runs the control's press action (what a click does)."""
    actions = node.queryAction()
    names = [actions.getName(i) for i in range(actions.nActions)]
    for wanted in ("Press", "press", "click", "activate", "Toggle"):
        if wanted in names:
            actions.doAction(names.index(wanted))
            return
    raise WalkError("%r offers no press (only %s)" % (node.name, names))


def click(node):
    """A click in the middle of the node, where the accessibility tree places it
    (a list row whose list opens it on a click, and has no action of its own)."""
    box = node.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
    if box.width <= 0 or box.height <= 0:
        raise WalkError("%r has no place on the screen" % node.name)
    subprocess.run(["xdotool", "mousemove", str(box.x + box.width // 2), str(box.y + box.height // 2), "click", "1"],
                   check=True)


def scroll_until(area, condition, what, up=True, limit=60):
    """Turns the mouse wheel over `area` (a scrolling list, found in the tree)
    one notch at a time until condition() holds: what a person does to bring
    a row that lies out of view into it. Waits on the condition after each notch."""
    box = area.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
    subprocess.run(["xdotool", "mousemove", str(box.x + box.width // 2), str(box.y + box.height // 2)], check=True)
    for _ in range(limit):
        try:
            found = wait_for(condition, what, 0.6)
            return found
        except WalkError:
            subprocess.run(["xdotool", "click", "4" if up else "5"], check=True)
    return wait_for(condition, what, 5)


def _box(node):
    b = node.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
    return (b.x, b.y, b.width, b.height)


def _inside(inner, outer):
    return (inner[0] >= outer[0] and inner[1] >= outer[1] and inner[0] + inner[2] <= outer[0] + outer[2]
            and inner[1] + inner[3] <= outer[1] + outer[3])


def card_of(node):
    """The dialog or sheet that holds node: its outermost ancestor smaller than the window."""
    ancestors = []
    current = node
    while current is not None and current.getRoleName() not in ("frame", "application"):
        ancestors.append(current)
        current = current.parent
    if current is None:
        return node
    window = _box(current)
    card = node
    for a in ancestors:
        box = _box(a)
        if box[2] >= window[2] and box[3] >= window[3]:
            break
        card = a
    return card


def settled(node, what=None):
    """Waits until node's place reads the same twice in a row (its slide or
    opening has ended): for glass that keeps moving with what lies beneath."""
    last = [None]

    def same():
        now = _box(node)
        steady = now == last[0]
        last[0] = now
        return steady
    wait_for(same, what or "%r to settle" % node.name)


def standing(p, what):
    """Waits until the showing controls of the window stand still for five looks in a row
    (a page that slides or grows in is pictured once in its place)."""
    seen = []

    def places():
        # The first levels of the tree only: a look stays quick on a page of long lists.
        out = set()
        level = [p.frame]
        for _ in range(6):
            below = []
            for n in level:
                try:
                    box = n.queryComponent().getExtents(pyatspi.WINDOW_COORDS)
                    out.add((n.getRoleName(), n.name, box.x, box.y, box.width, box.height))
                    below.extend(c for c in (n.getChildAtIndex(i) for i in range(min(n.childCount, 40))) if c is not None)
                except Exception:
                    continue
            level = below
        return frozenset(out)

    def stood():
        seen.append(places())
        return len(seen) >= 5 and seen[-1] and all(s == seen[-1] for s in seen[-5:])
    try:
        wait_for(stood, what)
    except WalkError:
        if len(seen) >= 2:
            moving = sorted(set(seen[-1]) ^ set(seen[-2]))
            raise WalkError("%s: still moving %s" % (what, moving[:6]))
        raise


def bring_into_view(node, what=None, limit=60):
    """Turns the mouse wheel over the scrolling area that cuts node off (its
    first ancestor whose place does not hold the node's) until the whole node
    is in view, as a person scrolls to a control below the fold. Nothing
    happens when the node is already in view."""
    what = what or "%r in view" % node.name
    clip = node.parent
    while clip is not None:
        if clip.getRoleName() in ("frame", "application"):
            return
        if not _inside(_box(node), _box(clip)):
            break
        clip = clip.parent
    if clip is None:
        return
    down = _box(node)[1] > _box(clip)[1]
    scroll_until(clip, lambda: _inside(_box(node), _box(clip)), what, up=not down, limit=limit)


def focus(node):
    node.queryComponent().grabFocus()
    wait_for(lambda: is_focused(node), "the keyboard focus on %r" % node.name, 20)


def tab_to(node, limit=40):
    """Presses Tab until the keyboard focus is on node (the way a keyboard user reaches a control)."""
    for _ in range(limit):
        if is_focused(node):
            return
        key("Tab")
        try:
            wait_for(lambda: is_focused(node), "", 0.5)
            return
        except WalkError:
            continue
    raise WalkError("%d presses of Tab did not reach %r" % (limit, node.name))


def key(*names):
    subprocess.run(["xdotool", "key", "--clearmodifiers", *names], check=True)


def type_text(text):
    subprocess.run(["xdotool", "type", "--delay", "15", text], check=True)


def type_into(node, text):
    """Gives the field the focus and types the text over what it holds, key by key."""
    focus(node)
    key("ctrl+a")
    type_text(text)


def text_of(node):
    return node.queryText().getText(0, -1)


def step(text):
    """One line of the walk's story, as it happens."""
    print("[walk] " + text, flush=True)


def rss_mb(p, field="VmRSS"):
    """The program's resident memory (VmRSS) in MB; field="RssAnon" its
    anonymous part (heap and other private memory), which does not move when
    the kernel takes back the pages of its libraries and code from a busy
    machine's other programs."""
    with open("/proc/%d/status" % p.process.pid) as f:
        for line in f:
            if line.startswith(field + ":"):
                return int(line.split()[1]) / 1024
    raise WalkError("the program's resident memory is not readable")


def sign_in(p, username, landing, what):
    """Signs in with the demo password and waits for the router to reach `landing` (a pattern after "/")."""
    step("sign in as " + username)
    type_into(find(p.app, "text", "Username"), username)
    type_into(find(p.app, "text", "Password"), "demo1234")
    key("Return")
    p.wait_log(r"\[Router\] at /" + landing, what)


def skip_tour(p, label="Salta per ora", what="the welcome tour"):
    """Presses the tour's skip button and waits for the tour to close."""
    press(find(p.app, "push button", label, what))
    gone(p.app, "push button", label, what + " to close")


class Program:
    """The program under test: started, found on the bus, its window, its log, screenshots."""

    def __init__(self, binary, log, requests, out, env=None, first=r"\[Router\] at /login", args=()):
        """Starts the program (with `args` on its command line: a link it
        opens) and waits for its log to reach `first` (the sign-in page; a
        signed-in restart lands on its role's home)."""
        self.log = log
        self.requests = requests
        self.out = out
        os.makedirs(out, exist_ok=True)
        self.output = open(log, "w")
        self.process = subprocess.Popen([binary, *args], stdout=self.output, stderr=subprocess.STDOUT,
                                        env=dict(os.environ, **env) if env else None)
        self.wait_log(first, "the first page")
        self.app = wait_for(self._on_bus, "the program on the accessibility bus")
        self.window = wait_for(self._window, "the program's window")
        self.frame = find(self.app, "frame", None, "the main window")

    def _on_bus(self):
        if self.process.poll() is not None:
            raise SystemExit("[walk] the program ended (%s); its log: %s" % (self.process.returncode, self.log))
        desktop = pyatspi.Registry.getDesktop(0)
        # This program's own (another Movara may be on the same bus).
        for i in range(desktop.childCount):
            app = desktop.getChildAtIndex(i)
            try:
                if app is not None and app.name == "Movara" and app.get_process_id() == self.process.pid:
                    return app
            except Exception:
                continue
        return None

    def _window(self):
        found = subprocess.run(["xdotool", "search", "--onlyvisible", "--pid", str(self.process.pid)],
                               capture_output=True, text=True).stdout.split()
        return found[0] if found else None

    def windows(self):
        """The program's windows on the display (the main window, pop-up menus, dialogs)."""
        return subprocess.run(["xdotool", "search", "--onlyvisible", "--pid", str(self.process.pid)],
                              capture_output=True, text=True).stdout.split()

    def window_named(self, title):
        found = subprocess.run(["xdotool", "search", "--onlyvisible", "--name", "^%s$" % re.escape(title)],
                               capture_output=True, text=True).stdout.split()
        return [w for w in found if w in self.windows()]

    def painted(self, window):
        """True once the window shows more than a plain fill (its first frame is drawn)."""
        image = subprocess.run(["import", "-window", window, "png:-"], capture_output=True).stdout
        colours = subprocess.run(["identify", "-format", "%k", "-"], input=image, capture_output=True).stdout
        return colours.strip().isdigit() and int(colours) > 16

    def resize(self, width, height, x=0):
        subprocess.run(["xdotool", "windowmove", self.window, str(x), "0", "windowsize", self.window,
                        str(width), str(height)], check=True)
        self.activate()

        def sized():
            # On the screen's coordinates: a window placed away from the left
            # edge reads wider than it is in its own.
            box = self.frame.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
            return box.width == width and box.height == height
        wait_for(sized, "the window at %dx%d" % (width, height))

    def activate(self):
        """Gives the window the keyboard (where two programs share the display)."""
        subprocess.run(["xdotool", "windowfocus", "--sync", self.window], check=False)

    def log_text(self):
        with open(self.log, errors="replace") as f:
            return f.read()

    def wait_log(self, pattern, what):
        wait_for(lambda: re.search(pattern, self.log_text()), what)

    def request_count(self, method, path, status=None):
        """How many requests the backend logged: the path as written, or a compiled pattern
        (one path segment is [^ /]+); the status a number or a pattern ("20[01]")."""
        where = path.pattern if isinstance(path, re.Pattern) else re.escape(path)
        answered = ""
        if status:
            answered = " " + (status.pattern if isinstance(status, re.Pattern) else "%d" % status)
        line = re.compile("^%s %s%s(?: |$)" % (method, where, answered), re.M)
        with open(self.requests, errors="replace") as f:
            return len(line.findall(f.read()))

    def wait_request(self, method, path, status=None, what=None, at_least=1, bound=BOUND):
        wait_for(lambda: self.request_count(method, path, status) >= at_least,
                 what or "%s %s%s" % (method, _shown(path), (" answered %s" % _shown(status)) if status else ""), bound)

    def picture(self, node=None):
        """The window's pixels, or only those of node's place in it."""
        crop = []
        if node is not None:
            # Inside its rounded, see-through rim, where the page beneath shows.
            x, y, w, h = _box(node)
            fx, fy, _, _ = _box(self.frame)
            rim = 16 if w > 64 and h > 64 else 0
            crop = ["-crop", "%dx%d+%d+%d" % (w - 2 * rim, h - 2 * rim, x - fx + rim, y - fy + rim)]
        return subprocess.run(["import", "-window", self.window, *crop, "rgb:-"], capture_output=True).stdout

    def still(self, node, what=None):
        """Waits until two pictures of node's place taken one after the other
        are the same: its opening fade or slide has ended and it is drawn.
        (The page under it may keep moving: the home's cards glow.)"""
        last = [None]

        def same():
            now = self.picture(node)
            steady = bool(now) and now == last[0]
            last[0] = now
            return steady
        wait_for(same, what or "%r to be still" % node.name)

    def shot(self, name):
        subprocess.run(["import", "-window", self.window, os.path.join(self.out, name)], check=True)

    def close(self):
        if self.process.poll() is None:
            self.process.terminate()
            try:
                self.process.wait(20)
            except subprocess.TimeoutExpired:
                self.process.kill()
        self.output.close()


def run(walk):
    """A walk script's entry point. The command line gives the program, its
    log, the backend's request log and the screenshot folder, then the walk's
    own arguments: the program is started, walk(p, *those) runs, the window's
    contents are shown when a step fails, the program is closed, and a failed
    step ends the script with 1."""
    binary, log, requests, out = sys.argv[1:5]
    try:
        p = Program(binary, log, requests, out)
        try:
            walk(p, *sys.argv[5:])
        except WalkError:
            print("[walk] what the window shows:\n" + describe(p.app), flush=True)
            raise
        finally:
            p.close()
    except WalkError as error:
        print("[walk] failed: %s" % error, flush=True)
        sys.exit(1)


def window_remade(p, old, what="the program's window made again"):
    """Waits until X shows the program's window under another id than `old`,
    then takes it as the program's window and gives it the keyboard: the first
    video in a window turns it into an OpenGL window, which X knows anew."""
    p.window = wait_for(lambda: next((w for w in p.windows() if w != old), None), what)
    p.activate()
