#!/bin/sh
# strip-program.sh STRIP FILE
# Strips a program and keeps whatever follows its ELF image: the updater carries its firmware
# package behind the program in the same file, and strip alone would cut it off. The image ends
# with the section header table, as the linker lays it out.
set -eu
strip=$1
file=$2
offset=$(od -An -t u8 -j 40 -N 8 "$file" | tr -d ' ')
entry=$(od -An -t u2 -j 58 -N 2 "$file" | tr -d ' ')
count=$(od -An -t u2 -j 60 -N 2 "$file" | tr -d ' ')
end=$((offset + entry * count))
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
tail -c +$((end + 1)) "$file" > "$work/tail"
"$strip" --strip-unneeded -o "$work/program" "$file"
cat "$work/program" "$work/tail" > "$file"
