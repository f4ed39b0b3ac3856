// The workbook layer against an independent implementation: fixtures
// written by openpyxl and xlwt, exports read back by openpyxl.

#include "python_workbooks.h"
#include "workbook.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <fstream>
#include <string>

namespace kasvel {
namespace {

using namespace test;
namespace fs = std::filesystem;

// Gives each test its own temporary folder: files named through file() land there, so tests never
// see each other's files, and the folder goes away when the QTemporaryDir is destroyed.
class WorkbookTest : public ::testing::Test {
 protected:
  // Joins a name onto the temporary folder. file("") gives the folder itself, which later tests
  // use both as a path that is not a file and as the folder to list.
  fs::path file(const std::string& name) const { return fs::path(dir.path().toStdString()) / name; }
  QTemporaryDir dir;
};

// One cell of the shared fixture row: a label for the trace, the JSON value handed as is to the
// Python fixture writers, and the text the reader must give back for it.
struct CellCase {
  const char* what;
  QJsonValue written;
  const char* reads;
};

// What a cell written by the spreadsheet side reads as, the same for .xlsx
// and .xls.
const CellCase kCellCases[] = {
    {"text with leading zeros", "007", "007"},
    {"text with blanks kept", "  可口可乐 ", "  可口可乐 "},
    {"barcode typed as a number", 6939219123456.0, "6939219123456"},
    {"fourteen-digit code as a number", 16939219123456.0, "16939219123456"},
    {"decimal", 12.5, "12.5"},
    {"decimal that binary cannot hold", 0.1, "0.1"},
    {"negative whole number", -3.0, "-3"},
    {"zero", 0.0, "0"},
    {"date", QJsonObject{{"date", "2024-05-01"}}, "2024-05-01"},
};

// Every case goes into a single row, with case k in column k. One file per format then covers all
// cases, and the inner loop checks column k against kCellCases[k].
TEST_F(WorkbookTest, CellsReadTheSameFromXlsxAndXls) {
  QJsonArray row;
  for (const CellCase& c : kCellCases) row.append(c.written);
  write_xlsx_fixture(file("cells.xlsx"), QJsonArray{row});
  write_xls_fixture(file("cells.xls"), QJsonArray{row});
  for (const char* name : {"cells.xlsx", "cells.xls"}) {
    SCOPED_TRACE(name);
    // Both files must read the same. For example, 6939219123456.0 must come back as plain digits,
    // with no decimal point or exponent, from .xlsx and from .xls alike.
    const SheetReading reading = read_first_sheet(file(name));
    ASSERT_EQ(reading.error, SheetError::None);
    EXPECT_EQ(reading.sheet.row_count(), 1);
    for (std::size_t k = 0; k < std::size(kCellCases); ++k) {
      SCOPED_TRACE(kCellCases[k].what);
      EXPECT_EQ(reading.sheet.cell(0, static_cast<int>(k)), kCellCases[k].reads);
    }
  }
}

// A datetime cell reads with a space in place of the "T": 2016-08-11T06:20:30 comes back as
// "2016-08-11 06:20:30".
TEST_F(WorkbookTest, XlsxDateTimeReadsAsTheXlsReaderGivesIt) {
  write_xlsx_fixture(file("time.xlsx"),
                     QJsonArray{QJsonArray{QJsonObject{{"datetime", "2016-08-11T06:20:30"}}}});
  const SheetReading reading = read_first_sheet(file("time.xlsx"));
  ASSERT_EQ(reading.error, SheetError::None);
  EXPECT_EQ(reading.sheet.cell(0, 0), "2016-08-11 06:20:30");
}

// What other programs write and openpyxl does not: strings inside the
// cells, phonetic guides over Chinese text, cells and rows without their
// reference, characters escaped as _xHHHH_, truth values, a second sheet,
// a sheet whose target is given from the package root.
TEST_F(WorkbookTest, HandWrittenPackageReadsItsFirstSheet) {
  // The workbook lists "First" (sheetId 2, rId7) before "Second" (sheetId 1, rId3). The expected
  // cells come from sheet2.xml, so the first sheet is chosen by its place in the list, not by
  // sheetId or relationship id. rId7's target starts with "/", so it is taken from the package
  // root.
  static const char* kScript = R"(
import sys, zipfile
parts = {
 '[Content_Types].xml': '<Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types"/>',
 '_rels/.rels': '<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships"><Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument" Target="xl/workbook.xml"/></Relationships>',
 'xl/workbook.xml': '<workbook xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main" xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships"><sheets><sheet name="First" sheetId="2" r:id="rId7"/><sheet name="Second" sheetId="1" r:id="rId3"/></sheets></workbook>',
 'xl/_rels/workbook.xml.rels': '<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships"><Relationship Id="rId3" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/worksheet" Target="worksheets/sheet1.xml"/><Relationship Id="rId7" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/worksheet" Target="/xl/worksheets/sheet2.xml"/><Relationship Id="rId9" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/sharedStrings" Target="sharedStrings.xml"/></Relationships>',
 'xl/sharedStrings.xml': '<sst xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main"><si><r><t>可口</t></r><r><t xml:space="preserve">可乐 </t></r><rPh sb="0" eb="2"><t>kekou</t></rPh></si><si><t>a_x0009_b</t></si></sst>',
 'xl/worksheets/sheet1.xml': '<worksheet xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main"><sheetData><row r="1"><c r="A1" t="inlineStr"><is><t>second sheet</t></is></c></row></sheetData></worksheet>',
 'xl/worksheets/sheet2.xml': '<worksheet xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main"><sheetData>'
   '<row><c t="s"><v>0</v></c><c t="inlineStr"><is><t>O&apos;Neil</t></is></c><c t="b"><v>1</v></c></row>'
   '<row r="3"><c r="C3" t="s"><v>1</v></c><c><v>6.939219123456E12</v></c><c t="str"><f>A1</f><v>x</v></c></row>'
   '</sheetData></worksheet>',
}
with zipfile.ZipFile(sys.argv[1], 'w', zipfile.ZIP_DEFLATED) as z:
    for name, text in parts.items():
        z.writestr(name, text)
)";
  // The script takes the path to write as its first argument.
  run_python(kScript, {}, {QString::fromStdString(file("hand.xlsx").string())});
  const SheetReading reading = read_first_sheet(file("hand.xlsx"));
  ASSERT_EQ(reading.error, SheetError::None);
  const Sheet& s = reading.sheet;
  // Shared string 0 joins its two runs and drops the phonetic run. The trailing blank, kept by
  // xml:space="preserve", stays.
  EXPECT_EQ(s.cell(0, 0), "可口可乐 ");
  EXPECT_EQ(s.cell(0, 1), "O'Neil");
  // A cell of type b with value 1 reads as TRUE.
  EXPECT_EQ(s.cell(0, 2), "TRUE");
  // The first row has no r attribute, so it is row 1. The next row says r="3", so index 1 is an
  // empty row and the sheet counts three rows.
  EXPECT_EQ(s.cell(1, 0), "");
  // C3 holds shared string 1, whose _x0009_ escape reads back as a tab.
  EXPECT_EQ(s.cell(2, 2), "a\tb");
  // A cell without a reference follows the cell before it, so this one is D3. Its
  // 6.939219123456E12 is written out as plain digits.
  EXPECT_EQ(s.cell(2, 3), "6939219123456");
  // For the formula cell in E3, the cached value "x" is read, not the formula.
  EXPECT_EQ(s.cell(2, 4), "x");
  EXPECT_EQ(s.row_count(), 3);
}

// Each kind of bad input gets its own SheetError. A missing path cannot be opened. Plain text and
// a two-byte "PK" are not workbooks. A zip with no workbook parts counts as damaged.
TEST_F(WorkbookTest, FilesThatAreNoWorkbooksSaySo) {
  { std::ofstream(file("note.xlsx")) << "just some text, not a workbook"; }
  { std::ofstream(file("short.xls")) << "PK"; }
  // A zip archive that holds no workbook.
  run_python("import sys, zipfile\nzipfile.ZipFile(sys.argv[1], 'w').writestr('a.txt', 'a')", {},
             {QString::fromStdString(file("other.xlsx").string())});
  struct Case {
    const char* name;
    SheetError error;
  };
  const Case cases[] = {
      {"missing.xlsx", SheetError::CannotOpen},
      {"note.xlsx", SheetError::NotAWorkbook},
      {"short.xls", SheetError::NotAWorkbook},
      {"other.xlsx", SheetError::Damaged},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(read_first_sheet(file(c.name)).error, c.error);
  }
  // The folder itself, opened as a workbook, also gives CannotOpen.
  EXPECT_EQ(read_first_sheet(file("")).error, SheetError::CannotOpen);  // a folder
}

// Each file from write_xlsx_past_limits must stop the reading with no rows kept, and
// sheet_error_text must give that error's message. The three text cases share one message.
TEST_F(WorkbookTest, APartPastALimitEndsTheReadingAtOnceAndNamesTheLimit) {
  const std::string kTooLong =
      "该工作簿中有一段文字太长（一个单元格最多 32767 个字符，两个标记之间最多 1 MB），没有提取到数据";
  struct Case {
    const char* kind;
    SheetError error;
    std::string text;
  };
  const Case kCases[] = {
      {"bomb", SheetError::PartTooLarge,
       "该工作簿解压后超过 256 MB，没有提取到数据，请分成几个文件导入"},
      {"long cell", SheetError::TextTooLong, kTooLong},
      {"cell under a megabyte", SheetError::TextTooLong, kTooLong},
      {"long last name", SheetError::TextTooLong, kTooLong},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.kind);
    // The same path is overwritten for each case, so no earlier case's file is read.
    write_xlsx_past_limits(file("past.xlsx"), c.kind);
    const SheetReading reading = read_first_sheet(file("past.xlsx"));
    EXPECT_EQ(reading.error, c.error);
    // No partial rows survive an error; the sheet is empty.
    EXPECT_EQ(reading.sheet.row_count(), 0);
    EXPECT_EQ(sheet_error_text(reading.error), c.text);
  }
}

