#!/usr/bin/python3
"""Writes the seed corpora of the harnesses from the workbooks in examples/, so that no
binary seed is kept in the repository: fuzz/make-seeds.py OUTDIR makes OUTDIR/<harness>/.

.xlsx and .ods seeds are packages cut into named parts (name, NUL, content, NUL, ...), as
the harnesses take them; the .xls stream seeds are the workbook streams of .xls files;
the compound file seeds are whole .xls files.
Run with Debian's Python (it has openpyxl, xlrd and xlwt).
"""
import io
import os
import sys
import zipfile
from xml.sax.saxutils import escape

import openpyxl
import xlrd.compdoc
import xlwt

HERE = os.path.dirname(os.path.abspath(__file__))
EXAMPLES = os.path.join(HERE, "..", "examples")


def put(folder, name, data):
    os.makedirs(folder, exist_ok=True)
    with open(os.path.join(folder, name), "wb") as f:
        f.write(data)


def parts_of(zip_bytes):
    out = b""
    with zipfile.ZipFile(io.BytesIO(zip_bytes)) as z:
        for name in z.namelist():
            out += name.encode() + b"\0" + z.read(name) + b"\0"
    return out


def sheet_rows(path):
    ws = openpyxl.load_workbook(path).active
    return [["" if v is None else str(v) for v in row] for row in ws.iter_rows(values_only=True)]


def ods_parts(rows, active="题库"):
    def cell(text):
        if text == "":
            return "<table:table-cell/>"
        try:
            float(text)
            return ('<table:table-cell office:value-type="float" office:value="%s"><text:p>%s</text:p>'
                    "</table:table-cell>" % (text, text))
        except ValueError:
            return ('<table:table-cell office:value-type="string"><text:p>%s</text:p></table:table-cell>'
                    % escape(text))

    body = "".join("<table:table-row>%s</table:table-row>" % "".join(cell(t) for t in row) for row in rows)
    body += '<table:table-row table:number-rows-repeated="3"><table:table-cell table:number-columns-repeated="12"/></table:table-row>'
    content = ('<?xml version="1.0" encoding="UTF-8"?><office:document-content '
               'xmlns:office="urn:oasis:names:tc:opendocument:xmlns:office:1.0" '
               'xmlns:table="urn:oasis:names:tc:opendocument:xmlns:table:1.0" '
               'xmlns:text="urn:oasis:names:tc:opendocument:xmlns:text:1.0"><office:body><office:spreadsheet>'
               '<table:table table:name="空表"><table:table-row><table:table-cell/></table:table-row></table:table>'
               '<table:table table:name="%s">%s</table:table></office:spreadsheet></office:body>'
               "</office:document-content>" % (active, body))
    settings = ('<?xml version="1.0" encoding="UTF-8"?><office:document-settings '
                'xmlns:office="urn:oasis:names:tc:opendocument:xmlns:office:1.0" '
                'xmlns:config="urn:oasis:names:tc:opendocument:xmlns:config:1.0"><office:settings>'
                '<config:config-item-set config:name="ooo:view-settings"><config:config-item-map-indexed '
                'config:name="Views"><config:config-item-map-entry><config:config-item config:name="ActiveTable" '
                'config:type="string">%s</config:config-item></config:config-item-map-entry>'
                "</config:config-item-map-indexed></config:config-item-set></office:settings>"
                "</office:document-settings>" % active)
    manifest = ('<?xml version="1.0" encoding="UTF-8"?><manifest:manifest '
                'xmlns:manifest="urn:oasis:names:tc:opendocument:xmlns:manifest:1.0"/>')
    parts = [("mimetype", "application/vnd.oasis.opendocument.spreadsheet"), ("content.xml", content),
             ("settings.xml", settings), ("META-INF/manifest.xml", manifest)]
    return b"".join(n.encode() + b"\0" + c.encode() + b"\0" for n, c in parts)


def xls_with_everything():
    """Numbers, booleans, a formula, and a text long enough to be continued over records."""
    wb = xlwt.Workbook(encoding="utf-8")
    wb.add_sheet("其他")
    ws = wb.add_sheet("题库")
    for c, h in enumerate(["纲要", "题干", "答案", "解析", "A", "B", "C", "D"]):
        ws.write(0, c, h)
    ws.write(1, 0, "一")
    ws.write(1, 1, "长" * 9000)
    ws.write(1, 2, "对")
    ws.write(2, 0, "二")
    ws.write(2, 1, 1.5)
    ws.write(2, 2, True)
    ws.write(2, 4, xlwt.Formula("1+2"))
    ws.write(2, 6, 12345678901234)
    ws.set_selected(True)
    wb.set_active_sheet(1)
    out = io.BytesIO()
    wb.save(out)
    return out.getvalue()


def main(outdir):
    with open(os.path.join(EXAMPLES, "sample.xls"), "rb") as f:
        sample_xls = f.read()
    long_xls = xls_with_everything()
    for i, xls in enumerate([sample_xls, long_xls]):
        put(os.path.join(outdir, "compound_fuzzer"), "seed%d.xls" % i, xls)
        put(os.path.join(outdir, "xls_stream_fuzzer"), "seed%d.biff" % i,
            xlrd.compdoc.CompDoc(xls).get_named_stream("Workbook"))

    for name in ["sample.xlsx", "sample-separator.xlsx"]:
        path = os.path.join(EXAMPLES, name)
        with open(path, "rb") as f:
            put(os.path.join(outdir, "xlsx_fuzzer"), name + ".parts", parts_of(f.read()))
        rows = sheet_rows(path)
        put(os.path.join(outdir, "ods_fuzzer"), name + ".ods.parts", ods_parts(rows))
        text = "\r\n".join(",".join('"%s"' % t.replace('"', '""') if ("," in t or '"' in t) else t for t in row)
                           for row in rows) + "\r\n"
        put(os.path.join(outdir, "csv_fuzzer"), name + ".utf8.csv", b"\xef\xbb\xbf" + text.encode())
        put(os.path.join(outdir, "csv_fuzzer"), name + ".gbk.csv", text.encode("gbk"))

    documents = os.path.join(HERE, "..", "tests", "bank", "documents")
    for name in ["libreoffice-numbered.docx", "libreoffice-numbered.odt"]:
        with open(os.path.join(documents, name), "rb") as f:
            put(os.path.join(outdir, "document_fuzzer"), name + ".parts", parts_of(f.read()))

    ini = ("[Option]\r\nTmlx=4\r\nstfw=2\r\nSkip=1\r\nRightError=1\r\nBackColor=32896\r\nTG_FontSize=14\r\n"
           "TG_Fontname=黑体\r\nAA_FontStyle=[fsBold,fsItalic]\r\ndtfw=0\r\nTab1=0x1F\r\ntab3=-3\r\n"
           "fGYMC_fontname=宋体\r\nJX_FontColor=255\r\n; a comment\r\n\r\n[Other]\r\nTmlx=9\r\n")
    put(os.path.join(outdir, "settings_fuzzer"), "bramel.ini", b"\x07" + ini.encode("gbk"))
    put(os.path.join(outdir, "settings_fuzzer"), "lf.ini", b"\x80" + ini.replace("\r\n", "\n").encode("gbk"))


if __name__ == "__main__":
    main(sys.argv[1])
