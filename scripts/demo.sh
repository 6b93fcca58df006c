#!/usr/bin/env bash
# The main job: installs what is missing, builds, and runs stripehost on its
# built-in demo frame.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
STRIPEWASH_NATIVE_ONLY=1 bash scripts/build.sh
./build/stripehost demo "$@"
