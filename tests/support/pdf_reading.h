#pragma once
// Reading back what the program printed into PDF files (printer names of the
// form "pdf:FOLDER"), with poppler's command-line tools.

#include <QImage>
#include <QProcess>
#include <QRegularExpression>
#include <QString>
#include <QStringList>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

namespace kasvel::test {

// The standard output of a program, or "<program failed>".
inline std::string run_program(const QString& program, const QStringList& arguments) {
  QProcess process;
  process.start(program, arguments);
  if (!process.waitForFinished(60000) || process.exitStatus() != QProcess::NormalExit ||
      process.exitCode() != 0)
    return "<" + program.toStdString() + " failed>";
  return process.readAllStandardOutput().toStdString();
}

inline QString qpath(const std::filesystem::path& file) {
  return QString::fromStdString(file.string());
}

// The PDF files of a folder, in the order they were printed.
inline std::vector<std::filesystem::path> pdf_files(const std::filesystem::path& folder) {
  std::vector<std::filesystem::path> files;
  std::error_code ec;
  for (const auto& entry : std::filesystem::directory_iterator(folder, ec))
    if (entry.path().extension() == ".pdf") files.push_back(entry.path());
  std::sort(files.begin(), files.end());
  return files;
}

// The text of one page (or of all pages for 0) in reading order, one printed
// line per line.
inline std::string pdf_text(const std::filesystem::path& file, int page = 0) {
  // -layout keeps close lines (a rule of hyphens over a heading) apart.
  QStringList arguments{"-layout", "-enc", "UTF-8"};
  if (page > 0) arguments << "-f" << QString::number(page) << "-l" << QString::number(page);
  arguments << qpath(file) << "-";
  return run_program("pdftotext", arguments);
}

// The printed lines of a page with surrounding blanks removed, empty ones
// and the form feed left out.
inline std::vector<std::string> pdf_lines(const std::filesystem::path& file, int page = 0) {
  std::vector<std::string> lines;
  const QString text = QString::fromStdString(pdf_text(file, page));
  for (const QString& line : text.split('\n')) {
    const QString trimmed = line.trimmed().remove(QChar('\f'));
    if (!trimmed.isEmpty()) lines.push_back(trimmed.toStdString());
  }
  return lines;
}

// A field of pdfinfo's report, such as "Pages" or "Page size".
inline std::string pdf_info(const std::filesystem::path& file, const std::string& field) {
  const QString report = QString::fromStdString(run_program("pdfinfo", {qpath(file)}));
  for (const QString& line : report.split('\n'))
    if (line.startsWith(QString::fromStdString(field) + ":"))
      return line.mid(static_cast<int>(field.size()) + 1).trimmed().toStdString();
  return {};
}

inline int pdf_page_count(const std::filesystem::path& file) {
  return std::stoi("0" + pdf_info(file, "Pages"));
}

// A page rendered in grey at 254 dots per inch: one pixel per tenth of a
// millimetre, so pixel (x, y) is the print position (x, y).
inline QImage pdf_page_picture(const std::filesystem::path& file, int page) {
  const std::filesystem::path out = file.parent_path() / ("page" + std::to_string(page));
  run_program("pdftoppm", {"-r", "254", "-gray", "-f", QString::number(page), "-l",
                           QString::number(page), "-singlefile", qpath(file), qpath(out)});
  return QImage(qpath(out) + ".pgm");
}

struct PdfWord {
  std::string text;
  double x_min = 0;  // points from the left edge of the page
  double y_min = 0;  // points from the top edge of the page
};

// Every word with its box, as pdftotext -bbox lays them out.
inline std::vector<PdfWord> pdf_words(const std::filesystem::path& file) {
  const QString html =
      QString::fromStdString(run_program("pdftotext", {"-bbox", "-enc", "UTF-8", qpath(file), "-"}));
  static const QRegularExpression word(
      R"re(<word xMin="([0-9.]+)" yMin="([0-9.]+)" xMax="[0-9.]+" yMax="[0-9.]+">([^<]*)</word>)re");
  std::vector<PdfWord> words;
  for (auto it = word.globalMatch(html); it.hasNext();) {
    const auto match = it.next();
    words.push_back({match.captured(3).toStdString(), match.captured(1).toDouble(),
                     match.captured(2).toDouble()});
  }
  return words;
}

// The image list of pdfimages: one row per picture, its columns split.
inline std::vector<std::vector<std::string>> pdf_image_list(const std::filesystem::path& file) {
  const QString report = QString::fromStdString(run_program("pdfimages", {"-list", qpath(file)}));
  std::vector<std::vector<std::string>> rows;
  const QStringList lines = report.split('\n', Qt::SkipEmptyParts);
  for (int i = 2; i < lines.size(); ++i) {  // two heading lines
    std::vector<std::string> columns;
    for (const QString& column : lines[i].split(' ', Qt::SkipEmptyParts))
      columns.push_back(column.toStdString());
    rows.push_back(columns);
  }
  return rows;
}

}  // namespace kasvel::test
