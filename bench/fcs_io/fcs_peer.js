// Reads one FCS file with the npm package "fcs" (dataFormat "asNumber", all
// events) the given number of rounds; prints "fcs <ms>", the median
// milliseconds of one read including the file read.
const fs = require('fs');
const FCS = require('fcs');

const [file, roundsText] = process.argv.slice(2);
const times = [];
for (let round = 0; round < Number(roundsText || 3); round++) {
  const start = process.hrtime.bigint();
  const fcs = new FCS({ dataFormat: 'asNumber', eventsToRead: -1 }, fs.readFileSync(file));
  if (fcs.dataAsNumbers.length !== Number(fcs.text.$TOT)) throw new Error('short read of ' + file);
  times.push(Number(process.hrtime.bigint() - start) / 1e6);
}
times.sort((a, b) => a - b);
console.log('fcs ' + times[Math.floor(times.length / 2)].toFixed(3));
