// The rivers, lakes, urban areas and feature names of the built-in world map,
// from Natural Earth (public domain) as laid out in the shared geodata folder:
// ../../../shared/geodata/natural-earth/ beside this checkout, or the folder
// named by CORVANE_NATURAL_EARTH. A maintainer tool, like build.js: the build
// and the tests read only the tables it writes.
//
//   rivers       every line of the 1:10m rivers and lake centre lines,
//                rounded to 0.001°, Douglas–Peucker at RIVER_TOLERANCE
//   lakes        the 1:50m lakes, a row per ring (outer rings and islands
//                alike) with its scalerank as prominence
//   urban areas  the 1:50m urban areas, rounded to 0.001°
//   feature names  oceans and seas (bays, gulfs, straits, channels and
//                sounds count as seas) from the 1:50m waters; ranges,
//                deserts, plateaus and peninsulas from the 1:50m land
//                regions; rivers by their names from the rivers layer,
//                each with one English name, as prominent as it is long;
//                an area's name inside the area (on its water or its land)
'use strict';

const fs = require('fs');
const path = require('path');
const zlib = require('zlib');

const here = __dirname;
const source = process.env.CORVANE_NATURAL_EARTH || path.resolve(here, '..', '..', '..', 'shared', 'geodata', 'natural-earth');

// Chosen once so that the rivers hold about 44,500 points.
const RIVER_TOLERANCE = 0.022;

// Lines of one name this close (in degrees) are one river: the layer breaks
// a river at each lake or reservoir it passes through.
const RIVER_GAP = 2;

// How many names of each kind the table holds at most.
const KIND_LIMITS = { ocean: 7, sea: 106, range: 129, desert: 35, plateau: 45, peninsula: 34, river: 519 };
const KIND_ORDER = ['ocean', 'sea', 'range', 'desert', 'plateau', 'peninsula', 'river'];

function readLayer(name) {
  const file = path.join(source, name);
  let bytes;
  try {
    bytes = fs.readFileSync(file);
  } catch (err) {
    throw new Error(`cannot read ${file} (set CORVANE_NATURAL_EARTH to the Natural Earth folder): ${err.message}`);
  }
  return JSON.parse(zlib.gunzipSync(bytes).toString('utf8')).features;
}

// Lines and rings of a geometry, in the file's order.
function geometryParts(geometry) {
  if (!geometry) return [];
  switch (geometry.type) {
    case 'LineString': return [geometry.coordinates];
    case 'MultiLineString': return geometry.coordinates;
    case 'Polygon': return geometry.coordinates;
    case 'MultiPolygon': return geometry.coordinates.flat();
    default: return [];
  }
}

// --- Names ----------------------------------------------------------------------

// Natural Earth writes its larger names in capitals and shortens some words.
const ABBREVIATIONS = [
  [/\bMts\./gi, 'Mountains'],
  [/\bRa\./gi, 'Range'],
  [/\bPlat\./gi, 'Plateau'],
  [/\bCord\./gi, 'Cordillera'],
  [/\bPén\./gi, 'Péninsule'],
  [/\bPen\. de\b/gi, 'Península de'],
  [/\bPen\./gi, 'Peninsula'],
  [/^S\. Nevada$/i, 'Sierra Nevada'],
];

const SMALL_WORDS = new Set(['of', 'the', 'and', 'de', 'del', 'da', 'do', 'dos', 'das', 'du', 'des', 'la', 'le', 'les', 'al', 'el', 'en']);

