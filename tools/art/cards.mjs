// Card faces: the frame by terrain and rarity (240 x 320), the cost badge and the side-A stain.
// Places on the face (top-left origin) are those of content/sprites/README.md.
import { P, TERRAINS, filters, icon, linear, mix, radial, rrect, shade, svg } from "./lib.mjs";

const W = 240, H = 320;

// Small gold diamonds in the corners of rare frames.
function ornaments() {
  const at = [[22, 22], [W - 22, 22], [22, H - 22], [W - 22, H - 22]];
  return at.map(([x, y]) =>
    `<path d="M${x} ${y - 7} L${x + 7} ${y} L${x} ${y + 7} L${x - 7} ${y} Z" fill="${P.goldLight}" stroke="${P.goldDark}" stroke-width="1.5"/>`).join("");
}

function frame(colour, rare) {
  const edgeLight = rare ? P.goldLight : shade(colour, -0.25);
  const edgeDark = rare ? P.goldDark : shade(colour, -0.6);
  const defs = filters(rare ? 11 : 5) +
    linear("edge", [[0, edgeLight], [0.5, rare ? P.gold : shade(colour, -0.4)], [1, edgeDark]], 0, 0, 1, 1) +
    linear("body", [[0, shade(colour, 0.45)], [0.55, shade(colour, 0.1)], [1, shade(colour, -0.25)]]) +
    radial("window", [[0, mix(P.light, colour, 0.12)], [0.7, mix(P.parchment, colour, 0.25)],
                      [1, mix(P.parchmentDark, colour, 0.35)]], 0.5, 0.4, 0.75) +
    linear("band", [[0, shade(colour, -0.45)], [0.5, shade(colour, -0.62)], [1, shade(colour, -0.72)]]) +
    radial("disc", [[0, P.light], [1, P.parchmentMid]], 0.4, 0.35, 0.7) +
    `<clipPath id="win"><rect x="18" y="18" width="204" height="212" rx="10"/></clipPath>`;
  let b = "";
  b += rrect(0, 0, W, H, 16, `fill="url(#edge)"`);
  b += rrect(1.5, 1.5, W - 3, H - 3, 15, `fill="none" stroke="${P.woodDark}" stroke-width="3"`);
  b += rrect(7, 7, W - 14, H - 14, 11, `fill="url(#body)"`);
  b += rrect(7, 7, W - 14, H - 14, 11, `fill="#fff" filter="url(#grain)" opacity="0.35"`);
  // Inner border: gold on rare cards, a pale line on common ones.
  b += rrect(11, 11, W - 22, H - 22, 9, `fill="none" stroke="${rare ? P.gold : shade(colour, 0.6)}" stroke-width="2" stroke-opacity="0.9"`);
  // Picture window with low hills of the terrain's colour and an inner shadow.
  b += `<g clip-path="url(#win)">`;
  b += `<rect x="18" y="18" width="204" height="212" fill="url(#window)"/>`;
  b += `<path d="M18 200 C 60 178, 100 186, 130 194 S 200 176, 222 188 L222 230 L18 230 Z" fill="${shade(colour, 0.25)}" opacity="0.8"/>`;
  b += `<path d="M18 214 C 70 200, 150 222, 222 206 L222 230 L18 230 Z" fill="${shade(colour, -0.05)}" opacity="0.75"/>`;
  b += `<rect x="18" y="18" width="204" height="212" fill="#fff" filter="url(#grainFine)" opacity="0.18"/>`;
  b += `<rect x="18" y="18" width="204" height="212" rx="10" fill="none" stroke="#000" stroke-opacity="0.35" stroke-width="10" filter="url(#soft)"/>`;
  b += `</g>`;
  b += rrect(18, 18, 204, 212, 10, `fill="none" stroke="${P.woodDark}" stroke-width="3"`);
  b += rrect(20.5, 20.5, 199, 207, 8, `fill="none" stroke="${rare ? P.goldLight : P.light}" stroke-opacity="0.5" stroke-width="1.5"`);
  // Title band: dark ribbon with gold hairlines, a shadow beneath.
  b += rrect(12, 240, 216, 36, 6, `fill="#000" opacity="0.35" filter="url(#soft)"`);
  b += rrect(12, 236, 216, 36, 6, `fill="url(#band)" stroke="${P.woodDark}" stroke-width="2"`);
  b += `<line x1="18" y1="240" x2="222" y2="240" stroke="${rare ? P.goldLight : P.gold}" stroke-opacity="0.8" stroke-width="1.5"/>`;
  b += `<line x1="18" y1="268" x2="222" y2="268" stroke="${rare ? P.goldLight : P.gold}" stroke-opacity="0.6" stroke-width="1.5"/>`;
  // Terrain disc under the band.
  b += `<circle cx="120" cy="293" r="20" fill="#000" opacity="0.3" filter="url(#soft)"/>`;
  b += `<circle cx="120" cy="291" r="19" fill="url(#disc)" stroke="${rare ? P.gold : P.woodDark}" stroke-width="3"/>`;
  b += `<path d="M60 291 H94 M146 291 H180" stroke="${rare ? P.gold : shade(colour, -0.45)}" stroke-width="2" stroke-linecap="round" opacity="0.8"/>`;
  if (rare) b += ornaments();
  return svg(W, H, defs, b);
}

function badge() {
  const defs = filters(21) +
    radial("big", [[0, P.woodLight], [0.7, P.wood], [1, P.woodDark]], 0.4, 0.35, 0.7) +
    radial("small", [[0, P.light], [1, P.parchmentMid]], 0.4, 0.35, 0.7);
  let b = "";
  b += `<circle cx="37" cy="39" r="32" fill="#000" opacity="0.4" filter="url(#soft)"/>`;
  b += `<circle cx="36" cy="36" r="32" fill="url(#big)" stroke="${P.woodDark}" stroke-width="3"/>`;
  b += `<circle cx="36" cy="36" r="27" fill="none" stroke="${P.gold}" stroke-width="2.5"/>`;
  b += `<circle cx="36" cy="36" r="31" fill="#fff" filter="url(#grainFine)" opacity="0.25"/>`;
  b += `<circle cx="61" cy="62" r="17" fill="#000" opacity="0.4" filter="url(#soft)"/>`;
  b += `<circle cx="60" cy="60" r="17" fill="url(#small)" stroke="${P.woodDark}" stroke-width="3"/>`;
  b += `<circle cx="60" cy="60" r="13.5" fill="none" stroke="${P.gold}" stroke-width="1.5"/>`;
  return svg(80, 80, defs, b);
}

function stain(ctx) {
  const defs = filters(31) + radial("wax", [[0, shade(P.crimson, 0.25)], [0.7, P.crimson], [1, P.crimsonDark]], 0.4, 0.35, 0.7);
  let b = `<g transform="rotate(-14 36 36)">`;
  b += `<circle cx="37" cy="39" r="30" fill="#000" opacity="0.35" filter="url(#soft)"/>`;
  b += icon(ctx.icon("wax-seal"), 2, 2, 68, P.crimson, P.crimsonDark, 20);
  b += `</g>`;
  ctx.credit("wax-seal", "Lorc", "sprites/cards/stain.png");
  return svg(72, 72, defs, b);
}

export function drawCards(ctx) {
  for (const [name, colour] of TERRAINS) {
    ctx.png(frame(colour, false), `sprites/cards/common_${name}.png`);
    ctx.png(frame(colour, true), `sprites/cards/rare_${name}.png`);
  }
  ctx.png(badge(), "sprites/cards/badge.png");
  ctx.png(stain(ctx), "sprites/cards/stain.png");
}
