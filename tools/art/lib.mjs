// Shared drawing helpers of the art tool: the palette, colour mixing, a seeded random source, paper grain
// and other SVG filters, the one corner style (wood edge, gold line), icon placement, and rasterising.
import { execFileSync } from "node:child_process";
import fs from "node:fs";
import path from "node:path";

// The one palette of the game (also written down in content/sprites/README.md).
export const P = {
  ink: "#2B1D12",
  light: "#F8F2E4",
  parchment: "#F3E6C4",
  parchmentMid: "#E2CC98",
  parchmentDark: "#BFA06A",
  woodDark: "#4A2E1C",
  wood: "#6E4528",
  woodLight: "#9A6A3E",
  gold: "#D8A928",
  goldLight: "#F2D370",
  goldDark: "#8C6414",
  crimson: "#9E2B25",
  crimsonDark: "#5E1612",
  night: "#1E2A44",
  dusk: "#3B4A78",
  ember: "#F08A24",
  meadowDark: "#3E7A2A",
};

// Terrains in ETerrainType order: [name, colour, tile side colour].
export const TERRAINS = [
  ["meadow", "#7CC25A", "#4E8A34"],
  ["wheatfield", "#E2C25A", "#A8863A"],
  ["forest", "#3E9142", "#2A5E2C"],
  ["lake", "#4A8BE0", "#2F5E9E"],
  ["mountain", "#9A9A9A", "#6A6A6A"],
  ["town", "#C8743C", "#8A5030"],
  ["church", "#E8DCC0", "#A89C84"],
  ["none", "#8A8A8A", "#5A5A5A"],
];

export const CORNER = 14;  // corner radius of every panel and button at 1:1

export function run(command, args) {
  execFileSync(command, args, { stdio: ["ignore", "inherit", "inherit"] });
}

// Mixes a "#RRGGBB" colour with white (amount 0..1) or, for a negative amount, with black.
export function shade(hex, amount) {
  const target = amount >= 0 ? 255 : 0;
  const t = Math.abs(amount);
  const parts = [1, 3, 5].map((i) => parseInt(hex.slice(i, i + 2), 16));
  return "#" + parts.map((c) => Math.round(c + (target - c) * t).toString(16).padStart(2, "0")).join("").toUpperCase();
}

// Mixes two colours: t = 0 gives a, 1 gives b.
export function mix(a, b, t) {
  const pa = [1, 3, 5].map((i) => parseInt(a.slice(i, i + 2), 16));
  const pb = [1, 3, 5].map((i) => parseInt(b.slice(i, i + 2), 16));
  return "#" + pa.map((c, i) => Math.round(c + (pb[i] - c) * t).toString(16).padStart(2, "0")).join("").toUpperCase();
}

// A seeded random source (mulberry32), so that every run draws the same pictures.
export function random(seed) {
  let s = seed >>> 0;
  const next = () => {
    s = (s + 0x6d2b79f5) >>> 0;
    let t = s;
    t = Math.imul(t ^ (t >>> 15), t | 1);
    t ^= t + Math.imul(t ^ (t >>> 7), t | 61);
    return ((t ^ (t >>> 14)) >>> 0) / 4294967296;
  };
  next.range = (a, b) => a + (b - a) * next();
  next.int = (a, b) => Math.floor(a + (b - a + 1) * next());
  return next;
}

export const f1 = (v) => Math.round(v * 10) / 10;

// Filters every picture may use, by id:
//   grain     dark paper fibres over what it is applied to (apply to a copy laid over the shape)
//   grainFine the same, finer, for small sprites
//   soft      a little blur, for glows and shadows
//   blur8     a stronger blur
//   paint     a slight wobble of edges, so that shapes look brushed rather than cut
export function filters(seed = 1) {
  return `
  <filter id="grain" x="0" y="0" width="100%" height="100%" color-interpolation-filters="sRGB">
    <feTurbulence type="fractalNoise" baseFrequency="0.035" numOctaves="4" seed="${seed}" result="n"/>
    <feColorMatrix in="n" type="matrix" values="0 0 0 0 0.30  0 0 0 0 0.20  0 0 0 0 0.10  0 0 0 -1.6 1.05" result="c"/>
    <feComposite in="c" in2="SourceAlpha" operator="in"/>
  </filter>
  <filter id="grainFine" x="0" y="0" width="100%" height="100%" color-interpolation-filters="sRGB">
    <feTurbulence type="fractalNoise" baseFrequency="0.09" numOctaves="3" seed="${seed + 7}" result="n"/>
    <feColorMatrix in="n" type="matrix" values="0 0 0 0 0.25  0 0 0 0 0.16  0 0 0 0 0.08  0 0 0 -1.8 1.15" result="c"/>
    <feComposite in="c" in2="SourceAlpha" operator="in"/>
  </filter>
  <filter id="woodgrain" x="0" y="0" width="100%" height="100%" color-interpolation-filters="sRGB">
    <feTurbulence type="fractalNoise" baseFrequency="0.004 0.09" numOctaves="3" seed="${seed + 5}" result="n"/>
    <feColorMatrix in="n" type="matrix" values="0 0 0 0 0.12  0 0 0 0 0.06  0 0 0 0 0.02  0 0 0 -2.4 1.45" result="c"/>
    <feComposite in="c" in2="SourceAlpha" operator="in"/>
  </filter>
  <filter id="soft" x="-20%" y="-20%" width="140%" height="140%"><feGaussianBlur stdDeviation="2"/></filter>
  <filter id="blur8" x="-50%" y="-50%" width="200%" height="200%"><feGaussianBlur stdDeviation="8"/></filter>
  <filter id="paint" x="-5%" y="-5%" width="110%" height="110%">
    <feTurbulence type="fractalNoise" baseFrequency="0.04" numOctaves="2" seed="${seed + 3}" result="w"/>
    <feDisplacementMap in="SourceGraphic" in2="w" scale="6" xChannelSelector="R" yChannelSelector="G"/>
  </filter>`;
}

