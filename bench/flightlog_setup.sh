#!/bin/sh
# A program folder for print-log measured as a whole process against its
# limit (flightlog_limit): FOLDER/arveldb.adb with route 1 of POINTS
# intersections zigzagging round the globe between 50 and 70 north, a
# beacon beside every second one, calculated; FOLDER/pp.fr3 the shipped one.
#   flightlog_setup.sh BIN_DIR FOLDER POINTS
#   then: BIN_DIR/arvel-tool --dir FOLDER print-log 1 OUT.pdf
#   and:  BIN_DIR/flightlog_limit FOLDER/arveldb.adb 1 OUT.pdf
set -eu
bin=$1 folder=$2 points=$3
mkdir -p "$folder"
rm -f "$folder/arveldb.adb"
cp "$bin/pp.fr3" "$folder/pp.fr3"
"$bin/arvel-tool" --dir "$folder" init-db >/dev/null
sqlite3 "$folder/arveldb.adb" <<SQL
BEGIN;
INSERT INTO Routes (Code, Name, FCalc) VALUES (1, 'bench', 0);
WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i + 1 < $points),
  g(i, lat, lon) AS (SELECT i, 50.0 + (i % 2) * 0.4 + ((i * 0.02) - 20.0 * CAST(i * 0.02 / 20.0 AS INTEGER)),
                            10.0 + ((i * 0.45) - 360.0 * CAST(i * 0.45 / 360.0 AS INTEGER)) FROM n),
  h(i, lat, lon) AS (SELECT i, lat, CASE WHEN lon >= 180 THEN lon - 360 ELSE lon END FROM g)
INSERT INTO Punkts (Code, ID, Type, LAT, LON, MS)
  SELECT i + 1, 'P' || i, 'Intersection',
    printf('N%02d*%05.2f', CAST(lat AS INTEGER), (lat - CAST(lat AS INTEGER)) * 60),
    printf('%s%03d*%05.2f', CASE WHEN lon < 0 THEN 'W' ELSE 'E' END, CAST(abs(lon) AS INTEGER),
           (abs(lon) - CAST(abs(lon) AS INTEGER)) * 60),
    round((i * 7) % 200) / 10.0 - 10.0 FROM h;
INSERT INTO RSBN (Code, ID, Name, LAT, LON, FVOR, Freq, Angle, Range)
  SELECT Code, 'B', 'Beacon ' || Code, LAT, LON, 1, 115.3, 2.5, 360 FROM Punkts WHERE Code % 2 = 1 AND Code < $points;
INSERT INTO Points (Route, Number, Punkt, RSBN)
  SELECT 1, Code, Code, CASE WHEN Code % 2 = 1 AND Code < $points THEN Code END FROM Punkts;
COMMIT;
SQL
"$bin/arvel-tool" --dir "$folder" calc 1 >/dev/null
