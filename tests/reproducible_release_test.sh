#!/usr/bin/env bash
# Two release builds from two copies of this tree, at different paths, give
# byte-identical DLLs and zip.
#   bash tests/reproducible_release_test.sh
set -euo pipefail
cd "$(dirname "$0")/.."
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export SOURCE_DATE_EPOCH=${SOURCE_DATE_EPOCH:-$(git log -1 --format=%ct)}

for copy in first second-copy; do
  mkdir -p "$work/$copy"
  git ls-files -z --cached --others --exclude-standard | xargs -0 cp --parents -t "$work/$copy"
  bash "$work/$copy/scripts/release.sh" >/dev/null
done

status=0
for file in build-release/win32/stripewash.p build-release/win64/stripewash.p \
            "dist/$(basename "$work"/first/dist/*.zip)"; do
  if cmp "$work/first/$file" "$work/second-copy/$file"; then
    echo "same bytes: $file ($(stat -c %s "$work/first/$file") bytes)"
  else
    status=1
    echo "FAIL: two builds differ: $file" >&2
  fi
done
exit $status
