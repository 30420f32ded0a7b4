// The mission map: a painted parchment map of the valley (1280 x 720), the spot medallions, the caption
// ribbon and the stretch of road that leads to each spot. Spot places are those of content/sprites/README.md.
import { P, filters, icon, linear, mix, radial, random, rrect, shade, svg, f1 } from "./lib.mjs";

const W = 1280, H = 720;

// Spot centres in mission order, and where the road enters the map.
export const SPOTS = [[240, 540], [420, 400], [610, 520], [800, 380], [980, 480], [1110, 230]];
const ROAD_START = [60, 690];

// A watercolour wash: the shape blurred at its edge and wobbled, at low opacity.
function wash(d, colour, opacity = 0.55) {
  return `<path d="${d}" fill="${colour}" opacity="${opacity}" filter="url(#wash)"/>`;
}

function blob(cx, cy, rx, ry, rnd, n = 10) {
  const pts = [];
  for (let i = 0; i < n; ++i) {
    const a = (i / n) * Math.PI * 2;
    const k = 0.8 + 0.35 * rnd();
    pts.push([cx + Math.cos(a) * rx * k, cy + Math.sin(a) * ry * k]);
  }
  let d = `M${f1(pts[0][0])} ${f1(pts[0][1])}`;
  for (let i = 0; i < n; ++i) {
    const p = pts[(i + 1) % n], q = pts[(i + 2) % n];
    d += ` Q${f1(p[0])} ${f1(p[1])} ${f1((p[0] + q[0]) / 2)} ${f1((p[1] + q[1]) / 2)}`;
  }
  return d + "Z";
}

function tree(x, y, s, rnd) {
  const g = mix("#3E9142", P.ink, 0.15 + 0.15 * rnd());
  return `<g transform="translate(${f1(x)},${f1(y)}) scale(${f1(s)})">` +
    `<path d="M0 0 V10" stroke="${P.ink}" stroke-width="2.4"/>` +
    `<path d="M-9 2 C-14 -6 -8 -14 -4 -16 C-3 -24 5 -25 7 -17 C13 -15 14 -5 9 2 Z" fill="${g}" stroke="${P.ink}" stroke-width="1.6" stroke-linejoin="round"/>` +
    `<path d="M-4 -10 C-2 -14 2 -15 4 -13" fill="none" stroke="#fff" stroke-opacity="0.35" stroke-width="1.5"/></g>`;
}

function pine(x, y, s) {
  return `<g transform="translate(${f1(x)},${f1(y)}) scale(${f1(s)})">` +
    `<path d="M0 -26 L10 -6 L5 -6 L13 8 L-13 8 L-5 -6 L-10 -6 Z" fill="#2F6E36" stroke="${P.ink}" stroke-width="1.6" stroke-linejoin="round"/>` +
    `<path d="M0 8 V13" stroke="${P.ink}" stroke-width="2.4"/></g>`;
}

function mountain(x, y, s, snow = true) {
  const h = 60 * s, w = 48 * s;
  let out = `<path d="M${f1(x - w)} ${f1(y)} L${f1(x)} ${f1(y - h)} L${f1(x + w)} ${f1(y)} Z" fill="#A89A86" stroke="${P.ink}" stroke-width="2" stroke-linejoin="round"/>`;
  out += `<path d="M${f1(x)} ${f1(y - h)} L${f1(x + w)} ${f1(y)} L${f1(x + w * 0.15)} ${f1(y)} Z" fill="${P.ink}" opacity="0.28"/>`;
  for (let i = 1; i < 5; ++i) {
    const t = i / 5;
    out += `<path d="M${f1(x + w * t * 0.9)} ${f1(y - h * (1 - t) + 4)} l${f1(6 * s)} ${f1(10 * s)}" stroke="${P.ink}" stroke-width="1.2" opacity="0.5"/>`;
  }
  if (snow) out += `<path d="M${f1(x - w * 0.28)} ${f1(y - h * 0.72)} L${f1(x)} ${f1(y - h)} L${f1(x + w * 0.28)} ${f1(y - h * 0.72)} L${f1(x + w * 0.1)} ${f1(y - h * 0.66)} L${f1(x - w * 0.05)} ${f1(y - h * 0.74)} Z" fill="${P.light}" stroke="${P.ink}" stroke-width="1.2"/>`;
  return out;
}

