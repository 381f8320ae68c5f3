#!/usr/bin/env bash
# The README's two commands, which work on a fresh Debian 12 machine where not even make is
# installed:
#   ./build.sh run     installs what is missing, builds, starts the program
#   ./build.sh test    installs what is missing, builds, runs every test (plain and sanitized)
# Any other target of the Makefile works the same way (./build.sh package). When make is
# missing, scripts/install-deps installs it with the rest of the set-up (through sudo when not
# root); the make target then does the rest.
set -euo pipefail
cd "$(dirname "$0")"

if [ $# -eq 0 ]; then
  echo "usage: ./build.sh run|test|package|bench|fuzz|clean (a target of the Makefile)" >&2
  exit 2
fi
if ! command -v make >/dev/null; then
  scripts/install-deps
fi
exec make "$@"
