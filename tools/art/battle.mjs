// The battle screen: the bar behind the resource displays, one display's plate, the cards-left counter,
// the next-turn button, the token glow; and the tiles: a top texture per terrain (seen at a slant by the
// board's camera, so bold shapes and a bevelled rim) and the plaque behind a tile's cooldown counter.
import { CORNER, P, TERRAINS, f1, filters, icon, linear, mix, plate, radial, random, rrect, shade, svg } from "./lib.mjs";

function topBar() {
  const w = 1280, h = 104;
  const defs = filters(201) + linear("wood", [[0, P.woodLight], [0.2, P.wood], [0.8, P.wood], [1, P.woodDark]]) +
    linear("shadow", [[0, "#000", 0.45], [1, "#000", 0]]);
  let b = `<rect y="90" width="${w}" height="14" fill="url(#shadow)"/>`;
  b += `<rect width="${w}" height="90" fill="url(#wood)"/>`;
  b += `<rect width="${w}" height="90" fill="#fff" filter="url(#woodgrain)"/>`;
  for (let x = 0; x < w; x += 213) b += `<path d="M${x} 0 V90" stroke="${P.woodDark}" stroke-width="2" opacity="0.6"/>`;
  b += `<rect y="84" width="${w}" height="6" fill="${P.gold}"/><rect y="89" width="${w}" height="2" fill="${P.goldDark}"/>`;
  b += `<rect y="84" width="${w}" height="1.5" fill="${P.goldLight}"/>`;
  return svg(w, h, defs, b);
}

// Ground under the board: trampled grass and earth, darker towards the edges; stretched over the view.
function battleGround() {
  const w = 640, h = 360;
  const defs = filters(210) + ground("mottle", "#4E6A34", 0.012, 211, 0.5) + ground("fine", "#4E6A34", 0.06, 212, 0.3) +
    radial("vig", [[0, "#5E7A3A"], [0.6, "#4A6230"], [1, "#26321C"]], 0.5, 0.55, 0.75);
  let b = `<rect width="${w}" height="${h}" fill="url(#vig)"/>`;
  b += `<rect width="${w}" height="${h}" fill="#000" filter="url(#mottle)" opacity="0.5"/>`;
  b += `<rect width="${w}" height="${h}" fill="#000" filter="url(#fine)" opacity="0.35"/>`;
  const rnd = random(213);
  for (let i = 0; i < 60; ++i) {
    const x = rnd() * w, y = rnd() * h;
    b += `<ellipse cx="${f1(x)}" cy="${f1(y)}" rx="${f1(10 + rnd() * 30)}" ry="${f1(4 + rnd() * 8)}" fill="${rnd() < 0.5 ? "#7A6A40" : "#6E8A44"}" opacity="0.25" filter="url(#soft)"/>`;
  }
  return svg(w, h, defs, b);
}

function statPanel() {
  const w = 220, h = 84;
  const defs = filters(202) + linear("face", [[0, shade(P.wood, 0.1)], [1, P.woodDark]]) +
    radial("well", [[0, "#3A2418"], [0.8, "#24160E"], [1, "#140C08"]], 0.5, 0.4, 0.6);
  let b = plate(2, 2, w - 4, h - 6, { face: "url(#face)", edgeWidth: 3, lineInset: 3, grain: false });
  b += rrect(5, 5, w - 10, h - 12, CORNER - 3, `fill="#fff" filter="url(#woodgrain)" opacity="0.8"`);
  b += `<circle cx="42" cy="41" r="34" fill="${P.gold}"/><circle cx="42" cy="41" r="31" fill="url(#well)"/>`;
  b += `<circle cx="42" cy="41" r="31" fill="none" stroke="#000" stroke-opacity="0.5" stroke-width="4"/>`;
  // The amount's well, and below it the change line's, tall enough for its text beside the amount.
  b += rrect(84, 8, 124, 36, 7, `fill="#1E120A" opacity="0.65" stroke="${P.goldDark}" stroke-width="1.5"`);
  b += rrect(84, 47, 124, 28, 6, `fill="#1E120A" opacity="0.35"`);
  return svg(w, h, defs, b);
}

