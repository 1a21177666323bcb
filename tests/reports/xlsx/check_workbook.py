#!/usr/bin/env python3
"""Writes the fixture workbooks with the program's writer and reads them back with openpyxl."""
import atexit
import os
import re
import shutil
import subprocess
import sys
import tempfile
import unittest
import zipfile

import openpyxl

WRITER = sys.argv.pop(1)
OUT = tempfile.mkdtemp(prefix="kolvera-xlsx-")
atexit.register(shutil.rmtree, OUT, ignore_errors=True)
subprocess.run([WRITER, OUT], check=True)


def load(name):
    return openpyxl.load_workbook(os.path.join(OUT, name))


# The cells are inline strings, where openpyxl leaves the format's "_xHHHH_" escapes as they are (it
# undoes them only in a shared-string table); they are undone here as the format defines them.
def unescape(value):
    if not isinstance(value, str):
        return value
    return re.sub(r"_x([0-9A-Fa-f]{4})_", lambda m: chr(int(m.group(1), 16)), value)


def rows(ws):
    return [[("" if c.value is None else unescape(c.value)) for c in r] for r in ws.iter_rows()]


DEVICE_HEADERS = ["Name", "Haus", "Raum", "IP-Adresse", "Notiz", "Patchfeld", "Port", "Richtung", "Ziel"]
CONN_HEADERS = ["Von", "Nach", "Kabeltyp", "Stecker Von", "Stecker Nach", "Bezeichnung", "Länge (m)", "Notiz"]
PATCH_HEADERS = ["Gerät", "Haus", "Raum", "Patchfeld", "Port", "Richtung", "Ziel"]
WIDTHS = [
    [28, 12, 16, 18, 30, 10, 12, 12, 22],
    [28, 28, 16, 12, 12, 18, 10, 25],
    [28, 12, 16, 10, 8, 8, 22],
]
GREEN, ORANGE = "C6EFD5", "FDEBD0"


def rgb(color):
    return (color.rgb or "")[-6:].upper()


