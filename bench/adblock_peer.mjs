// The peer engine of the ad-block comparison: @ghostery/adblocker with the
// given lists.
//   node adblock_peer.mjs LIST... < requests.jsonl
//     one line per request as zelm-adblock prints them ("block" or "allow", a
//     tab, the deciding filter), then the same summary line, and the list
//     load time on stderr. A crawl's "document" line is a frame, as the
//     browser's engine reports it: the peer is given "sub_frame".
//   node adblock_peer.mjs --cosmetic-lines LIST... < frames.txt
//     for each line "HOST [CLASS... #ID...]", the selectors the peer injects
//     as styles in a frame of HOST holding those classes and ids (its base
//     style sheet included), sorted, separated by tabs: the form of
//     zelm-adblock --cosmetic-lines.
import { createRequire } from 'node:module';
import { readFileSync } from 'node:fs';

const require = createRequire(process.env.PEER_DIR + '/');
const { FiltersEngine, Request } = require('@ghostery/adblocker');
const { parse: parseUrl } = require('tldts-experimental');

const cosmetic = process.argv[2] === '--cosmetic-lines';
const lists = process.argv.slice(cosmetic ? 3 : 2).map((path) => readFileSync(path, 'utf8'));
const loadStart = process.hrtime.bigint();
const engine = FiltersEngine.parse(lists.join('\n'), { loadCosmeticFilters: cosmetic, loadNetworkFilters: true });
const loadNs = process.hrtime.bigint() - loadStart;
process.stderr.write(`load_ms=${Number(loadNs) / 1e6}\n`);

const input = readFileSync(0, 'utf8');
const lines = (input.endsWith('\n') ? input.slice(0, -1) : input).split('\n');
const out = [];

// The hiding selectors of a style sheet as the peer writes it: rules of
// "sel,\nsel,\n... { style }" separated by blank lines; rules of another
// style than hiding (":style(...)") hide nothing.
function selectorsOf(styles) {
  const selectors = [];
  for (const rule of styles.split('\n\n')) {
    const brace = rule.lastIndexOf(' { ');
    if (brace < 0 || !rule.endsWith('{ display: none !important; }')) continue;
    for (const selector of rule.slice(0, brace).split(',\n')) {
      if (selector.length) selectors.push(selector);
    }
  }
  return selectors;
}

if (cosmetic) {
  for (const line of lines) {
    const words = line.split(/[ \t\r]+/).filter((w) => w.length);
    if (words.length === 0) {
      out.push('');
      continue;
    }
    const hostname = words[0];
    const { domain } = parseUrl(hostname);
    const classes = [], ids = [];
    for (const word of words.slice(1)) {
      if (word.startsWith('#')) ids.push(word.slice(1));
      else classes.push(word.startsWith('.') ? word.slice(1) : word);
    }
    const { styles } = engine.getCosmeticsFilters({
      url: `https://${hostname}/`, hostname, domain: domain || '', classes, ids, hrefs: [],
      getBaseRules: true, getInjectionRules: false, getExtendedRules: false,
    });
    out.push([...new Set(selectorsOf(styles))].sort().join('\t'));
  }
  process.stdout.write(out.join('\n') + '\n');
} else {
  const times = [];
  for (const line of lines) {
    if (line.trim() === '') continue;
    let request;
    try {
      request = JSON.parse(line);
    } catch {
      continue;
    }
    const type = request.type === 'document' ? 'sub_frame' : request.type;
    const start = process.hrtime.bigint();
    const result = engine.match(Request.fromRawDetails({ url: request.url, sourceUrl: request.frameUrl, type }));
    const end = process.hrtime.bigint();
    times.push(Number(end - start));
    const filter = result.exception ?? result.filter;
    out.push(`${result.match ? 'block' : 'allow'}\t${filter ? filter.toString() : ''}`);
  }
  times.sort((a, b) => a - b);
  const at = (fraction) => times[Math.min(times.length - 1, Math.round(fraction * (times.length - 1)))];
  out.push(`requests=${times.length} median_ns=${at(0.5)} p99_ns=${at(0.99)}`);
  process.stdout.write(out.join('\n') + '\n');
}