function hill(x, y, w) {
  return `<path d="M${f1(x - w)} ${f1(y)} Q${f1(x)} ${f1(y - w * 0.7)} ${f1(x + w)} ${f1(y)}" fill="${mix(P.parchmentMid, "#7CC25A", 0.35)}" stroke="${P.ink}" stroke-width="1.8" stroke-linecap="round"/>` +
         `<path d="M${f1(x + w * 0.2)} ${f1(y - w * 0.28)} q${f1(w * 0.3)} ${f1(w * 0.1)} ${f1(w * 0.5)} ${f1(w * 0.28)}" fill="none" stroke="${P.ink}" stroke-width="1.2" opacity="0.5"/>`;
}

function house(x, y, s, roof = P.crimson) {
  return `<g transform="translate(${f1(x)},${f1(y)}) scale(${f1(s)})">` +
    `<rect x="-9" y="-8" width="18" height="14" fill="${P.parchment}" stroke="${P.ink}" stroke-width="1.6"/>` +
    `<path d="M-12 -7 L0 -18 L12 -7 Z" fill="${roof}" stroke="${P.ink}" stroke-width="1.6" stroke-linejoin="round"/>` +
    `<rect x="-2.5" y="-1" width="5" height="7" fill="${P.woodDark}"/></g>`;
}

function castle(x, y, s) {
  const stone = "#C9BBA0";
  const t = (tx, ty, tw, th) =>
    `<rect x="${tx}" y="${ty}" width="${tw}" height="${th}" fill="${stone}" stroke="${P.ink}" stroke-width="1.8"/>` +
    `<path d="M${tx - 3} ${ty} L${tx + tw / 2} ${ty - tw * 0.9} L${tx + tw + 3} ${ty} Z" fill="${P.crimson}" stroke="${P.ink}" stroke-width="1.8" stroke-linejoin="round"/>`;
  return `<g transform="translate(${f1(x)},${f1(y)}) scale(${f1(s)})">` +
    `<path d="M-70 30 Q0 -10 70 30 Z" fill="${mix(P.parchmentMid, "#7CC25A", 0.3)}" stroke="${P.ink}" stroke-width="1.8"/>` +
    `<rect x="-40" y="-10" width="80" height="30" fill="${stone}" stroke="${P.ink}" stroke-width="1.8"/>` +
    `<path d="M-40 -10 h8 v-6 h8 v6 h8 v-6 h8 v6 h8 v-6 h8 v6 h8 v-6 h8 v6 h8 v-6 h8 v6" fill="${stone}" stroke="${P.ink}" stroke-width="1.6"/>` +
    t(-52, -26, 18, 46) + t(34, -26, 18, 46) + t(-11, -46, 22, 66) +
    `<path d="M0 -66 V-82 l14 4 l-14 4" fill="${P.gold}" stroke="${P.ink}" stroke-width="1.5"/>` +
    `<path d="M-8 20 v-12 a8 8 0 0 1 16 0 v12 Z" fill="${P.woodDark}"/></g>`;
}

