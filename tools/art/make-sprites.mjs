#!/usr/bin/env node
// Draws the game's sprites into content/sprites/ and writes content/CREDITS. Run by hand, from any folder:
//
//   node tools/art/make-sprites.mjs
//
// then look the pictures over and commit content/sprites/ and content/CREDITS (a build needs no network).
// Needs node with npm (the icon set, @iconify-json/game-icons, is installed into a temporary folder that is
// removed afterwards), rsvg-convert (librsvg2-bin) and ImageMagick's convert.
//
// What it makes:
//   sprites/icons/<name>.png             128x128 icons (resources, time, card, terrains), tinted, dark outline
//   sprites/cards/<card id>.png          256x256 card pictures, in ink on a pale outline
//   sprites/cards/<rarity>_<terrain>.png 240x320 card backgrounds: a rounded card tinted by its terrain, with a
//                                        terrain-coloured border (common) or a gold one (rare)
import { execFileSync } from "node:child_process";
import fs from "node:fs";
import os from "node:os";
import path from "node:path";
import { fileURLToPath } from "node:url";

const ICON_PACKAGE = "@iconify-json/game-icons";
const ICON_VERSION = "1.2.4";

const root = path.resolve(path.dirname(fileURLToPath(import.meta.url)), "../..");
const content = path.join(root, "content");

// Terrains in ETerrainType order: [name, colour of its icon and card backgrounds, icon in the set, its author].
const terrains = [
  ["meadow", "#7CC25A", "daisy", "Lorc"],
  ["wheatfield", "#E2C25A", "wheat", "Lorc"],
  ["forest", "#3E9142", "forest", "Delapouite"],
  ["lake", "#4A8BE0", "waves", "Lorc"],
  ["mountain", "#9A9A9A", "peaks", "Lorc"],
  ["town", "#C8743C", "village", "Delapouite"],
  ["church", "#E8DCC0", "church", "Delapouite"],
  ["none", "#8A8A8A", "cancel", "Sbed"],
];

// Inline-sprite icons: [file name, icon in the set, tint, its author].
const icons = [
  ["food", "roast-chicken", "#E89A48", "Lorc"],
  ["gold", "two-coins", "#F2C230", "Delapouite"],
  ["army", "crossed-swords", "#D04848", "Lorc"],
  ["crownauthority", "queen-crown", "#A66CE8", "Lorc"],
  ["crownpower", "mailed-fist", "#F08A24", "Lorc"],
  ["time", "sands-of-time", "#EDEDED", "Lorc"],
  ["card", "card-random", "#F4ECD8", "Faithtoken"],
  ...terrains.map(([name, colour, icon, author]) => [name, icon, colour, author]),
];

// Card pictures: [card id in lower case, icon in the set, its author].
const pictures = [
  ["farmer", "farmer", "Delapouite"],
  ["plow", "plow", "Delapouite"],
  ["lumberjack", "axe-in-stump", "Lorc"],
  ["hunter", "hunting-horn", "Lorc"],
  ["fisher", "lucky-fisherman", "Delapouite"],
  ["sailor", "sailboat", "Delapouite"],
  ["miner", "miner", "Delapouite"],
  ["highlanders", "bagpipes", "Delapouite"],
  ["merchant", "shop", "Delapouite"],
  ["streetcleaner", "broom", "Delapouite"],
  ["monk", "monk-face", "Delapouite"],
  ["holy_order", "templar-shield", "Delapouite"],
  ["teacher", "teacher", "Delapouite"],
  ["archer", "bowman", "Lorc"],
  ["militia", "pikeman", "Delapouite"],
  ["warlord", "warlord-helmet", "Caro Asercion"],
  ["partisans", "hood", "Lorc"],
  ["diplomat", "shaking-hands", "Delapouite"],
  ["architect", "pencil-ruler", "Delapouite"],
  ["baker", "bread", "Delapouite"],
  ["butcher", "meat-cleaver", "Delapouite"],
  ["herdsman", "shepherds-crook", "GeneralAce135"],
  ["wild_cattle", "bison", "Delapouite"],
  ["dog", "sitting-dog", "Delapouite"],
  ["wolf", "wolf-howl", "Lorc"],
  ["beggar", "hand", "Lorc"],
  ["musician", "lyre", "Lorc"],
  ["settlers", "old-wagon", "Delapouite"],
  ["nomad", "camel", "Delapouite"],
  ["shipwright", "galleon", "Lorc"],
  ["horsecoach", "horse-head", "Lorc"],
  ["bandits", "bandit", "Delapouite"],
  ["peasant_army", "pitchfork", "Delapouite"],
];

const INK = "#2B1D12";
const PALE = "#F8F2E4";
const GOLD = "#D8A928";

function run(command, args) {
  execFileSync(command, args, { stdio: ["ignore", "inherit", "inherit"] });
}

// Mixes a "#RRGGBB" colour with white (amount 0..1) or, for a negative amount, with black.
function shade(hex, amount) {
  const target = amount >= 0 ? 255 : 0;
  const t = Math.abs(amount);
  const parts = [1, 3, 5].map((i) => parseInt(hex.slice(i, i + 2), 16));
  return "#" + parts.map((c) => Math.round(c + (target - c) * t).toString(16).padStart(2, "0")).join("").toUpperCase();
}

