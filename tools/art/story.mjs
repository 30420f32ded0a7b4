// Cutscene frames (960 x 540): painted silhouettes against skies of the palette, six frames per animation.
// Looping animations move by a phase that closes the loop (frame 6 would equal frame 0); the finite ones play
// a change over frames 0..3 and then alternate frames 4 and 5. The lowest 120 px stay dark and calm for the
// caption. Also the story backdrop (1280 x 720) with the window the frames are shown in.
import { P, filters, linear, mix, radial, random, rrect, shade, svg, f1 } from "./lib.mjs";

const W = 960, H = 540, FRAMES = 6;
const SIL = "#1A1420";  // silhouettes

const TAU = Math.PI * 2;

function frameDefs(sky, seed) {
  return filters(seed) +
    linear("sky", sky) +
    linear("band", [[0, P.night, 0], [0.45, "#120E18", 0.72], [1, "#0C0A10", 0.92]]) +
    radial("vig", [[0, "#000", 0], [0.65, "#000", 0], [1, "#000", 0.55]], 0.5, 0.45, 0.75) +
    radial("glow", [[0, "#FFD27A", 0.9], [0.35, P.ember, 0.45], [1, P.ember, 0]]) +
    radial("sunGlow", [[0, "#FFF4C8", 1], [0.25, "#FFE08A", 0.8], [1, "#FFB347", 0]]);
}

// Common finish of every frame: grain, vignette and the caption band.
function finish() {
  return `<rect width="${W}" height="${H}" fill="#fff" filter="url(#grainFine)" opacity="0.14"/>` +
         `<rect width="${W}" height="${H}" fill="url(#vig)"/>` +
         `<rect y="${H - 170}" width="${W}" height="170" fill="url(#band)"/>`;
}

// A line of hills across the frame: y is the mean height, amp the wave, colour its fill.
function hills(y, amp, colour, seed, extra = "") {
  const rnd = random(seed);
  const n = 7;
  let d = `M0 ${H} L0 ${f1(y)}`;
  let px = 0, py = y;
  for (let i = 1; i <= n; ++i) {
    const x = (i / n) * W, yy = y + (rnd() - 0.5) * 2 * amp;
    d += ` Q${f1(px + W / n / 2)} ${f1(Math.min(py, yy) - amp * 0.8)} ${f1(x)} ${f1(yy)}`;
    px = x; py = yy;
  }
  return `<path d="${d} L${W} ${H} Z" fill="${colour}" ${extra}/>`;
}

function stars(seed, count, twinkle) {
  const rnd = random(seed);
  let s = "";
  for (let i = 0; i < count; ++i) {
    const x = rnd() * W, y = rnd() * 260, r = 0.6 + rnd() * 1.4, ph = rnd() * TAU;
    s += `<circle cx="${f1(x)}" cy="${f1(y)}" r="${f1(r)}" fill="#FFF6DA" opacity="${f1(0.45 + 0.45 * Math.sin(ph + twinkle))}"/>`;
  }
  return s;
}

// A banner on a pole: the cloth waves with `phase`; `tilt` turns the whole pole (degrees) about its foot.
function banner(x, y, pole, w, h, cloth, phase, tilt = 0, emblem = P.gold) {
  const k = 7;
  let top = `M0 ${-pole}`, bottom = "";
  const pts = [];
  for (let i = 0; i <= k; ++i) {
    const t = i / k, wave = Math.sin(phase + t * 5) * 7 * t;
    pts.push([t * w, -pole + wave]);
  }
  top += pts.map(([px, py]) => ` L${f1(px)} ${f1(py)}`).join("");
  bottom = pts.slice().reverse().map(([px, py], i) => ` L${f1(px - (i === 0 ? 10 : 0))} ${f1(py + h - (i === 0 ? 6 : 0))}`).join("");
  const tail = `M${f1(pts[k][0])} ${f1(pts[k][1])} L${f1(pts[k][0] - 12)} ${f1(pts[k][1] + h / 2)} L${f1(pts[k][0])} ${f1(pts[k][1] + h)}`;
  const cx = w * 0.45, cy = -pole + h / 2 + Math.sin(phase + 0.45 * 5) * 3;
  return `<g transform="translate(${f1(x)},${f1(y)}) rotate(${f1(tilt)})">` +
    `<path d="M0 0 V${-pole - 8}" stroke="${SIL}" stroke-width="4" stroke-linecap="round"/>` +
    `<path d="${top}${bottom} Z" fill="${cloth}" stroke="${shade(cloth, -0.5)}" stroke-width="1.5" stroke-linejoin="round"/>` +
    `<path d="${tail}" fill="none" stroke="${shade(cloth, -0.5)}" stroke-width="1"/>` +
    `<circle cx="${f1(cx)}" cy="${f1(cy)}" r="${f1(h * 0.2)}" fill="${emblem}" opacity="0.9"/>` +
    `<circle cx="0" cy="${-pole - 9}" r="4" fill="${P.gold}"/></g>`;
}

