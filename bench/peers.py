#!/usr/bin/env python3
"""Runs each Velto benchmark beside the peer command that does the same work on the
same pixels and prints the ratio (above 1: Velto is faster).

    bench/peers.py [build folder, default build-release] [rounds, default 5] [rows containing this text]

The benchmarks must be built (Release, -DVELTO_BENCH=ON). Single-thread rows run
Velto's benchmark with its row bands held to one thread (VELTO_BENCH_THREADS=1) and
take its CPU time per iteration in process; a peer's time is the CPU time of its
process (user and system, children included) with the CPU time of the same command
doing no work subtracted, so reading the files and starting the process do not count.
Multi-threaded rows ("all cores") are timed by the wall clock on both sides: Velto's
benchmark's real time with every thread, the peer's elapsed time. Rounds alternate
Velto and peer; the median of the rounds is printed. Run on an otherwise idle
machine, or read the load printed first.
"""

import json
import os
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

BUILD = sys.argv[1] if len(sys.argv) > 1 else "build-release"
ROUNDS = int(sys.argv[2]) if len(sys.argv) > 2 else 5
ONLY = sys.argv[3] if len(sys.argv) > 3 else ""
WORK = os.path.join(tempfile.gettempdir(), "velto-peers")
TMP = tempfile.gettempdir()


def velto(program, name, real=False, threads=None):
    """Seconds per iteration of one benchmark: on one thread its CPU time, or with every
    thread (or the given number) its real time."""
    if threads is None:
        threads = 0 if real else 1
    env = dict(os.environ, VELTO_BENCH_THREADS=str(threads))
    out = subprocess.run(
        [os.path.join(BUILD, "bench", program), "--benchmark_filter=^" + name + "$", "--benchmark_format=json",
         "--benchmark_min_time=0.2"],
        check=True, capture_output=True, text=True, env=env).stdout
    runs = [b for b in json.loads(out)["benchmarks"] if b.get("run_type", "iteration") == "iteration"]
    if not runs or runs[0].get("error_occurred"):
        raise RuntimeError(program + " " + name + ": no result")
    unit = {"ns": 1e-9, "us": 1e-6, "ms": 1e-3, "s": 1.0}[runs[0]["time_unit"]]
    return runs[0]["real_time" if real else "cpu_time"] * unit


def process_time(command, wall=False, env=None, must_succeed=True):
    start = time.perf_counter()
    child = subprocess.Popen(command, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, env=env)
    _, status, usage = os.wait4(child.pid, 0)
    elapsed = time.perf_counter() - start
    if must_succeed and os.waitstatus_to_exitcode(status) != 0:
        raise RuntimeError("failed: " + " ".join(command))
    return elapsed if wall else usage.ru_utime + usage.ru_stime


def peer(command, baseline, wall=False, env=None):
    """The command's time less its baseline's: the work alone. The baseline may end in a
    usage message (png2icns has no way to start and do nothing)."""
    return max(process_time(command, wall, env) - process_time(baseline, wall, env, must_succeed=False), 1e-6)


def blur_geometry(radius):
    """The window of the tent of this radius and the standard deviation of its weights."""
    return "%dx%.3f" % (radius, (radius + 1) / 6 ** 0.5)


def magick(arguments, threads):
    limit = ["-limit", "thread", str(threads)] if threads else []
    return ["convert"] + limit + arguments


def fixtures():
    os.makedirs(WORK, exist_ok=True)
    below = os.path.join(WORK, "below.png")
    layer = os.path.join(WORK, "layer.png")
    if not os.path.exists(below):
        subprocess.run(["convert", "-size", "1024x1024", "xc:", "+noise", "Random", "-alpha", "off", below], check=True)
        subprocess.run(["convert", "-size", "1024x1024", "xc:", "+noise", "Random", "-channel", "A", "+noise",
                        "Random", "+channel", layer], check=True)
    return below, layer


# Velto blend mode numbers and ImageMagick's compose operators for the same rule.
BLENDS = [(1, "Multiply"), (3, "ColorBurn"), (4, "ColorDodge"), (7, "Overlay"), (8, "Difference"),
          (10, "Lighten"), (11, "Darken"), (12, "Screen"), (13, "Exclusion"), (14, "Hue"), (15, "Saturate"),
          (16, "Colorize"), (17, "Luminize"), (18, "SoftLight"), (19, "HardLight"), (20, "PinLight")]