function compass(x, y, r) {
  let s = `<g transform="translate(${x},${y})" opacity="0.85">`;
  s += `<circle r="${r}" fill="none" stroke="${P.ink}" stroke-width="2"/><circle r="${r - 6}" fill="none" stroke="${P.ink}" stroke-width="1"/>`;
  for (let i = 0; i < 8; ++i) {
    const long = i % 2 === 0;
    const len = long ? r + 8 : r * 0.7, wdt = long ? 9 : 6;
    const fill = i === 0 ? P.crimson : (long ? P.ink : P.woodLight);
    s += `<g transform="rotate(${i * 45})"><path d="M0 ${-len} L${wdt} 0 L0 ${wdt * 0.4} L${-wdt} 0 Z" fill="${fill}" stroke="${P.ink}" stroke-width="1.2"/></g>`;
  }
  s += `<circle r="5" fill="${P.gold}" stroke="${P.ink}" stroke-width="1.5"/>`;
  s += `<text y="${-r - 14}" font-family="DejaVu Serif" font-size="18" font-weight="bold" fill="${P.ink}" text-anchor="middle">N</text>`;
  return s + "</g>";
}

// The map's picture: its filters and its body.
function backgroundParts() {
  const rnd = random(1280);
  const defs = filters(9) +
    radial("paper", [[0, "#F8EDCF"], [0.6, P.parchment], [0.9, P.parchmentMid], [1, P.parchmentDark]], 0.5, 0.5, 0.75) +
    `<filter id="wash" x="-10%" y="-10%" width="120%" height="120%">
       <feTurbulence type="fractalNoise" baseFrequency="0.03" numOctaves="3" seed="4" result="w"/>
       <feDisplacementMap in="SourceGraphic" in2="w" scale="18" xChannelSelector="R" yChannelSelector="G" result="d"/>
       <feGaussianBlur in="d" stdDeviation="3"/></filter>
     <filter id="stains" x="0" y="0" width="100%" height="100%">
       <feTurbulence type="fractalNoise" baseFrequency="0.006" numOctaves="3" seed="12" result="n"/>
       <feColorMatrix in="n" type="matrix" values="0 0 0 0 0.45  0 0 0 0 0.30  0 0 0 0 0.12  0 0 0 -2.2 1.25"/></filter>
     <filter id="burn" x="0" y="0" width="100%" height="100%">
       <feTurbulence type="fractalNoise" baseFrequency="0.012" numOctaves="4" seed="6" result="n"/>
       <feDisplacementMap in="SourceGraphic" in2="n" scale="40" xChannelSelector="R" yChannelSelector="G" result="d"/>
       <feGaussianBlur in="d" stdDeviation="10"/></filter>` +
    radial("vignette", [[0, "#000", 0], [0.7, "#000", 0], [1, P.woodDark, 0.65]], 0.5, 0.5, 0.72);
  let b = `<rect width="${W}" height="${H}" fill="url(#paper)"/>`;
  b += `<rect width="${W}" height="${H}" fill="#fff" filter="url(#stains)" opacity="0.45"/>`;
  b += `<rect width="${W}" height="${H}" fill="#fff" filter="url(#grain)" opacity="0.5"/>`;
  // Washes: meadows, forest ground, fields, the lake and the river.
  b += wash(blob(300, 520, 260, 150, rnd), "#9CCB6E", 0.45);
  b += wash(blob(640, 470, 220, 140, rnd), "#A9CF78", 0.4);
  b += wash(blob(930, 430, 200, 120, rnd), "#9CCB6E", 0.4);
  b += wash(blob(430, 330, 160, 70, rnd), "#5FA55A", 0.5);
  b += wash(blob(1070, 280, 150, 100, rnd), "#8EBF65", 0.45);
  b += wash(blob(600, 630, 150, 55, rnd), "#E2C25A", 0.55);
  b += wash(blob(230, 150, 170, 80, rnd), "#B7AC98", 0.5);
  b += wash(blob(1080, 120, 170, 70, rnd), "#B7AC98", 0.5);
  // River from the mountains to the lake.
  const river = "M640 150 C 690 220, 620 280, 690 340 S 720 470, 800 520 S 860 570, 860 590";
  b += `<path d="${river}" fill="none" stroke="#5E98DE" stroke-width="15" stroke-linecap="round" opacity="0.75" filter="url(#wash)"/>`;
  b += `<path d="${river}" fill="none" stroke="${P.ink}" stroke-width="1.4" opacity="0.5" stroke-dasharray="30 6"/>`;
  b += wash(blob(870, 610, 130, 55, rnd, 12), "#5E98DE", 0.6);
  b += `<path d="${blob(870, 610, 118, 48, random(5), 12)}" fill="none" stroke="${P.ink}" stroke-width="1.6" opacity="0.6"/>`;
  for (let i = 0; i < 5; ++i) {
    const x = 820 + i * 22, y = 598 + (i % 2) * 16;
    b += `<path d="M${x} ${y} q5 -4 10 0 q5 4 10 0" fill="none" stroke="${P.light}" stroke-width="1.6" opacity="0.8"/>`;
  }
  // Field patchwork.
  for (let i = 0; i < 6; ++i) {
    const x = 500 + (i % 3) * 70, y = 600 + Math.floor(i / 3) * 40;
    b += `<path d="M${x} ${y} l60 -6 l4 32 l-60 6 Z" fill="${i % 2 ? "#E2C25A" : "#CFAE4C"}" opacity="0.55" stroke="${P.ink}" stroke-width="1" stroke-opacity="0.5"/>`;
    for (let k = 1; k < 5; ++k) b += `<path d="M${x + k * 12} ${y - k * 1.2 + 2} l2 26" stroke="${P.ink}" stroke-width="0.8" opacity="0.35"/>`;
  }
  // Mountains, hills, forests, the village and the castle.
  [[170, 200, 1.0], [240, 190, 1.3], [320, 205, 0.9], [1000, 150, 1.0], [1080, 140, 1.4], [1170, 160, 1.1], [1230, 175, 0.8]]
    .forEach(([x, y, s]) => { b += mountain(x, y, s); });
  [[560, 175, 0.7], [720, 160, 0.6]].forEach(([x, y, s]) => { b += mountain(x, y, s, false); });
  [[120, 330, 40], [560, 400, 34], [720, 250, 38], [1180, 380, 44], [880, 300, 30], [150, 610, 30]]
    .forEach(([x, y, w]) => { b += hill(x, y, w); });
  const trees = [];
  for (let i = 0; i < 26; ++i) trees.push([330 + rnd() * 200, 300 + rnd() * 70, 0.9 + rnd() * 0.4, rnd() < 0.5]);
  for (let i = 0; i < 10; ++i) trees.push([470 + rnd() * 60, 440 + rnd() * 40, 0.8 + rnd() * 0.3, false]);
  for (let i = 0; i < 10; ++i) trees.push([1120 + rnd() * 110, 440 + rnd() * 90, 0.8 + rnd() * 0.4, true]);
  for (let i = 0; i < 8; ++i) trees.push([40 + rnd() * 100, 380 + rnd() * 80, 0.8 + rnd() * 0.3, false]);
  trees.sort((p, q) => p[1] - q[1]).forEach(([x, y, s, isPine]) => { b += isPine ? pine(x, y, s) : tree(x, y, s, rnd); });
  [[110, 470, 1.2], [140, 490, 1.0], [90, 500, 1.1, P.woodLight], [330, 620, 1.2], [360, 640, 1.0, P.woodLight],
   [300, 650, 1.1], [700, 560, 1.0], [1180, 620, 1.2], [1210, 650, 1.0, P.woodLight]]
    .forEach(([x, y, s, roof]) => { b += house(x, y, s, roof); });
  b += castle(990, 215, 0.95);
  b += compass(110, 110, 54);
  // Burnt edge, vignette and a double ink border.
  b += `<rect x="-40" y="-40" width="${W + 80}" height="${H + 80}" fill="none" stroke="${P.woodDark}" stroke-width="90" opacity="0.55" filter="url(#burn)"/>`;
  b += `<rect width="${W}" height="${H}" fill="url(#vignette)"/>`;
  b += `<rect x="16" y="16" width="${W - 32}" height="${H - 32}" fill="none" stroke="${P.ink}" stroke-width="3" opacity="0.75"/>`;
  b += `<rect x="23" y="23" width="${W - 46}" height="${H - 46}" fill="none" stroke="${P.ink}" stroke-width="1.2" opacity="0.6"/>`;
  return { defs, b };
}