function cardsLeft() {
  const w = 112, h = 128;
  const defs = filters(203) + linear("back", [[0, shade(P.crimson, 0.15)], [1, P.crimsonDark]], 0, 0, 1, 1) +
    radial("disc", [[0, P.light], [1, P.parchmentMid]], 0.4, 0.35, 0.7);
  let b = "";
  [[-10, 14], [-4, 8], [2, 2]].forEach(([rot, dy], i) => {
    b += `<g transform="rotate(${rot} 56 70) translate(0 ${dy - 2})">`;
    b += rrect(22, 6, 68, 92, 8, `fill="#000" opacity="0.35" filter="url(#soft)"`);
    b += rrect(20, 4, 68, 92, 8, `fill="${P.woodDark}"`);
    b += rrect(23, 7, 62, 86, 6, `fill="url(#back)"`);
    b += rrect(28, 12, 52, 76, 4, `fill="none" stroke="${P.gold}" stroke-width="1.5"`);
    b += `<path d="M54 26 L66 50 L54 74 L42 50 Z" fill="none" stroke="${P.gold}" stroke-width="1.5" opacity="${i === 2 ? 1 : 0.6}"/>`;
    b += `</g>`;
  });
  b += `<circle cx="57" cy="81" r="28" fill="#000" opacity="0.45" filter="url(#soft)"/>`;
  b += `<circle cx="56" cy="78" r="28" fill="${P.woodDark}"/><circle cx="56" cy="78" r="25" fill="url(#disc)" stroke="${P.gold}" stroke-width="2.5"/>`;
  return svg(w, h, defs, b);
}

function nextTurn(ctx) {
  const w = 240, h = 80;
  const defs = filters(204) + linear("face", [[0, shade(P.meadowDark, 0.2)], [0.5, P.meadowDark], [1, shade(P.meadowDark, -0.45)]]) +
    radial("disc", [[0, P.woodLight], [1, P.woodDark]], 0.4, 0.35, 0.7);
  let b = plate(2, 2, w - 4, h - 6, { face: "url(#face)", edgeWidth: 3, lineInset: 3, grain: false });
  b += rrect(5, 5, w - 10, h - 12, CORNER - 3, `fill="#fff" filter="url(#grainFine)" opacity="0.25"`);
  b += rrect(14, 7, w - 28, 18, 9, `fill="#fff" opacity="0.14"`);
  b += `<circle cx="40" cy="38" r="28" fill="${P.gold}"/><circle cx="40" cy="38" r="25" fill="url(#disc)"/>`;
  b += icon(ctx.icon("hourglass"), 22, 20, 36, P.goldLight, P.woodDark, 30);
  return svg(w, h, defs, b);
}

function token() {
  const defs = radial("g", [[0, "#FFF4C8", 0.95], [0.45, P.goldLight, 0.6], [1, P.gold, 0]]);
  return svg(64, 64, defs, `<circle cx="32" cy="32" r="32" fill="url(#g)"/><circle cx="32" cy="32" r="23" fill="none" stroke="${P.goldLight}" stroke-width="2" opacity="0.7"/>`);
}

function cooldown() {
  const w = 140, h = 72;
  const defs = filters(205) + linear("face", [[0, shade(P.wood, 0.1)], [1, P.woodDark]]);
  let b = rrect(2, 4, w - 4, h - 6, 30, `fill="#000" opacity="0.4" filter="url(#soft)"`);
  b += rrect(2, 2, w - 4, h - 6, 30, `fill="${P.woodDark}"`);
  b += rrect(5, 5, w - 10, h - 12, 27, `fill="url(#face)"`);
  b += rrect(5, 5, w - 10, h - 12, 27, `fill="#fff" filter="url(#woodgrain)" opacity="0.8"`);
  b += rrect(9, 9, w - 18, h - 20, 23, `fill="none" stroke="${P.gold}" stroke-width="2.5"`);
  return svg(w, h, defs, b);
}

