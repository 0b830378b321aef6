#!/usr/bin/env python3
"""Writes the SVG sources of every bundled skin into themes/src/<Name>/.

Each skin is described by a function below; build.sh renders the result.
Needles are drawn pointing up with the pivot at an exact point; the pivot
goes to themes/src/<Name>/parts.txt, from which build.sh writes setting.xml.

Coordinates are continuous: pixel (i, j) covers [i, i+1) x [j, j+1), so a
pivot of (6, 60) is the corner shared by four pixels, and an image twice as
wide as the pivot's x is symmetric about it.
"""

import math
import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))


def f(v):
    # Fixed precision keeps the output byte-identical between runs.
    s = "%.3f" % v
    s = s.rstrip("0").rstrip(".")
    return "0" if s in ("-0", "") else s


def polar(cx, cy, r, deg):
    a = math.radians(deg)
    return cx + r * math.sin(a), cy - r * math.cos(a)


def svg_doc(w, h, body, defs=""):
    return (
        '<?xml version="1.0" encoding="UTF-8"?>\n'
        '<svg xmlns="http://www.w3.org/2000/svg" '
        'xmlns:xlink="http://www.w3.org/1999/xlink" '
        'width="%d" height="%d" viewBox="0 0 %d %d">\n'
        "<defs>\n%s</defs>\n%s</svg>\n" % (w, h, w, h, defs, body)
    )


def ticks(cx, cy, r_out, r_in, count, width, colour, skip_every=0, cap="butt"):
    out = []
    for i in range(count):
        if skip_every and i % skip_every == 0:
            continue
        deg = 360.0 * i / count
        x1, y1 = polar(cx, cy, r_in, deg)
        x2, y2 = polar(cx, cy, r_out, deg)
        out.append(
            '<line x1="%s" y1="%s" x2="%s" y2="%s"/>' % (f(x1), f(y1), f(x2), f(y2))
        )
    return '<g stroke="%s" stroke-width="%s" stroke-linecap="%s">\n%s\n</g>\n' % (
        colour,
        f(width),
        cap,
        "\n".join(out),
    )


def upright_numerals(cx, cy, r, labels, size, family, weight, colour, extra=""):
    # Baseline is lowered by ~0.36 em so digits sit centred on the radius.
    out = []
    for i, label in enumerate(labels):
        if label is None:
            continue
        deg = 30.0 * (i + 1)
        x, y = polar(cx, cy, r, deg)
        out.append(
            '<text x="%s" y="%s">%s</text>' % (f(x), f(y + size * 0.36), label)
        )
    return (
        '<g font-family="%s" font-size="%s" font-weight="%s" fill="%s" '
        'text-anchor="middle"%s>\n%s\n</g>\n'
        % (family, f(size), weight, colour, extra, "\n".join(out))
    )


def radial_numerals(cx, cy, r, labels, size, family, colour, extra=""):
    # Tops of the letters face the rim, as on old enamel faces, except below
    # the three-nine line: there the feet face the rim, so VI reads VI and
    # not upside down.
    out = []
    for i, label in enumerate(labels):
        deg = 30.0 * (i + 1)
        if 90 < deg < 270:
            turn, y = deg + 180, cy + r + size * 0.36
        else:
            turn, y = deg, cy - r + size * 0.36
        out.append(
            '<text transform="rotate(%s %s %s)" x="%s" y="%s">%s</text>'
            % (f(turn), f(cx), f(cy), f(cx), f(y), label)
        )
    return (
        '<g font-family="%s" font-size="%s" fill="%s" text-anchor="middle"%s>\n%s\n</g>\n'
        % (family, f(size), colour, extra, "\n".join(out))
    )


# ---------------------------------------------------------------- needles


