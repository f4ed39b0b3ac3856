#pragma once
// Workbooks made and read by an independent program: Debian's Python with
// openpyxl (.xlsx) and xlwt (.xls). Tests write their import fixtures with
// it and read the program's exports back with it, so a fault shared by our
// writer and our reader cannot hide. The first python3 on PATH may not see
// Debian's packages: /usr/bin/python3 is called by its full path.

#include <QByteArray>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QString>

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace kasvel::test {

// Runs a Python script with `input` on its standard input; its standard
// output, or "" (and a test failure) when it failed.
inline QByteArray run_python(const char* script, const QByteArray& input,
                             const QStringList& arguments = {}) {
  QProcess python;
  python.start("/usr/bin/python3", QStringList{"-c", QString::fromUtf8(script)} + arguments);
  python.write(input);
  python.closeWriteChannel();
  if (!python.waitForFinished(120000) || python.exitCode() != 0) {
    ADD_FAILURE() << "python failed: " << python.readAllStandardError().toStdString();
    return {};
  }
  return python.readAllStandardOutput();
}

// The cells of a fixture: JSON rows of cells, each a string, a number, null
// (no cell), or {"date": "2024-05-01"} / {"datetime": "2024-05-01T08:30:00"}.
// Row 0 of the array is the sheet's row 1.
inline void write_xlsx_fixture(const std::filesystem::path& file, const QJsonArray& rows) {
  static const char* kScript = R"(
import sys, json, datetime, openpyxl
rows = json.load(sys.stdin)
wb = openpyxl.Workbook()
ws = wb.active
for r, row in enumerate(rows, 1):
    for c, v in enumerate(row, 1):
        if v is None:
            continue
        if isinstance(v, dict) and 'date' in v:
            v = datetime.date.fromisoformat(v['date'])
        elif isinstance(v, dict) and 'datetime' in v:
            v = datetime.datetime.fromisoformat(v['datetime'])
        ws.cell(row=r, column=c, value=v)
wb.save(sys.argv[1])
)";
  run_python(kScript, QJsonDocument(rows).toJson(), {QString::fromStdString(file.string())});
}

inline void write_xls_fixture(const std::filesystem::path& file, const QJsonArray& rows) {
  static const char* kScript = R"(
import sys, json, datetime, xlwt
rows = json.load(sys.stdin)
wb = xlwt.Workbook(encoding='utf-8')
ws = wb.add_sheet('Sheet1')
date_style = xlwt.easyxf(num_format_str='YYYY-MM-DD')
for r, row in enumerate(rows):
    for c, v in enumerate(row):
        if v is None:
            continue
        if isinstance(v, dict) and 'date' in v:
            ws.write(r, c, datetime.date.fromisoformat(v['date']), date_style)
        else:
            ws.write(r, c, v)
wb.save(sys.argv[1])
)";
  run_python(kScript, QJsonDocument(rows).toJson(), {QString::fromStdString(file.string())});
}

// The start of a Python script that writes a workbook package by hand: the
// archive `z` at sys.argv[1] with every part but the shared strings
// (xl/sharedStrings.xml) and the sheet (xl/worksheets/sheet1.xml), which the
// script then writes itself, indented under the `with`.
#define KASVEL_PACKAGE_PRELUDE \
  "import sys, zipfile\n" \
  "main = 'http://schemas.openxmlformats.org/spreadsheetml/2006/main'\n" \
  "rel = 'http://schemas.openxmlformats.org/officeDocument/2006/relationships'\n" \
  "pkg = 'http://schemas.openxmlformats.org/package/2006/relationships'\n" \
  "with zipfile.ZipFile(sys.argv[1], 'w', zipfile.ZIP_DEFLATED) as z:\n" \
  "    z.writestr('[Content_Types].xml', '<?xml version=\"1.0\"?><Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\"/>')\n" \
  "    z.writestr('_rels/.rels', '<Relationships xmlns=\"%s\"><Relationship Id=\"r1\" Type=\"%s/officeDocument\" Target=\"xl/workbook.xml\"/></Relationships>' % (pkg, rel))\n" \
  "    z.writestr('xl/workbook.xml', '<workbook xmlns=\"%s\" xmlns:r=\"%s\"><sheets><sheet name=\"S\" sheetId=\"1\" r:id=\"r1\"/></sheets></workbook>' % (main, rel))\n" \
  "    z.writestr('xl/_rels/workbook.xml.rels', '<Relationships xmlns=\"%s\"><Relationship Id=\"r1\" Type=\"%s/worksheet\" Target=\"worksheets/sheet1.xml\"/><Relationship Id=\"r2\" Type=\"%s/sharedStrings\" Target=\"sharedStrings.xml\"/></Relationships>' % (pkg, rel, rel))\n"