// ---- Tiles (256 x 256 top textures) ----

const T = 256;

// Texture of a ground colour: mottled by low noise, so a flat colour never shows.
function ground(id, colour, freq, seed, strength = 0.35) {
  return `<filter id="${id}" x="0" y="0" width="100%" height="100%" color-interpolation-filters="sRGB">
    <feTurbulence type="fractalNoise" baseFrequency="${freq}" numOctaves="4" seed="${seed}" result="n"/>
    <feColorMatrix in="n" type="matrix" values="0 0 0 0 0  0 0 0 0 0  0 0 0 0 0  0 0 0 -${strength * 3} ${strength * 1.6}"/>
    <feComposite in2="SourceAlpha" operator="in"/></filter>`;
}

// The rim every tile has: a lighter top-left bevel and a darker bottom-right one, and a thin dark outline,
// so that neighbouring tiles read apart.
function bevel(colour) {
  return `<path d="M0 0 H${T} L${T - 12} 12 H12 V${T - 12} L0 ${T} Z" fill="${shade(colour, 0.35)}" opacity="0.55"/>` +
         `<path d="M${T} ${T} H0 L12 ${T - 12} H${T - 12} V12 L${T} 0 Z" fill="${shade(colour, -0.5)}" opacity="0.5"/>` +
         `<rect x="1" y="1" width="${T - 2}" height="${T - 2}" fill="none" stroke="${P.ink}" stroke-opacity="0.7" stroke-width="2"/>`;
}

function tileBase(colour, seed, freq = 0.02) {
  const defs = filters(seed) + ground("mottle", colour, freq, seed) +
    radial("lit", [[0, shade(colour, 0.12)], [1, shade(colour, -0.12)]], 0.4, 0.35, 0.8);
  return { defs, body: `<rect width="${T}" height="${T}" fill="url(#lit)"/><rect width="${T}" height="${T}" fill="#000" filter="url(#mottle)" opacity="0.6"/>` };
}

function meadow(colour) {
  const { defs, body } = tileBase(colour, 301, 0.03);
  const rnd = random(301);
  let b = body;
  for (let i = 0; i < 90; ++i) {
    const x = 14 + rnd() * (T - 28), y = 14 + rnd() * (T - 28), c = mix(colour, i % 2 ? P.meadowDark : "#B8E07A", 0.5);
    b += `<path d="M${f1(x - 4)} ${f1(y + 3)} L${f1(x - 1)} ${f1(y - 5)} M${f1(x)} ${f1(y + 3)} L${f1(x + 1)} ${f1(y - 7)} M${f1(x + 4)} ${f1(y + 3)} L${f1(x + 3)} ${f1(y - 4)}" stroke="${c}" stroke-width="1.8" stroke-linecap="round"/>`;
  }
  for (let i = 0; i < 26; ++i) {
    const x = 20 + rnd() * (T - 40), y = 20 + rnd() * (T - 40), c = [P.light, "#FFE066", "#F4A0C0"][i % 3];
    b += `<g transform="translate(${f1(x)},${f1(y)})">${[0, 72, 144, 216, 288].map((a) => `<circle cx="${f1(Math.cos(a * Math.PI / 180) * 3)}" cy="${f1(Math.sin(a * Math.PI / 180) * 3)}" r="2.2" fill="${c}"/>`).join("")}<circle r="1.6" fill="#E8A030"/></g>`;
  }
  return svg(T, T, defs, b + bevel(colour));
}

