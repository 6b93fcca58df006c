#!/usr/bin/env bash
# The module file exports _mod_descrip alone and, as a DLL, is PE32 for i386
# or PE32+ for x86-64 as asked, imports only Windows system libraries, is
# stripped with a link to its debug file and carries its version resource.
#   module_file_test.sh elf|pe-i386|pe-x86-64 FILE [VERSION]
set -u
kind=$1 file=$2 version=${3:-}
fail() { echo "FAIL: $file: $*" >&2; exit 1; }

case $kind in
elf)
  exports=$(nm -D --defined-only "$file" | awk '{print $NF}')
  [ "$exports" = "_mod_descrip" ] || fail "exports '$(echo $exports)', expected only _mod_descrip"
  ;;
pe-i386|pe-x86-64)
  if [ "$kind" = pe-i386 ]; then
    format='PE32 executable \(DLL\).*Intel 80386' objdump=i686-w64-mingw32-objdump
  else
    format='PE32\+ executable \(DLL\).*x86-64' objdump=x86_64-w64-mingw32-objdump
  fi
  file "$file" | grep -qE "$format" || fail "not a ${kind#pe-} DLL: $(file -b "$file")"
  dump=$($objdump -p "$file")
  exports=$(echo "$dump" | sed -n '/\[Ordinal\/Name Pointer\] Table/,/^$/p' | grep -E '^\s+\[' | awk '{print $NF}')
  [ "$exports" = "_mod_descrip" ] || fail "exports '$(echo $exports)', expected only _mod_descrip"
  imports=$(echo "$dump" | awk '/DLL Name:/ {print tolower($3)}' | sort -u)
  for dll in $imports; do
    case $dll in
      kernel32.dll|msvcrt.dll|user32.dll|advapi32.dll|ntdll.dll|api-ms-win-*) ;;
      *) fail "imports $dll, which is not a Windows system library" ;;
    esac
  done
  sections=$($objdump -h "$file" | awk '$1 ~ /^[0-9]+$/ {print $2}')
  echo "$sections" | grep -q '^\.debug_' && fail "not stripped: has $(echo "$sections" | grep '^\.debug_' | head -1)"
  echo "$sections" | grep -qx '\.gnu_debuglink' || fail "no link to its debug file (.gnu_debuglink)"
  [ -f "$file.debug" ] || fail "its debug file $file.debug is missing"
  # Version resource strings are UTF-16.
  for text in ProductName stripewash FileDescription "Qel Stripewash image filter plug-in" FileVersion $version; do
    python3 -c 'import sys; sys.exit(sys.argv[2].encode("utf-16-le") not in open(sys.argv[1], "rb").read())' \
      "$file" "$text" || fail "no '$text' in its version resource"
  done
  ;;
*) fail "unknown kind $kind" ;;
esac
echo "ok: $file exports only _mod_descrip"
