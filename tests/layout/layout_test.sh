#!/usr/bin/env bash
# scripts/check-layout.sh on copies of the tree, each with one fault put in:
# the clean copy passes and every faulty one fails, naming the file.
#   bash tests/layout/layout_test.sh
set -uo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0

# A fresh copy of the sources and the script.
copy() {
  rm -rf "$work/tree" && mkdir -p "$work/tree/scripts"
  cp "$root/scripts/check-layout.sh" "$work/tree/scripts/"
  for folder in abi filter panel module hostkit facts stripehost tests bench fuzz; do
    cp -r "$root/$folder" "$work/tree/"
  done
}

# name, file to change, line to add, a piece of the expected complaint.
cases=(
  "a room that includes one above it|stripehost/preview/page_values.h|#include <stripehost/commands/commands.h>|stripehost/preview/page_values.h includes stripehost/commands"
  "two rooms that include each other|stripehost/image/file_paths.h|#include <stripehost/session/panel_values.h>|stripehost/image/file_paths.h includes stripehost/session"
  "the host kit including the module's code|hostkit/planar_image.h|#include <filter/line_settings.h>|hostkit/planar_image.h includes filter"
  "a harness including the module's code|tests/support/frames.h|#include <panel/options_panel.h>|the module's own code (panel/)"
  "an include that climbs|facts/module_facts.h|#include \"../hostkit/planar_image.h\"|climb"
  "a folder of sources that is no room|stripehost/extra/loose.cpp|int loose;|stripehost/extra holds sources but is no room"
)

copy
if ! output=$(bash "$work/tree/scripts/check-layout.sh" 2>&1); then
  echo "FAIL: the tree as it is: $output"
  failures=$((failures + 1))
fi
for entry in "${cases[@]}"; do
  IFS='|' read -r name file line expected <<<"$entry"
  copy
  mkdir -p "$(dirname "$work/tree/$file")"
  echo "$line" >>"$work/tree/$file"
  if output=$(bash "$work/tree/scripts/check-layout.sh" 2>&1); then
    echo "FAIL: $name: the check passed"
    failures=$((failures + 1))
  elif [[ $output != *"$expected"* ]]; then
    echo "FAIL: $name: expected \"$expected\" in: $output"
    failures=$((failures + 1))
  else
    echo "ok: $name"
  fi
done
[ $failures -eq 0 ]
