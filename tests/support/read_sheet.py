# Reads the first sheet of a workbook with an independent reader (xlrd for .xls,
# openpyxl for .xlsx) and prints, hex-encoded so any text survives: the sheet names on
# the first line, then one line per row, cells separated by tabs, trailing empty cells
# dropped. A cell that is not text reads as "<not text> " + its repr.
import re
import sys


def hexed(text):
    return text.encode("utf-8").hex()


def xls_rows(path):
    import xlrd
    book = xlrd.open_workbook(path)
    sheet = book.sheet_by_index(0)
    rows = []
    for r in range(sheet.nrows):
        row = []
        for c in range(sheet.ncols):
            kind, value = sheet.cell_type(r, c), sheet.cell_value(r, c)
            if kind in (xlrd.XL_CELL_EMPTY, xlrd.XL_CELL_BLANK):
                row.append("")
            elif kind == xlrd.XL_CELL_TEXT:
                row.append(value)
            else:
                row.append("<not text> " + repr(value))
        rows.append(row)
    return book.sheet_names(), rows


# openpyxl 3.0 hands over inline texts as stored; Excel and LibreOffice read each
# _xHHHH_ in them as the character it names, so the same rule is applied here.
ESCAPED = re.compile(r"_x([0-9A-Fa-f]{4})_")


def xlsx_rows(path):
    import openpyxl
    book = openpyxl.load_workbook(path)
    sheet = book.worksheets[0]
    rows = []
    for cells in sheet.iter_rows():
        row = []
        for cell in cells:
            if cell.value is None:
                row.append("")
            elif cell.data_type == "s" and isinstance(cell.value, str):
                row.append(ESCAPED.sub(lambda m: chr(int(m.group(1), 16)), cell.value))
            else:
                row.append("<not text> " + repr(cell.value))
        rows.append(row)
    return book.sheetnames, rows


path = sys.argv[1]
names, rows = xlsx_rows(path) if path.lower().endswith(".xlsx") else xls_rows(path)
print("\t".join(hexed(n) for n in names))
for row in rows:
    while row and row[-1] == "":
        row.pop()
    print("\t".join(hexed(c) for c in row))
