#!/usr/bin/env bash
# scripts/run ends with the fit of the refinement it ran: the program refines
# an example through Quick Start and closes, and the engine's listing gives
# Rwp and chi^2 of every histogram (an X-ray and a time-of-flight example).
#   run_fit.sh <the program> <source folder>
set -euo pipefail
program=$1
source=$2
work=$(mktemp -d "${TMPDIR:-/tmp}/run-fit.XXXXXX")
trap 'rm -rf "$work"' EXIT
failed=0
for example in xray-cw tof; do
  run="$work/$example"
  mkdir -p "$run" "$work/config-$example"
  cp "$source/examples/$example".* "$run"/
  env -u DISPLAY -u WAYLAND_DISPLAY QT_QPA_PLATFORM=offscreen ZELVORA_QUIT_AFTER_START=1 \
    ZELVORA_CONFIG_HOME="$work/config-$example" "$program" "$run/$example.inp" >/dev/null 2>&1
  fit=$(bash "$source/scripts/fit-of-listing" "$run/$example.out")
  expected="The fit after the last cycle (from $example.out):"
  if [[ "$(sed -n 1p <<<"$fit")" != "$expected" ]] ||
    [[ "$(sed -n '2,$p' <<<"$fit")" != "$(sed -n '2,$p' <<<"$fit" | grep -E '^  histogram 1: Rwp [0-9]+\.[0-9]+, chi\^2 [0-9]+\.[0-9]+$')" ]] ||
    [[ $(wc -l <<<"$fit") -ne 2 ]]; then
    echo "$example: not the fit of its one histogram:"
    echo "$fit"
    failed=1
  fi
done
# Without a listing the refinement did not run, and that is what it says.
missing=$(bash "$source/scripts/fit-of-listing" "$work/none.out")
if [[ "$missing" != "No listing none.out was written: the refinement did not run." ]]; then
  echo "a missing listing: $missing"
  failed=1
fi
exit $failed