function titleCase(text) {
  return text
    .toLowerCase()
    .split(' ')
    .map((word, i) => {
      if (i > 0 && SMALL_WORDS.has(word)) return word;
      // An elided article keeps its small letter ("d’Ungava"); each part
      // after a hyphen is capitalised ("Sikhote-Alin’").
      const elided = /^[dl][’'](?=\p{L})/u.exec(word);
      const head = elided ? elided[0] : '';
      return head + word.slice(head.length).replace(/(^|-)(\p{L})/gu, (_, before, letter) => before + letter.toUpperCase());
    })
    .join(' ');
}

// Names the layers carry with a letter lost or replaced by "?" in an
// earlier conversion of the data, or with a diaeresis ("ä", "ï") where the
// macron of a long vowel was meant, as the places are named: the rivers
// under their English names, the Saharan sand seas, which have none, in
// their transliteration.
const MENDED_SPELLINGS = {
  'Kiz?lirmak': 'Kızılırmak',
  'Ro Grande de Santiago': 'Río Grande de Santiago',
  'Ro Grande de Matagalpa': 'Río Grande de Matagalpa',
  Mio: 'Miño',
  Godävari: 'Godavari',
  'Mahäna Nadï': 'Mahanadi',
  Ghäghara: 'Ghaghara',
  'Idhän Murzuq': 'Idhān Murzuq',
  'Sarïr Kalanshiyu ar Ramli al Kabi': 'Sarīr Kalanshiyū ar Ramlī al Kabīr',
};

function cleanName(raw) {
  if (typeof raw !== 'string') return '';
  let name = raw.replace(/\s+/g, ' ').trim();
  if (!name) return '';
  if (MENDED_SPELLINGS[name]) name = MENDED_SPELLINGS[name];
  if (!/\p{Ll}/u.test(name)) name = titleCase(name);
  for (const [pattern, long] of ABBREVIATIONS) name = name.replace(pattern, long);
  // A "?" inside a word is a letter the data lost: mend it above.
  if (/\p{L}\?|\?\p{L}/u.test(name) || name.includes('\uFFFD')) throw new Error(`feature names: "${name}" has a lost letter; add it to MENDED_SPELLINGS`);
  return name;
}

// The English names of rivers that the layer names in a local language
// (its name_en repeats the local name), so that a river cut into parts
// named in two languages carries one name: the Rhine is "Rhein" above
// Basel, "Rhin" along Alsace and "Rhine" below.
const RIVER_ENGLISH = {
  Rhein: 'Rhine',
  Rhin: 'Rhine',
  Tajo: 'Tagus',
  Dnepre: 'Dnieper',
  Bénoué: 'Benue',
  Sénégal: 'Senegal',
  Corantijn: 'Courantyne',
  Shabeelle: 'Shebelle',
  Shebele: 'Shebelle',
  Miño: 'Minho',
};

// The English names of seas and land regions that the layers name only in
// a local language (they carry no English name field), with the language
// slot the local name belongs in.
const AREA_ENGLISH = {
  'Bahía de Campeche': ['Bay of Campeche', 'es'],
  'Golfo de California': ['Gulf of California', 'es'],
  'Golfe du Lion': ['Gulf of Lion', 'fr'],
  'Golfo San Jorge': ['San Jorge Gulf', 'es'],
  'Golfo de Panamá': ['Gulf of Panama', 'es'],
  'Chaîne Annamitique': ['Annamite Range', 'fr'],
  'Cordillera Cantábrica': ['Cantabrian Mountains', 'es'],
  'Desierto de Atacama': ['Atacama Desert', 'es'],
  'Planalto do Mato Grosso': ['Mato Grosso Plateau', ''],
  'Planalto Central': ['Brazilian Central Plateau', ''],
  'Península de Yucatán': ['Yucatán Peninsula', 'es'],
  'Península Valdés': ['Valdés Peninsula', 'es'],
  'Péninsule d’Ungava': ['Ungava Peninsula', 'fr'],
  'Péninsule de Gaspé': ['Gaspé Peninsula', 'fr'],
};
const SLOTS = ['en', 'pl', 'de', 'fr', 'es'];

// Data names that stand for a hand-written row under another name; the row
// keeps its own name, translations and place.
const HAND_ALIASES = {
  'North Pacific Ocean': 'Pacific Ocean',
  'South Pacific Ocean': 'Pacific Ocean',
  'North Atlantic Ocean': 'Atlantic Ocean',
  'South Atlantic Ocean': 'Atlantic Ocean',
  'Caucasus Mountains': 'Caucasus',
  'Carpathian Mountains': 'Carpathians',
  'Appalachian Mountains': 'Appalachians',
  'Kjølen Mountains': 'Scandinavian Mountains',
  'Plateau of Tibet': 'Tibetan Plateau',
  Scandinavia: 'Scandinavian Peninsula',
  'Península Ibérica': 'Iberian Peninsula',
};

// --- Geometry -------------------------------------------------------------------

function rounded(points, digits, round) {
  const out = [];
  for (const p of points) {
    const q = [round(p[0], digits), round(p[1], digits)];
    const last = out[out.length - 1];
    if (!last || last[0] !== q[0] || last[1] !== q[1]) out.push(q);
  }
  return out;
}

function lineLength(points) {
  let sum = 0;
  for (let i = 1; i < points.length; i++) sum += Math.hypot(points[i][0] - points[i - 1][0], points[i][1] - points[i - 1][1]);
  return sum;
}

// The point half way along a line.
function midpointAlong(points) {
  const half = lineLength(points) / 2;
  let walked = 0;
  for (let i = 1; i < points.length; i++) {
    const a = points[i - 1];
    const b = points[i];
    const step = Math.hypot(b[0] - a[0], b[1] - a[1]);
    if (walked + step >= half && step > 0) {
      const t = (half - walked) / step;
      return [a[0] + t * (b[0] - a[0]), a[1] + t * (b[1] - a[1])];
    }
    walked += step;
  }
  return points[Math.floor(points.length / 2)];
}

// The point a given share of the way along a line, and the points of the
// line between two shares.
function pointAlong(points, share) {
  const goal = lineLength(points) * share;
  let walked = 0;
  for (let i = 1; i < points.length; i++) {
    const a = points[i - 1];
    const b = points[i];
    const step = Math.hypot(b[0] - a[0], b[1] - a[1]);
    if (walked + step >= goal && step > 0) {
      const t = (goal - walked) / step;
      return { at: [a[0] + t * (b[0] - a[0]), a[1] + t * (b[1] - a[1])], index: i };
    }
    walked += step;
  }
  return { at: points[points.length - 1], index: points.length - 1 };
}

// Where a river's name goes on its longest line, and its angle: half way
// along, unless a city of the map lies within CITY_ROOM of it (the Seine's
// half way is Paris, the Elbe's Prague), then the point of the middle half
// of the line farthest from the cities; the angle follows the line's
// stretch around that point.
const CITY_ROOM = 1.2;
function riverAnchor(points, cities) {
  const room = (p) => cities.reduce((best, c) => Math.min(best, Math.hypot(c[0] - p[0], c[1] - p[1])), Infinity);
  let share = 0.5;
  if (room(pointAlong(points, 0.5).at) < CITY_ROOM) {
    let best = -1;
    for (let k = 0; k <= 20; k++) {
      const s = 0.25 + k * 0.025;
      const r = Math.min(room(pointAlong(points, s).at), CITY_ROOM);
      // Nearer the middle wins among points with room enough.
      if (r > best + 1e-9 || (Math.abs(r - best) <= 1e-9 && Math.abs(s - 0.5) < Math.abs(share - 0.5))) {
        best = r;
        share = s;
      }
    }
  }
  const at = share === 0.5 ? midpointAlong(points) : pointAlong(points, share).at;
  if (share === 0.5) return [at, longAxisAngle(points)];
  const from = pointAlong(points, Math.max(0, share - 0.2)).index - 1;
  const to = pointAlong(points, Math.min(1, share + 0.2)).index;
  return [at, longAxisAngle(points.slice(Math.max(0, from), to + 1))];
}

// The direction of the long axis of a set of points (their principal
// component) on the longitude–latitude plane, in whole degrees
// counter-clockwise from east, folded into −90..90.
function longAxisAngle(points) {
  const n = points.length;
  if (n < 2) return 0;
  let mx = 0;
  let my = 0;
  for (const [x, y] of points) {
    mx += x;
    my += y;
  }
  mx /= n;
  my /= n;
  let sxx = 0;
  let syy = 0;
  let sxy = 0;
  for (const [x, y] of points) {
    sxx += (x - mx) * (x - mx);
    syy += (y - my) * (y - my);
    sxy += (x - mx) * (y - my);
  }
  if (sxx === 0 && syy === 0) return 0;
  let degrees = (0.5 * Math.atan2(2 * sxy, sxx - syy) * 180) / Math.PI;
  if (degrees > 90) degrees -= 180;
  if (degrees < -90) degrees += 180;
  const whole = Math.round(degrees);
  return whole === -90 ? 90 : Object.is(whole, -0) ? 0 : whole;
}

// Two boxes that come within `slack` degrees of each other, also across the
// date line.
function boxesMeet(a, b, slack = 1) {
  const lat = a.s <= b.n + slack && b.s <= a.n + slack;
  const lonMeets = (x0, x1, y0, y1) => x0 <= y1 + slack && y0 <= x1 + slack;
  const lon = [-360, 0, 360].some((shift) => lonMeets(a.w, a.e, b.w + shift, b.e + shift));
  return lat && lon;
}

function boxOf(rings) {
  const box = { w: Infinity, e: -Infinity, s: Infinity, n: -Infinity };
  for (const ring of rings)
    for (const [x, y] of ring) {
      box.w = Math.min(box.w, x);
      box.e = Math.max(box.e, x);
      box.s = Math.min(box.s, y);
      box.n = Math.max(box.n, y);
    }
  return box;
}

// Even-odd: inside an odd number of the rings.
function insideRings(rings, [x, y]) {
  let inside = false;
  for (const ring of rings)
    for (let i = 0, j = ring.length - 1; i < ring.length; j = i++) {
      const [xi, yi] = ring[i];
      const [xj, yj] = ring[j];
      if (yi > y !== yj > y && x < ((xj - xi) * (y - yi)) / (yj - yi) + xi) inside = !inside;
    }
  return inside;
}

// Distance to the nearest edge, negative outside.
function signedEdgeDistance(rings, p) {
  let best = Infinity;
  for (const ring of rings)
    for (let i = 0, j = ring.length - 1; i < ring.length; j = i++) best = Math.min(best, distanceToSegment(p, ring[j], ring[i]));
  return insideRings(rings, p) ? best : -best;
}

function distanceToSegment(p, a, b) {
  const dx = b[0] - a[0];
  const dy = b[1] - a[1];
  const length2 = dx * dx + dy * dy;
  let t = length2 === 0 ? 0 : ((p[0] - a[0]) * dx + (p[1] - a[1]) * dy) / length2;
  t = Math.max(0, Math.min(1, t));
  return Math.hypot(a[0] + t * dx - p[0], a[1] + t * dy - p[1]);
}

// The pole of inaccessibility of a shape given by its signed distance
// (positive inside): the point inside farthest from its edges, found to
// `precision` degrees within `box` by splitting square cells, the most
// promising first (a cell can hold no point farther than its centre's
// distance plus its half diagonal).
function poleOfInaccessibility(box, signedDistance, precision = 0.01) {
  const width = box.e - box.w;
  const height = box.n - box.s;
  const size = Math.min(width, height);
  if (!(size > 0)) return [box.w, box.s];
  const cell = (x, y, h) => {
    const d = signedDistance([x, y]);
    return { x, y, h, d, max: d + h * Math.SQRT2 };
  };
  const queue = [];
  for (let x = box.w; x < box.e; x += size) for (let y = box.s; y < box.n; y += size) queue.push(cell(x + size / 2, y + size / 2, size / 2));
  let best = cell(box.w + width / 2, box.s + height / 2, 0);
  for (const c of queue) if (c.d > best.d) best = c;
  while (queue.length) {
    let at = 0;
    for (let i = 1; i < queue.length; i++) if (queue[i].max > queue[at].max) at = i;
    const c = queue[at];
    queue[at] = queue[queue.length - 1];
    queue.pop();
    if (c.d > best.d) best = c;
    if (c.max - best.d <= precision) continue;
    const h = c.h / 2;
    for (const [dx, dy] of [[-h, -h], [h, -h], [-h, h], [h, h]]) {
      const child = cell(c.x + dx, c.y + dy, h);
      if (child.d > best.d) best = child;
      if (child.max - best.d > precision) queue.push(child);
    }
  }
  return [best.x, best.y];
}

// A ring that crosses the date line, unwrapped eastwards; one that then
// runs once round the globe (Antarctica's coast) closed over its pole.
function unwrapRing(ring) {
  const box = boxOf([ring]);
  if (box.e - box.w <= 180) return ring;
  const out = [];
  let shift = 0;
  ring.forEach((p, i) => {
    if (i > 0) {
      const step = p[0] - ring[i - 1][0];
      if (step > 180) shift -= 360;
      else if (step < -180) shift += 360;
    }
    out.push([p[0] + shift, p[1]]);
  });
  const first = out[0];
  const last = out[out.length - 1];
  if (Math.abs(last[0] - first[0]) > 180) {
    const pole = out.reduce((sum, p) => sum + p[1], 0) < 0 ? -90 : 90;
    out.push([last[0], pole], [first[0], pole]);
  }
  return out;
}

// The land and the lakes, to keep a land region's name on the land and off
// its lakes, and a sea's name off the land (each ring unwrapped with its
// box); the cities' positions, to keep river names off them.
function worldOf(landRings, lakeRings, cityRows) {
  const withBox = (ring) => {
    const r = unwrapRing(ring);
    return { ring: r, box: boxOf([r]) };
  };
  return { land: landRings.map(withBox), lakes: lakeRings.map(withBox), cities: cityRows.map((row) => [row[1], row[2]]) };
}

// The rings of a set near a box, shifted by whole turns to lie over it.
function ringsNear(set, box) {
  const out = [];
  for (const { ring, box: b } of set)
    for (const shift of [-360, 0, 360])
      if (b.w + shift <= box.e + 1 && box.w <= b.e + shift + 1 && b.s <= box.n + 1 && box.s <= b.n + 1)
        out.push(shift ? ring.map(([x, y]) => [x + shift, y]) : ring);
  return out;
}

// Signed distance to a union of rings (each even-odd on its own), positive
// inside one of them.
function unionDistance(rings, p) {
  let nearest = Infinity;
  let inside = false;
  for (const ring of rings) {
    nearest = Math.min(nearest, Math.abs(signedEdgeDistance([ring], p)));
    inside = inside || insideRings([ring], p);
  }
  return inside ? nearest : -nearest;
}

// An area's label goes at the centroid of its largest ring (the rule of
// the country names), or, where that falls outside the area, at the pole
// of inaccessibility of what the area means on the map: a sea's water, or
// a land region's land without its lakes (the layer's regions are drawn
// loosely over coasts and lakes: the Superior Upland round Lake Superior,
// the Annamite Range into the South China Sea). The rounded point must lie
// inside. Some of the layer's straits and passages are only slivers along
// their coasts with no room inside (Luzon Strait is three points): they
// keep the centroid.
function areaAnchor(c, anchorOf, round, world) {
  const local = c.rings.filter((r) => boxOf([r]).e - boxOf([r]).w <= 180);
  const rings = local.length ? local : c.rings;
  const box = boxOf(rings);
  const water = c.kind === 'ocean' || c.kind === 'sea';
  const land = ringsNear(world.land, box);
  const lakes = water ? [] : ringsNear(world.lakes, box);
  const signed = (p) => {
    let d = signedEdgeDistance(rings, p);
    const onLand = unionDistance(land, p);
    d = Math.min(d, water ? -onLand : onLand);
    if (lakes.length) d = Math.min(d, -signedEdgeDistance(lakes, p));
    return d;
  };
  const rounded = (p) => [round(p[0], 2), round(p[1], 2)];
  const at = anchorOf(c.rings);
  if (signed(rounded(at)) > 0) return at;
  const pole = poleOfInaccessibility(box, signed);
  if (signed(rounded(pole)) > 0) {
    areaAnchor.moved = (areaAnchor.moved || 0) + 1;
    return pole;
  }
  areaAnchor.slivers = [...(areaAnchor.slivers || []), c.name];
  return at;
}

// Prominence of a river by its length in degrees, in the program's river
// tiers: 0 to 2 are named from zoom 6 (the Elbe, 11°), 3 and 4 from 8,
// 5 and 6 from 12 (the IJssel, 1.2°), 7 and 8 from 20, the rest from 40;
// within a zoom the longer river wins the room.
function riverProminence(length) {
  const bands = [20, 12, 8, 5, 3, 2, 1.2, 0.8, 0.5];
  const at = bands.findIndex((b) => length >= b);
  return at < 0 ? bands.length : at;
}

// --- Tables ---------------------------------------------------------------------

function rivers(features, { round, simplify }) {
  const lines = [];
  for (const f of features)
    for (const line of geometryParts(f.geometry)) {
      const points = rounded(line, 3, round);
      // A line rounded to one point still goes out as a line: every line of
      // the layer has a row.
      lines.push(points.length >= 2 ? simplify(points, RIVER_TOLERANCE) : [points[0], points[0]]);
    }
  return lines;
}

function lakes(features, { round }) {
  const rows = [];
  for (const f of features) {
    const prominence = Math.max(0, Math.min(255, Math.round(Number(f.properties.scalerank) || 0)));
    for (const ring of geometryParts(f.geometry)) rows.push([prominence, rounded(ring, 3, round)]);
  }
  return rows;
}

function urbanAreas(features, { round }) {
  const rings = [];
  for (const f of features) for (const ring of geometryParts(f.geometry)) rings.push(rounded(ring, 3, round));
  return rings;
}

const WATER_KINDS = { ocean: 'ocean', sea: 'sea', gulf: 'sea', bay: 'sea', strait: 'sea', channel: 'sea', sound: 'sea' };
const LAND_KINDS = { 'Range/mtn': 'range', Desert: 'desert', Plateau: 'plateau', 'Pen/cape': 'peninsula', Peninsula: 'peninsula' };

// Area features of one name and kind that touch are one feature (the
// Mediterranean and the Ross Sea come in two parts); far apart they stay two
// (the two Cordilleras Orientales).
function areaCandidates(features, kinds) {
  const groups = [];
  features.forEach((f, order) => {
    const p = f.properties;
    const kind = kinds[p.featurecla];
    const name = cleanName(p.name);
    if (name && /[?]/.test(name)) throw new Error(`feature names: "${name}" has a lost letter`);
    const rings = geometryParts(f.geometry).filter((r) => r.length >= 3);
    if (!kind || !name || !rings.length) return;
    const box = boxOf(rings);
    const same = groups.find((g) => g.kind === kind && g.name === name && boxesMeet(g.box, box));
    const rank = Number(p.scalerank) || 0;
    const french = cleanName(p.name_fr);
    if (same) {
      same.rings.push(...rings);
      same.box = boxOf(same.rings);
      same.rank = Math.min(same.rank, rank);
      if (!same.french) same.french = french;
    } else {
      groups.push({ kind, name, french, rings, box, rank, order });
    }
  });
  return groups;
}

function riverCandidates(features) {
  // The lines of one name that touch one another are one river (the
  // layer cuts a river into many lines); a name carried by rivers far
  // apart ("Verde", "Santiago") gives each its own label.
  const byName = new Map();
  features.forEach((f, order) => {
    const p = f.properties;
    if (p.featurecla !== 'River') return;
    const local = cleanName(p.name_en || p.name);
    const name = RIVER_ENGLISH[local] || local;
    if (!name) return;
    const rank = Number(p.scalerank) || 0;
    for (const line of geometryParts(f.geometry))
      if (line.length >= 2) {
        if (!byName.has(name)) byName.set(name, []);
        byName.get(name).push({ line, rank, order, box: boxOf([line]) });
      }
  });
  const groups = [];
  for (const [name, parts] of byName) {
    const parent = parts.map((_, i) => i);
    const find = (i) => (parent[i] === i ? i : (parent[i] = find(parent[i])));
    for (let i = 0; i < parts.length; i++)
      for (let j = i + 1; j < parts.length; j++)
        if (find(i) !== find(j) && boxesMeet(parts[i].box, parts[j].box, RIVER_GAP)) parent[find(j)] = find(i);
    const clusters = new Map();
    parts.forEach((part, i) => {
      const root = find(i);
      if (!clusters.has(root)) clusters.set(root, []);
      clusters.get(root).push(part);
    });
    for (const members of clusters.values())
      groups.push({
        kind: 'river',
        name,
        french: '',
        lines: members.map((m) => m.line),
        rank: Math.min(...members.map((m) => m.rank)),
        order: Math.min(...members.map((m) => m.order)),
        length: members.reduce((sum, m) => sum + lineLength(m.line), 0),
      });
  }
  return groups;
}

function featureLabels(handRows, marine, regions, riverLayer, world, { round, anchorOf }) {
  const hand = new Map(handRows.map((row) => [row[0], row]));
  const used = new Set();
  const candidates = [...areaCandidates(marine, WATER_KINDS), ...areaCandidates(regions, LAND_KINDS), ...riverCandidates(riverLayer)];
  const byKind = Object.fromEntries(KIND_ORDER.map((k) => [k, []]));
  for (const c of candidates) {
    const handName = hand.has(c.name) ? c.name : HAND_ALIASES[c.name];
    if (handName && hand.has(handName)) {
      used.add(handName);
      continue;
    }
    byKind[c.kind].push(c);
  }
  for (const name of hand.keys()) if (!used.has(name)) console.log(`feature names: "${name}" is not in the data; its hand-written row stays`);

  const rows = handRows.map((row) => row.slice());
  for (const kind of KIND_ORDER) {
    const fromHand = rows.filter((row) => row[7] === kind).length;
    const room = Math.max(0, KIND_LIMITS[kind] - fromHand);
    const list = byKind[kind];
    // The most prominent first; rivers of one rank by their length.
    list.sort((a, b) => a.rank - b.rank || (b.length || 0) - (a.length || 0) || a.order - b.order || (a.name < b.name ? -1 : a.name > b.name ? 1 : 0));
    const kept = list.slice(0, room);
    // A kept river is as prominent as it is long: the layer's scale ranks
    // put the IJssel and the Lek before the Elbe and the Vistula.
    if (kind === 'river') for (const c of kept) c.rank = riverProminence(c.length);
    for (const c of kept) {
      let at;
      let angle;
      let names = [c.name, c.name, c.name, c.french || c.name, c.name];
      if (kind === 'river') {
        const longest = c.lines.reduce((best, l) => (lineLength(l) > lineLength(best) ? l : best));
        [at, angle] = riverAnchor(longest, world.cities);
      } else {
        at = areaAnchor(c, anchorOf, round, world);
        const largest = c.rings.reduce((best, r) => (r.length > best.length ? r : best));
        angle = kind === 'ocean' || kind === 'sea' ? 0 : longAxisAngle(largest);
        const english = AREA_ENGLISH[c.name];
        if (english) {
          names = names.map((n, slot) => (slot === 3 && c.french ? c.french : n));
          names[0] = english[0];
          const own = SLOTS.indexOf(english[1]);
          if (own > 0) names[own] = c.name;
        }
      }
      rows.push([...names, round(at[0], 2), round(at[1], 2), kind, Math.min(255, c.rank), angle]);
    }
    if (list.length > room) console.log(`feature names: ${list.length - room} ${kind} names over the ${KIND_LIMITS[kind]} left out`);
  }
  console.log(`feature names: ${areaAnchor.moved || 0} area names moved inside their area; slivers kept at their centroid: ${(areaAnchor.slivers || []).join(', ')}`);
  return rows;
}

// `landRings`: the country shapes as shipped, to keep names on the right
// side of the coast; `cityRows`: the city table as shipped.
module.exports = function naturalEarthTables(handRows, landRings, cityRows, helpers) {
  const riverLayer = readLayer('ne_10m_rivers_lake_centerlines.geojson.gz');
  const lakeRows = lakes(readLayer('ne_50m_lakes.geojson.gz'), helpers);
  const world = worldOf(landRings, lakeRows.map((row) => row[1]), cityRows);
  return {
    rivers: rivers(riverLayer, helpers),
    lakes: lakeRows,
    urbanAreas: urbanAreas(readLayer('ne_50m_urban_areas.geojson.gz'), helpers),
    featureLabels: featureLabels(
      handRows,
      readLayer('ne_50m_geography_marine_polys.geojson.gz'),
      readLayer('ne_50m_geography_regions_polys.geojson.gz'),
      riverLayer,
      world,
      helpers,
    ),
  };
};
