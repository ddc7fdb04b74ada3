// A zlib stream of the project's own making, so that the icons' bytes do
// not depend on which zlib the Node.js that builds them has: greedy LZ77
// over a 32 KiB window, then one block with Huffman codes made for it, or
// deflate's fixed codes where those come out shorter (RFC 1950, RFC 1951).
// Every choice is made in a fixed order, ties included.

const LENGTH_BASE = [3, 4, 5, 6, 7, 8, 9, 10, 11, 13, 15, 17, 19, 23, 27, 31,
  35, 43, 51, 59, 67, 83, 99, 115, 131, 163, 195, 227, 258];
const LENGTH_EXTRA = [0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2, 2, 3, 3, 3,
  3, 4, 4, 4, 4, 5, 5, 5, 5, 0];
const DISTANCE_BASE = [1, 2, 3, 4, 5, 7, 9, 13, 17, 25, 33, 49, 65, 97, 129,
  193, 257, 385, 513, 769, 1025, 1537, 2049, 3073, 4097, 6145, 8193, 12289,
  16385, 24577];
const DISTANCE_EXTRA = [0, 0, 0, 0, 1, 1, 2, 2, 3, 3, 4, 4, 5, 5, 6, 6, 7, 7,
  8, 8, 9, 9, 10, 10, 11, 11, 12, 12, 13, 13];
const WINDOW = 32768;
const LONGEST = 258;
// How many earlier places with the same three bytes are tried.
const TRIES = 128;

// Bits, first bit lowest, as deflate packs them.
class Bits {
  constructor() {
    this.bytes = [];
    this.value = 0;
    this.count = 0;
  }

  put(value, count) {
    for (let i = 0; i < count; i += 1) {
      this.value |= ((value >>> i) & 1) << this.count;
      this.count += 1;
      if (this.count === 8) {
        this.bytes.push(this.value);
        this.value = 0;
        this.count = 0;
      }
    }
  }

  // A Huffman code goes most significant bit first.
  code(value, count) {
    for (let i = count - 1; i >= 0; i -= 1) {
      this.put((value >>> i) & 1, 1);
    }
  }

  end() {
    if (this.count > 0) {
      this.bytes.push(this.value);
    }
    return this.bytes;
  }
}

// The fixed codes: the code and its length for each literal or length
// symbol, and for each distance symbol.
function fixedCodes() {
  const lengths = [];
  for (let symbol = 0; symbol < 288; symbol += 1) {
    lengths.push(symbol < 144 ? 8 : symbol < 256 ? 9 : symbol < 280 ? 7 : 8);
  }
  return { literals: canonical(lengths), distances: canonical(Array(30).fill(5)) };
}

// Canonical codes from code lengths (RFC 1951, 3.2.2).
function canonical(lengths) {
  const most = Math.max(0, ...lengths);
  const count = Array(most + 1).fill(0);
  for (const length of lengths) {
    if (length > 0) {
      count[length] += 1;
    }
  }
  const next = Array(most + 1).fill(0);
  for (let bits = 1, code = 0; bits <= most; bits += 1) {
    code = (code + count[bits - 1]) << 1;
    next[bits] = code;
  }
  return lengths.map((length) => {
    if (length === 0) {
      return { code: 0, length: 0 };
    }
    const code = next[length];
    next[length] += 1;
    return { code, length };
  });
}

// Huffman code lengths for the counts, none longer than `limit`; null
// where the tree would be deeper.  Ties go to the lower symbol.
function codeLengths(counts, limit) {
  let nodes = counts.map((count, symbol) => ({ count, symbol, leaves: [symbol] }))
    .filter((node) => node.count > 0);
  const lengths = Array(counts.length).fill(0);
  if (nodes.length === 1) {
    lengths[nodes[0].symbol] = 1;
    return lengths;
  }
  while (nodes.length > 1) {
    nodes.sort((a, b) => a.count - b.count || a.symbol - b.symbol);
    const [a, b] = nodes;
    for (const leaf of [...a.leaves, ...b.leaves]) {
      lengths[leaf] += 1;
    }
    nodes = [{ count: a.count + b.count, symbol: Math.min(a.symbol, b.symbol),
      leaves: [...a.leaves, ...b.leaves] }, ...nodes.slice(2)];
  }
  return Math.max(...lengths) > limit ? null : lengths;
}

// The matches and literals, each as the symbols and extra bits it takes.
function symbolsOf(tokens) {
  return tokens.map(([length, value]) => {
    if (length === 0) {
      return { symbol: value };
    }
    const l = slot(LENGTH_BASE, length);
    const d = slot(DISTANCE_BASE, value);
    return {
      symbol: 257 + l, extra: [length - LENGTH_BASE[l], LENGTH_EXTRA[l]],
      distance: d, distanceExtra: [value - DISTANCE_BASE[d], DISTANCE_EXTRA[d]],
    };
  });
}

function writeSymbols(bits, symbols, codes) {
  for (const s of [...symbols, { symbol: 256 }]) {
    const c = codes.literals[s.symbol];
    bits.code(c.code, c.length);
    if (s.extra) {
      bits.put(...s.extra);
      const d = codes.distances[s.distance];
      bits.code(d.code, d.length);
      bits.put(...s.distanceExtra);
    }
  }
}

// The code lengths, run-length coded with symbols 16, 17 and 18.
function runLengths(lengths) {
  const out = [];
  for (let i = 0; i < lengths.length;) {
    let run = 1;
    while (i + run < lengths.length && lengths[i + run] === lengths[i]) {
      run += 1;
    }
    if (lengths[i] === 0 && run >= 3) {
      const take = Math.min(run, 138);
      out.push(take <= 10 ? [17, take - 3, 3] : [18, take - 11, 7]);
      i += take;
    } else if (lengths[i] !== 0 && run >= 4) {
      const take = Math.min(run - 1, 6);
      out.push([lengths[i]], [16, take - 3, 2]);
      i += take + 1;
    } else {
      out.push([lengths[i]]);
      i += 1;
    }
  }
  return out;
}

