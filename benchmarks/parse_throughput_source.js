'use strict';
// Writes a large Jelvi source for the parse throughput benchmark: generated programs (the
// property test's generator, fixed seeds) one after another until the size is reached.
//   node benchmarks/parse_throughput_source.js OUT_FILE [MEGABYTES]
const fs = require('fs');
const path = require('path');
const { makeProgram } = require('../tools/tsgen/property/programs');

const [out, megabytes = '8'] = process.argv.slice(2);
if (!out) {
  process.stderr.write('usage: node benchmarks/parse_throughput_source.js OUT_FILE [MEGABYTES]\n');
  process.exit(2);
}
const grammar = JSON.parse(fs.readFileSync(path.join(__dirname, '..', 'grammar', 'src', 'grammar.json'), 'utf8'));
const target = Number(megabytes) * 1024 * 1024;
const parts = [];
let size = 0;
for (let seed = 1; size < target; seed += 1) {
  const { source } = makeProgram(grammar, seed);
  const text = source.endsWith('\n') ? source : `${source}\n`;
  parts.push(text);
  size += Buffer.byteLength(text);
}
fs.writeFileSync(out, parts.join(''));
process.stdout.write(`${out}: ${size} bytes from ${parts.length} programs\n`);
