#!/usr/bin/env bash
# Writes the translation template of the plug-in's own texts to stdout: every
# text its sources look up with wxGetTranslation, with the file it comes from.
#   po/extract.sh > po/korvex.pot     then    msgmerge -U po/de.po po/korvex.pot
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
mapfile -t sources < <(find $(cat cmake/product_folders.txt) -name '*.cpp' -o -name '*.h' | LC_ALL=C sort)
cat <<'HEADER'
# The texts of the korvex plug-in's dialogs and status messages.
msgid ""
msgstr ""
"Project-Id-Version: korvex\n"
"MIME-Version: 1.0\n"
"Content-Type: text/plain; charset=UTF-8\n"
"Content-Transfer-Encoding: 8bit\n"

HEADER
xgettext --language=C++ --from-code=UTF-8 --keyword=wxGetTranslation --keyword=_ \
  --add-location=file --sort-by-file --omit-header -o - "${sources[@]}"
