// The peer engine of the ad-block comparison: @ghostery/adblocker with the
// network filters of the given lists, over requests.jsonl on stdin. Prints
// one line per request as zelm-adblock does ("block" or "allow", a tab,
// the deciding filter), then the same summary line, and the list load time
// on stderr.
import { createRequire } from 'node:module';
import { readFileSync } from 'node:fs';

const require = createRequire(process.env.PEER_DIR + '/');
const { FiltersEngine, Request } = require('@ghostery/adblocker');

const lists = process.argv.slice(2).map((path) => readFileSync(path, 'utf8'));
const loadStart = process.hrtime.bigint();
const engine = FiltersEngine.parse(lists.join('\n'), { loadCosmeticFilters: false });
const loadNs = process.hrtime.bigint() - loadStart;
process.stderr.write(`load_ms=${Number(loadNs) / 1e6}\n`);

const lines = readFileSync(0, 'utf8').split('\n');
const out = [];
const times = [];
for (const line of lines) {
  if (line.trim() === '') continue;
  let request;
  try {
    request = JSON.parse(line);
  } catch {
    continue;
  }
  const start = process.hrtime.bigint();
  const result = engine.match(
    Request.fromRawDetails({ url: request.url, sourceUrl: request.frameUrl, type: request.type }),
  );
  const end = process.hrtime.bigint();
  times.push(Number(end - start));
  const filter = result.exception ?? result.filter;
  out.push(`${result.match ? 'block' : 'allow'}\t${filter ? filter.toString() : ''}`);
}
times.sort((a, b) => a - b);
const at = (fraction) => times[Math.min(times.length - 1, Math.round(fraction * (times.length - 1)))];
out.push(`requests=${times.length} median_ns=${at(0.5)} p99_ns=${at(0.99)}`);
process.stdout.write(out.join('\n') + '\n');
