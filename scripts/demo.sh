#!/usr/bin/env bash
# The main job: installs what is missing, builds the module and stripehost,
# and runs stripehost on its built-in demo frame.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh demo
cmake -S . -B build -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build build -j "$(nproc)" --target stripewash stripehost
./build/stripehost demo "$@"