export function svg(w, h, defs, body) {
  return `<svg xmlns="http://www.w3.org/2000/svg" width="${w}" height="${h}" viewBox="0 0 ${w} ${h}">` +
         `<defs>${defs}</defs>${body}</svg>`;
}

export function linear(id, stops, x1 = 0, y1 = 0, x2 = 0, y2 = 1) {
  return `<linearGradient id="${id}" x1="${x1}" y1="${y1}" x2="${x2}" y2="${y2}">` +
         stops.map(([o, c, a = 1]) => `<stop offset="${o}" stop-color="${c}" stop-opacity="${a}"/>`).join("") +
         `</linearGradient>`;
}

export function radial(id, stops, cx = 0.5, cy = 0.5, r = 0.5) {
  return `<radialGradient id="${id}" cx="${cx}" cy="${cy}" r="${r}">` +
         stops.map(([o, c, a = 1]) => `<stop offset="${o}" stop-color="${c}" stop-opacity="${a}"/>`).join("") +
         `</radialGradient>`;
}

export function rrect(x, y, w, h, r, attrs) {
  return `<rect x="${f1(x)}" y="${f1(y)}" width="${f1(w)}" height="${f1(h)}" rx="${r}" ry="${r}" ${attrs}/>`;
}

// The one corner style: a rounded plate of `w` x `h` at (x, y) with a dark wood edge, a face filled with
// `face` (a fill value), paper grain when `grain`, and a thin gold line 6 px inside the edge.
export function plate(x, y, w, h, { r = CORNER, face, edge = P.woodDark, edgeWidth = 4, line = P.gold,
                                    grain = true, lineInset = 6, shadow = true } = {}) {
  let s = "";
  if (shadow) s += rrect(x + 2, y + 4, w - 4, h - 4, r, `fill="#000" opacity="0.35" filter="url(#soft)"`);
  s += rrect(x, y, w, h, r, `fill="${edge}"`);
  s += rrect(x + edgeWidth, y + edgeWidth, w - 2 * edgeWidth, h - 2 * edgeWidth, Math.max(2, r - edgeWidth),
             `fill="${face}"`);
  if (grain) {
    s += rrect(x + edgeWidth, y + edgeWidth, w - 2 * edgeWidth, h - 2 * edgeWidth, Math.max(2, r - edgeWidth),
               `fill="#fff" filter="url(#grain)" opacity="0.28"`);
  }
  // Soft darker rim inside the edge, lighter top edge: a little depth.
  s += rrect(x + edgeWidth + 1, y + edgeWidth + 1, w - 2 * edgeWidth - 2, h - 2 * edgeWidth - 2,
             Math.max(2, r - edgeWidth - 1), `fill="none" stroke="#000" stroke-opacity="0.18" stroke-width="6"`);
  if (line) {
    const i = edgeWidth + lineInset;
    s += rrect(x + i, y + i, w - 2 * i, h - 2 * i, Math.max(2, r - i + 2),
               `fill="none" stroke="${line}" stroke-width="2"`);
  }
  s += rrect(x + 1, y + 1, w - 2, h - 2, r - 1, `fill="none" stroke="#fff" stroke-opacity="0.18" stroke-width="1.5"`);
  return s;
}

// Places an icon of the set (512 x 512 units) in a box of `size` at (x, y), filled with `fill` and outlined
// in `outline` (no outline when none); the outline is drawn under the fill.
export function icon(body, x, y, size, fill, outline = null, outlineWidth = 24, extra = "") {
  const k = size / 512;
  const stroke = outline ? `stroke="${outline}" stroke-width="${outlineWidth}" stroke-linejoin="round" paint-order="stroke"` : "";
  return `<g transform="translate(${f1(x)},${f1(y)}) scale(${k})" color="${fill}" ${stroke} ${extra}>${body}</g>`;
}

// Writes `svgText` as a PNG of its own size at `pngPath`, stripped of time stamps. `palette`: 256 colours,
// dithered (for the large opaque cutscene frames, whose grain hides the dither; half the bytes).
export function renderPng(svgText, pngPath, tempDir, { palette = false } = {}) {
  fs.mkdirSync(path.dirname(pngPath), { recursive: true });
  const svgPath = path.join(tempDir, "draw.svg");
  const rawPath = path.join(tempDir, "draw.png");
  fs.writeFileSync(svgPath, svgText);
  run("rsvg-convert", ["-o", rawPath, svgPath]);
  const format = palette ? ["-colors", "256", `PNG8:${pngPath}`] : [`PNG32:${pngPath}`];
  run("convert", [rawPath, "-strip", "-define", "png:exclude-chunks=date,time", ...format]);
}
