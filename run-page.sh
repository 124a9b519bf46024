#!/usr/bin/env bash
# Builds qxprocesses and runs it once, printing the page it writes.
set -euo pipefail
cd "$(dirname "$0")"
scripts/setup.sh page
scripts/build_page.sh
status=0
build/page/bin/qxprocesses || status=$?
echo
echo "[exit status $status]"
exit "$status"
