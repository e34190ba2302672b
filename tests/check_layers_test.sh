#!/usr/bin/env bash
# The layer check on a small source tree of its own: an include of a higher
# layer fails with the file, the header and both layers named; includes of the
# own and lower layers, of a window target kept above a higher layer and of
# headers outside every layer pass.
#   check_layers_test.sh CHECKOUT
set -euo pipefail
check=$1/scripts/check-layers
tree=$(mktemp -d)
trap 'rm -rf "$tree"' EXIT

put() { mkdir -p "$(dirname "$tree/$1")"; printf '%s\n' "${@:2}" >"$tree/$1"; }

put core/a/Unit.h '#include "platform/Types.h"' '#include <QString>' '#include "core/b/Other.h"'
put imaging/windows/Counter.cpp '#include "analysis/plates/Plate.h"' '#include "ui_Counter.h"'
put database/servers/List.cpp '#  include "imaging/spots/Spot.h"'
bash "$check" "$tree"

put imaging/spots/Spot.cpp '#include "imaging/spots/Spot.h"' ' #include "analysis/pcasvd.h"'
put database/servers/Names.cpp '#include "devices/constants/Names.h"'
if out=$(bash "$check" "$tree"); then
  echo "an upward include passed the check"; exit 1
fi
expected="database/servers/Names.cpp includes devices/constants/Names.h: layer devices is above database
imaging/spots/Spot.cpp includes analysis/pcasvd.h: layer analysis is above imaging"
if [ "$(sort <<<"$out")" != "$expected" ]; then
  printf 'unexpected report:\n%s\n' "$out"; exit 1
fi
echo "layer check passed"
