#!/usr/bin/env python3
"""orvo view tried as a new user would, on an X display (Xvfb in CI), driven by xdotool.

    view_e2e.py ORVO CLOSE_WINDOW PANORAMA

The README's main-job command (orvo view, no arguments) opens the demo tour; relative mouse
moves turn the view and moving back shows the first view again; the pointer stays on the
view's centre pixel while held and is free after Escape; Save view writes a PNG that matches
the window; Resume holds the pointer again and Escape still brings the menu after it; the
first left click goes through the door and the title changes; with another window focused
the pointer is the user's, and held again when the viewer has the focus back; Ctrl+Q and the
close button end the process with status 0 and the pointer free. A wide window shows the 4:3
view between black bars, pixel for pixel what orvo snapshot makes of that size; zoomed 2x it
shows the middle of a view twice as large; F11 fills the screen and gives the old size back.
A later panorama that cannot be shown says why on standard error at once, and the viewer
stays where it was.
Screenshots are read from the X window (xwd) and compared by pixels.
Exits 77 (skipped) without a display or the tools.
"""
import os
import re
import shutil
import struct
import subprocess
import sys
import tempfile
import threading
import time
import zlib

SKIP = 77
STRIP = 24  # the host's menu strip above the view
STATUS = 20  # the status line under it
WIDTH, HEIGHT = 1024, 768  # the view of the default window; fit_default_view sets it


