#!/usr/bin/env bash
# Installs what building the page needs (node and npm, then the page's npm packages pinned by
# web/package-lock.json); with --browser also what its tests need: Debian's chromium and
# firefox-esr (driven over WebDriver BiDi by puppeteer-core, from the lock file), a Japanese
# font, so that screenshots show the text, and poppler's tools, which read the PDF the page
# prints. Does nothing when all is present.
set -euo pipefail
cd "$(dirname "$0")/.."

packages=()
# This machine's node may not be Debian's: any node 20 or later with npm will do.
command -v node >/dev/null && command -v npm >/dev/null || packages+=(nodejs npm)
if [ "${1:-}" = --browser ]; then
  packages+=(chromium firefox-esr fonts-ipafont-gothic poppler-utils)
fi
scripts/install-deps.sh "${packages[@]}"

# npm ci starts from an empty node_modules every time; the stamp skips it while the lock file
# is the one it installed.
stamp=web/node_modules/.installed-package-lock.json
if ! cmp -s web/package-lock.json "$stamp" 2>/dev/null; then
  (cd web && npm ci --no-audit --no-fund >&2)
  cp web/package-lock.json "$stamp"
fi