class Needle:
    """A needle drawn around a pivot at (0, 0), pointing towards -y.

    up/down/side bound the drawing from the pivot; the image gets a margin
    for antialiasing and the shadow.
    """

    def __init__(self, body, up, down, side, shadow=(1.5, 2.0), blur=1.0,
                 opacity=0.32, defs=""):
        self.body = body
        self.up = up
        self.down = down
        self.side = side
        self.shadow = shadow
        self.blur = blur
        self.opacity = opacity
        self.defs = defs

    def svg(self):
        if self.shadow:
            m = max(self.shadow) + 3 * self.blur + 1
        else:
            m = 1
        half = int(math.ceil(self.side + m))
        top = int(math.ceil(self.up + m))
        bottom = int(math.ceil(self.down + m))
        w, h = 2 * half, top + bottom
        defs = self.defs
        body = ""
        if self.shadow:
            dx, dy = self.shadow
            defs += (
                '<filter id="shadow" filterUnits="userSpaceOnUse" '
                'x="0" y="0" width="%d" height="%d">\n'
                '<feGaussianBlur in="SourceAlpha" stdDeviation="%s"/>\n'
                '<feOffset dx="%s" dy="%s"/>\n'
                '<feComponentTransfer><feFuncA type="linear" slope="%s"/>'
                "</feComponentTransfer>\n"
                "</filter>\n" % (w, h, f(self.blur), f(dx), f(dy), f(self.opacity))
            )
            body += '<g filter="url(#shadow)"><use xlink:href="#needle"/></g>\n'
        defs += '<g id="needle" transform="translate(%d %d)">\n%s</g>\n' % (
            half, top, self.body)
        body += '<use xlink:href="#needle"/>\n'
        return svg_doc(w, h, body, defs), (half, top), (w, h)


def leaf_path(length, width, base, tail):
    # Pointed leaf: widest at ~45% of its length, narrow neck at the hub.
    L, W, B = length, width, base
    return (
        '<path d="M %s %s L %s 0 C %s %s %s %s 0 %s C %s %s %s %s %s 0 L %s %s Z"/>\n'
        % (f(-B * 0.6), f(tail), f(-B),
           f(-W * 1.25), f(-L * 0.30), f(-W * 0.6), f(-L * 0.72), f(-L),
           f(W * 0.6), f(-L * 0.72), f(W * 1.25), f(-L * 0.30), f(B),
           f(B * 0.6), f(tail))
    )


def sword_path(length, width, tail, tip=0.14):
    L, W = length, width
    return (
        '<path d="M %s %s L %s %s L 0 %s L %s %s L %s %s Z"/>\n'
        % (f(-W * 0.55), f(tail), f(-W), f(-L * (1 - tip)), f(-L), f(W),
           f(-L * (1 - tip)), f(W * 0.55), f(tail))
    )


def blade_path(length, half, tail, tip):
    # Parallel sides on whole pixels either side of the pivot, so the edges
    # fall on pixel boundaries and stay sharp at one image pixel per screen
    # pixel; only the point is slanted.
    L, H = length, half
    return (
        '<path d="M %s %s L %s %s L 0 %s L %s %s L %s %s Z"/>\n'
        % (f(-H), f(tail), f(-H), f(-(L - tip)), f(-L), f(H), f(-(L - tip)),
           f(H), f(tail))
    )


def bar(length, width, tail, colour, round_ends=True):
    r = width / 2.0 if round_ends else 0
    return '<rect x="%s" y="%s" width="%s" height="%s" rx="%s" fill="%s"/>\n' % (
        f(-width / 2.0), f(-length), f(width), f(length + tail), f(r), colour)


def disc(r, fill, y=0.0, extra=""):
    return '<circle cx="0" cy="%s" r="%s" fill="%s"%s/>\n' % (f(y), f(r), fill, extra)


def axis_gradient(gid, light, dark, half):
    return (
        '<linearGradient id="%s" x1="%s" y1="0" x2="%s" y2="0" '
        'gradientUnits="userSpaceOnUse">\n'
        '<stop offset="0" stop-color="%s"/><stop offset="0.5" stop-color="%s"/>'
        '<stop offset="0.5" stop-color="%s"/><stop offset="1" stop-color="%s"/>\n'
        "</linearGradient>\n" % (gid, f(-half), f(half), light, light, dark, dark)
    )


# ---------------------------------------------------------------- skins