// A standing figure, feet at (x, y), `h` tall. Arms are angles in degrees from hanging down (positive lifts
// them outwards); `step` swings the legs (-1..1); `kind` adds a hood (monk), a helmet (soldier) or a hat.
function figure(x, y, h, { armL = 10, armR = 10, step = 0, kind = "plain", fill = SIL, rim = null } = {}) {
  const s = h / 100;
  const limb = (x1, y1, len, ang, width) => {
    const a = (ang * Math.PI) / 180;
    return `<path d="M${f1(x1)} ${f1(y1)} l${f1(Math.sin(a) * len)} ${f1(Math.cos(a) * len)}" stroke="${fill}" stroke-width="${width}" stroke-linecap="round"/>`;
  };
  let g = `<g transform="translate(${f1(x)},${f1(y)}) scale(${f1(s)})">`;
  if (kind === "monk") {
    g += `<path d="M-16 0 Q-14 -40 -10 -62 Q0 -70 10 -62 Q14 -40 16 0 Z" fill="${fill}"/>`;
    g += `<path d="M-11 -60 Q-12 -86 0 -88 Q12 -86 11 -60 Q0 -66 -11 -60 Z" fill="${fill}"/>`;
  } else {
    g += limb(-4, -46, 46, -8 + step * 16, 9) + limb(4, -46, 46, 8 - step * 16, 9);
    g += `<path d="M-11 -44 L-13 -74 Q0 -80 13 -74 L11 -44 Z" fill="${fill}"/>`;
    g += `<circle cx="0" cy="-86" r="10" fill="${fill}"/>`;
  }
  g += limb(-11, -72, 34, -(armL), 7) + limb(11, -72, 34, armR, 7);
  if (kind === "soldier") g += `<path d="M-12 -88 Q0 -104 12 -88 L15 -86 L-15 -86 Z" fill="${fill}"/>`;
  if (kind === "hat") g += `<path d="M-17 -90 L17 -90 L9 -95 Q0 -106 -9 -95 Z" fill="${fill}"/>`;
  if (rim && kind !== "monk") g += `<path d="M6 -95 A10 10 0 0 1 9 -80" stroke="${rim}" stroke-width="2.5" opacity="0.8" fill="none" stroke-linecap="round"/>`;
  if (rim && kind === "monk") g += `<path d="M5 -86 Q11 -84 11 -62" stroke="${rim}" stroke-width="2.5" opacity="0.8" fill="none" stroke-linecap="round"/>`;
  return g + "</g>";
}

// End of an arm of `figure`: where a held tool goes.
function hand(x, y, h, ang, right) {
  const s = h / 100, a = (ang * Math.PI) / 180;
  const sx = right ? 11 : -11;
  return [x + (sx + (right ? 1 : -1) * Math.sin(a) * 34) * s, y + (-72 + Math.cos(a) * 34) * s];
}

function flame(x, y, size, t, seed) {
  const rnd = random(seed);
  let s = "";
  const layers = [["#C8401A", 1.0], [P.ember, 0.75], ["#FFD27A", 0.45]];
  layers.forEach(([c, k], i) => {
    const wob = Math.sin(t * TAU + i * 1.7 + rnd() * 3) * 0.18;
    const hh = size * k * (1 + 0.18 * Math.sin(t * TAU * 2 + i));
    const ww = size * 0.42 * k;
    s += `<path d="M${f1(x - ww)} ${f1(y)} Q${f1(x - ww * 1.1)} ${f1(y - hh * 0.5)} ${f1(x + wob * size)} ${f1(y - hh)} Q${f1(x + ww * 1.1)} ${f1(y - hh * 0.5)} ${f1(x + ww)} ${f1(y)} Z" fill="${c}"/>`;
  });
  return s;
}

function glow(x, y, r, strength) {
  return `<circle cx="${f1(x)}" cy="${f1(y)}" r="${f1(r)}" fill="url(#glow)" opacity="${f1(strength)}"/>`;
}

function birds(list, flap) {
  return list.map(([x, y, s], i) => {
    const up = Math.sin(flap + i * 1.3) * 6;
    return `<path d="M${f1(x - 10 * s)} ${f1(y - up * s)} Q${f1(x - 4 * s)} ${f1(y - 4 * s)} ${f1(x)} ${f1(y)} Q${f1(x + 4 * s)} ${f1(y - 4 * s)} ${f1(x + 10 * s)} ${f1(y - up * s)}" fill="none" stroke="${SIL}" stroke-width="${f1(2.2 * s)}" stroke-linecap="round"/>`;
  }).join("");
}

