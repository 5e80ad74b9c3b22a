"""Figures of the browser build in headless Chromium (a 390 x 844 phone at ratio 3), beside an
empty WebGL2 page in the same run: first frame cold (a fresh profile each time) and on reload
(cached), the gzipped transfer, main-thread CPU per frame while a trace plays against the
desktop build's, and values lost over reloads and browser kills right after a
write or a cut (--saves-only: just those). Prints one table.

    python3 bench/tools/web_bench.py --site build-web/site --desktop-build build [--quick]"""
import argparse
import os
import shutil
import resource
import statistics
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "tests", "web"))
import cdp  # noqa: E402
import serve  # noqa: E402
from run_web_tests import HIDE, PHONE, Phone  # noqa: E402

EMPTY_PAGE = """<!doctype html><meta name="viewport" content="width=device-width, initial-scale=1">
<style>html,body{margin:0;height:100%}canvas{width:100%;height:100%;display:block}</style>
<canvas id="c"></canvas><script>
const c = document.getElementById("c");
c.width = Math.round(c.clientWidth * Math.min(devicePixelRatio, 2));
c.height = Math.round(c.clientHeight * Math.min(devicePixelRatio, 2));
const gl = c.getContext("webgl2");
requestAnimationFrame(() => { gl.clearColor(0.1, 0.1, 0.15, 1); gl.clear(gl.COLOR_BUFFER_BIT);
  window.firstFrameMs = performance.now(); });
</script>"""


def first_frames(base, path, expr, runs):
    """Median first frame of a cold start (fresh profile) and of a reload (same profile)."""
    cold, warm = [], []
    for _ in range(runs):
        page = cdp.Page()
        try:
            page.send("Runtime.enable")
            page.send("Page.enable")
            page.send("Emulation.setDeviceMetricsOverride", **PHONE)
            page.send("Page.navigate", url=base + path)
            cold.append(page.wait_for(expr, 20))
            page.send("Page.reload")
            time.sleep(0.1)
            warm.append(page.wait_for(expr, 20))
        finally:
            page.close()
    return statistics.median(cold), statistics.median(warm)


def browser_cpu_per_frame(base, seconds):
    phone = Phone(base)
    try:
        phone.page.send("Performance.enable")
        phone.open("?seed=7")
        time.sleep(1.5)

        def sample():
            m = {x["name"]: x["value"] for x in phone.page.send("Performance.getMetrics")["metrics"]}
            return m["TaskDuration"], phone.dump()["frame"], phone.page.eval("Module.stackriseFrameWorkMs || 0")

        t0, f0, w0 = sample()
        end = time.time() + seconds
        while time.time() < end:
            try:  # the square, wherever the board still has one to trace
                phone.trace(["(0, 0)", "(1, 0)", "(1, 1)", "(0, 1)"])
            except AssertionError:
                pass
            time.sleep(1.0)
        t1, f1, w1 = sample()
        frames = max(1, f1 - f0)
        return (w1 - w0) / frames, (t1 - t0) * 1000 / frames, f1 - f0
    finally:
        phone.close()


def desktop_cpu_per_frame(desktop, frames):
    """The desktop build's CPU per frame over the same trace, headless (engine only) and drawing
    every frame offscreen (engine and llvmpipe, one core), start-up taken off by a zero run."""
    script = "wait-seconds 1.5\n" + ("down \"(0, 0)\"\nmove \"(1, 0)\"\nmove \"(1, 1)\"\nmove \"(0, 1)\"\nup\nwait 30\n" * 40)
    results = {}
    with tempfile.TemporaryDirectory() as tmp:
        path = os.path.join(tmp, "trace.txt")
        with open(path, "w") as f:
            f.write(script)

        def cpu(args):
            before = resource.getrusage(resource.RUSAGE_CHILDREN)
            subprocess.run([desktop, "--headless", "--seed", "7", "--data-dir", tmp, *args], check=True,
                           stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, env={**os.environ, "LP_NUM_THREADS": "1"})
            after = resource.getrusage(resource.RUSAGE_CHILDREN)
            return (after.ru_utime - before.ru_utime) + (after.ru_stime - before.ru_stime)

        base = cpu(["--frames", "1"])
        results["headless"] = (cpu(["--frames", str(frames), "--script", path]) - base) * 1000 / frames
        # In a window it draws every frame too, here with the software rasteriser on one core
        # (the browser's drawing happens in its GPU process, outside the page's figure).
        if shutil.which("xvfb-run"):
            def window(n):
                before = resource.getrusage(resource.RUSAGE_CHILDREN)
                subprocess.run(["xvfb-run", "-a", "-s", "-screen 0 1280x1024x24", desktop, "--seed", "7", "--data-dir", tmp,
                                "--frames", str(n), "--script", path], check=True, stdout=subprocess.DEVNULL,
                               stderr=subprocess.DEVNULL, env={**os.environ, "LP_NUM_THREADS": "1", "SDL_AUDIODRIVER": "dummy"})
                after = resource.getrusage(resource.RUSAGE_CHILDREN)
                return (after.ru_utime - before.ru_utime) + (after.ru_stime - before.ru_stime)
            n = min(frames, 300)
            results["window"] = (window(n) - window(1)) * 1000 / (n - 1)
    return results