def classic():
    """Light face, serif Arabic numerals, polished steel bezel."""
    S, c = 240, 120.0
    defs = (
        '<linearGradient id="bezel" x1="0" y1="0" x2="1" y2="1">\n'
        '<stop offset="0" stop-color="#f4f5f7"/><stop offset="0.45" stop-color="#b9bec6"/>'
        '<stop offset="0.55" stop-color="#9aa0aa"/><stop offset="1" stop-color="#5d636d"/>\n'
        "</linearGradient>\n"
        '<linearGradient id="bezelIn" x1="0" y1="0" x2="1" y2="1">\n'
        '<stop offset="0" stop-color="#61666f"/><stop offset="0.5" stop-color="#a5abb4"/>'
        '<stop offset="1" stop-color="#eef0f3"/>\n'
        "</linearGradient>\n"
        '<radialGradient id="face" cx="0.42" cy="0.38" r="0.7">\n'
        '<stop offset="0" stop-color="#fffdf7"/><stop offset="0.7" stop-color="#f8f3e6"/>'
        '<stop offset="1" stop-color="#e9e1cc"/>\n'
        "</radialGradient>\n"
        '<filter id="inner" x="-0.1" y="-0.1" width="1.2" height="1.2">\n'
        '<feGaussianBlur stdDeviation="2.2"/>\n'
        "</filter>\n"
        '<clipPath id="faceClip"><circle cx="120" cy="120" r="107"/></clipPath>\n'
    )
    body = (
        '<circle cx="120" cy="120" r="120" fill="url(#bezel)"/>\n'
        '<circle cx="120" cy="120" r="112.5" fill="url(#bezelIn)"/>\n'
        '<circle cx="120" cy="120" r="107" fill="url(#face)"/>\n'
        # Soft shade where the face meets the bezel, heavier at the top.
        '<g clip-path="url(#faceClip)"><circle cx="121" cy="123" r="110" fill="none" '
        'stroke="#000" stroke-opacity="0.28" stroke-width="7" filter="url(#inner)"/></g>\n'
        '<circle cx="120" cy="120" r="107" fill="none" stroke="#4a4f57" '
        'stroke-opacity="0.5" stroke-width="0.8"/>\n'
        '<circle cx="120" cy="120" r="101.6" fill="none" stroke="#2a2a2a" stroke-width="0.7"/>\n'
        '<circle cx="120" cy="120" r="96.4" fill="none" stroke="#2a2a2a" stroke-width="0.5"/>\n'
    )
    body += ticks(c, c, 101.6, 96.4, 60, 1.0, "#2a2a2a", skip_every=5)
    body += ticks(c, c, 102.2, 92.5, 12, 2.8, "#1c1c1c")
    body += upright_numerals(c, c, 79.5, [str(i) for i in range(1, 13)], 21,
                             "DejaVu Serif", "normal", "#1d1d1f")
    body += (
        '<text x="120" y="162" font-family="DejaVu Serif" font-size="7.2" '
        'letter-spacing="2.2" fill="#6b6458" text-anchor="middle">SKINCLOCK</text>\n'
    )

    def hand(length, width, base, tail, hub):
        d = axis_gradient("steel", "#3d4763", "#121826", width)
        b = '<g fill="url(#steel)">\n' + leaf_path(length, width, base, tail)
        b += disc(hub, "#1a2030") + "</g>\n"
        return d, b

    d, b = hand(60, 6.0, 2.4, 13, 6.5)
    hour = Needle(b, 60, 13, 7.5, shadow=(1.2, 1.6), blur=0.9, defs=d)
    d, b = hand(90, 4.4, 1.8, 16, 5.2)
    minute = Needle(b, 90, 16, 5.2, shadow=(1.5, 2.0), blur=1.0, defs=d)
    red = "#c62f26"
    sb = bar(99, 1.5, 24, red)
    sb += disc(4.2, red, y=17)
    sb += disc(4.3, red)
    sb += disc(1.8, "#e3c77a")
    second = Needle(sb, 99, 24, 4.3, shadow=(1.8, 2.3), blur=1.0,
                    opacity=0.28)
    return (S, S), (c, c), svg_doc(S, S, body, defs), hour, minute, second