function castleSilhouette(x, y, s, windows, flicker, fill = SIL) {
  const rnd = random(77);
  let g = `<g transform="translate(${f1(x)},${f1(y)}) scale(${f1(s)})">`;
  const tower = (tx, tw, th) =>
    `<rect x="${tx}" y="${-th}" width="${tw}" height="${th}" fill="${fill}"/>` +
    `<path d="M${tx - 4} ${-th} L${tx + tw / 2} ${-th - tw * 1.1} L${tx + tw + 4} ${-th} Z" fill="${fill}"/>`;
  g += `<rect x="-150" y="-90" width="300" height="90" fill="${fill}"/>`;
  for (let i = 0; i < 15; ++i) g += `<rect x="${-150 + i * 20}" y="-102" width="12" height="14" fill="${fill}"/>`;
  g += tower(-175, 46, 150) + tower(129, 46, 150) + tower(-40, 80, 210) + tower(-110, 36, 125) + tower(74, 36, 125);
  if (windows) {
    const spots = [[-160, -110], [-150, -70], [145, -110], [140, -70], [-20, -170], [8, -170], [-6, -120], [-100, -90], [84, -90], [-60, -50], [50, -50]];
    spots.forEach(([wx, wy], i) => {
      const o = 0.55 + 0.45 * Math.sin(flicker * TAU + rnd() * TAU);
      g += `<rect x="${wx}" y="${wy}" width="8" height="13" rx="4" fill="#FFC86A" opacity="${f1(o)}"/>`;
    });
  }
  return g + "</g>";
}

function sun(x, y, r, rays = 0, rayTurn = 0) {
  let s = `<circle cx="${f1(x)}" cy="${f1(y)}" r="${f1(r * 4)}" fill="url(#sunGlow)" opacity="0.8"/>`;
  if (rays > 0) {
    let d = "";
    for (let i = 0; i < 16; ++i) {
      const a = (i / 16) * TAU + rayTurn, b = a + 0.09;
      d += `M${f1(x)} ${f1(y)} L${f1(x + Math.cos(a) * rays)} ${f1(y + Math.sin(a) * rays)} L${f1(x + Math.cos(b) * rays)} ${f1(y + Math.sin(b) * rays)} Z `;
    }
    s += `<path d="${d}" fill="#FFF0B0" opacity="0.18"/>`;
  }
  return s + `<circle cx="${f1(x)}" cy="${f1(y)}" r="${f1(r)}" fill="#FFF1C0"/>`;
}

function clouds(seed, offset, colour, opacity) {
  const rnd = random(seed);
  let s = "";
  for (let i = 0; i < 5; ++i) {
    const x = ((rnd() * W + offset * (0.5 + i * 0.2)) % (W + 200)) - 100, y = 40 + rnd() * 150, w = 80 + rnd() * 120;
    s += `<ellipse cx="${f1(x)}" cy="${f1(y)}" rx="${f1(w)}" ry="${f1(w * 0.18)}" fill="${colour}" opacity="${opacity}" filter="url(#blur8)"/>`;
  }
  return s;
}

// ---- The intro ----

function introCastle(f) {
  const t = f / FRAMES, ph = t * TAU;
  const defs = frameDefs([[0, P.night], [0.45, P.dusk], [0.72, "#9A4A5A"], [0.9, P.ember]], 101);
  let b = `<rect width="${W}" height="${H}" fill="url(#sky)"/>`;
  b += stars(3, 40, ph);
  b += clouds(5, Math.sin(ph) * 12 + 200, "#C8708A", 0.45);
  b += sun(720, 330, 34);
  b += hills(330, 30, mix(P.dusk, "#9A4A5A", 0.4), 11);
  b += hills(380, 26, mix(P.night, P.dusk, 0.5), 12);
  // The hill, with a level top as wide as the castle's base (x 337 to 623) so that the castle stands on it.
  b += `<path d="M150 ${H} C240 360 300 300 330 300 H630 C660 300 720 360 810 ${H} Z" fill="${SIL}"/>`;
  b += castleSilhouette(480, 302, 0.95, true, t);
  b += banner(480 - 2, 300 - 210 * 0.95 - 40, 34, 50, 26, P.crimsonDark, ph * 1, 0, "#3A2A50");
  b += banner(480 - 150 * 0.95, 300 - 150 * 0.95 - 44, 26, 40, 20, "#4A3560", ph + 1.3, 0, P.crimson);
  b += banner(480 + 152 * 0.95, 300 - 150 * 0.95 - 44, 26, 40, 20, "#4A3560", ph + 2.6, 0, P.crimson);
  b += birds([[260 + Math.sin(ph) * 8, 120, 1.3], [300 + Math.sin(ph) * 8, 100, 1], [330 + Math.sin(ph) * 8, 135, 0.9]], ph * 2);
  b += hills(470, 14, "#0E0B12", 13);
  return svg(W, H, defs, b + finish());
}

