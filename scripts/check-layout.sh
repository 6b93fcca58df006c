#!/usr/bin/env bash
# The tree keeps its layout: no include climbs out of its folder, and the
# host side (the host kit and stripehost) includes nothing of the module's
# own code, only the boundary headers, so it stays a host for any module.
set -uo pipefail
cd "$(dirname "$0")/.."
status=0
sources=(abi filter panel module hostkit stripehost tests bench fuzz)

climbing=$(grep -rnE '#include +"\.\./' "${sources[@]}" --include='*.h' --include='*.c' --include='*.cpp' || true)
if [ -n "$climbing" ]; then
  echo "layout: includes that climb with \"../\":" >&2
  echo "$climbing" >&2
  status=1
fi

crossing=$(grep -rnE '#include +[<"](filter|panel|module)/' hostkit stripehost --include='*.h' --include='*.cpp' || true)
if [ -n "$crossing" ]; then
  echo "layout: the host side includes the module's own code:" >&2
  echo "$crossing" >&2
  status=1
fi

[ $status -eq 0 ] && echo "layout: no climbing includes; hostkit/ and stripehost/ include only abi/ of the module"
exit $status
