#!/usr/bin/env bash
# The tree keeps its floors. Every room (a folder of sources, one CMake
# library) includes only the rooms listed for it, and those are all listed
# before it, lower down: so no two rooms include each other, and the
# includes agree with the libraries each room links. No include climbs out
# of its folder with "../". The host side (the host kit, the facts and
# stripehost) and the harnesses (tests, bench, fuzz) include nothing of the
# module's own code, only the boundary headers, so stripehost stays a host
# for any module.
set -uo pipefail
cd "$(dirname "$0")/.."
status=0

# Each room and the rooms it may include, from the lowest floor up.
rooms=(
  "abi:"
  "filter:abi"
  "panel:abi filter"
  "module:abi filter panel"
  "hostkit:abi"
  "facts:abi hostkit"
  "stripehost/text:abi"
  "stripehost/process:abi"
  "stripehost/module_file:abi"
  "stripehost/image:abi hostkit stripehost/text stripehost/process"
  "stripehost/formats:abi hostkit stripehost/text stripehost/image"
  "stripehost/terminal:abi hostkit stripehost/process"
  "stripehost/check:abi hostkit facts stripehost/module_file stripehost/text stripehost/process"
  "stripehost/session:abi hostkit facts stripehost/module_file stripehost/image stripehost/process"
  "stripehost/batch:abi hostkit stripehost/text stripehost/image stripehost/terminal stripehost/process"
  "stripehost/preview:abi hostkit facts stripehost/text stripehost/image stripehost/session stripehost/batch
    stripehost/process"
  "stripehost/cli:abi facts stripehost/module_file stripehost/session stripehost/process"
  "stripehost/commands:abi hostkit facts stripehost/text stripehost/process stripehost/module_file stripehost/image
    stripehost/terminal stripehost/check stripehost/session stripehost/batch stripehost/preview stripehost/cli"
  "stripehost:stripehost/process stripehost/cli stripehost/commands"
)
# Rooms of our own that an include can name; anything else is a library's.
ours=" abi filter panel module hostkit facts stripehost tests bench fuzz "
harnesses=(tests bench fuzz)
module_code=" filter panel module "

sources_of() {  # a room's own files, not its sub-rooms'
  find "$1" -maxdepth 1 -type f \( -name '*.h' -o -name '*.c' -o -name '*.cpp' \) | sort
}

# The rooms a file includes, one per line.
included_rooms() {
  sed -nE 's/^[[:space:]]*#[[:space:]]*include[[:space:]]+[<"]([^>"]+)[>"].*/\1/p' "$1" | while read -r path; do
    case $path in
      */*) ;;
      *) continue ;;  # its own room
    esac
    local top=${path%%/*}
    [[ $ours == *" $top "* ]] || continue
    if [ "$top" = stripehost ] && [[ ${path#*/} == */* ]]; then
      local rest=${path#stripehost/}
      echo "stripehost/${rest%%/*}"
    else
      echo "$top"
    fi
  done
}

declare -A below=()
for entry in "${rooms[@]}"; do
  room=${entry%%:*}
  allowed=" $(echo ${entry#*:}) "
  for lower in $allowed; do
    if [ -z "${below[$lower]+x}" ]; then
      echo "layout: $room may include $lower, which is not a room below it" >&2
      status=1
    fi
  done
  below[$room]=1
  while read -r file; do
    [ -n "$file" ] || continue
    while read -r used; do
      [ -n "$used" ] || continue
      [ "$used" = "$room" ] && continue
      if [[ $allowed != *" $used "* ]]; then
        echo "layout: $file includes $used, which $room may not (it may: ${allowed# })" >&2
        status=1
      fi
    done < <(included_rooms "$file")
  done < <(sources_of "$room")
done

# Every folder of sources is a room of the list or a harness's.
while read -r folder; do
  folder=${folder#./}
  [ -n "${below[$folder]+x}" ] && continue
  [[ " ${harnesses[*]} " == *" ${folder%%/*} "* ]] && continue
  if [ -n "$(sources_of "$folder")" ]; then
    echo "layout: $folder holds sources but is no room of scripts/check-layout.sh" >&2
    status=1
  fi
done < <(find . -path ./.git -prune -o -path './build*' -prune -o -path ./dist -prune -o -type d -print | sort)

for harness in "${harnesses[@]}"; do
  while read -r file; do
    while read -r used; do
      if [[ $module_code == *" $used "* ]]; then
        echo "layout: $file includes the module's own code ($used/): a harness reaches it through _mod_descrip" >&2
        status=1
      fi
    done < <(included_rooms "$file")
  done < <(find "$harness" -type f \( -name '*.h' -o -name '*.c' -o -name '*.cpp' \) | sort)
done

climbing=$(grep -rnE '#include +"\.\./' abi filter panel module hostkit facts stripehost tests bench fuzz \
  --include='*.h' --include='*.c' --include='*.cpp' || true)
if [ -n "$climbing" ]; then
  echo "layout: includes that climb with \"../\":" >&2
  echo "$climbing" >&2
  status=1
fi

[ $status -eq 0 ] && echo "layout: ${#rooms[@]} rooms on their floors, none including one above it; no climbing includes"
exit $status