function granary(x, y, s, full, fill) {
  let g = `<g transform="translate(${f1(x)},${f1(y)}) scale(${f1(s)})">`;
  g += `<path d="M-80 0 V-90 L0 -150 L80 -90 V0 Z" fill="${fill}" stroke="${shade(fill, -0.5)}" stroke-width="3"/>`;
  for (let i = 1; i < 6; ++i) g += `<path d="M${-80 + i * 27} -2 V${-90 - (i < 3 ? i : 6 - i) * 18}" stroke="${shade(fill, -0.35)}" stroke-width="2"/>`;
  g += `<path d="M-34 0 V-66 H34 V0 Z" fill="${full ? "#E2C25A" : "#120E14"}" stroke="${shade(fill, -0.5)}" stroke-width="3"/>`;
  if (full) {
    for (let i = 0; i < 5; ++i) g += `<ellipse cx="${-22 + i * 11}" cy="${-12 - (i % 2) * 14}" rx="11" ry="13" fill="#C8A048" stroke="${P.woodDark}" stroke-width="2"/>`;
  } else {
    g += `<path d="M-34 -66 L-6 -40 L-6 0 L-34 0 Z" fill="${shade(fill, -0.3)}"/>`;
  }
  return g + "</g>";
}

function introSoldiers(f) {
  const t = f / FRAMES, ph = t * TAU;
  const defs = frameDefs([[0, "#141C30"], [0.6, "#2C3656"], [1, "#4A3A4E"]], 102);
  let b = `<rect width="${W}" height="${H}" fill="url(#sky)"/>`;
  b += clouds(8, Math.sin(ph) * 14 + 100, "#5A6080", 0.5);
  b += hills(300, 20, "#252C44", 21);
  b += granary(230, 420, 1.35, false, "#4A3A34");
  b += `<rect y="410" width="${W}" height="${H - 410}" fill="#15111A"/>`;
  // Torches between the soldiers: glow and flame flicker.
  const torches = [[420, 300], [620, 296], [820, 304]];
  torches.forEach(([x, y], i) => { b += glow(x, y - 14, 120 + 14 * Math.sin(ph * 2 + i), 0.55 + 0.12 * Math.sin(ph + i)); });
  const xs = [380, 470, 560, 650, 740, 830];
  xs.forEach((x, i) => {
    const step = Math.sin(ph + i * 0.9) * 0.6;
    const bob = Math.abs(Math.sin(ph + i * 0.9)) * 3;
    const y = 418 - bob, h = 150;
    const [hx, hy] = hand(x, y, h, 18, true);
    b += `<path d="M${f1(hx)} ${f1(hy + 40)} L${f1(hx + 8)} ${f1(hy - 120)}" stroke="${SIL}" stroke-width="4"/>`;
    b += `<path d="M${f1(hx + 8)} ${f1(hy - 134)} l-6 16 h12 Z" fill="#8A8A9A"/>`;
    b += figure(x, y, h, { armL: 8, armR: 18, step, kind: "soldier", rim: "#E8904A" });
    b += `<path d="M${f1(x - 22)} ${f1(y - 104)} q22 -8 44 0 v34 q-22 16 -44 0 Z" fill="#2A2230" stroke="#5A4A5A" stroke-width="2" transform="translate(${f1(-14)},0)"/>`;
  });
  torches.forEach(([x, y], i) => {
    b += `<path d="M${x} ${y} l-6 60" stroke="${P.woodDark}" stroke-width="6" stroke-linecap="round"/>`;
    b += flame(x, y, 30, t + i * 0.3, 30 + i);
  });
  return svg(W, H, defs, b + finish());
}