def lost_over_reloads(base, reloads, wait, hide=False):
    """Values lost over reloads `wait` seconds after a write (after hiding the page first, as a
    phone does when the player switches away and the system reloads it)."""
    phone = Phone(base)
    lost = 0
    try:
        phone.open("?seed=7")
        for i in range(1, reloads + 1):
            if not phone.page.eval(f"stackrise.setInt('DiaCount', {i})"):
                raise RuntimeError("the page took no write")
            if hide:
                phone.page.eval(HIDE)
            time.sleep(wait)
            phone.open(reload=True)
            lost += phone.dump()["prefs"].get("DiaCount") != i
    finally:
        phone.close()
    return lost


def lost_over_kills(base, trials, wait):
    """Values lost when the whole browser is killed `wait` seconds after a write and started
    again on the same profile: each start reads the last trial's value, then writes its own."""
    profile = tempfile.mkdtemp(prefix="stackrise-kill-")
    lost = 0
    try:
        for i in range(1, trials + 2):
            phone = Phone(base, profile=profile)
            try:
                phone.open("?seed=7")
                if i > 1:
                    lost += phone.dump()["prefs"].get("DiaCount") != i - 1
                if i > trials:
                    break
                if not phone.page.eval(f"stackrise.setInt('DiaCount', {i})"):
                    raise RuntimeError("the page took no write")
                time.sleep(wait)
                phone.page.kill()
            finally:
                phone.close()
    finally:
        shutil.rmtree(profile, ignore_errors=True)
    return lost


def continues_lost_over_kills(base, trials, wait):
    """Games in progress lost when the browser is killed `wait` seconds after the finger lifts
    from the first cut (the tutorial's square, on a fresh profile each time): lost when the
    restarted home screen offers no CONTINUE for the rising mode."""
    from run_web_tests import SQUARE, wait_until
    lost = 0
    for _ in range(trials):
        profile = tempfile.mkdtemp(prefix="stackrise-kill-")
        try:
            phone = Phone(base, profile=profile)
            try:
                phone.open("?seed=7")
                wait_until(lambda: phone.dump()["texts"].get("tutoTxt", {}).get("shown"), 10, "the tutorial")
                time.sleep(0.5)
                phone.trace(SQUARE)
                time.sleep(wait)
                phone.page.kill()
            finally:
                phone.close()
            phone = Phone(base, profile=profile)
            try:
                phone.open("?seed=7")
                time.sleep(0.5)
                line = phone.dump()["texts"].get("EndlessMode continue", {})
                lost += not (line.get("shown") and line.get("text", "").startswith("CONTINUE"))
            finally:
                phone.close()
        finally:
            shutil.rmtree(profile, ignore_errors=True)
    return lost


