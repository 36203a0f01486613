#!/bin/sh
# The limit of `arvel-tool import-world` of the whole world, as whole
# processes: the sqlite3 shell decompressing the rows the import writes and
# importing them into the same tables (Punkts, Runways, RSBN, WorldRows, with
# their indexes) of the same empty database, in one transaction.
#   worldimport_limit.sh BIN_DIR FOLDER
# prepares FOLDER (a declination table, a program folder, the rows of one
# import as gzipped CSV) and prints the two commands to compare, each starting
# from a copy of the same empty database:
#   the import:  sh -c 'cp FOLDER/empty.adb FOLDER/prog/arveldb.adb && BIN_DIR/arvel-tool --dir FOLDER/prog import-world'
#   its limit:   sh -c 'cp FOLDER/empty.adb FOLDER/limit.adb && sqlite3 FOLDER/limit.adb < FOLDER/limit.sql'
# and two reruns over the imported database, which find every row unchanged:
# on the file as the import left it (FOLDER/imported.adb: the quick rerun)
# and after a write that changes no row (FOLDER/written.adb: the full
# comparison).
set -eu
bin=$(cd "$1" && pwd) folder=$2
mkdir -p "$folder"
folder=$(cd "$folder" && pwd)
mkdir -p "$folder/fs/Scenery/BASE/Scenery" "$folder/prog" "$folder/rows"
"$bin/arvel-tool" make-magdec "$folder/fs/Scenery/BASE/Scenery/magdec.bgl" --year 2026 >/dev/null
printf '[SETUP]\nFSPath=%s/fs/\n' "$folder" > "$folder/prog/arvel.ini"
rm -f "$folder/prog/arveldb.adb"
"$bin/arvel-tool" --dir "$folder/prog" init-db >/dev/null
cp "$folder/prog/arveldb.adb" "$folder/empty.adb"
"$bin/arvel-tool" --dir "$folder/prog" import-world >/dev/null
cp "$folder/prog/arveldb.adb" "$folder/imported.adb"
cp "$folder/imported.adb" "$folder/written.adb"
sqlite3 "$folder/written.adb" 'CREATE TABLE Scratch (A); DROP TABLE Scratch;'
# The bookkeeping table as the import makes it, in the empty database too.
sqlite3 "$folder/imported.adb" '.schema WorldRows' | sqlite3 "$folder/empty.adb"
{
    echo "BEGIN;"
    for t in Punkts Runways RSBN WorldRows; do
        sqlite3 -csv "$folder/imported.adb" "SELECT * FROM $t" | gzip -6 > "$folder/rows/$t.csv.gz"
        echo ".import --csv '|gzip -dc $folder/rows/$t.csv.gz' $t"
    done
    echo "COMMIT;"
} > "$folder/limit.sql"
echo "sh -c 'cp $folder/empty.adb $folder/prog/arveldb.adb && $bin/arvel-tool --dir $folder/prog import-world'"
echo "sh -c 'cp $folder/empty.adb $folder/limit.adb && sqlite3 $folder/limit.adb < $folder/limit.sql'"
echo "sh -c 'cp $folder/imported.adb $folder/prog/arveldb.adb && $bin/arvel-tool --dir $folder/prog import-world'"
echo "sh -c 'cp $folder/written.adb $folder/prog/arveldb.adb && $bin/arvel-tool --dir $folder/prog import-world'"
