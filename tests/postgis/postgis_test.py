#!/usr/bin/env python3
"""Imports into a PostgreSQL server with PostGIS that is started for the test, on loopback.

Environment: ORVANE_PROGRAM, ORVANE_POSTGRES_BIN (the folder of initdb and postgres).
"""

import os
import pathlib
import shutil
import signal
import subprocess
import tempfile
import time
import unittest

from postgres_server import PASSWORD, Server

PROGRAM = os.environ["ORVANE_PROGRAM"]


class PostgisTest(unittest.TestCase):
    """What stands in the tables afterwards."""

    @classmethod
    def setUpClass(cls):
        cls.server = Server(os.environ["ORVANE_POSTGRES_BIN"])

    @classmethod
    def tearDownClass(cls):
        cls.server.stop()

    def setUp(self):
        self.folder = pathlib.Path(tempfile.mkdtemp(prefix="orvane-postgis-"))
        self.addCleanup(shutil.rmtree, self.folder)

    def write(self, name, text):
        path = self.folder / name
        path.write_text(text, encoding="utf-8")
        return path

    def run_import(self, path, *arguments, target=None, status=0):
        result = subprocess.run(
            [PROGRAM, "import", path, target or self.server.target(), *arguments],
            capture_output=True, text=True, check=False, cwd=self.folder, timeout=120)
        self.assertEqual(result.returncode, status, result.stdout + result.stderr)
        self.assertNotIn("sesame", result.stdout + result.stderr)
        return result

    def rows(self, sql):
        text = self.server.run_sql(sql)
        return text.split("\n") if text else []

    def test_holds_every_value(self):
        path = self.write(
            "values.csv",
            "id,lon,lat,big,ratio,open,day,at,moment,zoned,note\n"
            '1,7.25,51.5,9007199254740993,0.1,true,2018-01-28,13:03:22.836,2018-01-28T13:03:22,'
            '2018-01-28T13:03:22+02:00,"a ""b"", c"\n'
            "2,-7.25,-51.5,-5,1e300,false,1969-07-20,00:00:00,1969-07-20T20:17:40,"
            "1969-07-20T20:17:40Z,\n"
            "3,0.5,1.5,,,,,,,,Zürich 日本\n")
        self.run_import(path, "--crs", "EPSG:4326")
        self.server.run_sql("SET timezone = 'UTC'")
        self.assertEqual(
            self.rows("SET timezone = 'UTC'; SELECT id, ST_AsEWKT(geom), big, ratio, open, day, at, "
                      "moment, zoned, note FROM values ORDER BY fid"),
            ['1|SRID=4326;POINT(7.25 51.5)|9007199254740993|0.1|t|2018-01-28|13:03:22.836|'
             '2018-01-28 13:03:22|2018-01-28 11:03:22+00|a "b", c',
             "2|SRID=4326;POINT(-7.25 -51.5)|-5|1e+300|f|1969-07-20|00:00:00|1969-07-20 20:17:40|"
             "1969-07-20 20:17:40+00|NULL",
             "3|SRID=4326;POINT(0.5 1.5)|NULL|NULL|NULL|NULL|NULL|NULL|NULL|Zürich 日本"])

    def test_has_key_index_and_statistics(self):
        path = self.write("indexed.csv", "id,x,y\n" + "".join(
            f"{n},{n % 100}.5,{n % 80}.25\n" for n in range(2000)))
        self.run_import(path, "--crs", "EPSG:4326")
        self.assertEqual(
            self.rows("SELECT indexdef FROM pg_indexes WHERE tablename = 'indexed' ORDER BY 1"),
            ["CREATE INDEX indexed_geom_idx ON public.indexed USING gist (geom)",
             "CREATE UNIQUE INDEX indexed_pkey ON public.indexed USING btree (fid)"])
        self.assertEqual(
            self.rows("SELECT reltuples FROM pg_class WHERE relname = 'indexed'"), ["2000"])
        self.assertEqual(
            self.rows("INSERT INTO indexed (id) VALUES (7) RETURNING fid"), ["2001"])
        self.assertEqual(
            self.rows("SELECT count(*) FROM indexed WHERE geom && "
                      "ST_MakeEnvelope(10, 10, 20, 20, 4326)"),
            [str(sum(10 <= n % 100 + 0.5 <= 20 and 10 <= n % 80 + 0.25 <= 20
                     for n in range(2000)))])

    def test_an_address_names_the_database_too(self):
        path = self.write("addressed.csv", "id,x,y\n1,1.5,2.5\n")
        password = PASSWORD.replace(" ", "%20").replace("'", "%27")
        result = self.run_import(
            path, "--crs", "EPSG:4326",
            target=f"postgresql://tester:{password}@127.0.0.1:{self.server.port}/survey")
        self.assertIn("dbname=survey", result.stdout)
        self.assertEqual(self.rows("SELECT count(*) FROM addressed"), ["1"])

    def test_heights_are_in_the_points(self):
        path = self.write("heights.csv", "id,x,y,z\n1,1.5,2.5,3.5\n2,4.5,5.5,-6\n")
        self.run_import(path, "--z", "z", "--crs", "EPSG:4326")
        self.assertEqual(
            self.rows("SELECT ST_AsEWKT(geom) FROM heights ORDER BY fid"),
            ["SRID=4326;POINT(1.5 2.5 3.5)", "SRID=4326;POINT(4.5 5.5 -6)"])

    def test_attributes_alone_need_no_postgis(self):
        path = self.write("alone.csv", "id,name\n1,one\n2,two\n")
        self.run_import(path, "--no-points", target=self.server.target("plain"))
        self.assertEqual(
            self.server.run_sql("SELECT * FROM alone ORDER BY fid", "plain"), "1|1|one\n2|2|two")
        points = self.write("points.csv", "id,x,y\n1,1.5,2.5\n")
        result = self.run_import(
            points, "--crs", "EPSG:4326", target=self.server.target("plain"), status=1)
        self.assertIn("CREATE EXTENSION postgis", result.stderr)

    def test_a_table_that_is_there_is_refused_appended_to_or_replaced(self):
        path = self.write("existing.csv", "id,x,y,note\n1,1.5,2.5,a\n2,3.5,4.5,b\n")
        arguments = ("--crs", "EPSG:4326")
        self.run_import(path, *arguments)
        result = self.run_import(path, *arguments, status=1)
        self.assertIn('There is a table "existing" already.', result.stderr)
        self.assertEqual(self.rows("SELECT count(*) FROM existing"), ["2"])
        self.run_import(path, *arguments, "--append")
        self.assertEqual(self.rows("SELECT fid, note FROM existing ORDER BY fid"),
                         ["1|a", "2|b", "3|a", "4|b"])
        self.run_import(path, *arguments, "--overwrite-layer")
        self.assertEqual(self.rows("SELECT count(*) FROM existing"), ["2"])
        self.server.run_sql("CREATE SCHEMA other")
        self.run_import(path, *arguments, "--layer", "other.points")
        self.assertEqual(self.rows("SELECT count(*) FROM other.points"), ["2"])

    def test_rows_that_do_not_fit_a_table_are_refused(self):
        self.run_import(self.write("fitting.csv", "id,x,y\n1,1.5,2.5\n"), "--crs", "EPSG:4326")
        for text, cause in (("id,x,y\nword,1.5,2.5\n", "Its column 'id' is of type integer"),
                            ("id,x,y,more\n1,1.5,2.5,3\n", "It has no column 'more'.")):
            path = self.write("unfitting.csv", text)
            result = self.run_import(
                path, "--crs", "EPSG:4326", "--layer", "fitting", "--append", status=1)
            self.assertIn(cause, result.stderr)
        self.assertEqual(self.rows("SELECT count(*) FROM fitting"), ["1"])

    def test_odd_names_stay(self):
        long = "n" * 62
        path = self.write(
            "Odd \"name\".csv", f'fid,x,y,geom,"a""b",{long}1,{long}22,select\n1,1.5,2.5,g,q,l,m,s\n')
        self.run_import(path, "--x", "x", "--y", "y", "--crs", "EPSG:4326")
        columns = self.rows("SELECT attname FROM pg_attribute WHERE attnum > 0 AND "
                            "attrelid = '\"Odd \"\"name\"\"\"'::regclass ORDER BY attnum")
        self.assertEqual(len(columns), len(set(columns)))
        self.assertEqual(columns[2:5], ["fid", "geom", 'a"b'])
        self.assertEqual(columns[-1], "select")

    def test_a_wrong_password_is_said_and_not_shown(self):
        path = self.write("wrong.csv", "id,x,y\n1,1.5,2.5\n")
        target = self.server.target(password="guess sesame")
        result = self.run_import(path, "--crs", "EPSG:4326", target=target, status=1)
        self.assertIn("password authentication failed", result.stderr)
        result = self.run_import(path, target="PG:nonsense=sesame", status=1)
        self.assertIn("nonsense", result.stderr)

    def test_a_system_that_the_database_lacks_is_refused(self):
        self.server.run_sql("DELETE FROM spatial_ref_sys WHERE srid = 2180")
        path = self.write("lacking.csv", "id,x,y\n1,1.5,2.5\n")
        result = self.run_import(path, "--crs", "EPSG:2180", status=1)
        self.assertIn("The database has no coordinate system EPSG:2180.", result.stderr)
        self.assertEqual(self.rows("SELECT to_regclass('lacking')"), ["NULL"])

    def test_an_interrupted_import_leaves_nothing(self):
        path = self.write("interrupted.csv", "id,x,y\n" + "".join(
            f"{n},{n % 170}.123456,{n % 80}.654321\n" for n in range(1_500_000)))
        process = subprocess.Popen(
            [PROGRAM, "import", path, self.server.target(), "--crs", "EPSG:4326"],
            stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True, cwd=self.folder)
        deadline = time.monotonic() + 60
        while not self.rows("SELECT 1 FROM pg_stat_activity WHERE query LIKE 'COPY %interrupted%' "
                            "AND pid <> pg_backend_pid()"):
            self.assertIsNone(process.poll(), "it has ended before")
            self.assertLess(time.monotonic(), deadline)
            time.sleep(0.01)
        process.send_signal(signal.SIGINT)
        output, _ = process.communicate(timeout=60)
        self.assertNotEqual(process.returncode, 0, output)
        self.assertIn("Interrupted", output)
        self.assertEqual(self.rows("SELECT to_regclass('interrupted')"), ["NULL"])

    def test_a_name_that_the_server_would_cut_is_cut_and_said(self):
        path = self.write("a.csv", "lon,lat,n\n8.5,47.25,1\n")
        name = "n" * 80
        for more in [[], ["--append"]]:
            result = self.run_import(path, "--layer", name, *more)
            self.assertIn(f"the table '{name}' is named '{name[:63]}' in the database", result.stderr)
        self.assertEqual(self.rows(f"SELECT count(*) FROM {name[:63]}"), ["2"])

    def test_the_words_of_the_server_are_a_sentence(self):
        path = self.write("a.csv", "lon,lat,n\n8.5,47.25,1\n")
        result = self.run_import(path, "--layer", "nowhere.t", status=1)
        self.assertTrue(result.stderr.endswith(
            'The database refuses. ERROR:  schema "nowhere" does not exist.\n'), result.stderr)

    def test_a_format_or_its_options_are_refused(self):
        path = self.write("a.csv", "lon,lat,n\n8.5,47.25,1\n")
        for arguments, words in [(["--format", "CSV"], "A database has no format: it gets a table."),
                                 (["--co", "A=1"], "A table of a database has no creation options.")]:
            result = self.run_import(path, *arguments, status=2)
            self.assertEqual(result.stderr, f"orvane: {words}\n")

    def test_a_lost_server_is_said(self):
        path = self.write("lost.csv", "id,x,y\n" + "".join(
            f"{n},{n % 170}.123456,{n % 80}.654321\n" for n in range(1_500_000)))
        process = subprocess.Popen(
            [PROGRAM, "import", path, self.server.target(), "--crs", "EPSG:4326"],
            stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True, cwd=self.folder)
        deadline = time.monotonic() + 60
        while not self.rows("SELECT pg_terminate_backend(pid) FROM pg_stat_activity WHERE query "
                            "LIKE 'COPY %lost%' AND pid <> pg_backend_pid()"):
            self.assertIsNone(process.poll(), "it has ended before")
            self.assertLess(time.monotonic(), deadline)
            time.sleep(0.01)
        output, _ = process.communicate(timeout=60)
        self.assertEqual(process.returncode, 1, output)
        self.assertIn("The database refuses.", output)
        self.assertEqual(self.rows("SELECT to_regclass('lost')"), ["NULL"])


if __name__ == "__main__":
    unittest.main()
