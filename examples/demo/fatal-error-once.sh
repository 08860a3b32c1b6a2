#!/bin/sh
# Runs the demo into a folder whose first page file is /dev/full, and checks that it fails with
# the write error on exactly one line of its error output.
demo=$1
folder=$2
rm -rf "$folder" && mkdir -p "$folder" && ln -s /dev/full "$folder/page-0001.svg" || exit 1
"$demo" --pages 2 --format svg --out "$folder" >/dev/null 2>"$folder/stderr"
status=$?
cat "$folder/stderr"
[ "$status" -eq 1 ] || { echo "exit status $status, expected 1"; exit 1; }
lines=$(grep -c 'No space left on device' "$folder/stderr")
[ "$lines" -eq 1 ] || { echo "the error was printed $lines times"; exit 1; }