def write_cost(base, writes):
    """Median main-thread time of one stored value: the SQLite write in memory and handing the
    changed file to localStorage and to an IndexedDB transaction."""
    phone = Phone(base)
    try:
        phone.open("?seed=7")
        times = [phone.page.eval(f"(() => {{ const t0 = performance.now(); stackrise.setInt('DiaCount', {i});"
                                 " Module.stackriseStorage.flush(); return performance.now() - t0; })()")
                 for i in range(writes)]
    finally:
        phone.close()
    return statistics.median(times)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--site", required=True)
    parser.add_argument("--desktop-build", required=True)
    parser.add_argument("--quick", action="store_true")
    parser.add_argument("--saves-only", action="store_true", help="only the figures of writes that must survive")
    args = parser.parse_args()
    runs, reloads, seconds, kills = (3, 20, 4, 10) if args.quick else (7, 100, 10, 50)

    server = serve.start(args.site)
    base = f"http://127.0.0.1:{server.server_address[1]}"
    saves = [
        ("a write, reload 100 ms later", lost_over_reloads(base, reloads, 0.1), reloads),
        ("a write, reload 30 ms later", lost_over_reloads(base, kills, 0.03), kills),
        ("a write, page hidden, reload at once", lost_over_reloads(base, kills, 0.0, hide=True), kills),
        ("a write, browser killed 100 ms later", lost_over_kills(base, kills, 0.1), kills),
        ("a write, browser killed 30 ms later", lost_over_kills(base, kills, 0.03), kills),
        ("a cut, browser killed 0.5 s after the lift", continues_lost_over_kills(base, kills, 0.5), kills),
    ]
    save_rows = [(name, f"{lost} lost of {n}", "", "0 lost", lost == 0) for name, lost, n in saves]
    cost = write_cost(base, kills)
    save_rows.append(("a stored write, on the page's thread", f"{cost:.2f} ms", "", "<= 2 ms", cost <= 2))
    if args.saves_only:
        for name, value, _, target, met in save_rows:
            print(f"{name:44} {value:>16}  {target:10} {'yes' if met else 'no'}")
        server.shutdown()
        return
    empty_dir = tempfile.mkdtemp(prefix="stackrise-empty-")
    with open(os.path.join(empty_dir, "index.html"), "w") as f:
        f.write(EMPTY_PAGE)
    empty_server = serve.start(empty_dir)
    empty_base = f"http://127.0.0.1:{empty_server.server_address[1]}"

    game_cold, game_warm = first_frames(base, "/?seed=7", "window.Module && Module.stackriseFirstFrameMs", runs)
    empty_cold, empty_warm = first_frames(empty_base, "/", "window.firstFrameMs", runs)
    gz = sum(os.path.getsize(os.path.join(args.site, f + ".gz")) if os.path.exists(os.path.join(args.site, f + ".gz"))
             else len(subprocess.run(["gzip", "-9", "-c", os.path.join(args.site, f)], capture_output=True).stdout)
             for f in ("stackrise.wasm", "stackrise.js", "stackrise.data"))
    web_cpu, web_task, web_frames = browser_cpu_per_frame(base, seconds)
    desk = desktop_cpu_per_frame(os.path.join(args.desktop_build, "stackrise"), 1200 if not args.quick else 450)

    rows = [
        ("first frame, cold (median of %d)" % runs, f"{game_cold:.0f} ms", f"empty WebGL2 page {empty_cold:.0f} ms",
         "<= 600 ms and <= 2 x empty", game_cold <= 600 and game_cold <= 2 * empty_cold),
        ("first frame, cold, under 1 s", f"{game_cold:.0f} ms", "", "< 1000 ms", game_cold < 1000),
        ("first frame, reload (cached)", f"{game_warm:.0f} ms", f"empty WebGL2 page {empty_warm:.0f} ms", "<= 300 ms",
         game_warm <= 300),
        ("transfer, gzipped (wasm + js + data)", f"{gz / 1e6:.2f} MB", "", "<= 1.5 MB", gz <= 1.5e6),
        ("CPU per frame while a trace plays", f"{web_cpu:.2f} ms",
         f"desktop window {desk['window']:.2f} ms" if "window" in desk else "desktop window: no xvfb-run",
         "<= 1.5 x desktop", "window" in desk and web_cpu <= 1.5 * desk["window"]),
        ("  the same, engine only", "", f"desktop headless {desk['headless']:.3f} ms", "", True),
        *save_rows,
    ]
    print(f"{'figure':40} {'browser':>16}  {'beside':34} {'target':28} met")
    for name, value, beside, target, met in rows:
        print(f"{name:40} {value:>16}  {beside:34} {target:28} {'yes' if met else 'no'}")
    print(f"(browser CPU: the frame callback's time over {web_frames} frames, WebGL drawn by the GPU process; all"
          f" of the page's main-thread tasks, the test driver's included: {web_task:.2f} ms a frame;"
          " desktop: the same trace in a window under Xvfb (process and X server, llvmpipe on one core) and headless)")
    server.shutdown()
    empty_server.shutdown()


if __name__ == "__main__":
    main()
