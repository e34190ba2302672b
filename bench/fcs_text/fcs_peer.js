// Reads every .fcs file of a folder with the npm package "fcs" (HEADER, TEXT
// and ANALYSIS, no data) the given number of rounds; prints "fcs <ms>", the
// median milliseconds of one round.
const fs = require('fs');
const path = require('path');
const FCS = require('fcs');

const [folder, roundsText] = process.argv.slice(2);
const files = fs.readdirSync(folder).filter((f) => f.endsWith('.fcs')).map((f) => path.join(folder, f));
const times = [];
for (let round = 0; round < Number(roundsText || 5); round++) {
  const start = process.hrtime.bigint();
  for (const file of files) {
    const fcs = new FCS({ dataFormat: 'asNone' }, fs.readFileSync(file));
    if (!fcs.text['$SPILLOVER']) throw new Error('no spillover in ' + file);
  }
  times.push(Number(process.hrtime.bigint() - start) / 1e6);
}
times.sort((a, b) => a - b);
console.log('fcs ' + times[Math.floor(times.length / 2)].toFixed(3));
