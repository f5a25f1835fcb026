// Loads one MusicXML file with Verovio: it must load, render at least one
// page, and its MEI must hold as many notes and rests as the file, and as
// many ties, slurs, tuplets, hairpins, dynamics, octave shifts, pedals and
// harmonies, the measures under a multiple-rest or a measure-repeat left
// out.
// Usage: node verovio-check.js FILE.xml
const fs = require('fs');
// The package's CommonJS entry: the toolkit once its runtime is ready.
const verovio = require('verovio');

function count(text, pattern) {
  return (text.match(pattern) || []).length;
}

// The file without the measures a multiple-rest or a measure-repeat covers:
// they show as one rest or as repeat signs, and Verovio leaves out what
// they hold.
function withoutCoveredMeasures(xml) {
  return xml.replace(/<part\s[\s\S]*?<\/part>/g, (part) => {
    let rests = 0;
    let repeating = false;
    return part.replace(/<measure\s[\s\S]*?<\/measure>/g, (measure) => {
      const multiple = measure.match(/<multiple-rest>(\d+)<\/multiple-rest>/);
      if (multiple) rests = parseInt(multiple[1], 10);
      repeating = repeating || /<measure-repeat type="start"/.test(measure);
      const covered = rests > 0 || repeating;
      rests = Math.max(rests - 1, 0);
      if (/<measure-repeat type="stop"/.test(measure)) repeating = false;
      return covered ? '' : measure;
    });
  });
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
  const shown = withoutCoveredMeasures(xml);
  const fileNotes = count(shown, /<note>/g);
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
    const a = count(shown, inFile);
    const b = count(mei, inMei);
    if (a !== b) {
      console.log(`FAIL ${file}: ${a} ${name} in the file, ${b} in Verovio's MEI`);
      process.exit(1);
    }
  }
  console.log(`ok   ${file}: ${pages} page(s), ${fileNotes} notes and rests`);
};
