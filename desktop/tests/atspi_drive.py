#!/usr/bin/python3
"""Drives SonvaleMain through the accessibility bus, as a screen reader does.

Each argument is one step, run in order; the first failing step ends the run with status 1.
  window:TITLE             a window with this title shows up
  gone:TITLE               no window with this title is showing any more
  buttons:TITLE=A,B,...    the window shows push buttons named A, B, ... (at least these)
  press:TITLE=NAME         presses the push button NAME of that window through its action
  ended                    the program has left the accessibility bus
Every step waits up to --timeout seconds.
"""
import argparse
import sys
import time

import pyatspi

APP = "SonvaleMain"


def app():
    desktop = pyatspi.Registry.getDesktop(0)
    for i in range(desktop.childCount):
        a = desktop.getChildAtIndex(i)
        if a is not None and a.name == APP:
            return a
    return None


def showing_windows():
    a = app()
    if a is None:
        return {}
    found = {}
    for i in range(a.childCount):
        w = a.getChildAtIndex(i)
        if w is not None and w.getState().contains(pyatspi.STATE_SHOWING):
            found[w.name] = w
    return found


def push_buttons(window):
    found = {}
    for b in pyatspi.findAllDescendants(window, lambda x: x.getRole() == pyatspi.ROLE_PUSH_BUTTON):
        found.setdefault(b.name, b)
    return found


def wait(what, check, timeout):
    end = time.monotonic() + timeout
    last_error = None
    while time.monotonic() < end:
        try:
            result = check()
            if result:
                return result
        except Exception as e:  # the bus answers with errors while windows come and go
            last_error = e
        time.sleep(0.2)
    raise SystemExit(f"atspi: timed out: {what}" + (f" ({last_error})" if last_error else ""))


def press(button):
    action = button.queryAction()
    for i in range(action.nActions):
        if action.getName(i).lower() == "press":
            action.doAction(i)
            return True
    raise SystemExit(f"atspi: '{button.name}' has no press action")


def run(step, timeout):
    kind, _, arg = step.partition(":")
    title, _, rest = arg.partition("=")
    if kind == "window":
        wait(f"window '{title}'", lambda: title in showing_windows(), timeout)
        print(f"window shown: {title}")
    elif kind == "gone":
        wait(f"window '{title}' gone", lambda: title not in showing_windows(), timeout)
        print(f"window gone: {title}")
    elif kind == "buttons":
        names = rest.split(",")
        buttons = wait(f"buttons {names} in '{title}'",
                       lambda: (lambda b: b if all(n in b for n in names) else None)(
                           push_buttons(showing_windows()[title])), timeout)
        for n in names:
            print(f"push button: {n} ({buttons[n].getRoleName()})")
    elif kind == "press":
        button = wait(f"button '{rest}' in '{title}'",
                      lambda: push_buttons(showing_windows()[title]).get(rest), timeout)
        press(button)
        print(f"pressed: {rest}")
    elif kind == "ended":
        wait("the program to end", lambda: app() is None, timeout)
        print("program ended")
    else:
        raise SystemExit(f"atspi: unknown step {step}")


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--timeout", type=float, default=20)
    parser.add_argument("steps", nargs="+")
    args = parser.parse_args()
    for step in args.steps:
        run(step, args.timeout)
    return 0


if __name__ == "__main__":
    sys.exit(main())