function background() {
  const { defs, b } = backgroundParts();
  return svg(W, H, defs, b);
}

// The ground of the battle's table: the map blurred, so that none of its drawings stands out sharp beside the
// board and the hand; on the paper's colour, so that its edges stay opaque.
function tableTop() {
  const { defs, b } = backgroundParts();
  const blur = `<filter id="tableBlur" x="-5%" y="-5%" width="110%" height="110%"><feGaussianBlur stdDeviation="6"/></filter>`;
  return svg(W, H, defs + blur, `<rect width="${W}" height="${H}" fill="${P.parchmentMid}"/><g filter="url(#tableBlur)">${b}</g>`);
}

// The road to spot i: a curve from the previous spot (or the road's start), drawn in its own rectangle.
export function pathRect(i) {
  const a = i === 0 ? ROAD_START : SPOTS[i - 1], b = SPOTS[i];
  const l = Math.max(0, Math.min(a[0], b[0]) - 40), t = Math.min(a[1], b[1]) - 40;
  const r = Math.max(a[0], b[0]) + 40, bt = Math.min(H, Math.max(a[1], b[1]) + 40);
  return [l, t, r - l, bt - t];
}

function road(i) {
  const [l, t, w, h] = pathRect(i);
  const a = i === 0 ? ROAD_START : SPOTS[i - 1], b = SPOTS[i];
  const ax = a[0] - l, ay = a[1] - t, bx = b[0] - l, by = b[1] - t;
  // Control point: off the straight line by a fifth of its length, alternating sides, inside the rectangle.
  const mx = (ax + bx) / 2, my = (ay + by) / 2, dx = bx - ax, dy = by - ay;
  const side = i % 2 ? 1 : -1;
  const cx = Math.min(w - 20, Math.max(20, mx - dy * 0.25 * side)), cy = Math.min(h - 20, Math.max(20, my + dx * 0.25 * side));
  const d = `M${f1(ax)} ${f1(ay)} Q${f1(cx)} ${f1(cy)} ${f1(bx)} ${f1(by)}`;
  const defs = filters(40 + i) + `<filter id="rough" x="-10%" y="-10%" width="120%" height="120%">
      <feTurbulence type="fractalNoise" baseFrequency="0.08" numOctaves="2" seed="${i + 2}" result="w"/>
      <feDisplacementMap in="SourceGraphic" in2="w" scale="4" xChannelSelector="R" yChannelSelector="G"/></filter>`;
  let s = `<path d="${d}" fill="none" stroke="${P.woodDark}" stroke-width="16" stroke-linecap="round" opacity="0.35" filter="url(#soft)"/>`;
  s += `<path d="${d}" fill="none" stroke="${P.woodLight}" stroke-width="11" stroke-linecap="round" opacity="0.85" filter="url(#rough)"/>`;
  s += `<path d="${d}" fill="none" stroke="${mix(P.woodLight, P.parchment, 0.5)}" stroke-width="5" stroke-linecap="round" opacity="0.8"/>`;
  s += `<path d="${d}" fill="none" stroke="${P.crimson}" stroke-width="3" stroke-dasharray="10 9" stroke-linecap="round"/>`;
  return svg(w, h, defs, s);
}

