"""The browser build in headless Chromium as a phone held upright (390 x 844 CSS pixels at a
pixel ratio of 3, touch): it starts fast, plays by touch, keeps what it stores over a reload,
draws what the desktop draws and starts again with the network cut.

    python3 tests/web/run_web_tests.py --site build-web/site --desktop-build build

Prints one line per test and 'N passed, M failed'; exits non-zero when any failed."""
import argparse
import base64
import json
import os
import shutil
import socket
import struct
import subprocess
import sys
import tempfile
import time
import traceback
import zlib

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import cdp  # noqa: E402
import serve  # noqa: E402

PHONE = dict(width=390, height=844, deviceScaleFactor=3, mobile=True)
# The page caps the pixel ratio at 2 (fill rate), so the canvas draws 780 x 1688 pixels.
DRAWN = (780, 1688)
FIRST_FRAME_LIMIT_MS = 1000
# Screenshots of the same seed, the browser's (SwiftShader) against the desktop's (llvmpipe):
# edges and blended letters round differently, so a pixel counts as differing only past 48
# of 255 in a channel, and at most 0.5 % of them may, with a mean difference under 1.5.
PIXEL_THRESHOLD = 48
MAX_DIFFERING = 0.005
MAX_MEAN = 1.5
# A thumb's target on a phone, in CSS pixels, both ways.
MIN_TARGET = 44
# and the room between two controls side by side (one inside the other is a card's own control).
MIN_GAP = 8
# The block puzzle's screens held to it, reached by touch, and the other games' first screens.
TARGET_SCENES = ("home", "home, new game question", "block puzzle game")
OTHER_GAMES = ("Numoria", "DrawBoard", "BallCourse")
SQUARE = ["(0, 0)", "(1, 0)", "(1, 1)", "(0, 1)"]
# Where the page keeps the game's files (app/web/main.cpp).
DATA_DIR = "/home/web_user/.local/share/stackrise"
# Tells the page it is hidden, as a phone does when the player switches away.
HIDE = ("Object.defineProperty(document, 'visibilityState', {configurable: true, get: () => 'hidden'});"
        " document.dispatchEvent(new Event('visibilitychange'));")