function installIcons(folder) {
  run("npm", ["install", "--prefix", folder, "--no-save", "--no-package-lock", "--no-audit", "--no-fund",
              `${ICON_PACKAGE}@${ICON_VERSION}`]);
  const set = path.join(folder, "node_modules", ICON_PACKAGE);
  return {
    data: JSON.parse(fs.readFileSync(path.join(set, "icons.json"), "utf8")),
    info: JSON.parse(fs.readFileSync(path.join(set, "info.json"), "utf8")),
  };
}

function iconBody(data, name) {
  const icon = data.icons[name] ?? data.icons[data.aliases?.[name]?.parent];
  if (!icon) throw new Error(`the icon set has no icon "${name}"`);
  return icon.body;
}

// The icon filled with `fill` and outlined in `outline`, as a square PNG of `size` pixels. The view box leaves
// room for the outline at the edges.
function drawIcon(body, fill, outline, strokeWidth, size, svgPath, pngPath) {
  const m = strokeWidth;
  const svg = `<svg xmlns="http://www.w3.org/2000/svg" viewBox="${-m} ${-m} ${512 + 2 * m} ${512 + 2 * m}" ` +
              `color="${fill}"><g stroke="${outline}" stroke-width="${strokeWidth}" stroke-linejoin="round" ` +
              `paint-order="stroke">${body}</g></svg>`;
  fs.writeFileSync(svgPath, svg);
  fs.mkdirSync(path.dirname(pngPath), { recursive: true });
  run("rsvg-convert", ["-w", String(size), "-h", String(size), "-o", pngPath, svgPath]);
}

function drawBackground(colour, rare, pngPath) {
  const w = 240, h = 320;
  const border = rare ? GOLD : shade(colour, -0.35);
  const width = rare ? 12 : 8;
  const half = width / 2;
  const args = ["-size", `${w}x${h}`, "xc:none",
                "-fill", shade(colour, 0.55), "-stroke", border, "-strokewidth", String(width),
                "-draw", `roundrectangle ${half},${half} ${w - 1 - half},${h - 1 - half} 18,18`];
  if (rare) {
    // A thin line in the terrain's colour inside the gold, so that rare cards still show their terrain.
    const inset = width + 4;
    args.push("-fill", "none", "-stroke", shade(colour, -0.2), "-strokewidth", "3",
              "-draw", `roundrectangle ${inset},${inset} ${w - 1 - inset},${h - 1 - inset} 12,12`);
  }
  args.push("-strip", "-define", "png:exclude-chunks=date,time", `PNG32:${pngPath}`);
  fs.mkdirSync(path.dirname(pngPath), { recursive: true });
  run("convert", args);
}

// The set asks for "Icons made by {author}": the credits name each icon under its author.
function writeCredits(info) {
  const byAuthor = new Map();
  for (const [file, icon, author] of [...icons.map(([f, i, , a]) => [`icons/${f}`, i, a]),
                                      ...pictures.map(([f, i, a]) => [`cards/${f}`, i, a])]) {
    if (!byAuthor.has(author)) byAuthor.set(author, []);
    byAuthor.get(author).push(`${icon} (sprites/${file}.png)`);
  }
  const lines = [...byAuthor.keys()].sort().map(
      (author) => [`  Icons made by ${author}:`, ...byAuthor.get(author).sort().map((i) => `    ${i}`)].join("\n"));
  const text = `Tilecards: credits for the content
==================================

Icons and card pictures (content/sprites/icons/, and content/sprites/cards/ apart from the backgrounds)
  From the ${info.name} set, https://game-icons.net (${info.author.url}).
  Licence: ${info.license.title}, https://creativecommons.org/licenses/by/3.0/
  Changes: recoloured, outlined and rasterised to PNG by tools/art/make-sprites.mjs from the npm package
  ${ICON_PACKAGE} ${ICON_VERSION}.
${lines.join("\n")}

Card backgrounds (content/sprites/cards/common_*.png, rare_*.png)
  Drawn for Tilecards by tools/art/make-sprites.mjs.
`;
  fs.writeFileSync(path.join(content, "CREDITS"), text);
}

function main() {
  const temp = fs.mkdtempSync(path.join(os.tmpdir(), "tilecards-art-"));
  try {
    const { data, info } = installIcons(temp);
    const svg = path.join(temp, "icon.svg");
    for (const [name, icon, tint] of icons)
      drawIcon(iconBody(data, icon), tint, "#1A1A1A", 22, 128, svg, path.join(content, "sprites/icons", name + ".png"));
    for (const [id, icon] of pictures)
      drawIcon(iconBody(data, icon), INK, PALE, 18, 256, svg, path.join(content, "sprites/cards", id + ".png"));
    for (const [name, colour] of terrains) {
      drawBackground(colour, false, path.join(content, "sprites/cards", `common_${name}.png`));
      drawBackground(colour, true, path.join(content, "sprites/cards", `rare_${name}.png`));
    }
    writeCredits(info);
    console.log(`Drew ${icons.length} icons, ${pictures.length} card pictures and ${2 * terrains.length} backgrounds.`);
  } finally {
    fs.rmSync(temp, { recursive: true, force: true });
  }
}

main();
