#!/usr/bin/env bash
# Installs what the project needs on Debian 12. Usage: scripts/setup.sh page|serve|all|bench
#   page: what building and running the page needs;  serve: that and the web server
#   (deploy/serve.sh);  all: everything the tests need too;  bench: what bench/pxchem_bench.sh
#   needs besides the build (hyperfine, and OpenMS for the comparison programs).
# As root it installs missing packages (after apt-get update); as another user it prints the
# one apt-get line that is needed and stops with status 1.
set -euo pipefail
cd "$(dirname "$0")/.."
profile=${1:-all}

pkgs=(cmake ninja-build g++ libpugixml-dev)
if [ "$profile" = serve ]; then
  pkgs+=(lighttpd)
fi
if [ "$profile" = all ]; then
  pkgs+=(clang-14 libclang-rt-14-dev libgtest-dev libgmock-dev libbenchmark-dev
         lighttpd chromium wrk pkg-config)
  # gzip-compressed FASTA files (optional: the library builds without it).
  pkgs+=(zlib1g-dev)
  # The Python module and its tests.
  pkgs+=(pybind11-dev python3-pybind11 python3-dev python3-numpy python3-pytest)
fi
if [ "$profile" = bench ]; then
  pkgs+=(hyperfine libopenms-dev libboost-dev qtbase5-dev)
fi

missing=()
for p in "${pkgs[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done
# Node.js with npm (for the browser test): take whatever node the machine has, else Debian's.
if [ "$profile" = all ] && ! command -v npm >/dev/null 2>&1; then
  missing+=(nodejs npm)
fi

if [ ${#missing[@]} -gt 0 ]; then
  if [ "$(id -u)" -ne 0 ]; then
    echo "Missing packages. Run as root:"
    echo "  apt-get update && apt-get install -y ${missing[*]}"
    exit 1
  fi
  echo "Installing: ${missing[*]}"
  apt-get update
  DEBIAN_FRONTEND=noninteractive apt-get install -y --no-install-recommends "${missing[@]}"
fi

# The browser test's npm packages (playwright-core only; no browser download).
if [ "$profile" = all ] && [ -f deploy/browser/package.json ] && [ ! -d deploy/browser/node_modules ]; then
  (cd deploy/browser && PLAYWRIGHT_SKIP_BROWSER_DOWNLOAD=1 npm ci --no-audit --no-fund)
fi
