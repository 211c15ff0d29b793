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
//                regions; rivers by their names from the rivers layer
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

function cleanName(raw) {
  if (typeof raw !== 'string') return '';
  let name = raw.replace(/\s+/g, ' ').trim();
  if (!name) return '';
  if (!/\p{Ll}/u.test(name)) name = titleCase(name);
  for (const [pattern, long] of ABBREVIATIONS) name = name.replace(pattern, long);
  return name;
}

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
    const name = cleanName(p.name_en || p.name);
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

function featureLabels(handRows, marine, regions, riverLayer, { round, anchorOf }) {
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
    for (const c of list.slice(0, room)) {
      let at;
      let angle;
      if (kind === 'river') {
        const longest = c.lines.reduce((best, l) => (lineLength(l) > lineLength(best) ? l : best));
        at = midpointAlong(longest);
        angle = longAxisAngle(longest);
      } else {
        at = anchorOf(c.rings);
        const largest = c.rings.reduce((best, r) => (r.length > best.length ? r : best));
        angle = kind === 'ocean' || kind === 'sea' ? 0 : longAxisAngle(largest);
      }
      const names = [c.name, c.name, c.name, c.french || c.name, c.name];
      rows.push([...names, round(at[0], 2), round(at[1], 2), kind, Math.min(255, c.rank), angle]);
    }
    if (list.length > room) console.log(`feature names: ${list.length - room} ${kind} names over the ${KIND_LIMITS[kind]} left out`);
  }
  return rows;
}

module.exports = function naturalEarthTables(handRows, helpers) {
  const riverLayer = readLayer('ne_10m_rivers_lake_centerlines.geojson.gz');
  return {
    rivers: rivers(riverLayer, helpers),
    lakes: lakes(readLayer('ne_50m_lakes.geojson.gz'), helpers),
    urbanAreas: urbanAreas(readLayer('ne_50m_urban_areas.geojson.gz'), helpers),
    featureLabels: featureLabels(
      handRows,
      readLayer('ne_50m_geography_marine_polys.geojson.gz'),
      readLayer('ne_50m_geography_regions_polys.geojson.gz'),
      riverLayer,
      helpers,
    ),
  };
};
