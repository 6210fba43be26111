#!/usr/bin/env bash
# The plug-in's catalogue against its sources: fails when a text the sources
# look up is missing from po/korvex.pot, when the template keeps a text the
# sources no longer have, or when a translation leaves a text of the template
# untranslated or fuzzy.
#   check_catalogue.sh [SOURCE_ROOT]
set -euo pipefail
root=${1:-$(cd "$(dirname "$0")/../.." && pwd)}
template=$root/po/korvex.pot
current=$(mktemp)
trap 'rm -f "$current"' EXIT
"$root/po/extract.sh" >"$current"

status=0
msgcmp --use-untranslated "$template" "$current" \
  || { echo "check_catalogue: po/korvex.pot lacks texts of the sources (po/extract.sh > po/korvex.pot)"; status=1; }
msgcmp --use-untranslated "$current" "$template" \
  || { echo "check_catalogue: po/korvex.pot keeps texts the sources no longer have"; status=1; }
for po in "$root"/po/*.po; do
  msgcmp "$po" "$template" || { echo "check_catalogue: $(basename "$po") leaves texts untranslated"; status=1; }
  msgfmt --check-format -o /dev/null "$po" || status=1
done
((status == 0)) && echo "check_catalogue: $(grep -c '^msgid "[^"]' "$template") texts, all translated in $(ls "$root"/po/*.po | wc -l) language(s)"
exit $status