def midnight():
    """Dark face with luminous batons; images live in img/."""
    S, c = 220, 110.0
    defs = (
        '<radialGradient id="face" cx="0.5" cy="0.42" r="0.62">\n'
        '<stop offset="0" stop-color="#27324a"/><stop offset="0.75" stop-color="#131a2a"/>'
        '<stop offset="1" stop-color="#0a0e17"/>\n'
        "</radialGradient>\n"
        '<linearGradient id="ring" x1="0" y1="0" x2="0" y2="1">\n'
        '<stop offset="0" stop-color="#6b7386"/><stop offset="0.5" stop-color="#2e3341"/>'
        '<stop offset="1" stop-color="#14171f"/>\n'
        "</linearGradient>\n"
        '<linearGradient id="ringIn" x1="0" y1="0" x2="0" y2="1">\n'
        '<stop offset="0" stop-color="#0d1018"/><stop offset="1" stop-color="#4a5263"/>\n'
        "</linearGradient>\n"
        '<filter id="glow" x="-0.5" y="-0.5" width="2" height="2">\n'
        '<feGaussianBlur stdDeviation="1.1"/>\n'
        "</filter>\n"
    )
    body = (
        '<circle cx="110" cy="110" r="110" fill="url(#ring)"/>\n'
        '<circle cx="110" cy="110" r="104" fill="url(#ringIn)"/>\n'
        '<circle cx="110" cy="110" r="101.5" fill="url(#face)"/>\n'
    )
    # Faint concentric grooves give the black face some depth.
    for r in range(20, 100, 6):
        body += ('<circle cx="110" cy="110" r="%d" fill="none" stroke="#ffffff" '
                 'stroke-opacity="0.025" stroke-width="1"/>\n' % r)
    body += ticks(c, c, 97, 92.5, 60, 0.9, "#8f9ab0", skip_every=5)
    batons = []
    for i in range(12):
        deg = 30 * i
        if i == 0:
            shape = ('<rect x="-8.2" y="-95" width="5.6" height="21" rx="1.4"/>'
                     '<rect x="2.6" y="-95" width="5.6" height="21" rx="1.4"/>')
        elif i % 3 == 0:
            shape = '<rect x="-3.4" y="-95" width="6.8" height="20" rx="1.4"/>'
        else:
            shape = '<rect x="-2.3" y="-95" width="4.6" height="14" rx="1.2"/>'
        batons.append('<g transform="translate(110 110) rotate(%d)">%s</g>' % (deg, shape))
    batons = "\n".join(batons)
    body += ('<g fill="#b8f5c8" opacity="0.55" filter="url(#glow)">\n%s\n</g>\n' % batons)
    body += ('<g fill="#e9fbe9" stroke="#9aa6b8" stroke-width="0.6">\n%s\n</g>\n' % batons)

    lume, edge = "#e4fae6", "#a7b2c4"

    def sword(length, width, tail, hub):
        b = '<g fill="%s" stroke="%s" stroke-width="0.9" stroke-linejoin="round">\n' % (
            lume, edge)
        b += sword_path(length, width, tail)
        b += "</g>\n"
        # Dark slot down the middle, as on a filled luminous hand.
        b += ('<path d="M -0.8 %s L 0.8 %s L 0.8 %s L -0.8 %s Z" fill="#7d8aa0" '
              'opacity="0.7"/>\n' % (f(-8), f(-8), f(-length * 0.8), f(-length * 0.8)))
        b += disc(hub, "#2a3142", extra=' stroke="%s" stroke-width="0.9"' % edge)
        return b

    hour = Needle(sword(56, 4.6, 10, 6.5), 56, 10, 6.5, shadow=(1.3, 1.7),
                  opacity=0.45)
    minute = Needle(sword(86, 3.4, 12, 5.5), 86, 12, 5.5, shadow=(1.6, 2.1),
                    opacity=0.45)
    orange = "#ff8c3a"
    sb = bar(94, 1.4, 20, orange)
    sb += '<rect x="-2.6" y="12" width="5.2" height="10" rx="1.5" fill="%s"/>\n' % orange
    sb += disc(3.8, orange)
    sb += disc(1.6, "#1b2130")
    second = Needle(sb, 94, 22, 3.8, shadow=(1.8, 2.3), opacity=0.45)
    return (S, S), (c, c), svg_doc(S, S, body, defs), hour, minute, second


