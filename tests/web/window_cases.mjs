// The table of window cases (tests/window_cases.txt), read for the page's
// driver: the same reading as the desktop drivers' (tests/window_cases.cpp).
// The table's head says what its lines mean; this only splits them into
// rows, steps and items.
import { readFileSync } from "node:fs";
import { dirname, join } from "node:path";
import { fileURLToPath } from "node:url";

const testsDir = join(dirname(fileURLToPath(import.meta.url)), "..");

// A line's tokens: words, "quoted texts" ({ text, quoted }) and `;`.
function tokens(line, number) {
    const out = [];
    for (let at = 0; at < line.length;) {
        const c = line[at];
        if (/\s/.test(c)) {
            ++at;
        } else if (c === "#") {
            break;
        } else if (c === ";") {
            out.push({ text: ";", quoted: false });
            ++at;
        } else if (c === '"') {
            let text = "";
            for (++at; ; ++at) {
                if (at >= line.length) throw new Error(`window_cases.txt:${number}: a text without its closing quote`);
                if (line[at] === '"') break;
                if (line[at] === "\\" && at + 1 < line.length) {
                    const next = line[++at];
                    text += next === "n" ? "\n" : next;
                } else {
                    text += line[at];
                }
            }
            ++at;
            out.push({ text, quoted: true });
        } else {
            const end = line.slice(at).search(/[\s;#"]/);
            const stop = end < 0 ? line.length : at + end;
            out.push({ text: line.slice(at, stop), quoted: false });
            at = stop;
        }
    }
    return out;
}

// Items: { word, args: [{ text, quoted }] }, split at `;`.
function items(list, number) {
    const out = [];
    let open = false;
    for (const token of list) {
        if (!token.quoted && token.text === ";") {
            open = false;
        } else if (!open) {
            if (token.quoted) throw new Error(`window_cases.txt:${number}: an item begins with a text`);
            out.push({ word: token.text, args: [] });
            open = true;
        } else {
            out[out.length - 1].args.push(token);
        }
    }
    return out;
}

// Check20..Check1, Text1(60)..Text1(0): counting the last number in the name.
function expand(word) {
    const range = /^(.*?)(\d+)(\D*)\.\.(.*?)(\d+)(\D*)$/.exec(word);
    if (!range) return [word];
    const [, stem, from, tail, stem2, to, tail2] = range;
    if (stem !== stem2 || tail !== tail2) throw new Error(`a range between different names: ${word}`);
    const names = [];
    const step = Number(from) <= Number(to) ? 1 : -1;
    for (let i = Number(from); ; i += step) {
        names.push(`${stem}${i}${tail}`);
        if (i === Number(to)) break;
    }
    return names;
}

export function parseTable(text) {
    const table = { captions: new Map(), chain: [], cases: [] };
    text.split("\n").forEach((line, index) => {
        const number = index + 1;
        const list = tokens(line, number);
        if (list.length === 0) return;
        const word = list[0].text;
        const row = table.cases[table.cases.length - 1];
        if (word === "caption") {
            table.captions.set(list[1].text, list[2].text);
        } else if (word === "chain") {
            table.chain.push(...list.slice(1).flatMap((t) => expand(t.text)));
        } else if (word === "case") {
            const name = list.slice(1).map((t) => t.text).join(" ");
            if (table.cases.some((c) => c.name === name)) throw new Error(`window_cases.txt:${number}: a second case named ${name}`);
            table.cases.push({ name, start: [], steps: [], line: number });
        } else if (!row) {
            throw new Error(`window_cases.txt:${number}: \`${word}\` before the first case`);
        } else if (word === "start") {
            row.start = items(list.slice(1), number);
        } else if (word === "draws") {
            row.steps.push({ kind: "draws", items: [{ word, args: list.slice(1) }], line: number });
        } else if (word === "do" || word === "end") {
            row.steps.push({ kind: word, items: items(list.slice(1), number), line: number });
        } else {
            throw new Error(`window_cases.txt:${number}: unknown line \`${word}\``);
        }
    });
    return table;
}

// A front end's expectations: `ROW | REASON`, or `ROW | REASON | ENGINES`
// (comma-separated) for rows that only some engines cannot run.
export function parseExpectations(text) {
    return text.split("\n").map((line) => line.trim()).filter((line) => line && !line.startsWith("#"))
        .map((line) => {
            const [row, reason, engines] = line.split(" | ").map((part) => part.trim());
            if (!reason) throw new Error(`expectation without reason: ${line}`);
            return { row, reason, engines: engines ? engines.split(",").map((e) => e.trim()) : null };
        });
}

export const loadTable = () => parseTable(readFileSync(join(testsDir, "window_cases.txt"), "utf8"));
export const loadExpectations = (frontEnd) =>
    parseExpectations(readFileSync(join(testsDir, "expectations", `${frontEnd}.txt`), "utf8"));

// The u of a scripted draw, as text (a NaN crosses WebDriver's JSON so):
// k/n draws index k of a category with draw count n.
export function drawValue(text) {
    if (text === "nan") return "NaN";
    const fraction = /^(\d+)\/(\d+)$/.exec(text);
    if (fraction) return String((Number(fraction[1]) + 0.5) / Number(fraction[2]));
    if (/^\d+$/.test(text)) return text;
    throw new Error(`not a draw the page can script: ${text}`);
}