function medallion(size, face, rim, inner, body) {
  const c = size / 2, r = size / 2 - 8;
  const defs = filters(50) + radial("face", [[0, shade(face, 0.3)], [0.7, face], [1, shade(face, -0.4)]], 0.4, 0.35, 0.7) +
    linear("rim", [[0, P.goldLight], [0.5, rim], [1, P.goldDark]], 0, 0, 1, 1);
  let s = `<circle cx="${c + 1}" cy="${c + 4}" r="${r + 2}" fill="#000" opacity="0.45" filter="url(#soft)"/>`;
  s += `<circle cx="${c}" cy="${c}" r="${r + 2}" fill="${P.woodDark}"/>`;
  s += `<circle cx="${c}" cy="${c}" r="${r - 1}" fill="url(#rim)"/>`;
  s += `<circle cx="${c}" cy="${c}" r="${r - 7}" fill="url(#face)" stroke="${P.woodDark}" stroke-width="2"/>`;
  s += `<circle cx="${c}" cy="${c}" r="${r - 7}" fill="#fff" filter="url(#grainFine)" opacity="0.3"/>`;
  s += `<circle cx="${c}" cy="${c}" r="${r - 11}" fill="none" stroke="${inner}" stroke-width="1.5" opacity="0.7"/>`;
  s += body;
  s += `<path d="M${c - r * 0.6} ${c - r * 0.55} A${r * 0.85} ${r * 0.85} 0 0 1 ${c + r * 0.5} ${c - r * 0.7}" fill="none" stroke="#fff" stroke-opacity="0.35" stroke-width="3" stroke-linecap="round"/>`;
  return svg(size, size, defs, s);
}