const ORDER = [16, 17, 18, 0, 8, 7, 9, 6, 10, 5, 11, 4, 12, 3, 13, 2, 14, 1, 15];

// A block with codes made for its symbols; null where they cannot be.
function dynamicBlock(symbols) {
  const literalCounts = Array(286).fill(0);
  const distanceCounts = Array(30).fill(0);
  literalCounts[256] = 1;
  for (const s of symbols) {
    literalCounts[s.symbol] += 1;
    if (s.extra) {
      distanceCounts[s.distance] += 1;
    }
  }
  if (distanceCounts.every((count) => count === 0)) {
    distanceCounts[0] = 1;
  }
  const literalLengths = codeLengths(literalCounts, 15);
  const distanceLengths = codeLengths(distanceCounts, 15);
  if (literalLengths === null || distanceLengths === null) {
    return null;
  }
  let hlit = 286;
  while (hlit > 257 && literalLengths[hlit - 1] === 0) {
    hlit -= 1;
  }
  let hdist = 30;
  while (hdist > 1 && distanceLengths[hdist - 1] === 0) {
    hdist -= 1;
  }
  const runs = runLengths([...literalLengths.slice(0, hlit),
    ...distanceLengths.slice(0, hdist)]);
  const runCounts = Array(19).fill(0);
  for (const [symbol] of runs) {
    runCounts[symbol] += 1;
  }
  const runLengthsOfCodes = codeLengths(runCounts, 7);
  if (runLengthsOfCodes === null) {
    return null;
  }
  let hclen = 19;
  while (hclen > 4 && runLengthsOfCodes[ORDER[hclen - 1]] === 0) {
    hclen -= 1;
  }
  const bits = new Bits();
  bits.put(1, 1);  // the last block
  bits.put(2, 2);  // codes of its own
  bits.put(hlit - 257, 5);
  bits.put(hdist - 1, 5);
  bits.put(hclen - 4, 4);
  for (let i = 0; i < hclen; i += 1) {
    bits.put(runLengthsOfCodes[ORDER[i]], 3);
  }
  const runCodes = canonical(runLengthsOfCodes);
  for (const [symbol, extra, count] of runs) {
    bits.code(runCodes[symbol].code, runCodes[symbol].length);
    if (count !== undefined) {
      bits.put(extra, count);
    }
  }
  writeSymbols(bits, symbols, {
    literals: canonical(literalLengths), distances: canonical(distanceLengths),
  });
  return bits.end();
}

function fixedBlock(symbols) {
  const bits = new Bits();
  bits.put(1, 1);  // the last block
  bits.put(1, 2);  // the fixed codes
  writeSymbols(bits, symbols, fixedCodes());
  return bits.end();
}

// The last index of `table` whose base is at most `value`.
function slot(table, value) {
  let i = table.length - 1;
  while (table[i] > value) {
    i -= 1;
  }
  return i;
}

function adler32(data) {
  let a = 1;
  let b = 0;
  for (const byte of data) {
    a = (a + byte) % 65521;
    b = (b + a) % 65521;
  }
  return ((b << 16) | a) >>> 0;
}

// LZ77 with one step of lookahead: a match is put off by a byte where the
// next place has a longer one.  [0, byte] for a literal, [length,
// distance] for a match.
function tokensOf(data) {
  const tokens = [];
  // Where each run of three bytes was last seen, and before that.
  const last = new Map();
  const previous = new Int32Array(data.length).fill(-1);
  const keyAt = (at) => (data[at] << 16) | (data[at + 1] << 8) | data[at + 2];
  const remember = (at) => {
    if (at + 2 < data.length) {
      const key = keyAt(at);
      previous[at] = last.has(key) ? last.get(key) : -1;
      last.set(key, at);
    }
  };
  // The longest match for `at` among the places remembered so far.
  const longest = (at) => {
    let best = [0, 0];
    if (at + 2 >= data.length) {
      return best;
    }
    let from = last.has(keyAt(at)) ? last.get(keyAt(at)) : -1;
    for (let tries = 0; from >= 0 && at - from <= WINDOW && tries < TRIES;
      tries += 1) {
      let length = 0;
      while (length < LONGEST && at + length < data.length &&
        data[from + length] === data[at + length]) {
        length += 1;
      }
      if (length > best[0]) {
        best = [length, at - from];
      }
      from = previous[from];
    }
    return best;
  };
  let at = 0;
  let found = longest(0);
  while (at < data.length) {
    remember(at);
    const next = longest(at + 1);
    if (found[0] >= 3 && next[0] <= found[0]) {
      tokens.push(found);
      for (let i = 1; i < found[0]; i += 1) {
        remember(at + i);
      }
      at += found[0];
      found = longest(at);
    } else {
      tokens.push([0, data[at]]);
      at += 1;
      found = next;
    }
  }
  return tokens;
}

export function zlibStream(data) {
  const symbols = symbolsOf(tokensOf(data));
  const fixed = fixedBlock(symbols);
  const own = dynamicBlock(symbols);
  const block = own !== null && own.length < fixed.length ? own : fixed;
  const sum = adler32(data);
  return Buffer.from([0x78, 0x9c, ...block,
    sum >>> 24, (sum >>> 16) & 0xff, (sum >>> 8) & 0xff, sum & 0xff]);
}
