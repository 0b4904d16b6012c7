#!/usr/bin/python3
"""Renders every image and font sheet of MERIWEN from the drawing code in art/.

Usage: make.py ASSETS_DIR WORK_DIR [NAME ...]
  ASSETS_DIR  where the shipped files go (assets/)
  WORK_DIR    scratch space: the SVG sources it writes and the contact sheet
  NAME        only these images (for quick looks while drawing); no fonts, no sheet

Each image is written from one SVG at its 1x size and as NAME@2x at exactly twice the
pixels. PNGs and JPEGs are stripped of dates and metadata so the output is the same
byte for byte on every run.
"""

import concurrent.futures
import os
import shutil
import subprocess
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "art"))

import catalogue  # noqa: E402
import common  # noqa: E402

CONVERT = "/usr/bin/convert"
JPEG_QUALITY = "85"


def run(cmd):
    res = subprocess.run(cmd, capture_output=True, text=True)
    if res.returncode != 0:
        raise RuntimeError("%s failed:\n%s" % (" ".join(cmd), res.stderr))


def render(job):
    """Renders one SVG to one output file at the given pixel size."""
    svg, out, w, h, tmp = job
    raw = tmp + ".raw.png"
    run(["rsvg-convert", "-w", str(w), "-h", str(h), "-f", "png", "-o", raw, svg])
    if out.endswith(".jpg"):
        run([CONVERT, raw, "-background", "white", "-alpha", "remove", "-strip",
             "-sampling-factor", "4:2:0", "-interlace", "none", "-quality", JPEG_QUALITY, out])
    else:
        run([CONVERT, raw, "-strip", "-define", "png:exclude-chunks=date,time",
             "-define", "png:compression-level=9", "PNG32:" + out])
    os.remove(raw)
    return out


def write_svgs(entries, svgdir):
    jobs = []
    for e in entries:
        doc = common.Doc()
        body = e.draw(doc)
        path = os.path.join(svgdir, e.name.rsplit(".", 1)[0] + ".svg")
        with open(path, "w", encoding="utf-8") as fh:
            fh.write(doc.svg(body, e.vw, e.vh, e.w, e.h))
        jobs.append((e, path))
    return jobs


def write_howto_texts(assets):
    """The how-to pages' texts, which the game draws over the page pictures."""
    import json
    import pages  # noqa: E402
    t = pages.texts()
    with open(os.path.join(assets, "howto.json"), "w", encoding="utf-8") as fh:
        # One line of text per line of the file, so a change reads well in a diff.
        fh.write('{"ascent": %s, "ink": %s, "pages": [\n' % (t["ascent"], json.dumps(t["ink"])))
        fh.write(",\n".join(" [\n" + ",\n".join("  " + json.dumps(ln, sort_keys=True)
                                                  for ln in page) + "\n ]"
                            for page in t["pages"]))
        fh.write("\n]}\n")


def main(argv):
    if len(argv) < 3:
        print(__doc__)
        return 2
    assets, work = argv[1], argv[2]
    only = set(argv[3:])
    svgdir = os.path.join(work, "svg")
    tmpdir = os.path.join(work, "tmp")
    for d in (assets, svgdir, tmpdir):
        os.makedirs(d, exist_ok=True)
    entries = [e for e in catalogue.entries() if not only or e.name in only]
    if only and not entries:
        print("no such image: %s" % " ".join(sorted(only)))
        return 2
    jobs = []
    for e, svg in write_svgs(entries, svgdir):
        stem, ext = e.name.rsplit(".", 1)
        for scale, suffix in ((1, ""), (2, "@2x")):
            out = os.path.join(assets, "%s%s.%s" % (stem, suffix, ext))
            jobs.append((svg, out, e.w * scale, e.h * scale,
                         os.path.join(tmpdir, "%s%s" % (stem, suffix))))
    workers = max(1, min(16, os.cpu_count() or 2))
    with concurrent.futures.ThreadPoolExecutor(workers) as pool:
        for _ in pool.map(render, jobs):
            pass
    print("rendered %d images (%d files)" % (len(entries), len(jobs)))
    if any(e.name.startswith("inspage") for e in entries):
        write_howto_texts(assets)
    if only:
        return 0

    import fonts  # noqa: E402  (needs PIL; only for the full build)
    fonts.build_all(assets)
    print("built the two glyph sheets")
    fontdir = os.path.join(assets, "fonts")
    os.makedirs(fontdir, exist_ok=True)
    shutil.copyfile(fonts.SYSTEM_FONT, os.path.join(fontdir, "systemfont.ttf"))
    with open(os.path.join(fontdir, "OFL.txt"), "wb") as fh:
        fh.write(fonts.system_font_license())

    import contact  # noqa: E402
    sheet = os.path.join(work, "contact_sheet.png")
    contact.build(assets, [e.name for e in catalogue.entries()], sheet)
    print("contact sheet: %s" % sheet)
    shutil.rmtree(tmpdir, ignore_errors=True)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
