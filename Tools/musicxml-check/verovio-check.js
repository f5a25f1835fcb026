// Loads one MusicXML file with Verovio: it must load, render at least one
// page, and its MEI must hold as many notes and rests as the file, and as
// many ties, slurs, tuplets, hairpins, dynamics, octave shifts, pedals and
// harmonies.
// Usage: node verovio-check.js FILE.xml
const fs = require('fs');
// The package's CommonJS entry: the toolkit once its runtime is ready.
const verovio = require('verovio');

function count(text, pattern) {
  return (text.match(pattern) || []).length;
}

verovio.module.onRuntimeInitialized = () => {
  const file = process.argv[2];
  const xml = fs.readFileSync(file, 'utf8');
  const toolkit = new verovio.toolkit();
  if (!toolkit.loadData(xml)) {
    console.log(`FAIL ${file}: Verovio does not load it`);
    process.exit(1);
  }
  const pages = toolkit.getPageCount();
  const svg = pages > 0 ? toolkit.renderToSVG(1) : '';
  if (pages < 1 || svg.length === 0) {
    console.log(`FAIL ${file}: no page rendered`);
    process.exit(1);
  }
  // A file note is a "note" element: a pitched note or a rest (chord notes
  // included); whole-measure rests of the file are forwards, not notes.
  const fileNotes = count(xml, /<note>/g);
  const mei = toolkit.getMEI();
  const meiNotes = count(mei, /<note[\s>]/g) + count(mei, /<rest[\s>]/g);
  if (meiNotes !== fileNotes) {
    console.log(`FAIL ${file}: ${fileNotes} notes and rests in the file, ${meiNotes} in Verovio's MEI`);
    process.exit(1);
  }
  // Spanners count once, by their start in the file.
  const kinds = [
    ['ties', /<tied type="start"/g, /<tie[\s>]/g],
    ['slurs', /<slur type="start"/g, /<slur[\s>]/g],
    ['tuplets', /<tuplet type="start"/g, /<(tuplet|tupletSpan)[\s>]/g],
    ['hairpins', /<wedge type="(crescendo|diminuendo)"/g, /<hairpin[\s>]/g],
    ['dynamics', /<dynamics>/g, /<dynam[\s>]/g],
    ['octave shifts', /<octave-shift type="(up|down)"/g, /<octave[\s>]/g],
    ['pedals', /<pedal type=/g, /<pedal[\s>]/g],
    ['harmonies', /<harmony[\s>]/g, /<harm[\s>]/g],
  ];
  for (const [name, inFile, inMei] of kinds) {
    const a = count(xml, inFile);
    const b = count(mei, inMei);
    if (a !== b) {
      console.log(`FAIL ${file}: ${a} ${name} in the file, ${b} in Verovio's MEI`);
      process.exit(1);
    }
  }
  console.log(`ok   ${file}: ${pages} page(s), ${fileNotes} notes and rests`);
};