class Workbook(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.wb = load("full.xlsx")
        cls.dev, cls.con, cls.pat = cls.wb.worksheets

    def test_sheets_headers_and_frozen_panes(self):
        self.assertEqual(self.wb.sheetnames, ["Geräte", "Verbindungen", "Patchbelegung"])
        self.assertEqual(self.wb.active.title, "Geräte")
        for ws, headers, widths in zip(self.wb.worksheets, [DEVICE_HEADERS, CONN_HEADERS, PATCH_HEADERS], WIDTHS):
            self.assertEqual(rows(ws)[0], headers, ws.title)
            self.assertEqual(ws.freeze_panes, "A2", ws.title)
            self.assertEqual(ws.row_dimensions[1].height, 20, ws.title)
            for i, w in enumerate(widths):
                letter = openpyxl.utils.get_column_letter(i + 1)
                self.assertEqual(ws.column_dimensions[letter].width, w, f"{ws.title} {letter}")
            for cell in ws[1]:
                self.assertTrue(cell.font.b)
                self.assertEqual(cell.font.sz, 10)
                self.assertEqual(rgb(cell.font.color), "FFFFFF")
                self.assertEqual(cell.fill.fill_type, "solid")
                self.assertEqual(rgb(cell.fill.fgColor), "1D4ED8")
                self.assertEqual(cell.alignment.horizontal, "center")
                self.assertEqual(cell.alignment.vertical, "center")
                self.assertEqual(cell.border.top.style, "thin")
                self.assertEqual(rgb(cell.border.bottom.color), "CCCCCC")

    def test_device_sheet(self):
        r = rows(self.dev)
        self.assertEqual(r[1], ["Switch 2", "B", "R1", "10.0.0.2", '=HYPERLINK("x")', "3", "1", "ankommend", "Büro"])
        self.assertEqual(r[2], ["", "", "", "", "", "", "2", "abgehend", "_x0041_"])
        # Control characters the format cannot hold are dropped, tab stays.
        self.assertEqual(r[3][8], "bellhere")
        self.assertEqual(r[4][7:], ["quer", "tab\there"])
        self.assertEqual(r[5], ["Kamera", "", "", "", "", "", "", "", ""])
        self.assertEqual(len(r[6][8]), 32767)
        self.assertEqual(r[7][0], "Zentrale")
        self.assertEqual(len(r), 8)
        # Every data cell is a bordered text cell, empty ones too; nothing is a formula.
        for row in self.dev.iter_rows(min_row=2):
            for cell in row:
                self.assertEqual(cell.number_format, "@")
                self.assertEqual(cell.border.left.style, "thin")
                self.assertIn(cell.data_type, ("s", "n"))
                self.assertNotEqual(cell.data_type, "f")
                if cell.value is not None:
                    self.assertIsInstance(cell.value, str)
        self.assertEqual(self.dev["E2"].data_type, "s")

    def test_connection_sheet(self):
        r = rows(self.con)
        self.assertEqual(r[1], ["Switch 2", "Kamera", "Kupfer", "RJ45", "", "K1", "12,5", ""])
        self.assertEqual(r[2][:3] + r[2][6:7], ["Kamera", "switch 1", "Kupfer", "12.5"])
        # A cable to a missing device names its id; a formula-like length stays text.
        self.assertEqual(r[3], ["Switch 2", "99", "LWL Singlemode", "", "", "", "=1+2", "Notiz"])
        self.assertEqual(self.con["G4"].data_type, "s")
        self.assertEqual(self.con["G2"].number_format, "@")
        self.assertIsNone(self.con["A2"].fill.fill_type)

    def test_patch_sheet_sorted_and_coloured(self):
        r = rows(self.pat)
        self.assertEqual([x[:6] for x in r[1:]], [
            ["Zentrale", "", "", "PF9", "1", "AN"],
            ["switch 1", "A", "", "PF1", "8", "AB"],
            ["Switch 2", "B", "R1", "PF3", "1", "AN"],
            ["Switch 2", "B", "R1", "", "2", "AB"],
            ["Switch 2", "B", "R1", "PF4", "3", ""],
            ["Switch 2", "B", "R1", "PF5", "4", "quer"],
        ])
        fills = [[rgb(c.fill.fgColor) for c in row] for row in self.pat.iter_rows(min_row=2)]
        expected = [GREEN, ORANGE, GREEN, ORANGE, ORANGE, ORANGE]
        for row, want in zip(fills, expected):
            self.assertEqual(row, [want] * 7)
        for row in self.pat.iter_rows(min_row=2):
            for cell in row:
                self.assertEqual(cell.fill.fill_type, "solid")
                self.assertEqual(cell.number_format, "@")


class Variants(unittest.TestCase):
    def test_english_titles_and_headers(self):
        wb = load("english.xlsx")
        self.assertEqual(wb.sheetnames, ["Geräte", "Connections", "Patchbelegung"])
        h = rows(wb.worksheets[0])[0]
        self.assertEqual((h[0], h[5], h[7]), ("Name", "Panel", "Direction"))
        self.assertEqual(rows(wb.worksheets[2])[0], PATCH_HEADERS)

    def test_rows_written_as_made_equal_the_tables(self):
        # The same parts, byte for byte, but the creation time.
        with zipfile.ZipFile(os.path.join(OUT, "full.xlsx")) as a, \
                zipfile.ZipFile(os.path.join(OUT, "full-direct.xlsx")) as b:
            self.assertEqual(a.namelist(), b.namelist())
            for name in a.namelist():
                if name != "docProps/core.xml":
                    self.assertEqual(a.read(name), b.read(name), name)
        self.assertEqual([rows(ws) for ws in load("full-direct.xlsx").worksheets],
                         [rows(ws) for ws in load("full.xlsx").worksheets])

    def test_empty_project_has_header_rows_only(self):
        wb = load("empty.xlsx")
        self.assertEqual(wb.sheetnames, ["Geräte", "Verbindungen", "Patchbelegung"])
        for ws in wb.worksheets:
            self.assertEqual(ws.max_row, 1)
            self.assertEqual(ws.freeze_panes, "A2")


if __name__ == "__main__":
    unittest.main(verbosity=2)
