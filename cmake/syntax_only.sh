#!/bin/sh
# Compiler launcher of the header check: runs the compile command with -fsyntax-only (the header is
# parsed and checked, no code is generated, instrumented or given debug information), then leaves an
# empty object file so that the build tool finds the output it expects.
out=
prev=
for arg in "$@"; do
    [ "$prev" = "-o" ] && out=$arg
    prev=$arg
done
"$@" -fsyntax-only || exit
[ -z "$out" ] || : >"$out"
