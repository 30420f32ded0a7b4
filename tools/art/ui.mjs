// The interface set: buttons, the popup backdrop, the question popup, the tooltip, the deck-view and pick
// panels, the tip panel and the title ribbon. One corner style (lib.mjs `plate`), one palette.
import { CORNER, P, filters, icon, linear, plate, radial, rrect, shade, svg } from "./lib.mjs";

// A wooden frame of `w` x `h`: grained wood with a bevel, a gold line inside and a parchment field inset by
// `inset` (top inset `top`), shaded towards its rim.
export function woodPanel(w, h, { inset = 24, top = inset, header = false } = {}) {
  const defs = filters(w + h) +
    linear("wood", [[0, P.woodLight], [0.15, P.wood], [0.85, P.wood], [1, P.woodDark]]) +
    radial("field", [[0, "#F8EDCF"], [0.75, P.parchment], [1, P.parchmentMid]], 0.5, 0.45, 0.75) +
    linear("head", [[0, shade(P.woodDark, 0.1)], [1, shade(P.woodDark, -0.2)]]);
  let b = "";
  b += rrect(3, 6, w - 6, h - 8, CORNER, `fill="#000" opacity="0.45" filter="url(#soft)"`);
  b += rrect(0, 0, w, h - 2, CORNER, `fill="${P.woodDark}"`);
  b += rrect(3, 3, w - 6, h - 8, CORNER - 3, `fill="url(#wood)"`);
  b += rrect(3, 3, w - 6, h - 8, CORNER - 3, `fill="#fff" filter="url(#woodgrain)" opacity="0.9"`);
  b += rrect(3.5, 3.5, w - 7, h - 9, CORNER - 3, `fill="none" stroke="${P.woodLight}" stroke-opacity="0.7" stroke-width="1.5"`);
  if (header) {
    b += rrect(inset, 12, w - 2 * inset, top - 22, 8, `fill="url(#head)" stroke="#000" stroke-opacity="0.35" stroke-width="2"`);
    b += `<path d="M${inset + 8} ${top - 12} H${w - inset - 8}" stroke="${P.gold}" stroke-width="1.5" opacity="0.7"/>`;
  }
  const fx = inset, fy = top, fw = w - 2 * inset, fh = h - top - inset - 2;
  b += rrect(fx - 4, fy - 4, fw + 8, fh + 8, 10, `fill="${P.gold}"`);
  b += rrect(fx - 2, fy - 2, fw + 4, fh + 4, 9, `fill="${P.woodDark}"`);
  b += rrect(fx, fy, fw, fh, 8, `fill="url(#field)"`);
  b += rrect(fx, fy, fw, fh, 8, `fill="#fff" filter="url(#grain)" opacity="0.28"`);
  b += rrect(fx, fy, fw, fh, 8, `fill="none" stroke="#5A3A1A" stroke-opacity="0.3" stroke-width="10" filter="url(#soft)"`);
  // Brass studs in the corners of the frame.
  for (const [cx, cy] of [[inset / 2, inset / 2 + 1], [w - inset / 2, inset / 2 + 1], [inset / 2, h - inset / 2 - 3], [w - inset / 2, h - inset / 2 - 3]])
    b += `<circle cx="${cx}" cy="${cy}" r="5" fill="${P.gold}" stroke="${P.goldDark}" stroke-width="1.5"/><circle cx="${cx - 1.5}" cy="${cy - 1.5}" r="1.6" fill="${P.goldLight}"/>`;
  return svg(w, h, defs, b);
}

function parchmentPanel(w, h, seed, edgeWidth = 4) {
  const defs = filters(seed) + radial("face", [[0, "#F8EDCF"], [0.7, P.parchment], [1, P.parchmentMid]], 0.5, 0.4, 0.8);
  return svg(w, h, defs, plate(2, 2, w - 4, h - 6, { face: "url(#face)", edgeWidth }));
}

function button(w = 240, h = 64) {
  const defs = filters(71) + linear("face", [[0, shade(P.crimson, 0.22)], [0.5, P.crimson], [1, P.crimsonDark]]);
  let b = plate(2, 2, w - 4, h - 6, { face: "url(#face)", edgeWidth: 3, lineInset: 3, grain: false });
  b += rrect(5, 5, w - 10, h - 12, CORNER - 3, `fill="#fff" filter="url(#grainFine)" opacity="0.25"`);
  b += rrect(10, 7, w - 20, 16, 8, `fill="#fff" opacity="0.16"`);
  return svg(w, h, defs, b);
}

function roundButton(size, face, body) {
  const c = size / 2, r = size / 2 - 4;
  const defs = filters(size) + radial("face", [[0, shade(face, 0.3)], [0.7, face], [1, shade(face, -0.45)]], 0.4, 0.35, 0.7) +
    linear("rim", [[0, P.goldLight], [0.5, P.gold], [1, P.goldDark]], 0, 0, 1, 1);
  let s = `<circle cx="${c}" cy="${c + 2.5}" r="${r}" fill="#000" opacity="0.45" filter="url(#soft)"/>`;
  s += `<circle cx="${c}" cy="${c}" r="${r}" fill="${P.woodDark}"/>`;
  s += `<circle cx="${c}" cy="${c}" r="${r - 2.5}" fill="url(#rim)"/>`;
  s += `<circle cx="${c}" cy="${c}" r="${r - 6}" fill="url(#face)" stroke="${P.woodDark}" stroke-width="1.5"/>`;
  s += `<circle cx="${c}" cy="${c}" r="${r - 6}" fill="#fff" filter="url(#grainFine)" opacity="0.25"/>`;
  s += body;
  s += `<path d="M${c - r * 0.55} ${c - r * 0.5} A${r * 0.75} ${r * 0.75} 0 0 1 ${c + r * 0.45} ${c - r * 0.62}" fill="none" stroke="#fff" stroke-opacity="0.3" stroke-width="2.5" stroke-linecap="round"/>`;
  return svg(size, size, defs, s);
}

