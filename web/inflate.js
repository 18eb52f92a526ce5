// Raw DEFLATE (RFC 1951), as make_page packs the module: input, a
// Uint8Array, unpacked into size bytes; stored, fixed and dynamic Huffman
// blocks, each code read a bit at a time as RFC 1951 lays it out. It goes
// into the page ahead of page.js, in the same script, so that page.js can
// unpack the module after the first frame (DecompressionStream is newer
// than the engines the page supports); tests/web/inflate_test.mjs runs it
// under Node.
"use strict";
const inflate = (input, size) => {
    const out = new Uint8Array(size);
    let at = 0;
    // The bits not yet taken of the bytes read so far (fewer than 8
    // between calls), lowest first.
    let next = 0;
    let hold = 0;
    let held = 0;
    const bits = (n) => {
        for (; held < n; held += 8) {
            if (next >= input.length) throw new Error("the module is cut short");
            hold |= input[next++] << held;
        }
        const value = hold & ((1 << n) - 1);
        hold >>>= n;
        held -= n;
        return value;
    };
    // A canonical code from its lengths: how many codes of each length,
    // and the symbols in code order.
    const code = (lengths) => {
        const count = new Uint16Array(16);
        for (const length of lengths) ++count[length];
        count[0] = 0;
        const offset = new Uint16Array(16);
        for (let length = 1; length < 16; ++length) offset[length] = offset[length - 1] + count[length - 1];
        const symbol = new Uint16Array(lengths.length);
        lengths.forEach((length, s) => {
            if (length) symbol[offset[length]++] = s;
        });
        return { count, symbol };
    };
    const decode = ({ count, symbol }) => {
        for (let length = 1, value = 0, first = 0, index = 0; length < 16; ++length) {
            value |= bits(1);
            if (value - count[length] < first) return symbol[index + value - first];
            index += count[length];
            first = (first + count[length]) << 1;
            value <<= 1;
        }
        throw new Error("the module is damaged");
    };
    // Lengths 3 to 258 and distances 1 to 32768: each code's base and
    // how many extra bits follow it.
    const lengthExtra = Array.from({ length: 29 }, (_, i) => (i < 8 || i === 28 ? 0 : (i >> 2) - 1));
    const lengthBase = [3];
    for (let i = 0; i < 27; ++i) lengthBase.push(lengthBase[i] + (1 << lengthExtra[i]));
    lengthBase.push(258);
    const distanceExtra = Array.from({ length: 30 }, (_, i) => (i < 4 ? 0 : (i >> 1) - 1));
    const distanceBase = [1];
    for (let i = 0; i < 29; ++i) distanceBase.push(distanceBase[i] + (1 << distanceExtra[i]));
    let fixed = null;
    for (let last = 0; !last;) {
        last = bits(1);
        const type = bits(2);
        if (type === 0) {
            hold = held = 0;
            const length = bits(16);
            if ((length ^ bits(16)) !== 0xffff) throw new Error("the module is damaged");
            out.set(input.subarray(next, next + length), at);
            at += length;
            next += length;
            continue;
        }
        let literals;
        let distances;
        if (type === 1) {
            fixed ??= [
                code(Array.from({ length: 288 }, (_, s) => (s < 144 ? 8 : s < 256 ? 9 : s < 280 ? 7 : 8))),
                code(new Array(30).fill(5)),
            ];
            [literals, distances] = fixed;
        } else if (type === 2) {
            const literalCount = bits(5) + 257;
            const distanceCount = bits(5) + 1;
            const lengthCount = bits(4) + 4;
            const order = [16, 17, 18, 0, 8, 7, 9, 6, 10, 5, 11, 4, 12, 3, 13, 2, 14, 1, 15];
            const lengthLengths = new Array(19).fill(0);
            for (let i = 0; i < lengthCount; ++i) lengthLengths[order[i]] = bits(3);
            const lengthCode = code(lengthLengths);
            const lengths = [];
            while (lengths.length < literalCount + distanceCount) {
                const s = decode(lengthCode);
                if (s < 16) {
                    lengths.push(s);
                } else {
                    if (s === 16 && !lengths.length) throw new Error("the module is damaged");
                    const [value, repeat] =
                        s === 16 ? [lengths.at(-1), 3 + bits(2)] : s === 17 ? [0, 3 + bits(3)] : [0, 11 + bits(7)];
                    for (let i = 0; i < repeat; ++i) lengths.push(value);
                }
            }
            literals = code(lengths.slice(0, literalCount));
            distances = code(lengths.slice(literalCount, literalCount + distanceCount));
        } else {
            throw new Error("the module is damaged");
        }
        for (let s = decode(literals); s !== 256; s = decode(literals)) {
            if (s < 256) {
                out[at++] = s;
                continue;
            }
            const length = lengthBase[s - 257] + bits(lengthExtra[s - 257]);
            const d = decode(distances);
            const distance = distanceBase[d] + bits(distanceExtra[d]);
            for (let i = 0; i < length; ++i, ++at) out[at] = out[at - distance];
        }
    }
    if (at !== size) throw new Error("the module is damaged");
    return out;
};