// Every text written must come out as a shared-string cell with number format "@", including texts
// that look like numbers, decimals with a trailing zero, or datetimes.
TEST_F(WorkbookTest, WrittenCellsAreTextCellsOfFormatAt) {
  {
    TextWorkbookWriter writer(file("out.xlsx"));
    EXPECT_TRUE(writer.write_text(0, 0, "条码"));
    EXPECT_TRUE(writer.write_text(1, 0, "007"));
    EXPECT_TRUE(writer.write_text(1, 1, "12.50"));
    EXPECT_TRUE(writer.write_text(1, 2, "6939219123456"));
    EXPECT_TRUE(writer.write_text(1, 3, "2016-08-11 06:20:30"));
    EXPECT_TRUE(writer.write_text(1, 4, ""));
    ASSERT_TRUE(writer.close()) << writer.error();
  }
  // read_xlsx_cells gives one JSON object per cell, with row and column counted from 1 as openpyxl
  // counts them.
  const QJsonArray cells = read_xlsx_cells(file("out.xlsx"));
  // Row 2 has five cells written (columns 0 to 4), and row 1 is padded to match: 5 + 5 = 10.
  ASSERT_EQ(cells.size(), 10);  // openpyxl fills row 1 out to the widest row
  const char* expected[] = {"007", "12.50", "6939219123456", "2016-08-11 06:20:30"};
  for (const QJsonValue& v : cells) {
    const QJsonObject cell = v.toObject();
    const int row = cell["row"].toInt();
    const int column = cell["column"].toInt();
    SCOPED_TRACE(std::to_string(row) + "," + std::to_string(column));
    // Only column 1 of row 1 was written, the header "条码".
    if (row == 1 && column > 1) continue;  // cells openpyxl made up
    EXPECT_EQ(cell["format"].toString(), "@");
    // Row 2, column 5 is the empty text written at zero-based (1, 4).
    if (row == 2 && column == 5) {
      EXPECT_TRUE(cell["value"].isNull());  // an empty text is a blank cell
      continue;
    }
    EXPECT_EQ(cell["type"].toString(), "s");
    // Row 2, column c holds expected[c - 1]. For example, column 2 is "12.50", written at
    // zero-based (1, 1).
    const QString want = row == 1 ? QStringLiteral("条码") : QString::fromUtf8(expected[column - 1]);
    EXPECT_EQ(cell["value"].toString(), want);
  }
  // Our reader gives back what was written.
  const SheetReading reading = read_first_sheet(file("out.xlsx"));
  ASSERT_EQ(reading.error, SheetError::None);
  // The trailing zero of "12.50" survives because the cell was written as text.
  EXPECT_EQ(reading.sheet.cell(1, 1), "12.50");
  EXPECT_EQ(reading.sheet.cell(1, 2), "6939219123456");
}