def minimal():
    """Plain light disc, twelve strokes, nothing else."""
    S, c = 200, 100.0
    defs = (
        '<radialGradient id="face" cx="0.5" cy="0.45" r="0.55">\n'
        '<stop offset="0" stop-color="#fbfbfa"/><stop offset="0.9" stop-color="#f1f1ef"/>'
        '<stop offset="1" stop-color="#e2e2df"/>\n'
        "</radialGradient>\n"
    )
    body = (
        '<circle cx="100" cy="100" r="100" fill="#c9c9c5"/>\n'
        '<circle cx="100" cy="100" r="98.6" fill="url(#face)"/>\n'
    )
    body += ticks(c, c, 90, 80, 4, 3.2, "#262626", cap="round")
    body += ticks(c, c, 90, 84, 12, 2.0, "#262626", skip_every=3, cap="round")
    ink = "#222222"
    hour = Needle(bar(52, 6, 10, ink), 52, 10, 3, shadow=(1.1, 1.5), blur=0.9,
                  opacity=0.22)
    minute = Needle(bar(80, 4, 12, ink), 80, 12, 2, shadow=(1.4, 1.8), blur=0.9,
                    opacity=0.22)
    accent = "#e8552d"
    sb = bar(86, 1.4, 16, accent) + disc(3.4, accent)
    second = Needle(sb, 86, 16, 3.4, shadow=(1.6, 2.0), blur=0.9, opacity=0.2)
    return (S, S), (c, c), svg_doc(S, S, body, defs), hour, minute, second


