#!/usr/bin/env node
// Composes the committed sprites into one picture for judging the set as a whole: card faces assembled as
// the card view places their images, the map with its spots and roads, the interface set, the battle
// sprites and tiles, and a strip of cutscene frames. Writes the PNG named by the first argument
// (default: contact-sheet.png in the current folder); nothing in content/ changes.
//
//   node tools/art/contact-sheet.mjs /tmp/sheet.png
import { execFileSync } from "node:child_process";
import fs from "node:fs";
import os from "node:os";
import path from "node:path";
import { fileURLToPath } from "node:url";

import { P, TERRAINS } from "./lib.mjs";

const root = path.resolve(path.dirname(fileURLToPath(import.meta.url)), "../..");
const sprites = path.join(process.env.TILECARDS_ART_OUT ?? path.join(root, "content"), "sprites");

function href(address) {
  const file = path.join(sprites, address + ".png");
  if (!fs.existsSync(file)) return null;
  return "data:image/png;base64," + fs.readFileSync(file).toString("base64");
}

function image(address, x, y, w, h) {
  const data = href(address);
  if (!data) return `<rect x="${x}" y="${y}" width="${w}" height="${h}" fill="#f0f" opacity="0.5"/>`;
  return `<image x="${x}" y="${y}" width="${w}" height="${h}" href="${data}" preserveAspectRatio="none"/>`;
}

function text(x, y, size, colour, value, anchor = "middle", weight = "bold") {
  return `<text x="${x}" y="${y}" font-family="DejaVu Serif" font-size="${size}" font-weight="${weight}" ` +
         `fill="${colour}" text-anchor="${anchor}" dominant-baseline="central">${value}</text>`;
}

// One card face at (x, y), as the card view lays it out on its 240 x 320 face.
function card(x, y, terrain, rare, picture, title, cost, resource, sideA) {
  let s = `<g transform="translate(${x},${y})">`;
  s += image(`cards/${rare ? "rare" : "common"}_${terrain}`, 0, 0, 240, 320);
  s += image(`cards/${picture}`, 32, 36, 176, 176);
  if (cost > 0) {
    s += image("cards/badge", 0, 0, 80, 80);
    s += image(`icons/${resource}`, 16, 16, 40, 40);
    s += text(60, 61, 22, P.ink, cost);
  }
  s += image(`icons/${terrain}`, 105, 276, 30, 30);
  if (sideA) s += image("cards/stain", 168, 0, 72, 72);
  s += text(120, 254, 18, P.light, title);
  return s + "</g>";
}

