"""Signs the demo owner in through the login page by the fields' names (scripts/e2e-signin runs it).

The username and password fields are found in the accessibility tree and
typed into, Enter sends; the walk waits for the owner's console in the
program's log and for its first page in the tree, and keeps login.png and
signed-in-owner.png.

    signin_walk.py BINARY PROGRAM_LOG BACKEND_REQUESTS OUT_FOLDER
"""


from atspi_walk import find, key, run, type_into


def walk(p):
    p.resize(1200, 800)
    user = find(p.app, "text", "Username", "the username field")
    find(p.app, "push button", "Accedi", "the sign-in button")
    p.shot("login.png")
    type_into(user, "demo.owner")
    key("Return")  # to the password field
    type_into(find(p.app, "text", "Password"), "demo1234")
    key("Return")
    p.wait_log(r"\[Router\] at /owner", "the owner's console")
    p.wait_request("POST", "/api/auth/login", 200, "the sign-in answered")
    find(p.app, "push button", "Dashboard", "the owner's branches")
    p.shot("signed-in-owner.png")


if __name__ == "__main__":
    run(walk)
