#!/usr/bin/env bash
# Two Windows release builds from two copies of this tree, at different
# paths, give byte-identical DLLs, checkers and zip.
#   bash tests/reproducible_release_test.sh
set -euo pipefail
cd "$(dirname "$0")/.."
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export SOURCE_DATE_EPOCH=${SOURCE_DATE_EPOCH:-$(git log -1 --format=%ct)}

for copy in first second-copy; do
  mkdir -p "$work/$copy"
  git ls-files -z --cached --others --exclude-standard | xargs -0 cp --parents -t "$work/$copy"
  bash "$work/$copy/scripts/release.sh" --only windows >/dev/null
done

status=0
for file in build-release/win32/stripewash.p build-release/win64/stripewash.p \
            build-release/win32/stripehost-check-win32.exe build-release/win64/stripehost-check-win64.exe \
            "dist/$(basename "$work"/first/dist/*.zip)"; do
  if cmp "$work/first/$file" "$work/second-copy/$file"; then
    echo "same bytes: $file ($(stat -c %s "$work/first/$file") bytes)"
  else
    status=1
    echo "FAIL: two builds differ: $file" >&2
  fi
done
# What the package says of itself holds: Windows line endings, its sums,
# a validator for each edition that runs on that edition's file.
package=$(mktemp -d -p "$work")
python3 -c "import sys, zipfile; zipfile.ZipFile(sys.argv[1]).extractall(sys.argv[2])" "$work"/first/dist/*.zip "$package"
fail() {
  status=1
  echo "FAIL: the package: $*" >&2
}
[ "$(grep -c $'\r$' "$package/INSTALL.txt")" -eq "$(wc -l <"$package/INSTALL.txt")" ] || fail "INSTALL.txt lines lack CR LF"
grep -q "certutil -hashfile" "$package/INSTALL.txt" && grep -q "Get-FileHash" "$package/INSTALL.txt" ||
  fail "INSTALL.txt gives no Windows way to check a file's SHA-256"
(cd "$package" && sha256sum --quiet -c SHA256SUMS) || fail "SHA256SUMS does not match the files"
for edition in win32:wine win64:wine64; do
  folder=${edition%%:*}
  checked=$(bash scripts/wine-run.sh "$folder" "$PWD/build-$folder/wine-prefix" "$package/$folder/stripehost-check.exe" \
    --only file "$package/$folder/stripewash.p" 2>&1) || fail "$folder/stripehost-check.exe on $folder/stripewash.p: $checked"
  [[ $checked == *" 0 failed, 0 crashed"* ]] || fail "$folder/stripehost-check.exe: $checked"
done
[ $status -eq 0 ] && echo "the package: CR LF text, matching sums, a checker per edition that passes its file"
exit $status