def read_png(data):
    """RGBA rows of an 8-bit RGB or RGBA PNG (what both builds write)."""
    if data[:8] != b"\x89PNG\r\n\x1a\n":
        raise ValueError("not a PNG")
    pos, idat, w = 8, b"", 0
    while pos < len(data):
        n, kind = struct.unpack(">I4s", data[pos:pos + 8])
        body = data[pos + 8:pos + 8 + n]
        if kind == b"IHDR":
            w, h, depth, color = struct.unpack(">IIBB", body[:10])
            if depth != 8 or color not in (2, 6):
                raise ValueError("only 8-bit RGB(A) PNGs")
            channels = 4 if color == 6 else 3
        elif kind == b"IDAT":
            idat += body
        pos += 12 + n
    raw = zlib.decompress(idat)
    stride = w * channels
    rows, prev = [], bytearray(stride)
    for y in range(h):
        f = raw[y * (stride + 1)]
        line = bytearray(raw[y * (stride + 1) + 1:(y + 1) * (stride + 1)])
        for i in range(stride):
            a = line[i - channels] if i >= channels else 0
            b = prev[i]
            c = prev[i - channels] if i >= channels else 0
            if f == 1:
                line[i] = (line[i] + a) & 255
            elif f == 2:
                line[i] = (line[i] + b) & 255
            elif f == 3:
                line[i] = (line[i] + (a + b) // 2) & 255
            elif f == 4:
                p = a + b - c
                pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
                line[i] = (line[i] + (a if pa <= pb and pa <= pc else b if pb <= pc else c)) & 255
        rows.append(bytes(line) if channels == 4 else bytes(
            v for x in range(w) for v in (*line[x * 3:x * 3 + 3], 255)))
        prev = line
    return w, h, rows


def compare(a, b):
    """(share of pixels differing past the threshold, mean absolute channel difference)."""
    (wa, ha, ra), (wb, hb, rb) = a, b
    if (wa, ha) != (wb, hb):
        raise AssertionError(f"sizes differ: {wa} x {ha} against {wb} x {hb}")
    differing, total = 0, 0
    for la, lb in zip(ra, rb):
        for x in range(0, wa * 4, 4):
            d = max(abs(la[x] - lb[x]), abs(la[x + 1] - lb[x + 1]), abs(la[x + 2] - lb[x + 2]))
            total += abs(la[x] - lb[x]) + abs(la[x + 1] - lb[x + 1]) + abs(la[x + 2] - lb[x + 2])
            differing += d > PIXEL_THRESHOLD
    return differing / (wa * ha), total / (wa * ha * 3)


class Phone:
    """A fresh browser profile with the phone's screen and touch."""

    def __init__(self, base, flags=(), profile=None):
        self.base = base
        self.page = cdp.Page(flags, profile)
        self.page.send("Runtime.enable")
        self.page.send("Page.enable")
        self.page.send("Emulation.setDeviceMetricsOverride", **PHONE)
        self.page.send("Emulation.setTouchEmulationEnabled", enabled=True, maxTouchPoints=5)

    def open(self, query="", reload=False):
        if reload:
            self.page.send("Page.reload", ignoreCache=False)
        else:
            self.page.send("Page.navigate", url=self.base + "/" + query)
        time.sleep(0.1)  # the old page's globals may still answer for a moment
        return self.page.wait_for("window.Module && Module.stackriseFirstFrameMs", 20, "the first frame")

    def dump(self):
        return self.page.eval("stackrise.dump()")

    def touch(self, kind, x=None, y=None):
        points = [] if kind == "touchEnd" else [dict(x=x, y=y, id=0, radiusX=1, radiusY=1, force=1)]
        self.page.send("Input.dispatchTouchEvent", type=kind, touchPoints=points)

    def point(self, name):
        p = self.page.eval(f"(() => {{ const p = stackrise.point({name!r}); if (!p) return null;"
                           f" const r = Module.canvas.getBoundingClientRect(); return [p[0] + r.left, p[1] + r.top]; }})()")
        if not p:
            raise AssertionError(f"no object named {name} on the screen")
        return p

    def trace(self, names, steps=4):
        points = [self.point(n) for n in names]
        self.touch("touchStart", *points[0])
        time.sleep(0.05)
        for (x0, y0), (x1, y1) in zip(points, points[1:]):
            for k in range(1, steps + 1):
                self.touch("touchMove", x0 + (x1 - x0) * k / steps, y0 + (y1 - y0) * k / steps)
                time.sleep(0.035)
        time.sleep(0.05)
        self.touch("touchEnd")

    def tap(self, name):
        x, y = self.point(name)
        self.touch("touchStart", x, y)
        time.sleep(0.05)
        self.touch("touchEnd")

    def small_targets(self):
        """The controls a touch can press now that are under MIN_TARGET in either direction, or
        closer than MIN_GAP to another beside them."""
        controls = self.page.eval("stackrise.controls()")
        faults = [f"{c['name']} {c['w']:.0f} x {c['h']:.0f}" for c in controls if c["w"] < MIN_TARGET or c["h"] < MIN_TARGET]

        def inside(a, b):
            return (a["x"] >= b["x"] - 0.5 and a["y"] >= b["y"] - 0.5 and a["x"] + a["w"] <= b["x"] + b["w"] + 0.5
                    and a["y"] + a["h"] <= b["y"] + b["h"] + 0.5)
        for i, a in enumerate(controls):
            for b in controls[i + 1:]:
                if inside(a, b) or inside(b, a):
                    continue
                gap = max(b["x"] - a["x"] - a["w"], a["x"] - b["x"] - b["w"], b["y"] - a["y"] - a["h"], a["y"] - b["y"] - b["h"])
                if gap < MIN_GAP:
                    faults.append(f"{a['name']} and {b['name']} {max(gap, 0):.0f} apart")
        return faults

    def close(self):
        self.page.close()


class FakeServices:
    """Answers as the services server would, to another origin than the page's (so through the
    browser's cross-origin checks), and keeps what it was asked."""

    def __init__(self):
        import http.server
        import threading
        seen = self.seen = []

        class Handler(http.server.BaseHTTPRequestHandler):
            def log_message(self, *args):
                pass

            def answer(self, code, body=None):
                data = json.dumps(body).encode() if body is not None else b""
                self.send_response(code)
                self.send_header("Access-Control-Allow-Origin", "*")
                self.send_header("Access-Control-Allow-Headers", "Authorization, Content-Type, Accept")
                self.send_header("Access-Control-Allow-Methods", "GET, POST, PUT")
                self.send_header("Content-Type", "application/json")
                self.send_header("Content-Length", str(len(data)))
                self.end_headers()
                self.wfile.write(data)

            def do_OPTIONS(self):
                self.answer(204)

            def do_POST(self):
                self.rfile.read(int(self.headers.get("Content-Length", 0)))
                seen.append(("POST", self.path, self.headers.get("Authorization")))
                if self.path == "/v1/players":
                    self.answer(201, {"player": "ab" * 16, "secret": "Q" * 43})
                else:
                    self.answer(200, {"status": "duplicate"})

            def do_GET(self):
                seen.append(("GET", self.path, self.headers.get("Authorization")))
                rows = [{"rank": 1, "name": "Ada", "score": 5120, "player": "cd" * 16},
                        {"rank": 2, "name": "Me", "score": 40, "player": "ab" * 16}]
                self.answer(200, {"board": self.path.rsplit("/", 1)[-1], "top": rows, "me": {"rank": 2, "score": 40},
                                  "around": rows})

        self.httpd = http.server.ThreadingHTTPServer(("127.0.0.1", 0), Handler)
        self.url = f"http://127.0.0.1:{self.httpd.server_address[1]}"
        threading.Thread(target=self.httpd.serve_forever, daemon=True).start()

    def close(self):
        self.httpd.shutdown()


def wait_until(check, timeout, what):
    deadline = time.time() + timeout
    while time.time() < deadline:
        if check():
            return
        time.sleep(0.05)
    raise AssertionError("timed out waiting for " + what)


def run(tests, only=None):
    passed = failed = 0
    for name, fn in tests:
        if only and only not in name:
            continue
        start = time.time()
        try:
            note = fn() or ""
            passed += 1
            print(f"PASS {name} ({time.time() - start:.1f} s) {note}".rstrip(), flush=True)
        except Exception as e:  # one failing test must not hide the others
            failed += 1
            print(f"FAIL {name}: {e}", flush=True)
            if os.environ.get("STACKRISE_WEB_TRACE"):
                traceback.print_exc()
    print(f"{passed} passed, {failed} failed")
    return failed == 0


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--site", required=True, help="the built site folder (build-web/site)")
    parser.add_argument("--desktop-build", required=True, help="folder with the desktop stackrise")
    parser.add_argument("--only", help="runs only the tests whose name holds this text")
    args = parser.parse_args()
    server = serve.start(args.site)
    base = f"http://127.0.0.1:{server.server_address[1]}"
    phone = Phone(base)
    state = {}

    def first_frame_cold():
        # A fresh profile: nothing cached, no storage. The time is reported here and judged in
        # bench/web (a loaded machine makes any timed test flaky); STACKRISE_WEB_STRICT_TIMING=1
        # fails the test past the limit too.
        ms = phone.open("?seed=7")
        if ms >= FIRST_FRAME_LIMIT_MS and os.environ.get("STACKRISE_WEB_STRICT_TIMING") == "1":
            raise AssertionError(f"first frame at {ms:.0f} ms, the limit is {FIRST_FRAME_LIMIT_MS}")
        over = "" if ms < FIRST_FRAME_LIMIT_MS else f", over the {FIRST_FRAME_LIMIT_MS} ms aim (see bench/web)"
        return f"first frame {ms:.0f} ms{over}"

    def tutorial_square_by_touch():
        if phone.page.eval("Module.stackriseAudio.ctx !== null"):
            raise AssertionError("sound started before any touch")
        wait_until(lambda: phone.dump()["texts"]["tutoTxt"] == {"text": "Draw these shapes below to erase", "shown": True},
                   10, "the tutorial's first caption")
        time.sleep(0.5)
        phone.trace(SQUARE)
        wait_until(lambda: phone.dump()["texts"]["scoreTxt"]["text"] == "4", 5,
                   "the score to read 4 (it reads %r)" % phone.dump()["texts"]["scoreTxt"]["text"])
        # The first touch starts the sound.
        phone.page.wait_for("Module.stackriseAudio.ctx && Module.stackriseAudio.ctx.state === 'running'", 5,
                            "the sound to run after the touch")

    def preference_survives_reload():
        # The sign-in stand-in stores logged = 1; offline after the reload it cannot store it
        # again, so a 1 then was read back from the browser's storage.
        wait_until(lambda: phone.dump()["prefs"].get("logged") == 1, 10, "the sign-in to store logged = 1")
        time.sleep(0.15)  # a write reaches storage within 100 ms
        phone.open("?services-offline")
        prefs = phone.dump()["prefs"]
        if prefs.get("logged") != 1:
            raise AssertionError(f"after the reload the store holds {prefs}")

    def write_survives_an_immediate_reload():
        # No time for anything to finish: reloaded in the task after the write, and hidden
        # first (a phone switching away, then reloading the page to free memory).
        for value, hidden in ((41, False), (42, True)):
            phone.page.eval(f"stackrise.setInt('DiaCount', {value})")
            if hidden:
                phone.page.eval(HIDE)
            phone.open(reload=True)
            got = phone.dump()["prefs"].get("DiaCount")
            if got != value:
                raise AssertionError(f"{'hidden, then ' if hidden else ''}reloaded at once after storing {value}: reads {got}")

    def newer_copy_wins_at_start():
        # The localStorage copy against IndexedDB's: the copy of a later write wins, one of an
        # earlier write (left by a browser killed before it could drop it) loses, and one that
        # cannot be read is named once and changes nothing.
        key = "stackrise-mirror:" + DATA_DIR + "/prefs.db"
        phone.page.eval("stackrise.setInt('DiaCount', 5)")
        phone.page.wait_for(f"localStorage.getItem({key!r}) === null", 5, "IndexedDB to take the write")
        old = phone.page.eval(f"(() => {{ const b = Module.FS.readFile({DATA_DIR + '/prefs.db'!r}); let s = '';"
                              " for (let i = 0; i < b.length; i += 0x8000) s += String.fromCharCode.apply(null, b.subarray(i, i + 0x8000));"
                              " return btoa(s); })()")
        phone.page.eval("stackrise.setInt('DiaCount', 6)")
        phone.page.wait_for(f"localStorage.getItem({key!r}) === null", 5, "IndexedDB to take the write")

        def plant(seq):
            copy = {"seq": seq, "mode": 33188, "time": 0, "data": old}
            phone.page.eval(f"localStorage.setItem({key!r}, {json.dumps(json.dumps(copy))})")
            phone.open(reload=True)
            return phone.dump()["prefs"].get("DiaCount")

        if (got := plant(1)) != 6:
            raise AssertionError(f"a copy of an earlier write won over IndexedDB: DiaCount reads {got}, not 6")
        if (got := plant(10 ** 9)) != 5:
            raise AssertionError(f"the copy of a later write lost to IndexedDB: DiaCount reads {got}, not 5")
        # The copy's write went on to IndexedDB: without it the store reads the same.
        phone.page.wait_for(f"localStorage.getItem({key!r}) === null", 5, "the copy to reach IndexedDB")
        phone.open(reload=True)
        if (got := phone.dump()["prefs"].get("DiaCount")) != 5:
            raise AssertionError(f"the copy never reached IndexedDB: DiaCount reads {got}")

        phone.page.eval(f"localStorage.setItem({key!r}, '{{not json')")
        phone.page.console.clear()
        phone.open(reload=True)
        named = [line for line in phone.page.console if key in line]
        if len(named) != 1 or "not a readable copy" not in named[0]:
            raise AssertionError(f"an unreadable copy gave {named}")
        if (got := phone.dump()["prefs"].get("DiaCount")) != 5:
            raise AssertionError(f"an unreadable copy changed the store: DiaCount reads {got}")
        phone.page.eval(f"localStorage.removeItem({key!r})")

    def cut_survives_a_killed_browser():
        # A phone's system may end the browser just after a move: half a second after the
        # finger lifts from the first cut (its collapses still under way), every process of
        # the browser is killed.
        profile = tempfile.mkdtemp(prefix="stackrise-kill-")
        try:
            fresh = Phone(state["base2"], profile=profile)
            try:
                fresh.open("?seed=7")
                wait_until(lambda: fresh.dump()["texts"].get("tutoTxt", {}).get("shown"), 10, "the tutorial")
                time.sleep(0.5)
                fresh.trace(SQUARE)
                time.sleep(0.5)
                fresh.page.kill()
            finally:
                fresh.close()
            fresh = Phone(state["base2"], profile=profile)
            try:
                fresh.open("?seed=7")
                time.sleep(0.3)
                line = fresh.dump()["texts"].get("EndlessMode continue", {})
                if not (line.get("shown") and line.get("text", "").startswith("CONTINUE")):
                    raise AssertionError(f"after the kill the rising card offers no CONTINUE ({line})")
            finally:
                fresh.close()
        finally:
            shutil.rmtree(profile, ignore_errors=True)

    def pauses_while_hidden_and_saves():
        # Headless pages are never hidden, so the page is told it is, as a phone does when the
        # player switches away: the game stands still and the store is synced.
        hide = ("(h) => { Object.defineProperty(document, 'hidden', {configurable: true, get: () => h});"
                " Object.defineProperty(document, 'visibilityState', {configurable: true, get: () => h ? 'hidden' : 'visible'});"
                " document.dispatchEvent(new Event('visibilitychange', {bubbles: true})); }")
        syncs = phone.page.eval("Module.stackriseSyncs || 0")
        before = phone.dump()
        phone.page.eval(f"({hide})(true)")
        time.sleep(0.1)
        held = phone.dump()
        time.sleep(0.6)
        still = phone.dump()
        if still["frame"] != held["frame"] or still["time"] != held["time"]:
            raise AssertionError(f"hidden, the game ran on: frame {held['frame']} -> {still['frame']}")
        phone.page.wait_for(f"(Module.stackriseSyncs || 0) > {syncs}", 5, "a sync when hidden")
        phone.page.eval(f"({hide})(false)")
        phone.page.eval("delete document.hidden; delete document.visibilityState; 1")
        wait_until(lambda: phone.dump()["frame"] > still["frame"] + 5, 5, "the game to go on")
        after = phone.dump()
        # The time spent hidden is not game time.
        if after["time"] - before["time"] > 0.6 + (after["frame"] - before["frame"]) / 30:
            raise AssertionError(f"game time leapt by {after['time'] - before['time']:.2f} s over the pause")

    def follows_rotation():
        def sizes():
            return phone.page.eval("[Module.canvas.width, Module.canvas.height]")
        try:
            phone.page.send("Emulation.setDeviceMetricsOverride", **{**PHONE, "width": PHONE["height"], "height": PHONE["width"]})
            wait_until(lambda: sizes()[1] == 2 * PHONE["width"], 5, "the canvas to follow the turn")
            w, h = sizes()
            # On its side the game fills the screen's height, up to 16:9 wide.
            if not (1.7 < w / h < 1.8):
                raise AssertionError(f"on its side the canvas is {w} x {h}")
            frame = phone.dump()["frame"]
            wait_until(lambda: phone.dump()["frame"] > frame + 5, 5, "frames after the turn")
        finally:
            phone.page.send("Emulation.setDeviceMetricsOverride", **PHONE)
        wait_until(lambda: sizes() == list(DRAWN), 5, "the canvas to fill the screen again")

    def keeps_clear_of_the_notch():
        # A phone with a notch above and the home bar below, upright and on its side (the
        # notch then at the left): the canvas, and so every control, sits inside the rest.
        rect = "(() => { const r = Module.canvas.getBoundingClientRect(); return [r.left, r.top, r.right, r.bottom]; })()"
        cases = (
            (PHONE, dict(top=47, bottom=34), (0, 47, PHONE["width"], PHONE["height"] - 34)),
            ({**PHONE, "width": PHONE["height"], "height": PHONE["width"]}, dict(left=47, right=47, bottom=21),
             (47, 0, PHONE["height"] - 47, PHONE["width"] - 21)),
        )
        try:
            for metrics, insets, (left, top, right, bottom) in cases:
                phone.page.send("Emulation.setDeviceMetricsOverride", **metrics)
                phone.page.send("Emulation.setSafeAreaInsetsOverride", insets=insets)
                wait_until(lambda: abs(phone.page.eval(rect)[3] - bottom) < 1, 5, f"the canvas to keep clear of {insets}")
                l, t, r, b = phone.page.eval(rect)
                if l < left - 0.5 or t < top - 0.5 or r > right + 0.5 or b > bottom + 0.5 or t > top + 0.5:
                    raise AssertionError(f"with insets {insets} the canvas spans {l, t, r, b}, the safe area {left, top, right, bottom}")
                # The drawing buffer follows at the next frame, at the capped pixel ratio.
                wait_until(lambda: abs(phone.page.eval("Module.canvas.width") - 2 * (r - l)) <= 2, 5,
                           f"the drawing buffer to match a canvas {r - l:.0f} CSS px wide")
        finally:
            phone.page.send("Emulation.setSafeAreaInsetsOverride", insets={})
            phone.page.send("Emulation.setDeviceMetricsOverride", **PHONE)
        wait_until(lambda: phone.page.eval("[Module.canvas.width, Module.canvas.height]") == list(DRAWN), 5,
                   "the canvas to fill the screen again")

    def fonts_hold_every_letter_shown():
        # The page's fonts are cut to a set of letters: every text of every scene, in English
        # and in Turkish, must be drawable with them.
        from fontTools.ttLib import TTFont  # python3-fonttools, which scripts/web.sh installs
        import io
        fresh = Phone(state["base2"], ["--lang=tr-TR", "--accept-lang=tr-TR"])
        missing = {}
        turkish = set()
        try:
            cmaps = {}
            for scene in ("Stackrise", "BlockCutErase", "Numoria", "DrawBoard", "BallCourse"):
                fresh.open(f"?scene={scene}")
                if not cmaps:
                    for face in ("DejaVuSans", "DejaVuSans-Bold"):
                        data = base64.b64decode(fresh.page.eval(
                            f"(() => {{ const b = Module.FS.readFile('/usr/share/fonts/truetype/dejavu/{face}.ttf');"
                            " let s = ''; for (let i = 0; i < b.length; i += 0x8000)"
                            " s += String.fromCharCode.apply(null, b.subarray(i, i + 0x8000)); return btoa(s); })()"))
                        cmaps[face] = set(TTFont(io.BytesIO(data)).getBestCmap())
                for name, t in fresh.dump()["texts"].items():
                    turkish |= set(t["text"]) & set("çğıİöşüÇĞÖŞÜ")
                    for ch in t["text"]:
                        if ch not in "\n\t" and any(ord(ch) not in c for c in cmaps.values()):
                            missing.setdefault(ch, f"{scene}: {name}")
        finally:
            fresh.close()
        if not turkish:
            raise AssertionError("no Turkish text was shown: the check saw only English")
        if missing:
            raise AssertionError("letters the fonts lack: " + ", ".join(f"{c!r} ({w})" for c, w in missing.items()))

    def works_offline():
        phone.page.wait_for("navigator.serviceWorker.controller !== null", 20, "the service worker to take the page")
        phone.page.wait_for("caches.keys().then(k => k.length > 0)", 20, "the offline copy")
        time.sleep(0.5)
        server.shutdown()
        server.server_close()
        try:
            socket.create_connection(("127.0.0.1", server.server_address[1]), timeout=2).close()
            raise AssertionError("the server still takes connections")
        except ConnectionRefusedError:
            pass
        ms = phone.open(reload=True)
        if phone.dump()["scene"] != "Stackrise":
            raise AssertionError("no game after the reload")
        return f"first frame offline {ms:.0f} ms"

    def screenshot_matches_desktop():
        frames = 45
        desktop = os.path.join(args.desktop_build, "stackrise")
        with tempfile.TemporaryDirectory() as tmp:
            shot = os.path.join(tmp, "desktop.png")
            subprocess.run([desktop, "--headless", "--seed", "7", "--frames", str(frames), "--data-dir", tmp,
                            "--width", str(DRAWN[0]), "--height", str(DRAWN[1]), "--screenshot", shot],
                           check=True, env={**os.environ, "LP_NUM_THREADS": "1"}, stdout=subprocess.DEVNULL)
            with open(shot, "rb") as f:
                want = read_png(f.read())
        fresh = Phone(state["base2"])
        try:
            fresh.open(f"?seed=7&step=fixed&frames={frames}")
            fresh.page.wait_for(f"stackrise.dump().frame >= {frames}", 20, f"frame {frames}")
            data = fresh.page.eval("stackrise.screenshot()")
            if not data:
                raise AssertionError("the page drew no screenshot")
            got_png = base64.b64decode(data)
            got = read_png(got_png)
        finally:
            fresh.close()
        share, mean = compare(got, want)
        if share > MAX_DIFFERING or mean > MAX_MEAN:
            out = os.path.join(args.site, "..", "web-test-screenshot.png")
            with open(out, "wb") as f:
                f.write(got_png)
            raise AssertionError(f"{share:.2%} of pixels differ past {PIXEL_THRESHOLD}, mean {mean:.2f} "
                                 f"(limits {MAX_DIFFERING:.1%}, {MAX_MEAN}); the page's is in {out}")
        return f"{share:.3%} of pixels differ, mean {mean:.2f}"

    def touch_targets(scene):
        """Every shown control of a screen is a thumb's size: the screens reached by touch from a
        returning player's home (scene names of the block puzzle's screens), or another game's
        scene by its name."""
        fresh = Phone(state["base2"])
        try:
            if scene not in TARGET_SCENES:
                fresh.open(f"?scene={scene}")
                time.sleep(1.5)
                return fresh.small_targets()
            fresh.open("?seed=7")
            wait_until(lambda: fresh.dump()["texts"].get("tutoTxt", {}).get("shown"), 10, "the tutorial")
            time.sleep(0.5)
            fresh.trace(SQUARE)
            time.sleep(1.0)
            fresh.tap("Starter")
            wait_until(lambda: fresh.dump()["texts"].get("EndlessMode continue", {}).get("shown"), 10,
                       "the home screen with a game to continue")
            time.sleep(1.0)
            if scene == "home":
                return fresh.small_targets()
            fresh.tap("EndlessMode new")
            time.sleep(0.5)
            if scene == "home, new game question":
                return fresh.small_targets()
            fresh.tap("NewGameStart")
            time.sleep(2.5)
            return fresh.small_targets()
        finally:
            fresh.close()

    def signs_in_and_reads_boards_through_fetch():
        services = FakeServices()
        try:
            phone.open("?seed=7&services-server=" + services.url)
            wait_until(lambda: ("POST", "/v1/players", None) in services.seen, 10, "the page to ask for a player")
            wait_until(lambda: phone.dump()["texts"].get("infoTxt", {}).get("text") == "Login Successful", 10,
                       "the status line to read Login Successful")
            phone.tap("PostScoreOnLeaderBoard")
            token = "Bearer " + "ab" * 16 + ":" + "Q" * 43
            wait_until(lambda: ("GET", "/v1/leaderboards/leaderboard_zorvu_classic_leaderboard", token) in services.seen,
                       10, f"the shared board to be read with the token (asked: {services.seen})")
            wait_until(lambda: phone.dump()["texts"].get("shared1 who", {}).get("text") == "2. Me", 10,
                       "the screen to show the shared rows")
        finally:
            services.close()

    def touch_targets_of_every_game():
        scenes = TARGET_SCENES + OTHER_GAMES
        faults = {scene: small for scene in scenes if (small := touch_targets(scene))}
        if faults:
            raise AssertionError(f"under {MIN_TARGET} CSS px: {faults}")

    def read_replay_link(page):
        """The bytes behind the page's download link, as a player saving it gets them."""
        data = page.eval("fetch(document.getElementById('replay-download').href).then(r => r.arrayBuffer()).then(b => {"
                         " const u = new Uint8Array(b); let s = ''; for (let i = 0; i < u.length; i += 0x8000)"
                         " s += String.fromCharCode.apply(null, u.subarray(i, i + 0x8000)); return btoa(s); })",
                         await_promise=True)
        return base64.b64decode(data)

    def offered_download(page):
        """The download link shown after a game, checked to be a thumb's size and over no control."""
        link = page.eval("(() => { const a = document.getElementById('replay-download'); const r = a.getBoundingClientRect();"
                         " const c = Module.canvas.getBoundingClientRect();"
                         " return {hidden: a.hidden, name: a.download, x: r.left - c.left, y: r.top - c.top, w: r.width, h: r.height}; })()")
        if link["hidden"] or not link["name"].endswith(".replay"):
            raise AssertionError(f"no replay offered after the game: {link}")
        if link["w"] < MIN_TARGET or link["h"] < MIN_TARGET:
            raise AssertionError(f"the download link is {link['w']:.0f} x {link['h']:.0f} CSS px")
        for c in page.eval("stackrise.controls()"):
            if (link["x"] < c["x"] + c["w"] and c["x"] < link["x"] + link["w"] and link["y"] < c["y"] + c["h"]
                    and c["y"] < link["y"] + link["h"]):
                raise AssertionError(f"the download link {link} covers the control {c}")
        return link

    def touch_round_replays_on_desktop():
        # The drawing board by touch: a stroke drawn, the shape it makes put down, END ROUND.
        # The replay the page offers, played by the desktop build, ends where the page did.
        fresh = Phone(state["base2"], profile=state.setdefault("replay_profile", tempfile.mkdtemp(prefix="stackrise-replay-")))
        try:
            fresh.open("?scene=DrawBoard&seed=11&step=fixed")
            time.sleep(0.5)
            if fresh.page.eval("document.getElementById('replay-download').hidden") is not True:
                raise AssertionError("a download is offered before any game ended")
            fresh.trace(["(1, 1)", "(2, 1)", "(2, 2)"])
            time.sleep(0.3)
            fresh.trace(["(2, 2)", "(3, 4)"])
            time.sleep(0.3)
            score = fresh.dump()["texts"]
            fresh.tap("EndRound")
            fresh.page.wait_for("stackrise.keptDump() !== null", 10, "the round's replay to be kept")
            want = fresh.page.eval("stackrise.keptDump()")
            link = offered_download(fresh.page)
            data = read_replay_link(fresh.page)
            time.sleep(0.3)  # the last one reaches the browser's storage (for ?replay=last)
        finally:
            fresh.close()
        if want["scene"] != "DrawBoard" or not any(t["text"] for t in score.values()):
            raise AssertionError(f"the page's end state is not the drawing board's: {want['scene']}")
        with tempfile.TemporaryDirectory() as tmp:
            path = os.path.join(tmp, link["name"])
            with open(path, "wb") as f:
                f.write(data)
            out = os.path.join(tmp, "out.json")
            r = subprocess.run([os.path.join(args.desktop_build, "stackrise"), "--replay", path, "--headless", "--dump", out],
                               env={**os.environ, "LP_NUM_THREADS": "1", "SDL_AUDIODRIVER": "dummy"},
                               capture_output=True, text=True, timeout=60)
            if r.returncode != 0:
                raise AssertionError(f"the desktop's --replay exited {r.returncode}: {r.stdout.strip()} {r.stderr.strip()}")
            with open(out) as f:
                got = json.load(f)
        if got != want:
            keys = sorted(k for k in set(got) | set(want) if got.get(k) != want.get(k))
            raise AssertionError(f"the desktop ends in another state; differing: {keys}")
        state["replay_bytes"] = data
        return f"{len(data)} bytes, {r.stdout.strip()}"

    def watch_to_the_end(page):
        """Plays the shown replay at 16x and returns the viewer's end line."""
        x, y = page.point("Replay16x")
        page.touch("touchStart", x, y)
        time.sleep(0.05)
        page.touch("touchEnd")
        wait_until(lambda: not page.dump()["texts"]["ReplayStatus"]["text"].startswith("REPLAY"), 30,
                   "the replay to reach its end")
        return page.dump()["texts"]["ReplayStatus"]["text"]

    def replay_last_plays_in_the_page():
        if "replay_profile" not in state:
            raise AssertionError("needs the round played by touch first")
        fresh = Phone(state["base2"], profile=state["replay_profile"])
        try:
            fresh.open("?replay=last&step=fixed")
            line = watch_to_the_end(fresh)
            if not line.startswith("ENDED AS RECORDED"):
                raise AssertionError(f"the viewer's end line reads {line!r}")
            # LEAVE goes on to a game of the player's own.
            fresh.tap("ReplayLEAVE")
            fresh.page.wait_for("location.search === '' && window.Module && Module.stackriseFirstFrameMs", 20, "the game after LEAVE")
            return line
        finally:
            fresh.close()

    def replay_pick_refuses_then_plays():
        if "replay_bytes" not in state:
            raise AssertionError("needs the round played by touch first")
        good = state["replay_bytes"]
        fresh = Phone(state["base2"])
        tmp = tempfile.mkdtemp(prefix="stackrise-pick-")
        try:
            fresh.page.send("Page.navigate", url=state["base2"] + "/?replay=pick&step=fixed")
            fresh.page.wait_for("(() => { const p = document.getElementById('replay-pick'); return p && !p.hidden; })()", 20,
                                "the file chooser")

            def pick(name, data):
                path = os.path.join(tmp, name)
                with open(path, "wb") as f:
                    f.write(data)
                doc = fresh.page.send("DOM.getDocument")["root"]["nodeId"]
                node = fresh.page.send("DOM.querySelector", nodeId=doc, selector="#replay-pick input")["nodeId"]
                fresh.page.send("DOM.setFileInputFiles", files=[path], nodeId=node)

            damaged = bytearray(good)
            damaged[-3] ^= 0x40
            newer = bytearray(good)
            newer[8:10] = (99).to_bytes(2, "little")
            for name, data, why in (("damaged.replay", bytes(damaged), "checksum"), ("notes.replay", b"hello", "not a replay"),
                                    ("future.replay", bytes(newer), "newer version")):
                pick(name, data)
                fresh.page.wait_for(f"document.getElementById('note').textContent.includes({name!r})", 10, f"the refusal of {name}")
                note = fresh.page.eval("document.getElementById('note').textContent")
                if why not in note or "\n" in note:
                    raise AssertionError(f"{name} was refused with {note!r}")
            pick("round.replay", good)
            fresh.page.wait_for("window.Module && Module.stackriseFirstFrameMs", 20, "the picked replay to play")
            line = watch_to_the_end(fresh)
            if not line.startswith("ENDED AS RECORDED"):
                raise AssertionError(f"the picked replay ended with {line!r}")
            return line
        finally:
            fresh.close()
            shutil.rmtree(tmp, ignore_errors=True)

    def end_screen_replay_plays_in_the_page():
        # The number puzzle's timed game, reached by touch and left to run out (the quickest
        # end of a puzzle with an end screen): REPLAY there plays it in the page, LEAVE returns
        # to the same end screen.
        fresh = Phone(state["base2"])
        try:
            fresh.open("?scene=Numoria&step=fixed")
            for name in ("bButton", "Starter", "MathLevel", "PlayTime"):
                wait_until(lambda: any(c["name"] == name for c in fresh.page.eval("stackrise.controls()")), 10, name)
                time.sleep(0.3)
                fresh.tap(name)
            time.sleep(0.5)
            if any(c["name"] == "ConfirmNewGame" for c in fresh.page.eval("stackrise.controls()")):
                fresh.tap("ConfirmNewGame")
            wait_until(lambda: any(c["name"] == "ReplayLast" for c in fresh.page.eval("stackrise.controls()")), 120,
                       "the timed game's end screen")
            offered_download(fresh.page)
            place = fresh.dump()["texts"]["replayPlace"]["text"]
            if place != "replay: offered as a download":
                raise AssertionError(f"the line under REPLAY reads {place!r}")
            ended = fresh.dump()
            fresh.tap("ReplayLast")
            wait_until(lambda: "ReplayStatus" in fresh.dump()["texts"], 10, "the replay to play")
            line = watch_to_the_end(fresh)
            if not line.startswith("ENDED AS RECORDED") or not line.endswith(f"score {ended['texts']['scoreTxt']['text']}"):
                raise AssertionError(f"the viewer's end line reads {line!r}")
            fresh.tap("ReplayLEAVE")
            wait_until(lambda: "ReplayStatus" not in fresh.dump()["texts"], 10, "the game after LEAVE")
            back = fresh.dump()
            if back["texts"]["EndTxt"] != ended["texts"]["EndTxt"] or back["texts"]["scoreTxt"] != ended["texts"]["scoreTxt"]:
                raise AssertionError(f"after LEAVE the end screen reads {back['texts']['EndTxt']}, {back['texts']['scoreTxt']}")
            return line
        finally:
            fresh.close()

    # The screenshot needs a server of its own: the offline test stops the first one.
    server2 = serve.start(args.site)
    state["base2"] = f"http://127.0.0.1:{server2.server_address[1]}"
    try:
        ok = run([
            ("a cold start shows its first frame", first_frame_cold),
            ("the tutorial square traced by touch scores 4, and sound starts", tutorial_square_by_touch),
            ("a stored preference survives a reload", preference_survives_reload),
            ("a write survives a reload at once, hidden or not", write_survives_an_immediate_reload),
            ("the newer of IndexedDB's and localStorage's copies wins at start", newer_copy_wins_at_start),
            ("hidden, the game holds still and saves", pauses_while_hidden_and_saves),
            ("a cut survives the browser killed half a second later", cut_survives_a_killed_browser),
            ("the canvas follows the phone's rotation", follows_rotation),
            ("the canvas keeps clear of a notch and rounded corners", keeps_clear_of_the_notch),
            (f"every control of every game's screens is at least {MIN_TARGET} CSS px, {MIN_GAP} apart", touch_targets_of_every_game),
            ("the page signs in, and reads the shared boards, through fetch", signs_in_and_reads_boards_through_fetch),
            ("the page starts with the network cut after one visit", works_offline),
            ("the same seed draws what the desktop draws", screenshot_matches_desktop),
            ("the cut fonts hold every letter the scenes show, in English and Turkish", fonts_hold_every_letter_shown),
            ("a round played by touch is offered as a download and replays on the desktop to the same end",
             touch_round_replays_on_desktop),
            ("?replay=last plays the page's last round to its recorded end", replay_last_plays_in_the_page),
            ("?replay=pick refuses a damaged, foreign or newer file with its line and plays a good one", replay_pick_refuses_then_plays),
            ("REPLAY on the number puzzle's end screen plays the game in the page, LEAVE goes back", end_screen_replay_plays_in_the_page),
        ], args.only)
    finally:
        phone.close()
        server2.shutdown()
        if "replay_profile" in state:
            shutil.rmtree(state["replay_profile"], ignore_errors=True)
    sys.exit(0 if ok else 1)


if __name__ == "__main__":
    main()
