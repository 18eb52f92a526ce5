#!/usr/bin/env bash
# Lighthouse's scores for the page, desktop and mobile, three runs each
# unless told otherwise: Lighthouse from npm, pinned by
# bench/lighthouse/package-lock.json, over Debian's Chromium. Builds the page
# first (scripts/web.sh).
#
#   scripts/lighthouse.sh [RUNS]
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/web.sh
tools=bench/lighthouse
if [[ ! -d $tools/node_modules || $tools/package-lock.json -nt $tools/node_modules ]]; then
    (cd "$tools" && npm ci --no-audit --no-fund)
    touch "$tools/node_modules"
fi
node "$tools/run.mjs" build/web/vantrel2.html "${1:-3}"