function wheatfield(colour) {
  const { defs, body } = tileBase(colour, 302, 0.04);
  const rnd = random(302);
  let b = body;
  for (let r = 0; r < 9; ++r) {
    const y = 22 + r * 27;
    b += `<path d="M12 ${y + 10} C 80 ${y + 6}, 170 ${y + 14}, ${T - 12} ${y + 9}" stroke="${shade(colour, -0.45)}" stroke-width="3" opacity="0.6" fill="none"/>`;
    for (let i = 0; i < 22; ++i) {
      const x = 16 + i * 10.6 + rnd() * 4, yy = y + rnd() * 4;
      b += `<ellipse cx="${f1(x)}" cy="${f1(yy)}" rx="2.6" ry="6" fill="${mix(colour, "#FFF0A0", 0.3 * rnd())}" stroke="${shade(colour, -0.35)}" stroke-width="1" transform="rotate(${f1(15 + rnd() * 10)} ${f1(x)} ${f1(yy)})"/>`;
    }
  }
  return svg(T, T, defs, b + bevel(colour));
}

function forest(colour) {
  const { defs, body } = tileBase(shade(colour, -0.35), 303, 0.05);
  const rnd = random(303);
  let b = body;
  const crowns = [];
  for (let i = 0; i < 20; ++i) crowns.push([30 + (i % 4) * 65 + (rnd() - 0.5) * 30, 28 + Math.floor(i / 4) * 50 + (rnd() - 0.5) * 24, 24 + rnd() * 12]);
  crowns.sort((p, q) => p[1] - q[1]).forEach(([x, y, r], i) => {
    const c = mix(colour, i % 3 ? "#2F6E36" : "#5FA55A", 0.5);
    b += `<circle cx="${f1(x + 4)}" cy="${f1(y + 6)}" r="${f1(r)}" fill="#000" opacity="0.35" filter="url(#soft)"/>`;
    b += `<circle cx="${f1(x)}" cy="${f1(y)}" r="${f1(r)}" fill="${shade(c, -0.25)}" stroke="${P.ink}" stroke-width="1.5" stroke-opacity="0.6"/>`;
    b += `<circle cx="${f1(x - r * 0.2)}" cy="${f1(y - r * 0.2)}" r="${f1(r * 0.7)}" fill="${c}"/>`;
    b += `<circle cx="${f1(x - r * 0.35)}" cy="${f1(y - r * 0.35)}" r="${f1(r * 0.3)}" fill="${shade(c, 0.3)}" opacity="0.8"/>`;
  });
  return svg(T, T, defs, b + bevel(colour));
}

function lake(colour) {
  const defs = filters(304) + ground("mottle", colour, 0.015, 304, 0.25) +
    radial("water", [[0, shade(colour, 0.2)], [0.7, colour], [1, shade(colour, -0.35)]], 0.45, 0.4, 0.7);
  const rnd = random(304);
  let b = `<rect width="${T}" height="${T}" fill="#D8C08A"/>`;
  b += `<rect x="14" y="14" width="${T - 28}" height="${T - 28}" rx="40" fill="url(#water)" stroke="${shade(colour, -0.4)}" stroke-width="3"/>`;
  b += `<rect x="14" y="14" width="${T - 28}" height="${T - 28}" rx="40" fill="#000" filter="url(#mottle)" opacity="0.5"/>`;
  for (let i = 0; i < 16; ++i) {
    const x = 40 + rnd() * (T - 90), y = 40 + rnd() * (T - 80), w = 14 + rnd() * 16;
    b += `<path d="M${f1(x)} ${f1(y)} q${f1(w / 4)} -5 ${f1(w / 2)} 0 q${f1(w / 4)} 5 ${f1(w / 2)} 0" stroke="${P.light}" stroke-width="2.4" fill="none" opacity="0.8" stroke-linecap="round"/>`;
  }
  for (let i = 0; i < 7; ++i) {
    const a = rnd() * Math.PI * 2, x = T / 2 + Math.cos(a) * 112, y = T / 2 + Math.sin(a) * 112;
    b += `<path d="M${f1(x)} ${f1(y)} l-3 -12 M${f1(x + 3)} ${f1(y)} l1 -14 M${f1(x + 6)} ${f1(y)} l4 -11" stroke="${P.meadowDark}" stroke-width="2" stroke-linecap="round"/>`;
  }
  return svg(T, T, defs, b + bevel("#D8C08A"));
}