def cases():
    below, layer = fixtures()
    threads = os.cpu_count()
    for mode, op in BLENDS:
        work = [below, layer, "-compose", op, "-composite", "null:"]
        base = [below, layer, "null:"]
        yield ("blend %s 1024²" % op, lambda m=mode: velto("BlendBench", "BM_LayerBlend/%d" % m),
               lambda w=work, b=base: peer(magick(w, 1), magick(b, 1)))
        yield ("blend %s 1024², all cores" % op, lambda m=mode: velto("BlendBench", "BM_LayerBlend/%d" % m, True),
               lambda w=work, b=base: peer(magick(w, 0), magick(b, 0), wall=True))
    for radius in (10, 50, 100):
        # ImageMagick's separable Gaussian over the same window, of the tent's spread.
        work = [below, "-blur", blur_geometry(radius), "null:"]
        yield ("gaussian blur r=%d 1024²" % radius,
               lambda r=radius: velto("GaussBlurBench", "BM_GBlur/Opaque/%d" % r),
               lambda w=work: peer(magick(w, 1), magick([below, "null:"], 1)))
        yield ("gaussian blur r=%d 1024², all cores" % radius,
               lambda r=radius: velto("GaussBlurBench", "BM_GBlur/Opaque/%d" % r, True),
               lambda w=work: peer(magick(w, 0), magick([below, "null:"], 0), wall=True))
        yield ("gaussian blur r=%d translucent 1024²" % radius,
               lambda r=radius: velto("GaussBlurBench", "BM_GBlur/AnyAlpha/%d" % r),
               lambda w=[layer, "-blur", blur_geometry(radius), "null:"]: peer(magick(w, 1),
                                                                                  magick([layer, "null:"], 1)))
    kernel = [below, "-morphology", "Convolve", "5x5:" + ",".join(["1"] * 25), "null:"]
    yield ("5x5 kernel 1024²", lambda: velto("FilterBench", "BM_Kernel5x5/SceneOpaque"),
           lambda: peer(magick(kernel, 1), magick([below, "null:"], 1)))
    yield ("5x5 kernel 1024², all cores", lambda: velto("FilterBench", "BM_Kernel5x5/SceneOpaque", True),
           lambda: peer(magick(kernel, 0), magick([below, "null:"], 0), wall=True))

    # Thread scaling: Velto on one thread against Velto on eight, both by the wall clock
    # (the "peer" column is the single-thread run).
    for label, program, name in (("gaussian blur r=10", "GaussBlurBench", "BM_GBlur/Opaque/10"),
                                 ("5x5 kernel", "FilterBench", "BM_Kernel5x5/SceneOpaque")):
        yield ("%s 1024², 8 threads vs 1" % label, lambda p=program, n=name: velto(p, n, True, 8),
               lambda p=program, n=name: velto(p, n, True, 1))

    # The icon benchmarks leave their file in the temporary folder; the peers get its frames.
    ico = os.path.join(TMP, "bench-icon.ico")
    velto("IcoBench", "BM_IcoLoad9Frames")
    frames = os.path.join(WORK, "frames")
    shutil.rmtree(frames, ignore_errors=True)
    os.makedirs(frames)
    subprocess.run(["icotool", "-x", "-o", frames, ico], check=True)
    pngs = sorted(os.path.join(frames, f) for f in os.listdir(frames))
    yield ("ICO load, 9 frames", lambda: velto("IcoBench", "BM_IcoLoad9Frames"),
           lambda: peer(magick([ico, "null:"], 1), magick(["xc:", "null:"], 1)))
    out = os.path.join(WORK, "peer.ico")
    raw = []
    for png in pngs:
        raw += ["-r", png] if "256x256" in png else [png]
    # icotool stores the given 256-pixel PNG as it is; so does the icon document for a
    # frame whose pixels are unchanged since it was read. Frames with new pixels are
    # encoded, which icotool never does: that row is Velto's cost beside the same run.
    icotool = lambda: peer(["icotool", "-c", "-o", out] + raw, ["icotool", "--version"])
    yield ("ICO save, 9 frames, 256² PNG as read", lambda: velto("IcoBench", "BM_IcoDocumentLoadSave9Frames/1"),
           icotool)
    yield ("ICO save, 9 frames, 256² PNG encoded", lambda: velto("IcoBench", "BM_IcoSave9Frames"), icotool)

    # The Apple icon benchmark leaves its full set (16 to 1024 pixels); icns2png reads
    # that very file, and png2icns builds a set of its own from the frames it holds.
    icns = os.path.join(TMP, "bench-set.icns")
    velto("IcnsBench", "BM_IcnsLoadFullSet")
    set_frames = os.path.join(WORK, "set-frames")
    shutil.rmtree(set_frames, ignore_errors=True)
    os.makedirs(set_frames)
    subprocess.run(["icns2png", "-x", "-o", set_frames, icns], check=True, capture_output=True)
    set_pngs = sorted((os.path.join(set_frames, f) for f in os.listdir(set_frames) if "_mask" not in f),
                      key=lambda f: -os.path.getsize(f))
    # One frame of each size, the 32-bit one where a size also has a mask.
    by_size = {}
    for png in set_pngs:
        size = [part for part in os.path.basename(png)[:-4].split("_") if "x" in part][-1]
        by_size.setdefault(size, png)
    set_pngs = sorted(by_size.values())
    yield ("ICNS save, %d sizes (png2icns)" % len(set_pngs), lambda: velto("IcnsBench", "BM_IcnsSaveFullSet"),
           lambda: peer(["png2icns", os.path.join(WORK, "peer.icns")] + set_pngs, ["png2icns"]))
    yield ("ICNS load, same file (icns2png -x)", lambda: velto("IcnsBench", "BM_IcnsLoadFullSet"),
           lambda: peer(["icns2png", "-x", "-o", WORK, icns], ["icns2png", "-l", icns]))

    # Both sides write every group into a folder made fresh for the run.
    for groups in (180, 1000):
        velto("ExtractBench", "BM_ListGroups/180")
        velto("ExtractBench", "BM_ListAndExtractAll/%d" % groups)
        dll = os.path.join(TMP, "velto-extract-bench", "library%d.dll" % groups)
        out_dir = os.path.join(WORK, "wrestool")
        fresh = "rm -rf {o} && mkdir -p {o}".format(o=out_dir)
        yield ("extract %d groups, wall time" % groups,
               lambda g=groups: velto("ExtractBench", "BM_ListAndExtractAll/%d" % g, True),
               lambda d=dll, f=fresh: peer(["sh", "-c", f + " && wrestool -x -t 14 -o " + out_dir + " " + d],
                                           ["sh", "-c", f], wall=True))

    jpeg = os.path.join(TMP, "velto-import-bench", "photo-4000x3000.jpg")
    velto("ImportBench", "ImportJpegFittedTo256")
    yield ("JPEG 4000x3000 fitted to 256²", lambda: velto("ImportBench", "ImportJpegFittedTo256"),
           lambda: peer(magick([jpeg, "-resize", "256x256", "null:"], 1), magick(["xc:", "null:"], 1)))


    # The list fillers by the wall clock, every core on both sides: the resource filler
    # to its last thumbnail beside wrestool and icotool writing every group's icon and
    # images; the explorer filler to its end beside mogrify making the thumbnails of the
    # same pictures.
    filler = os.path.join(TMP, "velto-filler-bench")
    velto("ListFillerBench", "BM_ResourceFiller/180/iterations:3/manual_time", True)
    groups = os.path.join(WORK, "groups")
    images = os.path.join(WORK, "group-images")
    unpack = ("rm -rf {g} {i} && mkdir -p {g} {i} && wrestool -x --type=14 -o {g} {lib} && icotool -x -o {i} {g}/*"
              .format(g=groups, i=images, lib=os.path.join(filler, "library180.dll")))
    yield ("resource filler, 180 groups, to the last picture",
           lambda: velto("ListFillerBench", "BM_ResourceFiller/180/iterations:3/manual_time", True),
           lambda: peer(["sh", "-c", unpack], ["true"], wall=True))
    velto("ListFillerBench", "BM_ExplorerFiller/0/iterations:2/manual_time", True)
    explorer = os.path.join(filler, "explorer")
    pictures = sorted(os.path.join(explorer, f) for f in os.listdir(explorer) if f.startswith("picture"))
    thumbs = os.path.join(WORK, "thumbs")
    os.makedirs(thumbs, exist_ok=True)
    yield ("explorer filler, 2,300 files, to the end",
           lambda: velto("ListFillerBench", "BM_ExplorerFiller/0/iterations:2/manual_time", True),
           lambda: peer(["mogrify", "-path", thumbs, "-thumbnail", "75x75"] + pictures, ["true"], wall=True))


def main():
    print("load average %.1f %.1f %.1f on %d cores, %d rounds" % (os.getloadavg() + (os.cpu_count(), ROUNDS)))
    print("%-44s %10s %10s %7s" % ("work", "velto ms", "peer ms", "ratio"))
    for name, ours, theirs in cases():
        if ONLY not in name:
            continue
        v, p = [], []
        try:
            for _ in range(ROUNDS):
                v.append(ours())
                p.append(theirs())
        except (RuntimeError, subprocess.CalledProcessError, OSError) as error:
            print("%-44s %s" % (name, error))
            continue
        mv, mp = statistics.median(v), statistics.median(p)
        print("%-44s %10.2f %10.2f %7.2f" % (name, mv * 1e3, mp * 1e3, mp / mv), flush=True)


if __name__ == "__main__":
    main()
