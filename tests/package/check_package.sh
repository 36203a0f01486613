#!/usr/bin/env bash
# check_package.sh BUILD_DIR SOURCE_DIR VERSION
# Builds the Debian package of this build, unpacks it into a temporary root
# and runs the unpacked arvel-tool as a user with a fresh home folder, as an
# installed Arvel runs: the user's folder is made and filled, a world
# database is built there, a route is calculated and printed, and a second
# run keeps the user's files. lintian must find no error in the package.
set -euo pipefail
build=$1 source=$2 version=$3
work=$(mktemp -d)
trap 'chmod -R u+w "$work"; rm -rf "$work"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

(cd "$build" && cpack -G DEB -B "$work/out") >"$work/cpack.log" 2>&1 || { cat "$work/cpack.log"; fail "cpack"; }
deb="$work/out/arvel_${version}_$(dpkg --print-architecture).deb"
[ -f "$deb" ] || fail "no package $deb"
echo "== $(basename "$deb"): $(dpkg-deb -f "$deb" Depends)"

dpkg-deb -x "$deb" "$work/root"
# As installed: the system's files cannot be written by the user.
chmod -R a-w "$work/root"
root="$work/root"
tool="$root/usr/bin/arvel-tool"
[ -x "$tool" ] && [ -x "$root/usr/bin/arvel" ] || fail "programs missing from /usr/bin"
[ -f "$root/usr/share/applications/arvel.desktop" ] || fail "desktop entry missing"

export HOME="$work/home"
unset XDG_DATA_HOME XDG_CONFIG_HOME
export QT_QPA_PLATFORM=offscreen LC_ALL=C.UTF-8
mkdir -p "$HOME"
user="$HOME/.local/share/Arvel"

[ "$("$tool" --version)" = "arvel-tool $version" ] || fail "--version"
"$tool" init-db
for f in arveldb.adb ru.lng pp.fr3 pgo.fr3; do
  [ -f "$user/$f" ] || fail "$user/$f was not made"
done
[ ! -e "$root/usr/lib/arvel/arveldb.adb" ] || fail "the database went into the program's own folder"

# A simulator folder with a declination table the tool makes from the model.
fs="$work/fs9"
mkdir -p "$fs/Scenery/BASE/Scenery"
"$tool" make-magdec "$fs/Scenery/BASE/Scenery/magdec.bgl" --year 2026 >/dev/null
printf '[SETUP]\r\nFSPath=%s/\r\n' "$fs" >"$user/arvel.ini"

"$tool" import-world --countries RU | tee "$work/world.txt"
grep -q '^Airports: [1-9][0-9]* added' "$work/world.txt" || fail "import-world added no airport"
code=$("$tool" import-pln "$source/tests/data/exchange/pln/short_form.pln")
"$tool" calc "$code"
"$tool" print-log "$code" "$work/log.pdf"
[ -s "$work/log.pdf" ] || fail "print-log wrote nothing"

# A second run, as after an upgrade: the user's files stay as they are.
echo "<!-- my template -->" >>"$user/pp.fr3"
cp "$user/arveldb.adb" "$work/db-before"
cp "$user/pp.fr3" "$work/pp-before"
"$tool" calc "$code" >/dev/null || fail "the route is gone after a second run"
cmp -s "$user/pp.fr3" "$work/pp-before" || fail "the user's pp.fr3 was changed"
[ ! -e "$user/pp.fr3.new" ] || fail "pp.fr3.new offered though the shipped template did not change"
"$tool" --dir "$work" init-db >/dev/null
[ -f "$work/arveldb.adb" ] || fail "--dir was not obeyed"

# lintian exits non-zero on an error.
lintian --tag-display-limit 0 "$deb" | tee "$work/lintian.txt" || fail "lintian found errors"
echo "lintian: $(grep -c '^E:' "$work/lintian.txt" || true) errors, $(grep -c '^W:' "$work/lintian.txt" || true) warnings"
