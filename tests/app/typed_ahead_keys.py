#!/usr/bin/env python3
"""Keys typed right after choosing a file in the Open dialog reach the main window, in order.

Runs the program in a private X server under a window manager and types as a fast user does: Ctrl+O,
the path, then Return, Ctrl+A, Delete and Ctrl+S at once. The saved file must hold no devices: every key
arrived, and Delete before Ctrl+S.

  typed_ahead_keys.py KOLVERA_BINARY PROJECT.kvx

Exits 77 (skipped) when Xvfb, openbox or xdotool are missing.
"""
import json, os, shutil, signal, subprocess, sys, tempfile, time

SKIP = 77


def wait_for(what, timeout):
    end = time.time() + timeout
    while time.time() < end:
        value = what()
        if value:
            return value
        time.sleep(0.1)
    return None


def main():
    binary, project = sys.argv[1], sys.argv[2]
    missing = [t for t in ("Xvfb", "openbox", "xdotool") if not shutil.which(t)]
    if missing:
        print("SKIPPED: no %s here (apt-get install xvfb openbox xdotool)" % ", ".join(missing))
        return SKIP

    home = tempfile.mkdtemp(prefix="kolvera-keys-")
    started = []
    try:
        # The server picks a free display itself and names it on the pipe.
        r, w = os.pipe()
        xvfb = subprocess.Popen(["Xvfb", "-displayfd", str(w), "-screen", "0", "1920x1080x24", "-nolisten", "tcp"],
                                pass_fds=(w,), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        started.append(xvfb)
        os.close(w)
        with os.fdopen(r) as f:
            display = ":" + f.readline().strip()
        if display == ":":
            print("FAILED: Xvfb did not start")
            return 1

        env = dict(os.environ, DISPLAY=display, HOME=home, APPDATA=os.path.join(home, "appdata"),
                   XDG_CONFIG_HOME=os.path.join(home, ".config"), QT_QPA_PLATFORM="xcb")
        os.makedirs(os.path.join(home, "appdata", "Kolvera"))

        def x(*args):
            return subprocess.run(["xdotool", *args], env=env, capture_output=True, text=True).stdout.strip()

        def window(pattern):
            found = x("search", "--onlyvisible", "--name", pattern)
            return found.splitlines()[0] if found else None

        started.append(subprocess.Popen(["openbox"], env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL))
        if not wait_for(lambda: x("search", "--class", "openbox"), 10):
            print("FAILED: openbox did not start")
            return 1

        path = os.path.join(home, "plan.kvx")
        shutil.copy(project, path)
        with open(path, encoding="utf-8") as f:
            devices = len(json.load(f)["nodes"])
        log = open(os.path.join(home, "program.log"), "w")
        app = subprocess.Popen([binary], env=env, stdout=log, stderr=subprocess.STDOUT)
        started.append(app)
        main_window = wait_for(lambda: window("^Kolvera"), 20)
        if not main_window:
            print("FAILED: the main window did not appear")
            log.close()
            with open(os.path.join(home, "program.log"), encoding="utf-8", errors="replace") as f:
                print(f.read()[-4000:])
            return 1
        x("windowactivate", "--sync", main_window)
        x("key", "--clearmodifiers", "ctrl+o")
        if not wait_for(lambda: window("öffnen"), 10):
            print("FAILED: Ctrl+O showed no open dialog")
            return 1
        x("type", "--delay", "8", path)
        # The folder is read by then and the name field's completion list is up, as it is for a user.
        time.sleep(0.5)
        x("key", "--delay", "12", "Return", "ctrl+a", "Delete", "ctrl+s")

        def saved_devices():
            try:
                with open(path, encoding="utf-8") as f:
                    return len(json.load(f)["nodes"])
            except (OSError, ValueError, KeyError):
                return None

        if wait_for(lambda: saved_devices() == 0, 15):
            print("PASSED: %d devices selected, deleted and the project saved" % devices)
            return 0
        print("FAILED: the keys typed after Return did not all reach the window in order: the file holds %s "
              "devices (%d before), the window is titled %r" % (saved_devices(), devices, x("getwindowname", main_window)))
        return 1
    finally:
        for p in reversed(started):
            if p.poll() is None:
                p.send_signal(signal.SIGTERM)
                try:
                    p.wait(5)
                except subprocess.TimeoutExpired:
                    p.kill()
                    p.wait()
        shutil.rmtree(home, ignore_errors=True)


if __name__ == "__main__":
    sys.exit(main())