function mountain(colour) {
  const { defs, body } = tileBase(colour, 305, 0.04);
  const rnd = random(305);
  let b = body;
  const peaks = [[128, 118, 92], [62, 70, 44], [196, 190, 48], [70, 196, 40], [200, 64, 38]];
  peaks.forEach(([x, y, r]) => {
    const n = 7, pts = [];
    for (let i = 0; i < n; ++i) {
      const a = (i / n) * Math.PI * 2, k = 0.8 + 0.3 * rnd();
      pts.push([x + Math.cos(a) * r * k, y + Math.sin(a) * r * k]);
    }
    b += `<path d="M${pts.map((p) => `${f1(p[0])} ${f1(p[1])}`).join(" L")} Z" fill="${shade(colour, -0.15)}" stroke="${P.ink}" stroke-width="1.5" stroke-opacity="0.6"/>`;
    // Facets lit from the top left, dark on the far side, with a snow cap on the big peak.
    pts.forEach((p, i) => {
      const q = pts[(i + 1) % n];
      const lit = Math.cos(Math.atan2((p[1] + q[1]) / 2 - y, (p[0] + q[0]) / 2 - x) + Math.PI * 0.75);
      b += `<path d="M${f1(x)} ${f1(y)} L${f1(p[0])} ${f1(p[1])} L${f1(q[0])} ${f1(q[1])} Z" fill="${lit > 0 ? shade(colour, 0.25 * lit) : shade(colour, 0.45 * lit)}" stroke="${shade(colour, -0.4)}" stroke-width="1"/>`;
    });
    if (r > 60) b += `<path d="M${x - 20} ${y - 6} L${x - 6} ${y - 22} L${x + 16} ${y - 14} L${x + 22} ${y + 8} L${x + 4} ${y + 18} L${x - 16} ${y + 12} Z" fill="${P.light}" stroke="${shade(colour, -0.3)}" stroke-width="1"/>`;
  });
  return svg(T, T, defs, b + bevel(colour));
}

function roof(x, y, w, h, colour, rot) {
  return `<g transform="rotate(${rot} ${x + w / 2} ${y + h / 2})">` +
    `<rect x="${x + 4}" y="${y + 6}" width="${w}" height="${h}" fill="#000" opacity="0.35" filter="url(#soft)"/>` +
    `<rect x="${x}" y="${y}" width="${w}" height="${h / 2}" fill="${shade(colour, 0.15)}" stroke="${P.ink}" stroke-width="1.5"/>` +
    `<rect x="${x}" y="${y + h / 2}" width="${w}" height="${h / 2}" fill="${shade(colour, -0.25)}" stroke="${P.ink}" stroke-width="1.5"/>` +
    Array.from({ length: Math.floor(w / 8) }, (_, i) => `<path d="M${x + 4 + i * 8} ${y + 2} V${y + h - 2}" stroke="${P.ink}" stroke-width="0.8" opacity="0.3"/>`).join("") +
    `</g>`;
}

function town(colour) {
  const stone = "#B8A888";
  const { defs, body } = tileBase(stone, 306, 0.06);
  const rnd = random(306);
  let b = body;
  // Cobbles, the crossing streets and roofs around them.
  for (let i = 0; i < 220; ++i) {
    const x = 10 + rnd() * (T - 20), y = 10 + rnd() * (T - 20);
    b += `<ellipse cx="${f1(x)}" cy="${f1(y)}" rx="4" ry="3" fill="none" stroke="${shade(stone, -0.35)}" stroke-width="1" opacity="0.6"/>`;
  }
  b += `<path d="M0 128 H${T} M128 0 V${T}" stroke="${shade(stone, 0.25)}" stroke-width="26" opacity="0.7"/>`;
  const roofs = [[22, 24, 80, 40, 0], [30, 76, 64, 36, 0], [150, 22, 84, 38, 0], [160, 72, 58, 34, 0],
                 [24, 150, 70, 40, 90], [70, 158, 36, 60, 0], [152, 150, 80, 38, 0], [156, 198, 70, 36, 0]];
  roofs.forEach(([x, y, w, h, rot], i) => { b += roof(x, y, w, h, i % 3 === 1 ? P.woodLight : colour, rot); });
  b += `<circle cx="128" cy="128" r="14" fill="${shade(stone, -0.1)}" stroke="${P.ink}" stroke-width="2"/><circle cx="128" cy="128" r="8" fill="#5E98DE"/>`;
  return svg(T, T, defs, b + bevel(colour));
}

