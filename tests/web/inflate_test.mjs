// The page's inflater (web/inflate.js) under Node: every kind of DEFLATE
// block that zlib writes, round trip against Node's own zlib; damaged and
// cut-short input refused; and the module as this page carries it unpacked
// into the loader and the WebAssembly.
//
//   node tests/web/inflate_test.mjs build/web/vantrel2.html
import { randomBytes } from "node:crypto";
import { readFileSync } from "node:fs";
import { dirname, join } from "node:path";
import { fileURLToPath } from "node:url";
import { constants, deflateRawSync } from "node:zlib";

const source = readFileSync(join(dirname(fileURLToPath(import.meta.url)), "../../web/inflate.js"), "utf8");
const inflate = new Function(`${source}\nreturn inflate;`)();
const pagePath = process.argv[2] ?? "build/web/vantrel2.html";

let failures = 0;
const check = (condition, what) => {
    if (!condition) {
        ++failures;
        console.log(`FAIL ${what}`);
    }
};
const same = (a, b) => a.length === b.length && Buffer.compare(Buffer.from(a), Buffer.from(b)) === 0;

// What zlib makes of them: stored blocks (level 0, and random bytes, which
// do not shrink), fixed Huffman codes, dynamic ones; short and long matches,
// matches that overlap what they copy, and more than one block.
const texts = [
    ["empty", Buffer.alloc(0)],
    ["one byte", Buffer.from("a")],
    ["a run (overlapping matches)", Buffer.alloc(100000, 7)],
    ["random (stored blocks)", randomBytes(70000)],
    ["repeats of a long period", Buffer.from("呆笨的发明家abcabcabd".repeat(3000))],
    ["repeats from far back (the longest distances)", Buffer.concat(Array(3).fill(randomBytes(30000)))],
    ["every byte value", Buffer.from(Array.from({ length: 4096 }, (_, i) => (i * 7919) & 0xff))],
];
const ways = [
    ["stored", { level: 0 }],
    ["fixed codes", { level: 9, strategy: constants.Z_FIXED }],
    ["Huffman only", { level: 9, strategy: constants.Z_HUFFMAN_ONLY }],
    ["dynamic codes, fastest", { level: 1 }],
    ["dynamic codes, smallest", { level: 9 }],
    ["dynamic codes, small blocks", { level: 9, memLevel: 1 }],
];
for (const [text, bytes] of texts) {
    for (const [way, options] of ways) {
        const packed = deflateRawSync(bytes, options);
        let out = null;
        try {
            out = inflate(new Uint8Array(packed), bytes.length);
        } catch (error) {
            check(false, `${text}, ${way}: ${error.message}`);
            continue;
        }
        check(same(out, bytes), `${text}, ${way}: unpacked as packed`);
    }
}

// Damaged input is refused, never taken for the module.
const sample = Buffer.from("呆笨的发明家".repeat(2000));
const packed = new Uint8Array(deflateRawSync(sample, { level: 9 }));
const refused = [
    ["cut short", packed.subarray(0, packed.length >> 1), sample.length],
    ["no input", new Uint8Array(0), sample.length],
    ["a block of the reserved type", new Uint8Array([0b111, 0, 0, 0]), 10],
    ["a stored block whose length is not its complement's", new Uint8Array([1, 4, 0, 4, 0, 1, 2, 3, 4]), 4],
    ["more bytes than said", packed, sample.length - 1],
    ["fewer bytes than said", packed, sample.length + 1],
];
for (const [what, input, size] of refused) {
    let threw = false;
    try {
        inflate(input, size);
    } catch {
        threw = true;
    }
    check(threw, `${what}: refused`);
}

// The page's own: the loader's text, then the WebAssembly, whose first
// bytes are its magic number and version.
const html = readFileSync(pagePath, "utf8");
const found = html.match(/<script [^>]*id="module" data-loader="(\d+)" data-size="(\d+)">([^]*?)<\/script>/);
check(found !== null, "the page carries the packed module");
if (found) {
    const [, loaderSize, size, base64] = found;
    try {
        const bytes = inflate(new Uint8Array(Buffer.from(base64.trim(), "base64")), Number(size));
        const loader = Buffer.from(bytes.subarray(0, Number(loaderSize))).toString("utf8");
        check(loader.includes("Vantrel2Module"), "the page's module: the loader first");
        check(same(bytes.subarray(Number(loaderSize), Number(loaderSize) + 8), [0, 0x61, 0x73, 0x6d, 1, 0, 0, 0]),
              "the page's module: the WebAssembly after it");
    } catch (error) {
        check(false, `the page's module: ${error.message}`);
    }
}

console.log(failures ? `${failures} failed` : "all cases passed");
process.exit(failures ? 1 : 0);
