#!/bin/sh
# Runs the demo with files limited to 1 KiB, as a full disk limits them, and checks that it
# fails with the write error on exactly one line of its error output.
demo=$1
folder=$2
rm -rf "$folder" && mkdir -p "$folder" || exit 1
# Writes past the limit then fail with "File too large" instead of stopping the process.
trap '' XFSZ
(ulimit -f 2 && "$demo" --pages 2 --format svg --out "$folder/pages" >/dev/null 2>"$folder/stderr")
status=$?
cat "$folder/stderr"
[ "$status" -eq 1 ] || { echo "exit status $status, expected 1"; exit 1; }
lines=$(grep -c 'File too large' "$folder/stderr")
[ "$lines" -eq 1 ] || { echo "the error was printed $lines times"; exit 1; }