// A workbook package written by hand, as a crafted file would be: row 1
// holds a title, then `rows` rows each holding a shared string in the cell
// of column `column` ("A", "XFD", ...), and the row's number as a number in
// column A when `numbered`. The workbook has `distinct` shared strings, each
// `shared` repeated `length` times and followed by its number; row r shows
// string r modulo `distinct`.
// The sheet's XML is written as it goes, so a million cells cost the fixture
// little memory; zipped it is a few megabytes.
inline void write_crafted_xlsx(const std::filesystem::path& file, int rows, const char* column,
                               const QString& shared, int length, bool numbered = false,
                               int distinct = 1) {
  static const char* kScript = KASVEL_PACKAGE_PRELUDE R"(
    path, rows, column, shared, length, numbered, distinct = sys.argv[1], int(sys.argv[2]), sys.argv[3], sys.argv[4], int(sys.argv[5]), sys.argv[6] == '1', int(sys.argv[7])
    with z.open('xl/sharedStrings.xml', 'w', force_zip64=True) as out:
        out.write(('<sst xmlns="%s">' % main).encode())
        for i in range(distinct):
            out.write(('<si><t>%s%d</t></si>' % (shared * length, i)).encode())
        out.write(b'</sst>')
    with z.open('xl/worksheets/sheet1.xml', 'w', force_zip64=True) as out:
        out.write(('<worksheet xmlns="%s"><sheetData><row r="1"><c r="A1" t="inlineStr"><is><t>titles</t></is></c></row>' % main).encode())
        chunk = []
        for r in range(2, rows + 2):
            number = '<c r="A%d"><v>%d</v></c>' % (r, r) if numbered else ''
            chunk.append('<row r="%d">%s<c r="%s%d" t="s"><v>%d</v></c></row>' % (r, number, column, r, r % distinct))
            if len(chunk) == 10000:
                out.write(''.join(chunk).encode())
                chunk = []
        out.write((''.join(chunk) + '</sheetData></worksheet>').encode())
)";
  run_python(kScript, {},
             {QString::fromStdString(file.string()), QString::number(rows), column, shared,
              QString::number(length), numbered ? "1" : "0", QString::number(distinct)});
}

// Workbooks a few kilobytes zipped whose reading must stop at a limit:
//   "bomb": a sheet that unpacks to 257 MB of blanks between empty tags;
//   "long cell": one inline cell of 1.05 MB of text, no tag inside it;
//   "cell under a megabyte": one inline cell of 1,023 KB (more than a cell
//     holds, less than the longest stretch between tags);
//   "long last name": 100,000 rows of goods names, the last 1.05 MB long.
inline void write_xlsx_past_limits(const std::filesystem::path& file, const char* kind) {
  static const char* kScript = KASVEL_PACKAGE_PRELUDE R"(
    kind = sys.argv[2]
    rows = 100000 if kind == 'long last name' else 1
    with z.open('xl/sharedStrings.xml', 'w', force_zip64=True) as out:
        out.write(('<sst xmlns="%s">' % main).encode())
        if kind == 'long last name':
            for i in range(rows - 1):
                out.write(('<si><t>goods %d</t></si>' % i).encode())
            out.write(b'<si><t>' + b'g' * (1050 * 1024) + b'</t></si>')
        out.write(b'</sst>')
    with z.open('xl/worksheets/sheet1.xml', 'w', force_zip64=True) as out:
        out.write(('<worksheet xmlns="%s"><sheetData>' % main).encode())
        if kind == 'bomb':
            blanks = b' ' * ((1 << 20) - 64)
            for i in range(258):
                out.write(b'<x/>' + blanks)
        elif kind in ('long cell', 'cell under a megabyte'):
            size = 1050 * 1024 if kind == 'long cell' else 1023 * 1024
            out.write(b'<row r="1"><c r="A1" t="inlineStr"><is><t>' + b'a' * size + b'</t></is></c></row>')
        else:
            for r in range(1, rows + 1):
                out.write(('<row r="%d"><c r="B%d" t="s"><v>%d</v></c></row>' % (r, r, r - 1)).encode())
        out.write(b'</sheetData></worksheet>')
)";
  run_python(kScript, {}, {QString::fromStdString(file.string()), kind});
}

// Every cell of the first sheet of an .xlsx file as openpyxl reads it:
// {"row": 1, "column": 1, "value": ..., "type": "s", "format": "@"}, blank
// cells included.
inline QJsonArray read_xlsx_cells(const std::filesystem::path& file) {
  static const char* kScript = R"(
import sys, json, openpyxl
wb = openpyxl.load_workbook(sys.argv[1])
ws = wb.worksheets[0]
out = []
for row in ws.iter_rows():
    for cell in row:
        out.append({'row': cell.row, 'column': cell.column, 'value': cell.value,
                    'type': cell.data_type, 'format': cell.number_format})
json.dump(out, sys.stdout, ensure_ascii=False)
)";
  return QJsonDocument::fromJson(run_python(kScript, {}, {QString::fromStdString(file.string())}))
      .array();
}

}  // namespace kasvel::test
