// Engraves one MEI score with Verovio into one SVG per page:
//     node engrave_mei.cjs VEROVIO_FOLDER SCORE.mei OPTIONS_JSON OUTPUT_PREFIX
// VEROVIO_FOLDER holds the node_modules that install.sh made; OPTIONS_JSON
// the toolkit options (font, page size, scale); pages go to
// OUTPUT_PREFIX-1.svg, -2.svg ...; the page count goes to stdout.
'use strict';
const fs = require('fs');
const path = require('path');
const { createRequire } = require('module');

const [folder, mei, options, prefix] = process.argv.slice(2);
if (!prefix) {
    console.error('usage: node engrave_mei.cjs VEROVIO_FOLDER SCORE.mei OPTIONS_JSON OUTPUT_PREFIX');
    process.exit(2);
}
const verovio = createRequire(path.join(path.resolve(folder), 'package.json'))('verovio');
verovio.module.onRuntimeInitialized = () => {
    const toolkit = new verovio.toolkit();
    toolkit.setOptions(JSON.parse(options));
    if (!toolkit.loadData(fs.readFileSync(mei, 'utf8'))) {
        console.error('verovio could not read ' + mei);
        process.exit(1);
    }
    const pages = toolkit.getPageCount();
    for (let page = 1; page <= pages; ++page)
        fs.writeFileSync(prefix + '-' + page + '.svg', toolkit.renderToSVG(page));
    console.log(pages);
};