function main() {
  const out = process.argv[2] ?? "contact-sheet.png";
  const W = 2000;
  let body = `<rect width="100%" height="100%" fill="#35522B"/>`;
  // Row 1: cards of every terrain, common; row 2: rare.
  const pics = ["farmer", "lumberjack", "hunter", "fisher", "miner", "merchant", "monk", "wolf"];
  const resources = ["food", "gold", "army", "crownauthority", "crownpower"];
  TERRAINS.forEach(([terrain], i) => {
    body += card(20 + i * 248, 20, terrain, false, pics[i], pics[i].toUpperCase(), i % 4, resources[i % 5], i % 2 === 0);
    body += card(20 + i * 248, 350, terrain, true, pics[i], pics[i].toUpperCase(), (i % 3) + 1, resources[(i + 2) % 5], i % 2 === 1);
  });
  // The map with every spot and road.
  let y = 690;
  body += `<g transform="translate(20,${y})">` + image("map/background", 0, 0, 1280, 720);
  const spots = [[240, 540, "battle"], [420, 400, "treasure"], [610, 520, "battle"], [800, 380, "treasure"],
                 [980, 480, "battle"], [1110, 230, "final"]];
  const paths = [[20, 500, 260, 220], [200, 360, 260, 220], [380, 360, 270, 200], [570, 340, 270, 220],
                 [760, 340, 260, 180], [940, 190, 210, 330]];
  paths.forEach(([l, t, w, h], i) => { body += image(`map/path_${i}`, l, t, w, h); });
  spots.forEach(([cx, cy, kind], i) => {
    const size = kind === "final" ? 128 : 104;
    body += image(`map/spot_${kind}`, cx - size / 2, cy - size / 2, size, size);
    if (i === 2) {
      body += image("map/caption", cx - 120, cy + 70 - 28, 240, 56);
      body += text(cx, cy + 70, 20, P.light, "The valley");
    }
  });
  body += image("ui/button_quit", 1232 - 32, 48 - 32, 64, 64) + image("ui/button_deck", 1200 - 48, 648 - 48, 96, 96);
  body += image("ui/tip_panel", 380, 10, 520, 120);
  body += text(640, 70, 18, P.ink, "TIP: drag a card onto a tile of its terrain.", "middle", "normal");
  body += "</g>";
  // The interface set beside the map.
  let x = 1320;
  body += `<g transform="translate(${x},${y})">`;
  body += image("ui/popup", 0, 0, 560, 280);
  body += text(280, 80, 24, P.ink, "Quit the game?");
  body += image("ui/button", 30, 180, 240, 64) + text(150, 212, 22, P.light, "Yes");
  body += image("ui/button", 290, 180, 240, 64) + text(410, 212, 22, P.light, "No");
  body += image("ui/tooltip", 0, 292, 340, 170);
  body += text(170, 377, 16, P.ink, "Produces 2 food per meadow.", "middle", "normal");
  body += image("ui/ribbon", 0, 470, 420, 64) + text(210, 502, 22, P.light, "Pick a card [0/3]");
  body += image("ui/button_close", 440, 474, 56, 56);
  body += image("battle/stat_panel", 0, 560, 220, 84) + image("icons/food", 16, 576, 52, 52);
  body += text(146, 589, 26, P.light, "12") + text(146, 625, 16, P.goldLight, "+3", "middle", "normal");
  body += image("battle/stat_panel", 230, 560, 220, 84) + image("icons/crownpower", 246, 576, 52, 52);
  body += text(376, 589, 26, P.light, "3") + text(376, 625, 16, P.goldLight, "-1", "middle", "normal");
  body += "</g>";
  y += 740;
  // Battle sprites and tiles.
  body += `<g transform="translate(20,${y})">`;
  body += image("battle/top_bar", 0, 0, 1280, 104);
  body += image("battle/cards_left", 1300, 0, 112, 128) + text(1356, 78, 24, P.ink, "14");
  body += image("battle/button_next_turn", 1430, 20, 240, 80) + text(1579, 60, 22, P.light, "Next turn");
  body += image("battle/token", 1690, 20, 64, 64) + image("icons/gold", 1700, 30, 44, 44);
  body += image("tiles/cooldown", 1780, 30, 140, 72) + image("icons/time", 1800, 46, 40, 40) + text(1870, 66, 30, P.light, "2");
  TERRAINS.slice(0, 7).forEach(([terrain], i) => { body += image(`tiles/${terrain}`, i * 270, 150, 256, 256); });
  body += image("ui/deck_panel", 1900 - 0, 150, 0, 0);
  body += "</g>";
  y += 430;
  // Cutscene frames: the first and the last frame of every animation.
  const frames = [];
  for (const cut of ["intro", "victory"])
    for (let a = 0; a < 4; ++a) frames.push(`story/${cut}/a${a}_0`, `story/${cut}/a${a}_5`);
  frames.forEach((f, i) => {
    body += image(f, 20 + (i % 8) * 246, y + Math.floor(i / 8) * 146, 240, 135);
  });
  y += 300;
  body += `<g transform="translate(20,${y})">` + image("ui/deck_panel", 0, 0, 1180, 620) +
          image("ui/pick_panel", 1200, 0, 880 * 0.85, 540 * 0.85) + "</g>";
  y += 640;
  const svgText = `<svg xmlns="http://www.w3.org/2000/svg" width="${W + 120}" height="${y}">${body}</svg>`;
  const temp = fs.mkdtempSync(path.join(os.tmpdir(), "tilecards-sheet-"));
  try {
    fs.writeFileSync(path.join(temp, "sheet.svg"), svgText);
    execFileSync("rsvg-convert", ["-o", out, path.join(temp, "sheet.svg")], { stdio: "inherit" });
  } finally {
    fs.rmSync(temp, { recursive: true, force: true });
  }
  console.log(`Wrote ${out}.`);
}

main();