function introFire(f) {
  const t = f / FRAMES, ph = t * TAU;
  const defs = frameDefs([[0, "#0C1226"], [0.7, P.night], [1, "#2A2440"]], 103);
  let b = `<rect width="${W}" height="${H}" fill="url(#sky)"/>`;
  b += stars(9, 90, ph);
  b += `<circle cx="790" cy="90" r="30" fill="#F4ECD0"/><circle cx="778" cy="82" r="30" fill="#0C1226" opacity="0.85"/>`;
  b += hills(290, 30, "#161C34", 31);
  b += `<g>${[[120, 300], [180, 310], [830, 300], [880, 296]].map(([x, y]) => `<path d="M${x} ${y} l22 -70 l22 70 Z" fill="#0E1426"/>`).join("")}</g>`;
  b += `<rect y="380" width="${W}" height="${H - 380}" fill="#100C14"/>`;
  const fx = 480, fy = 400;
  b += glow(fx, fy - 30, 260 + 20 * Math.sin(ph * 2), 0.75 + 0.1 * Math.sin(ph * 3));
  // Figures around the fire, lit on the side that faces it.
  const people = [
    [300, 410, 150, { armL: 20, armR: 30, kind: "hat", rim: "#F0A050" }, "fork"],
    [380, 418, 128, { armL: 10, armR: 60, kind: "plain", rim: "#F0A050" }, "none"],
    [590, 414, 140, { armL: 40, armR: 12, kind: "monk", rim: "#F0A050" }, "none"],
    [680, 408, 154, { armL: 14, armR: 26, kind: "plain", rim: "#F0A050" }, "bow"],
  ];
  people.forEach(([x, y, h, pose, tool], i) => {
    const lift = i === 1 ? 20 * Math.sin(ph) : 0;
    const p = { ...pose, armR: pose.armR + lift };
    if (tool === "fork") {
      const [hx, hy] = hand(x, y, h, p.armR, true);
      b += `<path d="M${f1(hx)} ${f1(hy + 50)} L${f1(hx + 6)} ${f1(hy - 110)} M${f1(hx - 6)} ${f1(hy - 110)} v-22 M${f1(hx + 6)} ${f1(hy - 110)} v-26 M${f1(hx + 18)} ${f1(hy - 110)} v-22 M${f1(hx - 6)} ${f1(hy - 110)} h24" stroke="${SIL}" stroke-width="4" fill="none"/>`;
    }
    if (tool === "bow") {
      const [hx, hy] = hand(x, y, h, -p.armL, false);
      b += `<path d="M${f1(hx + 10)} ${f1(hy - 60)} Q${f1(hx - 30)} ${f1(hy)} ${f1(hx + 10)} ${f1(hy + 60)}" stroke="${SIL}" stroke-width="4" fill="none"/><path d="M${f1(hx + 10)} ${f1(hy - 60)} V${f1(hy + 60)}" stroke="#6A5040" stroke-width="1.2"/>`;
    }
    b += figure(x, y, h, p);
  });
  // Logs, flames and sparks that rise and wrap around (the loop closes).
  b += `<path d="M440 404 L520 392 M446 392 L516 406" stroke="${P.woodDark}" stroke-width="12" stroke-linecap="round"/>`;
  b += flame(fx, fy - 2, 74, t, 41) + flame(fx - 20, fy, 46, t + 0.4, 42) + flame(fx + 22, fy, 50, t + 0.7, 43);
  const rnd = random(44);
  for (let i = 0; i < 16; ++i) {
    const off = rnd(), dx = (rnd() - 0.5) * 80, k = (t + off) % 1;
    const x = fx + dx + Math.sin((k + off) * TAU) * 12, y = fy - 70 - k * 200;
    b += `<circle cx="${f1(x)}" cy="${f1(y)}" r="${f1(2.6 - k * 1.6)}" fill="#FFD27A" opacity="${f1(1 - k)}"/>`;
  }
  return svg(W, H, defs, b + finish());
}

function introDawn(f) {
  // Frames 0..3: the sun comes up and the banner is raised; 4 and 5: the banner waves at full height.
  const k = Math.min(f, 4) / 4;
  const ph = (f % 2) * Math.PI + 0.6;
  const sky = [[0, mix(P.night, "#5A78B8", k)], [0.5, mix(P.dusk, "#E8A070", k)], [0.8, mix("#6A4A6A", "#FFD08A", k)], [1, mix("#8A5A5A", "#FFE8B0", k)]];
  const defs = frameDefs(sky, 104);
  let b = `<rect width="${W}" height="${H}" fill="url(#sky)"/>`;
  b += stars(12, 40, 0).replace(/opacity="([0-9.]+)"/g, (m, o) => `opacity="${f1(o * (1 - k))}"`);
  b += sun(300, 360 - 130 * k, 40, 260 * k, 0.1 * f);
  b += clouds(14, 40, "#FFE0C0", f1(0.3 + 0.3 * k));
  b += hills(350, 24, mix("#2A2A48", "#8A6A8A", k * 0.7), 51);
  b += hills(400, 20, mix("#1E1E34", "#5A4A5A", k * 0.6), 52);
  b += `<path d="M420 ${H} Q600 330 820 320 Q900 320 ${W} 350 V${H} Z" fill="${SIL}"/>`;
  const x = 680, y = 336, h = 150;
  const raise = k;
  const tilt = 70 * (1 - raise);
  const armR = 30 + 140 * raise;
  const [hx, hy] = hand(x, y, h, armR, true);
  b += banner(hx, hy + 40, 150, 90, 46, P.crimson, ph + f * 0.2, tilt, P.gold);
  b += figure(x, y, h, { armL: 16, armR, kind: "plain", rim: mix("#8A6A8A", "#FFD08A", k) });
  // Followers who gather below the hill as the light comes.
  [[560, 420, 100], [520, 430, 90], [610, 424, 96], [470, 436, 86]].forEach(([fx, fy, fh], i) => {
    const o = Math.max(0, Math.min(1, k * 1.4 - i * 0.15));
    if (o > 0) b += `<g opacity="${f1(o)}">${figure(fx, fy, fh, { armL: 10, armR: f >= 4 ? 120 + (f % 2) * 20 * (i % 2 ? 1 : -1) : 20 })}</g>`;
  });
  return svg(W, H, defs, b + finish());
}

