#!/bin/sh
# Runs the demo to PDF through a press profile and checks the file with qpdf and Ghostscript,
# and that its output intent carries that profile's bytes; a bad intent is refused.
demo=$1
folder=$2
profile=$3
rm -rf "$folder" && mkdir -p "$folder" || exit 1
"$demo" --pages 2 --format pdf --out "$folder" --profile "$profile" --intent perceptual \
    >/dev/null || exit 1
qpdf --check "$folder/letters.pdf" >/dev/null || { echo "qpdf --check failed"; exit 1; }
gs -q -dNOPAUSE -dBATCH -dPDFSTOPONERROR -sDEVICE=nullpage "$folder/letters.pdf" ||
    { echo "Ghostscript failed"; exit 1; }
/usr/bin/python3 - "$folder/letters.pdf" "$profile" <<'PY' || exit 1
import sys, pikepdf
pdf = pikepdf.open(sys.argv[1])
intent = pdf.Root.OutputIntents[0]
if intent.DestOutputProfile.read_bytes() != open(sys.argv[2], "rb").read():
    sys.exit("the output intent is not the profile")
PY
if "$demo" --pages 1 --out "$folder" --profile "$profile" --intent sharp 2>/dev/null; then
    echo "--intent sharp was accepted"; exit 1
fi
exit 0