def fit_default_view():
    """The default view for this display, which runs no window manager: 1024 x 768 where its
    window fits the screen, else the largest 4:3 view (its width whole fours) whose window
    does. Returns the screen's size."""
    global WIDTH, HEIGHT
    out = run("xdpyinfo")
    screen = tuple(int(n) for n in re.search(r"dimensions:\s+(\d+)x(\d+)", out).groups())
    room_w, room_h = screen[0], screen[1] - STRIP - STATUS
    if room_w >= 1024 and room_h >= 768:
        WIDTH, HEIGHT = 1024, 768
    else:
        w, h = min(room_w, 1024), min(room_h, 768)
        quarter = min(w // 4, h // 3)
        WIDTH, HEIGHT = 4 * quarter, 3 * quarter
    return screen


def run(*args):
    return subprocess.run(args, check=True, capture_output=True, text=True).stdout


def xdotool(*args):
    return run("xdotool", *[str(a) for a in args])


def wait_for(what, test, seconds=20.0):
    end = time.time() + seconds
    while time.time() < end:
        value = test()
        if value:
            return value
        time.sleep(0.05)
    raise AssertionError("timed out waiting for " + what)


def pointer():
    out = xdotool("getmouselocation", "--shell")
    v = dict(line.split("=", 1) for line in out.split())
    return int(v["X"]), int(v["Y"])


def window_origin(window):
    out = run("xwininfo", "-id", str(window))
    x = int(re.search(r"Absolute upper-left X:\s+(-?\d+)", out).group(1))
    y = int(re.search(r"Absolute upper-left Y:\s+(-?\d+)", out).group(1))
    return x, y


def title(window):
    try:
        return xdotool("getwindowname", window).strip()
    except subprocess.CalledProcessError:
        return ""


def screenshot(window):
    """The window's pixels as (width, height, rows of 0xRRGGBB), from xwd's ZPixmap."""
    data = subprocess.run(["xwd", "-silent", "-id", str(window)], check=True,
                          capture_output=True).stdout
    h = struct.unpack(">25I", data[:100])
    header_size, pixmap_format, width, height = h[0], h[2], h[4], h[5]
    byte_order, bits_per_pixel, bytes_per_line = h[7], h[11], h[12]
    masks, ncolors = h[14:17], h[19]
    assert pixmap_format == 2 and bits_per_pixel == 32, "expected a 32-bit ZPixmap, not %s" % (h,)
    offset = header_size + ncolors * 12
    fmt = "<I" if byte_order == 0 else ">I"
    shifts = [(m & -m).bit_length() - 1 for m in masks]
    rows = []
    for y in range(height):
        line = data[offset + y * bytes_per_line: offset + y * bytes_per_line + width * 4]
        row = []
        for (p,) in struct.iter_unpack(fmt, line):
            r = (p & masks[0]) >> shifts[0]
            g = (p & masks[1]) >> shifts[1]
            b = (p & masks[2]) >> shifts[2]
            row.append((r << 16) | (g << 8) | b)
        rows.append(row)
    return width, height, rows


def view_part(shot, left=0, top=STRIP, width=None, height=None):
    width, height = width or WIDTH, height or HEIGHT
    _, _, rows = shot
    return [row[left:left + width] for row in rows[top:top + height]]


def window_size(window):
    out = run("xwininfo", "-id", str(window))
    return (int(re.search(r"Width:\s+(\d+)", out).group(1)),
            int(re.search(r"Height:\s+(\d+)", out).group(1)))


def read_png(path):
    """8-bit RGB or RGBA, not interlaced: the PNGs the project writes."""
    data = open(path, "rb").read()
    assert data[:8] == b"\x89PNG\r\n\x1a\n"
    pos, idat = 8, b""
    while pos < len(data):
        length, kind = struct.unpack(">I4s", data[pos:pos + 8])
        body = data[pos + 8:pos + 8 + length]
        if kind == b"IHDR":
            width, height, depth, colour, _, _, interlace = struct.unpack(">IIBBBBB", body)
            assert depth == 8 and colour in (2, 6) and interlace == 0
        elif kind == b"IDAT":
            idat += body
        pos += 12 + length
    channels = 3 if colour == 2 else 4
    raw = zlib.decompress(idat)
    stride = width * channels
    rows, previous = [], bytearray(stride)
    for y in range(height):
        kind = raw[y * (stride + 1)]
        line = bytearray(raw[y * (stride + 1) + 1:(y + 1) * (stride + 1)])
        for i in range(stride):
            a = line[i - channels] if i >= channels else 0
            b = previous[i]
            c = previous[i - channels] if i >= channels else 0
            if kind == 1:
                line[i] = (line[i] + a) & 255
            elif kind == 2:
                line[i] = (line[i] + b) & 255
            elif kind == 3:
                line[i] = (line[i] + (a + b) // 2) & 255
            elif kind == 4:
                p = a + b - c
                pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
                line[i] = (line[i] + (a if pa <= pb and pa <= pc else b if pb <= pc else c)) & 255
        rows.append([(line[x * channels] << 16) | (line[x * channels + 1] << 8) | line[x * channels + 2]
                     for x in range(width)])
        previous = line
    return rows


def same_share(a, b):
    total = sum(len(r) for r in a)
    same = sum(1 for ra, rb in zip(a, b) for pa, pb in zip(ra, rb) if pa == pb)
    return same / total if total else 0.0


PANORAMA = ""  # a picture for the views compared with orvo snapshot's
STARTED = []  # every viewer started, so that a failed run leaves none behind


class Viewer:
    def __init__(self, orvo, folder, env, args=(), view=None):
        self.process = subprocess.Popen([orvo, "view", *args], cwd=folder, env=env,
                                        stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)
        STARTED.append(self.process)
        self.window = wait_for("the viewer's window", self._find)
        x, y = window_origin(self.window)
        left, top, width, height = view or (0, STRIP, WIDTH, HEIGHT)
        self.centre = (x + left + width // 2, y + top + height // 2)

    def _find(self):
        if self.process.poll() is not None:
            raise AssertionError("orvo view ended early: " + self.process.stderr.read())
        try:
            out = xdotool("search", "--all", "--pid", self.process.pid, "--name", " - orvo$")
        except subprocess.CalledProcessError:
            return None
        return int(out.split()[0]) if out.split() else None

    def wait_title(self, wanted):
        wait_for("the title " + repr(wanted), lambda: title(self.window) == wanted)

    def held(self):
        px, py = pointer()
        return abs(px - self.centre[0]) <= 1 and abs(py - self.centre[1]) <= 1

    def finish(self, seconds=15):
        try:
            status = self.process.wait(timeout=seconds)
        except subprocess.TimeoutExpired:
            self.process.kill()
            raise AssertionError("orvo view did not end")
        return status


def check(condition, message):
    if not condition:
        raise AssertionError(message)


def pointer_free():
    xdotool("mousemove", 37, 41)
    time.sleep(0.3)
    return pointer() == (37, 41)


def snapshot(orvo, folder, env, name, size):
    out = os.path.join(folder, name)
    subprocess.run([orvo, "snapshot", PANORAMA, "-o", out, "--angle", "90", "--height", "700",
                    "--size", size], check=True, env=env, capture_output=True)
    return read_png(out)


def wide_view_zoom_and_full_screen(orvo, folder, env):
    print("== a 1280 x 600 window shows an 800 x 600 view between black bars, as orvo snapshot")
    view = (240, STRIP, 800, 600)
    v = Viewer(orvo, folder, env, [PANORAMA, "--angle", "90", "--height", "700",
                                   "--size", "1280x600"], view)
    wait_for("the pointer on the view's centre", v.held, 5)
    time.sleep(0.5)
    shot = screenshot(v.window)
    check(shot[0] == 1280 and shot[1] == STRIP + 600 + STATUS,
          "the window is %dx%d" % (shot[0], shot[1]))
    shown = view_part(shot, *view)
    exact = snapshot(orvo, folder, env, "exact.png", "800x600")
    check(shown == exact, "the view differs from orvo snapshot's (%.4f of pixels equal)"
          % same_share(shown, exact))
    bars = view_part(shot, 0, STRIP, 240, 600) + view_part(shot, 1040, STRIP, 240, 600)
    check(all(p == 0 for row in bars for p in row), "the bars are not black")

    print("== zoomed 2x it shows the middle of a view twice as large, pixel for pixel")
    xdotool("key", "plus")
    xdotool("key", "KP_Add")
    time.sleep(1.5)
    check(v.held(), "the pointer left the view's centre when zoomed")
    zoomed = view_part(screenshot(v.window), *view)
    large = snapshot(orvo, folder, env, "large.png", "1600x1200")
    middle = [row[400:1200] for row in large[300:900]]
    check(zoomed == middle, "the zoomed view differs from the middle of a larger one "
          "(%.4f of pixels equal)" % same_share(zoomed, middle))

    print("== F11 fills the screen and gives the window its size back")
    screen = tuple(int(n) for n in re.search(r"dimensions:\s+(\d+)x(\d+)",
                                              run("xdpyinfo")).groups())
    xdotool("key", "F11")
    wait_for("the window on the whole screen", lambda: window_size(v.window) == screen, 10)
    xdotool("key", "F11")
    wait_for("the window back at its size",
             lambda: window_size(v.window) == (1280, STRIP + 600 + STATUS), 10)
    xdotool("key", "ctrl+q")
    status = v.finish()
    check(status == 0, "Ctrl+Q ended with status %d: %s" % (status, v.process.stderr.read()))


def later_panorama_that_cannot_be_shown(orvo, folder, env):
    print("== a later panorama that cannot be shown: told at once on standard error, A stays")
    tour = os.path.join(folder, "spoilt")
    os.makedirs(tour, exist_ok=True)
    for name in ("a.png", "b.png"):
        shutil.copyfile(PANORAMA, os.path.join(tour, name))
    with open(os.path.join(tour, "t.json"), "w") as f:
        # Facing a quarter turn in, where the hotspot covering the picture is.
        f.write('{"panoramas": [{"name": "A", "picture": "a.png", "heading": 90,'
                ' "hotspots": [{"index": 1, "rect": [1, 1, 2046, 510], "title": "Anywhere",'
                ' "leadsTo": "B"}]}, {"name": "B", "picture": "b.png"}]}')
    v = Viewer(orvo, folder, env, [os.path.join(tour, "t.json")])
    said = []
    reader = threading.Thread(target=lambda: said.extend(iter(v.process.stderr.readline, "")),
                              daemon=True)
    reader.start()
    v.wait_title("A - Anywhere - orvo")
    wait_for("the pointer on the view's centre", v.held, 5)
    # B's picture is spoilt after the tour was checked: half of it is gone.
    picture = os.path.join(tour, "b.png")
    with open(picture, "r+b") as f:
        f.truncate(os.path.getsize(picture) // 2)
    xdotool("click", 1)
    wait_for("the reason on standard error while the viewer runs",
             lambda: any("cannot go to B: " in line and "b.png" in line for line in said), 10)
    check(v.process.poll() is None, "the viewer ended")
    check(not any("0x" in line for line in said), "a bare status in %s" % said)
    check(title(v.window) == "A - Anywhere - orvo", "the viewer left A: %s" % title(v.window))
    xdotool("key", "ctrl+q")
    status = v.finish()
    check(status == 0, "Ctrl+Q ended with status %d" % status)


def main():
    if len(sys.argv) != 4:
        print(__doc__)
        return 2
    orvo, close_window = os.path.abspath(sys.argv[1]), os.path.abspath(sys.argv[2])
    global PANORAMA
    PANORAMA = os.path.abspath(sys.argv[3])
    tools = ("xdotool", "xwd", "xwininfo", "xdpyinfo", "xlogo")
    if not os.environ.get("DISPLAY") or not all(shutil.which(t) for t in tools):
        print("skipped: needs DISPLAY, " + ", ".join(tools))
        return SKIP
    folder = tempfile.mkdtemp(prefix="orvo-e2e-")
    env = dict(os.environ, ORVO_REGISTRY=os.path.join(folder, "registry"))

    print("== the main job opens the demo tour facing a door, its window wholly on screen")
    screen = fit_default_view()
    v = Viewer(orvo, folder, env)
    wait_for("the window at its size", lambda: window_size(v.window) == (WIDTH, STRIP + HEIGHT + STATUS), 5)
    x, y = window_origin(v.window)
    check(x >= 0 and y >= 0 and x + WIDTH <= screen[0] and y + STRIP + HEIGHT + STATUS <= screen[1],
          "the window at %d,%d is not wholly on the %dx%d screen" % (x, y, *screen))
    v.wait_title("Meadow - Door to the Harbour - orvo")
    wait_for("the pointer on the view's centre", v.held, 5)
    time.sleep(0.5)
    first = view_part(screenshot(v.window))

    print("== relative moves turn the view; the pointer stays on the centre pixel")
    xdotool("mousemove_relative", "--", 300, 0)
    v.wait_title("Meadow - orvo")
    time.sleep(0.5)
    check(v.held(), "the pointer left the centre while held: %s" % (pointer(),))
    turned = view_part(screenshot(v.window))
    check(same_share(first, turned) < 0.9, "the view did not turn")
    xdotool("mousemove_relative", "--", -300, 0)
    v.wait_title("Meadow - Door to the Harbour - orvo")
    time.sleep(0.5)
    back = view_part(screenshot(v.window))
    share = same_share(first, back)
    check(share > 0.99, "moving back did not show the first view (%.4f of pixels equal)" % share)

    print("== Escape frees the pointer and brings the menu; Save view writes what the window shows")
    xdotool("key", "Escape")
    wait_for("the pointer free", pointer_free, 5)
    xdotool("mousemove", "--window", v.window, 150, STRIP // 2)
    xdotool("click", 1)
    saved = os.path.join(folder, "orvo-view-1.png")
    wait_for("the saved view", lambda: os.path.exists(saved), 10)
    time.sleep(0.3)
    png = read_png(saved)
    shown = view_part(screenshot(v.window))
    check(len(png) == len(shown) and len(png[0]) == len(shown[0]),
          "the saved view is %dx%d" % (len(png[0]), len(png)))
    share = same_share(png, shown)
    check(share > 0.999, "the saved view differs from the window (%.4f of pixels equal)" % share)

    print("== Resume holds the pointer again, and Escape still brings the menu after it")
    xdotool("mousemove", "--window", v.window, 40, STRIP // 2)
    xdotool("click", 1)
    wait_for("the pointer held again", v.held, 5)
    v.wait_title("Meadow - Door to the Harbour - orvo")
    xdotool("key", "Escape")
    wait_for("the pointer free after Escape", pointer_free, 5)
    xdotool("mousemove", "--window", v.window, WIDTH // 2, STRIP + HEIGHT // 2)
    xdotool("click", 1)
    wait_for("the pointer held after a click on the view", v.held, 5)

    print("== the first left click goes through the door")
    v.wait_title("Meadow - Door to the Harbour - orvo")
    xdotool("click", 1)
    v.wait_title("Harbour - Door to the Dunes - orvo")

    print("== with another window focused the pointer is the user's; focus back: held again")
    other = subprocess.Popen(["xlogo", "-geometry", "200x200+1060+100"],
                             stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    STARTED.append(other)
    logo = wait_for("the other window", lambda: (xdotool("search", "--sync", "--pid",
                                                         other.pid, "--name", "xlogo")
                                                 .split() or [None])[0])
    xdotool("windowfocus", "--sync", logo)
    time.sleep(0.3)
    xdotool("mousemove", 1120, 160)
    time.sleep(0.5)
    check(pointer() == (1120, 160),
          "the pointer was taken back while another window had the focus: %s" % (pointer(),))
    xdotool("windowfocus", "--sync", v.window)
    wait_for("the pointer held again with the focus back", v.held, 5)
    other.kill()
    other.wait()

    print("== Ctrl+Q ends it with status 0 and the pointer free")
    xdotool("key", "ctrl+q")
    status = v.finish()
    check(status == 0, "Ctrl+Q ended with status %d: %s" % (status, v.process.stderr.read()))
    check(pointer_free(), "the pointer is not free after Ctrl+Q")

    print("== the close button ends it with status 0 and the pointer free")
    v = Viewer(orvo, folder, env)
    v.wait_title("Meadow - Door to the Harbour - orvo")
    wait_for("the pointer on the view's centre", v.held, 5)
    subprocess.run([close_window, str(v.window)], check=True)
    status = v.finish()
    check(status == 0, "the close button ended with status %d: %s" % (status, v.process.stderr.read()))
    check(pointer_free(), "the pointer is not free after the close button")

    wide_view_zoom_and_full_screen(orvo, folder, env)
    later_panorama_that_cannot_be_shown(orvo, folder, env)

    shutil.rmtree(folder, ignore_errors=True)
    print("all good")
    return 0


def run_main(test):
    """Runs a test's main: a failed check prints one line and exits 1; every viewer the test
    started is ended, whatever happened."""
    try:
        sys.exit(test())
    except AssertionError as e:
        print("FAILED: %s" % e)
        sys.exit(1)
    finally:
        for process in STARTED:
            if process.poll() is None:
                process.kill()
                process.wait()


if __name__ == "__main__":
    run_main(main)
