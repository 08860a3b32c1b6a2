#!/bin/sh
# Runs 250 pages with stderr into a file: the progress there is a line at pages 100, 200 and
# 250, and --verbose makes it one a page; --version prints the library's version.
demo=$1
folder=$2
version=$3
rm -rf "$folder" && mkdir -p "$folder" || exit 1
"$demo" --version | grep -qx "drawingm-demo $version" || { echo "--version: $("$demo" --version)"; exit 1; }
"$demo" --pages 250 --format pdf --out "$folder" >"$folder/stdout" 2>"$folder/stderr" || exit 1
cat "$folder/stderr"
grep -q "^drawingm-demo $version: devices " "$folder/stdout" || { echo "no device list"; exit 1; }
lines=$(grep -c "pages/s" "$folder/stderr")
[ "$lines" -eq 3 ] || { echo "$lines progress lines for 250 pages, expected 3"; exit 1; }
grep -q "^250/250 pages" "$folder/stderr" || { echo "no final line"; exit 1; }
"$demo" --pages 5 --format pdf --verbose --out "$folder" >/dev/null 2>"$folder/verbose" || exit 1
lines=$(grep -c "pages/s" "$folder/verbose")
[ "$lines" -eq 5 ] || { echo "$lines progress lines with --verbose, expected 5"; exit 1; }
