// Prints what the npm package "fcs" reads from one FCS file as JSON: the
// HEADER offsets, the TEXT keywords and the raw values of the events.
// Usage: node fcs_dump.js <folder holding node_modules/fcs> <file>
// The package reads past the end of a file whose DATA is cut short, so it
// is asked for the whole events the file holds.
const fs = require('fs');
const path = require('path');

const [peerDir, file] = process.argv.slice(2);
const FCS = require(path.resolve(peerDir, 'node_modules', 'fcs'));
const bytes = fs.readFileSync(file);
const head = new FCS({ dataFormat: 'asNone' }, bytes);
const parameters = Number(head.text.$PAR);
let eventBytes = 0;
for (let p = 1; p <= parameters; p++) eventBytes += Number(head.text['$P' + p + 'B']) / 8;
const held = Math.floor((bytes.length - Number(head.header.beginData)) / eventBytes);
const fcs = new FCS({ dataFormat: 'asNumber', eventsToRead: Math.min(held, Number(head.text.$TOT)) }, bytes);
process.stdout.write(JSON.stringify({ header: fcs.header, text: fcs.text, data: fcs.dataAsNumbers }));