function church(colour) {
  const { defs, body } = tileBase(mix(colour, "#9CCB6E", 0.22), 307, 0.04);
  let b = body;
  b += `<path d="M128 ${T} V150" stroke="${shade(colour, -0.1)}" stroke-width="24"/>`;
  // The church from above: a cross-shaped roof, a square bell tower, graves and two trees.
  b += `<g transform="translate(4 6)" opacity="0.35" filter="url(#soft)"><path d="M104 30 H152 V90 H196 V130 H152 V170 H104 V130 H60 V90 H104 Z" fill="#000"/></g>`;
  const slate = "#6A6070";
  b += `<path d="M104 30 H152 V90 H196 V130 H152 V170 H104 V130 H60 V90 H104 Z" fill="${shade(slate, 0.1)}" stroke="${P.ink}" stroke-width="2"/>`;
  b += `<path d="M128 30 V170 M60 110 H196" stroke="${shade(slate, -0.4)}" stroke-width="3"/>`;
  b += `<path d="M104 30 L128 30 L128 170 L104 170 Z M60 90 H196 V110 H60 Z" fill="#fff" opacity="0.12"/>`;
  b += `<rect x="110" y="150" width="36" height="36" fill="${colour}" stroke="${P.ink}" stroke-width="2"/>`;
  b += `<path d="M110 150 L146 186 M146 150 L110 186" stroke="${shade(colour, -0.4)}" stroke-width="2"/>`;
  b += `<path d="M128 158 V178 M120 166 H136" stroke="${P.gold}" stroke-width="3"/>`;
  for (let i = 0; i < 6; ++i) {
    const x = 30 + (i % 3) * 18, y = 186 + Math.floor(i / 3) * 22;
    b += `<rect x="${x}" y="${y}" width="9" height="13" rx="3" fill="${colour}" stroke="${P.ink}" stroke-width="1.2"/>`;
  }
  [[210, 200, 18], [40, 40, 16]].forEach(([x, y, r]) => {
    b += `<circle cx="${x + 3}" cy="${y + 4}" r="${r}" fill="#000" opacity="0.3" filter="url(#soft)"/><circle cx="${x}" cy="${y}" r="${r}" fill="#3E7A2A" stroke="${P.ink}" stroke-width="1.2"/><circle cx="${x - 5}" cy="${y - 5}" r="${r * 0.45}" fill="#5FA55A"/>`;
  });
  return svg(T, T, defs, b + bevel(mix(colour, "#9CCB6E", 0.22)));
}

const TILE_DRAW = { meadow, wheatfield, forest, lake, mountain, town, church };

export function drawBattle(ctx) {
  ctx.png(topBar(), "sprites/battle/top_bar.png");
  ctx.png(battleGround(), "sprites/battle/ground.png");
  ctx.png(statPanel(), "sprites/battle/stat_panel.png");
  ctx.png(cardsLeft(), "sprites/battle/cards_left.png");
  ctx.credit("hourglass", "Lorc", "sprites/battle/button_next_turn.png");
  ctx.png(nextTurn(ctx), "sprites/battle/button_next_turn.png");
  ctx.png(token(), "sprites/battle/token.png");
  for (const [name, colour] of TERRAINS) if (TILE_DRAW[name]) ctx.png(TILE_DRAW[name](colour), `sprites/tiles/${name}.png`);
  ctx.png(cooldown(), "sprites/tiles/cooldown.png");
  ctx.json({ type: "SpriteSettings", pivot: [0.5, 0.5], pixelsPerUnit: 100 }, "sprites/tiles/cooldown.sprite.json");
}