// ---- The victory ----

function wall(fill) {
  let s = `<rect x="0" y="230" width="${W}" height="${H - 230}" fill="${fill}"/>`;
  for (let i = 0; i < 20; ++i) s += `<rect x="${i * 50}" y="200" width="32" height="34" fill="${fill}"/>`;
  for (let r = 0; r < 8; ++r)
    for (let c = 0; c < 20; ++c)
      s += `<rect x="${c * 60 + (r % 2) * 30 - 20}" y="${240 + r * 34}" width="56" height="30" fill="none" stroke="#000" stroke-opacity="0.18" stroke-width="2"/>`;
  return s;
}

function victoryBanner(f) {
  // Frames 0..3: the regent's dark banner falls from the wall; 4 and 5: the valley's banner waves above it.
  const k = Math.min(f, 4) / 4;
  const defs = frameDefs([[0, "#4E78C0"], [0.6, "#8AB0E0"], [1, "#E8D8B0"]], 105);
  let b = `<rect width="${W}" height="${H}" fill="url(#sky)"/>`;
  b += clouds(21, 60 + f * 6, "#FFFFFF", 0.6);
  b += sun(820, 90, 30);
  // The valley's banner rises from behind the wall.
  const r = Math.min(1, Math.max(0, (f - 1) / 3));
  const ph = f >= 4 ? (f % 2) * Math.PI : r * 2;
  b += banner(640, 244 + 200 * (1 - r), 170, 120, 64, P.crimson, ph, 0, P.gold);
  b += wall("#6A6470");
  // The hanging banner: top corners come loose, it slides and turns while it falls.
  const fall = k * k * 320, turn = k * 38;
  b += `<g transform="translate(${f1(300 + k * 40)},${f1(250 + fall)}) rotate(${f1(turn)})" opacity="${f1(1 - Math.max(0, k - 0.75) * 4)}">` +
       `<path d="M-60 0 H60 V150 L0 120 L-60 150 Z" fill="#3A2A50" stroke="#1A1024" stroke-width="3"/>` +
       `<circle cx="0" cy="56" r="24" fill="#1A1024"/><path d="M-12 56 h24 M0 44 v24" stroke="#6A5A80" stroke-width="4"/></g>`;
  // Cheering defenders on the wall walk.
  [[140, 236, 70], [200, 238, 64], [760, 236, 70], [830, 238, 66], [890, 236, 60]].forEach(([x, y, h], i) => {
    const up = f >= 4 ? 150 + ((f + i) % 2) * 20 : 20 + 130 * k;
    b += figure(x, y, h, { armL: up, armR: up, fill: "#2A2230" });
  });
  return svg(W, H, defs, b + finish());
}

function victoryHarvest(f) {
  const t = f / FRAMES, ph = t * TAU;
  const defs = frameDefs([[0, "#5A8AD0"], [0.6, "#A8C8F0"], [1, "#FFF0C8"]], 106);
  let b = `<rect width="${W}" height="${H}" fill="url(#sky)"/>`;
  b += sun(180, 110, 40, 240, ph / 16);
  b += clouds(31, 100 + Math.sin(ph) * 10, "#FFFFFF", 0.7);
  b += hills(300, 24, "#7AA870", 61);
  b += hills(340, 20, "#5E9A50", 62);
  b += granary(700, 372, 1.1, true, "#A0603A");
  // A cart of sacks on the road, and wheat across the whole foreground swaying in the wind.
  b += `<path d="M0 380 Q480 350 ${W} 390 V${H} H0 Z" fill="#C8A048"/>`;
  b += `<path d="M0 392 Q480 362 ${W} 400" stroke="${P.woodLight}" stroke-width="14" fill="none"/>`;
  const rnd = random(63);
  for (let i = 0; i < 140; ++i) {
    const x = rnd() * W, y = 400 + rnd() * 120, h = 40 + rnd() * 40;
    const sway = Math.sin(ph + x / 90) * 8;
    b += `<path d="M${f1(x)} ${f1(y)} Q${f1(x + sway * 0.3)} ${f1(y - h / 2)} ${f1(x + sway)} ${f1(y - h)}" stroke="${mix("#E2C25A", P.woodDark, 0.3 * rnd())}" stroke-width="2.2" fill="none"/>`;
    b += `<ellipse cx="${f1(x + sway)}" cy="${f1(y - h - 6)}" rx="3.4" ry="9" fill="#E8C860" stroke="#A8863A" stroke-width="1" transform="rotate(${f1(sway * 2)} ${f1(x + sway)} ${f1(y - h - 6)})"/>`;
  }
  b += birds([[500, 120, 1.2], [540, 140, 1], [470, 150, 0.9]], ph * 2);
  return svg(W, H, defs, b + finish());
}