def grand():
    """Large brass-ringed enamel face with radial Roman numerals, upright below."""
    S, c = 480, 240.0
    defs = (
        '<linearGradient id="brass" x1="0" y1="0" x2="1" y2="1">\n'
        '<stop offset="0" stop-color="#f7e3a1"/><stop offset="0.35" stop-color="#d4ad52"/>'
        '<stop offset="0.65" stop-color="#a27a2b"/><stop offset="1" stop-color="#6b4c17"/>\n'
        "</linearGradient>\n"
        '<linearGradient id="brassIn" x1="0" y1="0" x2="1" y2="1">\n'
        '<stop offset="0" stop-color="#7a5820"/><stop offset="0.5" stop-color="#c9a24c"/>'
        '<stop offset="1" stop-color="#f3dc97"/>\n'
        "</linearGradient>\n"
        '<radialGradient id="enamel" cx="0.45" cy="0.4" r="0.7">\n'
        '<stop offset="0" stop-color="#fffcf2"/><stop offset="0.7" stop-color="#f6efdc"/>'
        '<stop offset="1" stop-color="#e6dabb"/>\n'
        "</radialGradient>\n"
        '<filter id="inner" x="-0.1" y="-0.1" width="1.2" height="1.2">\n'
        '<feGaussianBlur stdDeviation="4"/>\n'
        "</filter>\n"
        '<clipPath id="faceClip"><circle cx="240" cy="240" r="214"/></clipPath>\n'
    )
    body = (
        '<circle cx="240" cy="240" r="240" fill="url(#brass)"/>\n'
        '<circle cx="240" cy="240" r="229" fill="url(#brassIn)"/>\n'
        '<circle cx="240" cy="240" r="222" fill="url(#brass)"/>\n'
        '<circle cx="240" cy="240" r="214" fill="url(#enamel)"/>\n'
        '<g clip-path="url(#faceClip)"><circle cx="242" cy="245" r="219" fill="none" '
        'stroke="#3b2a0c" stroke-opacity="0.3" stroke-width="12" filter="url(#inner)"/></g>\n'
    )
    # Engine-turned centre: fine concentric rings behind the hands.
    for r in range(6, 96, 3):
        body += ('<circle cx="240" cy="240" r="%d" fill="none" stroke="#8b7a52" '
                 'stroke-opacity="0.16" stroke-width="0.8"/>\n' % r)
    body += ('<circle cx="240" cy="240" r="97" fill="none" stroke="#3a3124" '
             'stroke-width="0.8"/>\n')
    ink = "#1f1a14"
    body += ('<circle cx="240" cy="240" r="190" fill="none" stroke="%s" stroke-width="1.3"/>\n'
             '<circle cx="240" cy="240" r="180" fill="none" stroke="%s" stroke-width="0.8"/>\n'
             % (ink, ink))
    body += ticks(c, c, 190, 180, 60, 1.4, ink, skip_every=5)
    body += ticks(c, c, 190, 176, 12, 4.2, ink)
    for i in range(12):
        x, y = polar(c, c, 185, 30 * i + 15)
        body += '<circle cx="%s" cy="%s" r="1.5" fill="%s"/>\n' % (f(x), f(y), ink)
    body += radial_numerals(c, c, 150, ["I", "II", "III", "IIII", "V", "VI", "VII",
                                        "VIII", "IX", "X", "XI", "XII"],
                            42, "DejaVu Serif", ink)
    minutes = [str(5 * (i + 1)) for i in range(12)]
    body += upright_numerals(c, c, 200.5, minutes, 11.5, "DejaVu Sans", "bold",
                             "#9b2a1f")

    blue = axis_gradient("blued", "#3b55a3", "#16224d", 13)

    def ring_hand(length, width, ring_at, ring_r, ring_w, hub, tail):
        b = '<g fill="url(#blued)">\n'
        b += ('<path d="M %s %s L %s %s L %s %s L %s %s Z"/>\n'
              % (f(-width), f(tail), f(-width * 0.8), f(-ring_at + ring_r),
                 f(width * 0.8), f(-ring_at + ring_r), f(width), f(tail)))
        b += ('<path fill-rule="evenodd" d="M 0 %s a %s %s 0 1 0 0.001 0 Z '
              'M 0 %s a %s %s 0 1 0 0.001 0 Z"/>\n'
              % (f(-ring_at - ring_r), f(ring_r), f(ring_r),
                 f(-ring_at - ring_r + ring_w), f(ring_r - ring_w), f(ring_r - ring_w)))
        b += sword_path(length, width * 1.05, -ring_at - ring_r + 2, tip=0.25)
        b += disc(hub, "#1d2b5e")
        b += "</g>\n"
        return b

    hour = Needle(ring_hand(128, 4.2, 96, 13, 3.6, 13, 24), 128, 24, 13,
                  shadow=(2.2, 2.8), blur=1.6, opacity=0.3, defs=blue)
    minute = Needle(ring_hand(188, 3.2, 150, 10, 3.0, 10.5, 30), 188, 30, 10.5,
                    shadow=(2.6, 3.3), blur=1.6, opacity=0.3, defs=blue)
    red = "#9b2a1f"
    sb = bar(200, 2.2, 48, red)
    sb += ('<path fill="%s" d="M -6 46 L 6 46 L 4 30 L -4 30 Z"/>\n' % red)
    sb += disc(7.5, red)
    sb += disc(3.2, "url(#pin)")
    pin = ('<radialGradient id="pin" cx="0.35" cy="0.35" r="0.7">'
           '<stop offset="0" stop-color="#fff3c4"/><stop offset="1" stop-color="#a27a2b"/>'
           "</radialGradient>\n")
    second = Needle(sb, 200, 48, 7.5, shadow=(3.0, 3.8), blur=1.6, opacity=0.26,
                    defs=pin)
    return (S, S), (c, c), svg_doc(S, S, body, defs), hour, minute, second


