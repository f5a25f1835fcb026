#!/usr/bin/python3
"""Makes the pictures of the start windows: the About banners (PNG, rendered
from their SVG with rsvg-convert), the welcome banners (SVG) and the task
window's title bar and logo (SVG), and writes Resources/Logo.qrc. See
README.md.
"""

import os
import subprocess
import sys
import tempfile

ROOT = os.path.abspath(os.path.join(os.path.dirname(__file__), "..", ".."))
EDITION = "Tonvia"
FONT = "DejaVu Sans"
SUBTITLES = {"eng": "Music notation scanning and editing", "ger": "Noten scannen, erkennen und bearbeiten"}
WELCOME = {"eng": "Scan, play and edit your sheet music", "ger": "Noten scannen, abspielen und bearbeiten"}


def staff(x0, y0, width, gap, colour, opacity):
    lines = "".join(f'<line x1="{x0}" y1="{y0 + i * gap}" x2="{x0 + width}" y2="{y0 + i * gap}"/>' for i in range(5))
    return f'<g stroke="{colour}" stroke-width="1.5" opacity="{opacity}">{lines}</g>'


def notes(x0, y0, gap, colour):
    out = []
    for i, step in enumerate([4, 2, 3, 1, 0, 2, 4, 3]):
        x = x0 + i * 46
        y = y0 + step * gap / 2
        out.append(f'<ellipse cx="{x}" cy="{y}" rx="{gap * 0.62:.1f}" ry="{gap * 0.45:.1f}" '
                   f'transform="rotate(-20 {x} {y})" fill="{colour}"/>')
        out.append(f'<line x1="{x + gap * 0.55:.1f}" y1="{y}" x2="{x + gap * 0.55:.1f}" y2="{y - 3.2 * gap:.1f}" '
                   f'stroke="{colour}" stroke-width="2"/>')
    return "".join(out)


def banner(width, height, title, subtitle):
    return f'''<svg xmlns="http://www.w3.org/2000/svg" width="{width}" height="{height}" viewBox="0 0 {width} {height}">
<defs><linearGradient id="sky" x1="0" y1="0" x2="1" y2="1">
<stop offset="0" stop-color="#0b2a5c"/><stop offset="1" stop-color="#1d4f9c"/></linearGradient></defs>
<rect width="{width}" height="{height}" fill="url(#sky)"/>
{staff(0, height * 0.58, width, 14, "#ffffff", 0.25)}
{notes(width * 0.52, height * 0.58, 14, "#ffffff")}
<text x="36" y="{height * 0.36:.0f}" font-family="{FONT}" font-weight="bold" font-size="{height * 0.17:.0f}" fill="#ffffff">{title}</text>
<text x="38" y="{height * 0.48:.0f}" font-family="{FONT}" font-size="{height * 0.06:.0f}" fill="#dbe6f5">{subtitle}</text>
</svg>
'''


def title_bar(width, height):
    return f'''<svg xmlns="http://www.w3.org/2000/svg" width="{width}" height="{height}" viewBox="0 0 {width} {height}" preserveAspectRatio="none">
<defs><linearGradient id="bar" x1="0" y1="0" x2="0" y2="1">
<stop offset="0" stop-color="#1d4f9c"/><stop offset="1" stop-color="#0b2a5c"/></linearGradient></defs>
<rect width="{width}" height="{height}" fill="url(#bar)"/>
{staff(0, height * 0.35, width, 9, "#ffffff", 0.15)}
</svg>
'''


def logo(width, height):
    return f'''<svg xmlns="http://www.w3.org/2000/svg" width="{width}" height="{height}" viewBox="0 0 {width} {height}">
<text x="{width - 8}" y="{height * 0.62:.0f}" text-anchor="end" font-family="{FONT}" font-weight="bold" font-size="{height * 0.42:.0f}" fill="#ffffff">Tonvia 64</text>
</svg>
'''


def write(path, text):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "w", encoding="utf-8") as out:
        out.write(text)


def main():
    out = sys.argv[1] if len(sys.argv) > 1 else os.path.join(ROOT, "Resources")
    files = []
    with tempfile.TemporaryDirectory() as tmp:
        for code in ("eng", "ger"):
            svg = os.path.join(tmp, f"about_{code}.svg")
            write(svg, banner(600, 300, "Tonvia 64", SUBTITLES[code]))
            name = f"logo/TV64_{EDITION}_banner_{code}.png"
            subprocess.run(["rsvg-convert", "-o", os.path.join(out, name), svg], check=True)
            files.append(name)
            name = f"logo/TV64_{EDITION}_Welcome_Banner_{code}.svg"
            write(os.path.join(out, name), banner(580, 220, "Tonvia 64", WELCOME[code]))
            files.append(name)
    for name, text in (("icons/task_window/TaskWindowTitleBar.svg", title_bar(658, 110)),
                       ("icons/task_window/TaskWindowLogo.svg", logo(220, 60))):
        write(os.path.join(out, name), text)
        files.append(name)
    entries = "".join(f"    <file>{name}</file>\n" for name in files)
    write(os.path.join(out, "Logo.qrc"), f'<!DOCTYPE RCC>\n<RCC version="1.0">\n<qresource prefix="/">\n{entries}</qresource>\n</RCC>\n')


if __name__ == "__main__":
    main()