function victoryFeast(f) {
  const t = f / FRAMES, ph = t * TAU;
  const defs = frameDefs([[0, "#1E2A54"], [0.55, "#6A4A7A"], [1, "#E0906A"]], 107);
  let b = `<rect width="${W}" height="${H}" fill="url(#sky)"/>`;
  b += stars(17, 30, ph);
  // Bell tower with its bell swinging.
  b += `<rect x="760" y="90" width="90" height="330" fill="${SIL}"/><path d="M748 92 L805 30 L862 92 Z" fill="${SIL}"/>`;
  b += `<rect x="778" y="110" width="54" height="70" fill="#3A2A40"/>`;
  const swing = Math.sin(ph) * 24;
  b += `<g transform="rotate(${f1(swing)} 805 116)"><path d="M805 116 V124 M786 168 Q786 128 805 126 Q824 128 824 168 Z" fill="${P.gold}" stroke="${P.goldDark}" stroke-width="2"/><circle cx="805" cy="172" r="5" fill="${P.goldDark}"/></g>`;
  b += `<path d="M760 150 q-16 ${f1(-4 + swing * 0.2)} -28 0 M850 150 q16 ${f1(-4 - swing * 0.2)} 28 0" stroke="${P.goldLight}" stroke-width="2" fill="none" opacity="0.7"/>`;
  // Houses of the square with lit windows, and the square's warm ground.
  const rh = random(74);
  let hx = -20;
  while (hx < 740) {
    const hw = 90 + rh() * 60, hh = 70 + rh() * 60, base = 320;
    b += `<rect x="${f1(hx)}" y="${f1(base - hh)}" width="${f1(hw)}" height="${f1(hh)}" fill="#2A1E30"/>`;
    b += `<path d="M${f1(hx - 8)} ${f1(base - hh)} L${f1(hx + hw / 2)} ${f1(base - hh - hw * 0.45)} L${f1(hx + hw + 8)} ${f1(base - hh)} Z" fill="#2A1E30"/>`;
    for (let w = 0; w < 2; ++w) b += `<rect x="${f1(hx + hw * (0.25 + w * 0.35))}" y="${f1(base - hh + 20)}" width="12" height="16" rx="2" fill="#FFC86A" opacity="${f1(0.5 + 0.4 * Math.sin(ph + hx + w))}"/>`;
    hx += hw + 6;
  }
  b += `<rect y="318" width="${W}" height="${H - 318}" fill="#4A3040"/>`;
  b += `<ellipse cx="420" cy="380" rx="520" ry="90" fill="url(#glow)" opacity="0.35"/>`;
  // Lantern strings.
  const string = (x1, y1, x2, y2, sag, n, seed) => {
    const rnd = random(seed);
    let s = `<path d="M${x1} ${y1} Q${(x1 + x2) / 2} ${y1 + sag} ${x2} ${y2}" stroke="#120C14" stroke-width="2" fill="none"/>`;
    for (let i = 1; i < n; ++i) {
      const u = i / n, x = x1 + (x2 - x1) * u, y = (1 - u) * (1 - u) * y1 + 2 * u * (1 - u) * (y1 + sag) + u * u * y2;
      const o = 0.7 + 0.3 * Math.sin(ph * 2 + rnd() * TAU);
      const c = [P.ember, P.goldLight, P.crimson][i % 3];
      s += `<circle cx="${f1(x)}" cy="${f1(y + 12)}" r="22" fill="url(#glow)" opacity="${f1(o * 0.7)}"/>`;
      s += `<rect x="${f1(x - 6)}" y="${f1(y + 2)}" width="12" height="18" rx="5" fill="${c}" opacity="${f1(0.75 + 0.25 * o)}"/>`;
    }
    return s;
  };
  b += string(0, 150, 760, 170, 80, 9, 71) + string(0, 250, 760, 200, 70, 8, 72);
  // The crowd, arms thrown up in turn, and falling petals that wrap around.
  const rnd = random(73);
  for (let i = 0; i < 16; ++i) {
    const x = 40 + i * 58 + rnd() * 20, y = 400 + rnd() * 24, h = 100 + rnd() * 36;
    const up = (Math.sin(ph + i * 1.1) > 0) ? 160 : 40;
    b += figure(x, y, h, { armL: up + rnd() * 10, armR: up, kind: i % 5 === 2 ? "hat" : i % 7 === 3 ? "monk" : "plain", fill: mix(SIL, "#2A2030", rnd() * 0.5), rim: "#F0A060" });
  }
  for (let i = 0; i < 40; ++i) {
    const off = rnd(), x = rnd() * W, k = (t + off) % 1;
    const y = 60 + k * 380, c = [P.goldLight, P.crimson, "#F4ECD8", P.ember][i % 4];
    b += `<rect x="${f1(x + Math.sin((k + off) * TAU * 2) * 10)}" y="${f1(y)}" width="6" height="3" fill="${c}" transform="rotate(${f1((k + off) * 720)} ${f1(x)} ${f1(y)})"/>`;
  }
  return svg(W, H, defs, b + finish());
}