function backdrop() {
  const defs = radial("tint", [[0, P.night, 0.5], [0.7, P.night, 0.68], [1, "#0A0A12", 0.85]], 0.5, 0.5, 0.72);
  return svg(320, 180, defs, `<rect width="320" height="180" fill="url(#tint)"/>`);
}

function tipPanel() {
  const w = 520, h = 120;
  const defs = filters(81) + radial("face", [[0, "#F8EDCF"], [0.7, P.parchment], [1, P.parchmentMid]], 0.5, 0.4, 0.8) +
    linear("roll", [[0, P.parchmentDark], [0.45, P.parchment], [1, shade(P.parchmentDark, -0.2)]]);
  let b = plate(14, 6, w - 28, h - 14, { face: "url(#face)", edgeWidth: 3 });
  // Rolled ends of the scroll.
  for (const x of [4, w - 24]) {
    b += rrect(x + 1, 6, 20, h - 10, 10, `fill="#000" opacity="0.35" filter="url(#soft)"`);
    b += rrect(x, 2, 20, h - 10, 10, `fill="url(#roll)" stroke="${P.woodDark}" stroke-width="3"`);
    b += `<path d="M${x + 10} 10 V${h - 16}" stroke="${P.woodDark}" stroke-opacity="0.35" stroke-width="2"/>`;
  }
  return svg(w, h, defs, b);
}

function ribbon() {
  const w = 420, h = 64;
  const defs = filters(91) + linear("rib", [[0, shade(P.crimson, 0.18)], [1, P.crimsonDark]]);
  let s = `<path d="M4 16 H60 V58 H4 L20 37 Z" fill="${P.crimsonDark}" stroke="${P.ink}" stroke-width="2" stroke-linejoin="round"/>`;
  s += `<path d="M${w - 4} 16 H${w - 60} V58 H${w - 4} L${w - 20} 37 Z" fill="${P.crimsonDark}" stroke="${P.ink}" stroke-width="2" stroke-linejoin="round"/>`;
  s += rrect(34, 6, w - 68, 46, 6, `fill="#000" opacity="0.4" filter="url(#soft)"`);
  s += rrect(34, 4, w - 68, 46, 6, `fill="url(#rib)" stroke="${P.ink}" stroke-width="2"`);
  s += rrect(34, 4, w - 68, 46, 6, `fill="#fff" filter="url(#grainFine)" opacity="0.2"`);
  s += `<path d="M42 11 H${w - 42} M42 43 H${w - 42}" stroke="${P.gold}" stroke-width="1.5" opacity="0.9"/>`;
  s += `<path d="M34 50 L60 58 L60 48 Z M${w - 34} 50 L${w - 60} 58 L${w - 60} 48 Z" fill="${P.ink}" opacity="0.6"/>`;
  return svg(w, h, defs, s);
}

export function drawUi(ctx) {
  ctx.png(button(), "sprites/ui/button.png");
  ctx.png(button(160, 52), "sprites/ui/button_small.png");
  const arrow = (flip) =>
    `<g transform="translate(32 32) scale(${flip ? -1 : 1} 1)"><path d="M-9 -13 L8 0 L-9 13 Z" fill="${P.light}" stroke="${P.woodDark}" stroke-width="3" stroke-linejoin="round"/></g>`;
  ctx.png(roundButton(64, P.wood, arrow(true)), "sprites/ui/button_prev.png");
  ctx.png(roundButton(64, P.wood, arrow(false)), "sprites/ui/button_next.png");
  ctx.credit("poker-hand", "Lorc", "sprites/ui/button_deck.png");
  ctx.png(roundButton(96, P.wood, icon(ctx.icon("poker-hand"), 24, 22, 50, P.light, P.woodDark, 28)), "sprites/ui/button_deck.png");
  ctx.credit("exit-door", "Delapouite", "sprites/ui/button_quit.png");
  ctx.png(roundButton(64, P.wood, icon(ctx.icon("exit-door"), 15, 15, 34, P.light, P.woodDark, 30)), "sprites/ui/button_quit.png");
  ctx.png(roundButton(56, P.crimson,
    `<path d="M20 20 L36 36 M36 20 L20 36" stroke="${P.crimsonDark}" stroke-width="9" stroke-linecap="round"/>` +
    `<path d="M20 20 L36 36 M36 20 L20 36" stroke="${P.light}" stroke-width="5" stroke-linecap="round"/>`), "sprites/ui/button_close.png");
  ctx.png(backdrop(), "sprites/ui/backdrop.png");
  ctx.png(woodPanel(560, 280, { inset: 18 }), "sprites/ui/popup.png");
  ctx.png(parchmentPanel(400, 200, 61, 3), "sprites/ui/tooltip.png");
  ctx.png(woodPanel(1180, 620, { inset: 30, top: 80, header: true }), "sprites/ui/deck_panel.png");
  ctx.png(woodPanel(880, 540, { inset: 30, top: 80, header: true }), "sprites/ui/pick_panel.png");
  ctx.png(tipPanel(), "sprites/ui/tip_panel.png");
  ctx.png(ribbon(), "sprites/ui/ribbon.png");
}