TEST_F(WorkbookTest, AFailedWriteLeavesNothingAndKeepsAnEarlierFile) {
  // Not even root can make a file inside a file.
  { std::ofstream(file("plain")) << "x"; }
  // The parent of this target is a regular file, so close cannot create the target and must report
  // why through error().
  TextWorkbookWriter into_file(file("plain") / "out.xlsx");
  into_file.write_text(0, 0, "a");
  EXPECT_FALSE(into_file.close());
  EXPECT_FALSE(into_file.error().empty());

  { std::ofstream(file("old.xlsx")) << "an earlier export"; }
  TextWorkbookWriter too_long(file("old.xlsx"));
  // 32768 characters is one more than write_text accepts. After the refused write, close fails
  // too, and the earlier file must keep its bytes.
  EXPECT_FALSE(too_long.write_text(0, 0, std::string(32768, 'x')));
  EXPECT_FALSE(too_long.close());
  std::ifstream old(file("old.xlsx"));
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(old), {}), "an earlier export");
  // Nothing but the two files of the test is left in the folder.
  int files = 0;
  // Only "plain" and "old.xlsx" may remain, so neither failed writer left a hidden part file
  // behind.
  for ([[maybe_unused]] const auto& entry : fs::directory_iterator(file(""))) ++files;
  EXPECT_EQ(files, 2);
}