def tiny():
    """Small teal-rimmed face that stays legible at 120 px."""
    S, c = 120, 60.0
    defs = (
        '<linearGradient id="rim" x1="0" y1="0" x2="0.6" y2="1">\n'
        '<stop offset="0" stop-color="#49b3c4"/><stop offset="1" stop-color="#145866"/>\n'
        "</linearGradient>\n"
        '<radialGradient id="face" cx="0.45" cy="0.4" r="0.65">\n'
        '<stop offset="0" stop-color="#ffffff"/><stop offset="1" stop-color="#e8eef0"/>\n'
        "</radialGradient>\n"
    )
    body = (
        '<circle cx="60" cy="60" r="60" fill="url(#rim)"/>\n'
        '<circle cx="60" cy="60" r="54" fill="url(#face)"/>\n'
        '<circle cx="60" cy="60" r="54" fill="none" stroke="#0e3f4a" '
        'stroke-opacity="0.35" stroke-width="1"/>\n'
    )
    for i in range(12):
        if i % 3 == 0:
            continue
        x, y = polar(c, c, 46, 30 * i)
        body += '<circle cx="%s" cy="%s" r="1.9" fill="#1d3b44"/>\n' % (f(x), f(y))
    body += upright_numerals(c, c, 44, [None, None, "3", None, None, "6", None, None,
                                        "9", None, None, "12"],
                             13, "DejaVu Sans", "bold", "#1d3b44")
    ink = "#1d3b44"
    hour = Needle(bar(27, 4.8, 6, ink), 27, 6, 2.4, shadow=(0.8, 1.1), blur=0.6,
                  opacity=0.3)
    minute = Needle(bar(40, 3.4, 7, ink), 40, 7, 1.7, shadow=(1.0, 1.3), blur=0.6,
                    opacity=0.3)
    coral = "#f0604d"
    sb = bar(44, 1.2, 11, coral) + disc(2.8, coral) + disc(1.0, "#ffffff")
    second = Needle(sb, 44, 11, 2.8, shadow=(1.1, 1.4), blur=0.6, opacity=0.25)
    return (S, S), (c, c), svg_doc(S, S, body, defs), hour, minute, second


def woodblock():
    """Square wooden tile (opaque, JPEG) with brass inlays; GIF second needle."""
    S, c = 220, 110.0
    defs = (
        # Stretched noise makes long fibres; the seed fixes the pattern.
        '<filter id="grain" x="0" y="0" width="220" height="220" '
        'filterUnits="userSpaceOnUse">\n'
        '<feTurbulence type="fractalNoise" baseFrequency="0.004 0.15" numOctaves="3" '
        'seed="7" result="n"/>\n'
        # Slow noise bends the fibres so they read as grain, not stripes.
        '<feTurbulence type="fractalNoise" baseFrequency="0.012 0.02" numOctaves="2" '
        'seed="3" result="warp"/>\n'
        '<feDisplacementMap in="n" in2="warp" scale="26" xChannelSelector="R" '
        'yChannelSelector="G" result="bent"/>\n'
        '<feColorMatrix in="bent" type="matrix" values="'
        "0 0 0 0 0.36  0 0 0 0 0.19  0 0 0 0 0.08  3.4 0 0 0 -1.45"
        '" result="streaks"/>\n'
        '<feComposite in="streaks" in2="SourceGraphic" operator="atop"/>\n'
        "</filter>\n"
        '<linearGradient id="wood" x1="0" y1="0" x2="1" y2="1">\n'
        '<stop offset="0" stop-color="#c68a52"/><stop offset="1" stop-color="#9c6434"/>\n'
        "</linearGradient>\n"
        '<radialGradient id="brass" cx="0.35" cy="0.3" r="0.8">\n'
        '<stop offset="0" stop-color="#fff0b8"/><stop offset="0.5" stop-color="#d2a848"/>'
        '<stop offset="1" stop-color="#7c5a1c"/>\n'
        "</radialGradient>\n"
        '<linearGradient id="lightEdge" x1="0" y1="0" x2="1" y2="1">\n'
        '<stop offset="0" stop-color="#ffffff" stop-opacity="0.35"/>'
        '<stop offset="1" stop-color="#ffffff" stop-opacity="0"/>\n'
        "</linearGradient>\n"
        '<radialGradient id="vignette" cx="0.5" cy="0.5" r="0.72">\n'
        '<stop offset="0.6" stop-color="#000000" stop-opacity="0"/>'
        '<stop offset="1" stop-color="#000000" stop-opacity="0.3"/>\n'
        "</radialGradient>\n"
    )
    body = (
        '<rect width="220" height="220" fill="url(#wood)" filter="url(#grain)"/>\n'
        '<rect width="220" height="220" fill="url(#vignette)"/>\n'
        # Bevelled frame: light top-left, dark bottom-right.
        '<path d="M0 0 H220 L212 8 H8 V212 L0 220 Z" fill="#fff2dc" fill-opacity="0.3"/>\n'
        '<path d="M220 220 H0 L8 212 H212 V8 L220 0 Z" fill="#2a1608" fill-opacity="0.35"/>\n'
        '<rect x="8.5" y="8.5" width="203" height="203" fill="none" stroke="#2a1608" '
        'stroke-opacity="0.35"/>\n'
        # Carved groove around the face.
        '<circle cx="110.8" cy="110.8" r="94" fill="none" stroke="#fff2dc" '
        'stroke-opacity="0.35" stroke-width="1.4"/>\n'
        '<circle cx="110" cy="110" r="94" fill="none" stroke="#2a1608" '
        'stroke-opacity="0.6" stroke-width="1.6"/>\n'
    )
    for i in range(12):
        x, y = polar(c, c, 80, 30 * i)
        r = 5.2 if i % 3 == 0 else 3.0
        body += ('<circle cx="%s" cy="%s" r="%s" fill="#2a1608" fill-opacity="0.55"/>\n'
                 % (f(x + 0.6), f(y + 0.8), f(r + 0.8)))
        body += ('<circle cx="%s" cy="%s" r="%s" fill="url(#brass)"/>\n'
                 % (f(x), f(y), f(r)))
    iron = axis_gradient("iron", "#4a3a2e", "#1a120c", 6)
    # A tight shadow a whole pixel off: a wide soft one blurs the dark edge
    # into the wood.
    hb = '<g fill="url(#iron)">' + blade_path(52, 4, 9, 12)
    hb += disc(7, "#21170f") + "</g>\n"
    hour = Needle(hb, 52, 9, 7, shadow=(1, 1), blur=0.5, opacity=0.4, defs=iron)
    mb = '<g fill="url(#iron)">' + blade_path(78, 3, 12, 14)
    mb += disc(5.5, "#21170f") + "</g>\n"
    minute = Needle(mb, 78, 12, 5.5, shadow=(1, 1), blur=0.5, opacity=0.4,
                    defs=iron)
    # GIF keeps only on/off transparency: solid colour, no shadow, no soft edge.
    sb = bar(84, 2, 20, "#e8c25a", round_ends=False) + disc(3.5, "#e8c25a")
    second = Needle(sb, 84, 20, 3.5, shadow=None)
    return (S, S), (c, c), svg_doc(S, S, body, defs), hour, minute, second


