#!/usr/bin/env bash
# Fails when a library includes a header of a library it does not depend on (one above it, or a
# sibling), naming the file, the line and the include. A library may include its own headers and
# those of the libraries it links (cmake/VcTargets.cmake gives each only those include roots);
# the program, src/VelmorinCharts.App, may include every library. Tests are not checked
# here: a test program may link more than the library it tests (an IBKR feed over the real
# history cache), and the include roots of what it links bound it at compile time.
# Usage: scripts/check-boundaries.sh [root]   (root: the repository, by default this one)
set -euo pipefail
root="$(cd "${1:-$(dirname "${BASH_SOURCE[0]}")/..}" && pwd)"

# What each library folder may include, by the first folder of the include path.
declare -A allowed=(
  [core]="core"
  [storage]="core storage"
  [render]="core render"
  [ibkr]="core ibkr"
  [rithmic]="core rithmic"
)
# First folders that name a library ("app" is the program's own second include root).
declare -A library_of=(
  [core]=core [storage]=storage [render]=render [ibkr]=ibkr [rithmic]=rithmic
  [VelmorinCharts.App]=VelmorinCharts.App [app]=VelmorinCharts.App
)

violations=0
check_folder() {  # folder, library whose rule applies
  local folder="$1" library="$2"
  [ -d "$folder" ] || return 0
  local file line included target prefix
  while IFS=: read -r file line included; do
    included="${included#*[\"<]}"
    included="${included%%[\">]*}"
    if [[ "$included" == ./* || "$included" == ../* ]]; then
      # A relative include names a file: the library is the src folder it lies in.
      target="$(realpath -m "$(dirname "$file")/$included")"
      [[ "$target" == "$root/src/"* ]] || continue
      prefix="${target#"$root/src/"}"
    else
      prefix="$included"
    fi
    prefix="${prefix%%/*}"
    [ -n "${library_of[$prefix]:-}" ] || continue
    prefix="${library_of[$prefix]}"
    if [[ " ${allowed[$library]} " != *" $prefix "* ]]; then
      echo "${file#"$root/"}:$line: $library incluye \"$included\", de $prefix," \
        "que no es una de sus dependencias" >&2
      violations=$((violations + 1))
    fi
  done < <(grep -rnE --include='*.h' --include='*.cpp' --include='*.cc' \
    '^[[:space:]]*#[[:space:]]*include[[:space:]]*[<"]' "$folder" |
    sed -E 's/^([^:]+):([0-9]+):.*#[[:space:]]*include[[:space:]]*/\1:\2:/')
}

for library in core storage render ibkr rithmic; do
  check_folder "$root/src/$library" "$library"
done

if ((violations)); then
  echo "Límites entre bibliotecas: $violations inclusiones no permitidas" >&2
  exit 1
fi
echo "Límites entre bibliotecas: correctos"