TEST_F(WorkbookTest, TextsThatLookLikeEscapesComeBackExactly) {
  // The format writes a character XML cannot carry as _xHHHH_, so a text
  // that holds such a sequence itself must have its underscore escaped.
  const std::string texts[] = {
      "A_x0041_B",       "_x005F_",      "_x005f_x0041_", "a_x00e9_b",   "_x0000_",
      "__x0041__",       "_x004_",       "_xGHIJ_",       "x0041_",      "制表\t换行\n回车\r",
      "控制\x01字符\x1f", "结尾_x0041_",  "_X0041_",       "_x0041",      "",
  };
  {
    // Row i gets texts[i], one per row in column 0.
    TextWorkbookWriter writer(file("escapes.xlsx"));
    for (std::size_t i = 0; i < std::size(texts); ++i)
      EXPECT_TRUE(writer.write_text(static_cast<int>(i), 0, texts[i])) << i;
    ASSERT_TRUE(writer.close()) << writer.error();
  }
  const SheetReading reading = read_first_sheet(file("escapes.xlsx"));
  ASSERT_EQ(reading.error, SheetError::None);
  std::map<int, std::string> by_openpyxl;
  for (const QJsonValue& v : read_xlsx_cells(file("escapes.xlsx"))) {
    const QJsonObject c = v.toObject();
    // openpyxl's rows count from 1; subtracting 1 puts them on the reader's row numbers.
    by_openpyxl[c["row"].toInt() - 1] = c["value"].toString().toStdString();
  }
  for (std::size_t i = 0; i < std::size(texts); ++i) {
    SCOPED_TRACE(texts[i]);
    EXPECT_EQ(std::string(reading.sheet.cell(static_cast<int>(i), 0)), texts[i]);
    // openpyxl 3.0 undoes only the escaped underscore (by dropping
    // "x005F_"), and leaves other escapes as they stand.
    const bool openpyxl_reads_it = texts[i].find("x005F_") == std::string::npos &&
                                   std::none_of(texts[i].begin(), texts[i].end(),
                                                [](char c) { return c > 0 && c < 0x20 && c != '\t' && c != '\n'; });
    // Texts holding "x005F_", or any control byte other than tab and newline (carriage return
    // included), are left out of the openpyxl check. UTF-8 bytes of Chinese text are negative as a
    // signed char, so the c > 0 test keeps them from counting as control bytes.
    if (openpyxl_reads_it) {
      EXPECT_EQ(by_openpyxl[static_cast<int>(i)], texts[i]);
    }
  }
}