# name -> (builder, image file names: dial, hour, minute, second)
SKINS = {
    "Classic": (classic, ("dial.png", "hour.png", "minute.png", "second.png")),
    "Grand": (grand, ("dial.png", "hour.png", "minute.png", "second.png")),
    "Midnight": (midnight, ("img/dial.png", "img/hour.png", "img/minute.png",
                            "img/second.png")),
    "Minimal": (minimal, ("dial.png", "hour.png", "minute.png", "second.png")),
    "Tiny": (tiny, ("dial.png", "hour.png", "minute.png", "second.png")),
    "Woodblock": (woodblock, ("dial.jpg", "hour.png", "minute.png", "second.gif")),
}

PARTS = ("dial", "hourNeedle", "minuteNeedle", "secondNeedle")


def main():
    for name, (build, files) in SKINS.items():
        size, centre, dial_svg, hour, minute, second = build()
        outdir = os.path.join(HERE, name)
        os.makedirs(outdir, exist_ok=True)
        rows = []
        sources = [("dial", dial_svg, centre, size)]
        for part, needle in zip(PARTS[1:], (hour, minute, second)):
            svg, pivot, wh = needle.svg()
            sources.append((part, svg, pivot, wh))
        for (part, svg, pivot, wh), target in zip(sources, files):
            with open(os.path.join(outdir, part + ".svg"), "w", newline="\n") as fh:
                fh.write(svg)
            rows.append("%s %s %d %d %d %d" % (part, target, int(pivot[0]),
                                               int(pivot[1]), wh[0], wh[1]))
        with open(os.path.join(outdir, "parts.txt"), "w", newline="\n") as fh:
            fh.write("\n".join(rows) + "\n")
    return 0


if __name__ == "__main__":
    sys.exit(main())
