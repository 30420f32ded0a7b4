#!/usr/bin/env node
// Draws the game's sprites into content/sprites/ and writes content/CREDITS. Run by hand, from any folder:
//
//   node tools/art/make-sprites.mjs
//
// then look the pictures over and commit content/sprites/ and content/CREDITS (a build needs no network).
// Needs node with npm (the icon set, @iconify-json/game-icons, is installed into a temporary folder that is
// removed afterwards), rsvg-convert (librsvg2-bin) and ImageMagick's convert.
//
//   node tools/art/make-sprites.mjs cards map   (only some groups: icons, cards, map, story, ui, battle)
//
// What it makes (content/sprites/README.md lists every sprite with its size and use):
//   sprites/icons/<name>.png             128x128 icons (resources, time, card, terrains), tinted, dark outline
//   sprites/cards/<card id>.png          256x256 card pictures: ink shading to wood, pale outline, soft shadow
//   sprites/cards/...                    card frames by terrain and rarity, the cost badge, the stain (cards.mjs)
//   sprites/map/...                      the map, its spots and roads (map.mjs)
//   sprites/story/...                    the cutscenes' frames (story.mjs)
//   sprites/ui/...                       buttons and panels (ui.mjs)
//   sprites/battle/..., sprites/tiles/.. the battle screen and the tiles (battle.mjs)
// The palette is P in lib.mjs.
import { execFileSync } from "node:child_process";
import fs from "node:fs";
import os from "node:os";
import path from "node:path";
import { fileURLToPath } from "node:url";

import { drawBattle } from "./battle.mjs";
import { drawCards } from "./cards.mjs";
import { P, TERRAINS, renderPng, run } from "./lib.mjs";
import { drawMap } from "./map.mjs";
import { drawStory } from "./story.mjs";
import { drawUi } from "./ui.mjs";

const ICON_PACKAGE = "@iconify-json/game-icons";
const ICON_VERSION = "1.2.4";

const root = path.resolve(path.dirname(fileURLToPath(import.meta.url)), "../..");
// TILECARDS_ART_OUT draws into another folder (for trying changes without touching content/).
const content = process.env.TILECARDS_ART_OUT ?? path.join(root, "content");

// Terrain icons in ETerrainType order: [icon in the set, its author]; colours from the palette's terrains.
const terrainIcons = [
  ["daisy", "Lorc"],
  ["wheat", "Lorc"],
  ["forest", "Delapouite"],
  ["waves", "Lorc"],
  ["peaks", "Lorc"],
  ["village", "Delapouite"],
  ["church", "Delapouite"],
  ["cancel", "Sbed"],
];
const terrains = TERRAINS.map(([name, colour], i) => [name, colour, ...terrainIcons[i]]);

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

// A card picture (256 x 256): the icon in ink shading to dark wood, a pale outline, and a soft shadow that
// sets it off the card's window.
function drawPicture(body, pngPath, temp) {
  const m = 30;
  const defs = `<linearGradient id="ink" x1="0" y1="0" x2="0" y2="1"><stop offset="0" stop-color="${P.woodDark}"/>` +
               `<stop offset="1" stop-color="${P.ink}"/></linearGradient>` +
               `<filter id="shadow" x="-10%" y="-10%" width="120%" height="120%"><feGaussianBlur stdDeviation="10"/></filter>`;
  const g = (attrs) => `<g ${attrs}>${body.replaceAll('fill="currentColor"', "")}</g>`;
  const svgText = `<svg xmlns="http://www.w3.org/2000/svg" width="256" height="256" viewBox="${-m} ${-m} ${512 + 2 * m} ${512 + 2 * m}">` +
    `<defs>${defs}</defs>` +
    g(`transform="translate(10 16)" fill="#000" opacity="0.35" filter="url(#shadow)"`) +
    g(`fill="url(#ink)" stroke="${P.light}" stroke-width="18" stroke-linejoin="round" paint-order="stroke"`) + `</svg>`;
  renderPng(svgText, pngPath, temp);
}

// The set asks for "Icons made by {author}": the credits name each icon under its author, with every sprite
// that uses it.
function writeCredits(info, used) {
  const byAuthor = new Map();
  for (const [icon, { author, files }] of used) {
    if (!byAuthor.has(author)) byAuthor.set(author, []);
    byAuthor.get(author).push(`${icon} (${[...files].sort().join(", ")})`);
  }
  const lines = [...byAuthor.keys()].sort().map(
      (author) => [`  Icons made by ${author}:`, ...byAuthor.get(author).sort().map((i) => `    ${i}`)].join("\n"));
  const text = `Tilecards: credits for the content
==================================

Icons (used in content/sprites/icons/, cards/, map/, ui/, battle/)
  From the ${info.name} set, https://game-icons.net (${info.author.url}).
  Licence: ${info.license.title}, https://creativecommons.org/licenses/by/3.0/
  Changes: recoloured, outlined, composed with shapes of our own and rasterised to PNG by
  tools/art/make-sprites.mjs from the npm package ${ICON_PACKAGE} ${ICON_VERSION}.
${lines.join("\n")}

Everything else under content/sprites/ (card frames, badge, map, roads, cutscene frames, buttons, panels,
battle screen, tiles)
  Drawn for Tilecards by tools/art/make-sprites.mjs and the files beside it, from shapes of our own.
`;
  fs.writeFileSync(path.join(content, "CREDITS"), text);
}

function main() {
  const groups = process.argv.slice(2);
  const wanted = (group) => groups.length === 0 || groups.includes(group);
  const temp = fs.mkdtempSync(path.join(os.tmpdir(), "tilecards-art-"));
  try {
    const { data, info } = installIcons(temp);
    const used = new Map();
    const credit = (icon, author, file) => {
      if (!used.has(icon)) used.set(icon, { author, files: new Set() });
      used.get(icon).files.add(file);
    };
    const ctx = { out: content, temp, icon: (name) => iconBody(data, name), credit };
    const svg = path.join(temp, "icon.svg");
    for (const [name, icon, tint, author] of icons) {
      const file = `sprites/icons/${name}.png`;
      credit(icon, author, file);
      if (wanted("icons")) drawIcon(iconBody(data, icon), tint, "#1A1A1A", 22, 128, svg, path.join(content, file));
    }
    for (const [id, icon, author] of pictures) {
      const file = `sprites/cards/${id}.png`;
      credit(icon, author, file);
      if (wanted("icons")) drawPicture(iconBody(data, icon), path.join(content, file), temp);
    }
    // Every group runs to record its credits; only the wanted ones write their pictures.
    const draws = { cards: drawCards, map: drawMap, story: drawStory, ui: drawUi, battle: drawBattle };
    for (const [group, draw] of Object.entries(draws)) {
      const png = wanted(group) ? (svgText, file, options) => renderPng(svgText, path.join(content, file), temp, options) : () => {};
      const json = wanted(group)
          ? (value, file) => fs.writeFileSync(path.join(content, file), JSON.stringify(value, null, 2) + "\n") : () => {};
      draw({ ...ctx, png, json });
    }
    writeCredits(info, used);
    console.log(`Drew ${groups.length ? groups.join(", ") : "every group"}.`);
  } finally {
    fs.rmSync(temp, { recursive: true, force: true });
  }
}

main();