// A dead export's hidden file, named as the writer names it: the target's
// name, this machine, the writer's process id and a random part.
fs::path hidden_part(const fs::path& target, const std::string& host, long pid) {
  // For example, target dir/a.xlsx on host h with pid 42 gives dir/.a.xlsx.h-42-1234.part.
  return target.parent_path() /
         ("." + target.filename().string() + "." + host + "-" + std::to_string(pid) + "-1234.part");
}

// Closing a writer must remove part files from this host whose pid names no live process, whatever
// their target's name. It must leave part files of a live process, part files of another host, and
// files outside that naming form.
TEST_F(WorkbookTest, AnExportRemovesTheHiddenFilesOfExportsThatDied) {
  // The buffer is zeroed and one byte is held back from gethostname, so the name stays terminated
  // even if it is cut short.
  char host[256] = {};
  ASSERT_EQ(gethostname(host, sizeof host - 1), 0);
  // The child exits at once. Once it is reaped, its pid is one that names no running process on
  // this host.
  const pid_t child = fork();
  if (child == 0) _exit(0);
  ASSERT_GT(child, 0);
  ASSERT_EQ(waitpid(child, nullptr, 0), child);  // its id names no process now
  struct Case {
    const char* what;
    fs::path part;
    bool removed;
  };
  const Case cases[] = {
      {"killed export of the same name", hidden_part(file("a.xlsx"), host, child), true},
      {"killed export of another name", hidden_part(file("b.xlsx"), host, child), true},
      {"export still running here", hidden_part(file("c.xlsx"), host, getpid()), false},
      {"export of another machine", hidden_part(file("d.xlsx"), "elsewhere", child), false},
      {"a file of the user's", file(".notes.part"), false},
  };
  // Every part file exists before the export starts, so only the export's own cleanup can remove
  // one.
  for (const Case& c : cases) std::ofstream(c.part) << "half a workbook";
  TextWorkbookWriter writer(file("a.xlsx"));
  writer.write_text(0, 0, "x");
  // The cleanup is expected to happen by the time close returns.
  ASSERT_TRUE(writer.close());
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(fs::exists(c.part), !c.removed);
  }
}

// Numbers come out as the shortest decimal that reads back as the same double, never with an
// exponent. For example, 1e20 gives 21 digits, -0.0 gives "0", and 2.675 stays "2.675" even though
// its binary value is slightly under it.
TEST(WorkbookNumberText, ShortestDecimalAndPlainDigits) {
  struct Case {
    double value;
    const char* text;
  };
  const Case cases[] = {{6939219123456.0, "6939219123456"}, {12.5, "12.5"}, {0.1, "0.1"},
                        {-0.0, "0"},     {1e20, "100000000000000000000"}, {0.000012, "0.000012"},
                        {2.675, "2.675"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(workbook_number_text(c.value), c.text);
  }
}

}  // namespace
}  // namespace kasvel