function victoryDawn(f) {
  // Frames 0..3: the sun rises over the valley; 4 and 5: its rays breathe and the birds fly on.
  const k = Math.min(f, 4) / 4;
  const defs = frameDefs([[0, mix("#2A3A6A", "#6A9AE0", k)], [0.55, mix("#8A6A8A", "#FFD8A0", k)], [1, mix("#C08070", "#FFF4D8", k)]], 108);
  let b = `<rect width="${W}" height="${H}" fill="url(#sky)"/>`;
  const rays = f >= 4 ? 420 + (f % 2) * 40 : 420 * k;
  b += sun(480, 330 - 150 * k, 46, rays, f * 0.05);
  b += clouds(41, 300, "#FFF0E0", 0.5);
  b += hills(300, 26, mix("#4A4A6A", "#8AA8B0", k), 81);
  b += hills(340, 24, mix("#34384E", "#6A9A7A", k), 82);
  b += `<path d="M300 ${H} Q420 380 480 360 Q560 380 700 ${H} Z" fill="${mix("#2A2E40", "#4E7A48", k)}"/>`;
  b += `<path d="M0 ${H} V400 Q200 360 360 420 Q420 440 460 ${H} Z" fill="${mix("#22263A", "#3E6A3A", k)}"/>`;
  b += `<path d="M${W} ${H} V390 Q760 360 620 430 Q560 460 540 ${H} Z" fill="${mix("#22263A", "#3E6A3A", k)}"/>`;
  b += castleSilhouette(480, 358, 0.32, false, 0, mix(SIL, "#5A4A50", k));
  b += banner(480, 358 - 210 * 0.32 - 8, 20, 26, 14, P.crimson, f, 0, P.gold);
  b += `<path d="M480 ${H} Q470 470 500 430 Q520 400 480 372" stroke="${mix(P.woodDark, "#C8A878", k)}" stroke-width="10" fill="none" opacity="0.8"/>`;
  const fly = Math.min(f, 4);
  b += birds([[250 + fly * 24, 160 - fly * 6, 1.4], [290 + fly * 24, 140 - fly * 6, 1.1], [320 + fly * 24, 176 - fly * 6, 1.0], [660 - fly * 10, 120, 1.2]], f * 1.6);
  return svg(W, H, defs, b + finish());
}

function backdrop() {
  const defs = filters(110) +
    radial("bg", [[0, "#2A2A44"], [0.6, "#161A2C"], [1, "#0A0A12"]], 0.5, 0.45, 0.7) +
    linear("rim", [[0, P.goldLight], [0.5, P.gold], [1, P.goldDark]], 0, 0, 1, 1);
  // The window of the frames: 960 x 540 centred at (640, 320).
  const x = 160, y = 50, w = 960, h = 540;
  let b = `<rect width="1280" height="720" fill="url(#bg)"/>`;
  b += `<rect width="1280" height="720" fill="#fff" filter="url(#grain)" opacity="0.12"/>`;
  b += rrect(x - 16, y - 16, w + 32, h + 32, 20, `fill="#000" opacity="0.6" filter="url(#blur8)"`);
  b += rrect(x - 14, y - 14, w + 28, h + 28, 18, `fill="${P.woodDark}"`);
  b += rrect(x - 9, y - 9, w + 18, h + 18, 14, `fill="url(#rim)"`);
  b += rrect(x - 3, y - 3, w + 6, h + 6, 8, `fill="${P.woodDark}"`);
  // Corner ornaments of the frame.
  for (const [cx, cy] of [[x - 9, y - 9], [x + w + 9, y - 9], [x - 9, y + h + 9], [x + w + 9, y + h + 9]])
    b += `<circle cx="${cx}" cy="${cy}" r="13" fill="url(#rim)" stroke="${P.woodDark}" stroke-width="3"/><circle cx="${cx}" cy="${cy}" r="4" fill="${P.crimson}"/>`;
  b += `<path d="M560 ${y + h + 46} H720" stroke="${P.gold}" stroke-width="2" opacity="0.6"/>` +
       `<path d="M640 ${y + h + 38} l8 8 l-8 8 l-8 -8 Z" fill="${P.gold}" opacity="0.8"/>`;
  return svg(1280, 720, defs, b);
}

const INTRO = [introCastle, introSoldiers, introFire, introDawn];
const VICTORY = [victoryBanner, victoryHarvest, victoryFeast, victoryDawn];

export function drawStory(ctx) {
  ctx.png(backdrop(), "sprites/story/backdrop.png");
  for (const [name, list] of [["intro", INTRO], ["victory", VICTORY]])
    list.forEach((draw, a) => {
      for (let f = 0; f < FRAMES; ++f) ctx.png(draw(f), `sprites/story/${name}/a${a}_${f}.png`, { palette: true });
    });
}