function caption() {
  const defs = filters(60) + linear("rib", [[0, shade(P.crimson, 0.15)], [1, P.crimsonDark]]);
  let s = `<path d="M4 14 H40 V50 H4 L16 32 Z" fill="${P.crimsonDark}" stroke="${P.ink}" stroke-width="2" stroke-linejoin="round"/>`;
  s += `<path d="M236 14 H200 V50 H236 L224 32 Z" fill="${P.crimsonDark}" stroke="${P.ink}" stroke-width="2" stroke-linejoin="round"/>`;
  s += rrect(24, 6, 192, 40, 5, `fill="url(#rib)" stroke="${P.ink}" stroke-width="2"`);
  s += rrect(24, 6, 192, 40, 5, `fill="#fff" filter="url(#grainFine)" opacity="0.2"`);
  s += `<path d="M30 12 H210 M30 40 H210" stroke="${P.gold}" stroke-width="1.5" opacity="0.9"/>`;
  s += `<path d="M24 46 L40 50 L40 44 Z M216 46 L200 50 L200 44 Z" fill="${P.ink}" opacity="0.6"/>`;
  return svg(240, 56, defs, s);
}

export function drawMap(ctx) {
  ctx.png(background(), "sprites/map/background.png");
  ctx.png(tableTop(), "sprites/battle/table.png");
  SPOTS.forEach((_, i) => ctx.png(road(i), `sprites/map/path_${i}.png`));
  ctx.credit("crossed-swords", "Lorc", "sprites/map/spot_battle.png");
  ctx.png(medallion(104, P.crimson, P.gold, P.goldLight,
                    icon(ctx.icon("crossed-swords"), 24, 24, 56, P.light, P.crimsonDark, 28)), "sprites/map/spot_battle.png");
  ctx.credit("open-treasure-chest", "Skoll", "sprites/map/spot_treasure.png");
  ctx.png(medallion(104, P.wood, P.gold, P.goldLight,
                    icon(ctx.icon("open-treasure-chest"), 23, 22, 58, P.goldLight, P.woodDark, 26)), "sprites/map/spot_treasure.png");
  ctx.credit("castle", "Delapouite", "sprites/map/spot_final.png");
  ctx.png(medallion(128, P.dusk, P.gold, P.goldLight,
                    icon(ctx.icon("castle"), 26, 26, 76, P.goldLight, P.night, 18)), "sprites/map/spot_final.png");
  ctx.png(caption(), "sprites/map/caption.png");
}
