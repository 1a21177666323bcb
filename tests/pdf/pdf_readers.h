#pragma once
// Independent readers for checking written PDF files: poppler-utils (pdfinfo, pdftotext, pdftoppm) and
// qpdf, as the setup installs them.
#include <string>
#include <vector>

#include <QProcess>
#include <QRegularExpression>
#include <QStringList>
#include <QTemporaryDir>

#include "common/files.h"

namespace kolvera::testing {

struct ToolRun {
  int exit_code = -1;
  std::string out;
};

inline ToolRun run_tool(const QString& program, const QStringList& args) {
  QProcess p;
  p.start(program, args);
  ToolRun r;
  if (!p.waitForFinished(60000)) return r;
  r.exit_code = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
  r.out = p.readAllStandardOutput().toStdString();
  return r;
}

// A folder for the files of one test.
class PdfFiles {
 public:
  std::string path(const std::string& name) const { return (dir_.path() + "/").toStdString() + name; }
  std::string write(const std::string& name, const std::string& bytes) const {
    const std::string p = path(name);
    (void)write_file_atomic(p, bytes);
    return p;
  }

 private:
  QTemporaryDir dir_;
};

inline std::string pdfinfo(const std::string& file, const QStringList& extra = {}) {
  return run_tool("pdfinfo", extra + QStringList{QString::fromStdString(file)}).out;
}

// The page size pdfinfo reports for page `page` (1-based), as "W x H".
inline std::string page_size(const std::string& file, int page = 1) {
  const std::string info = pdfinfo(file, {"-f", QString::number(page), "-l", QString::number(page)});
  const QRegularExpression re(QString("Page\\s+%1 size:\\s+([0-9.]+ x [0-9.]+) pts").arg(page));
  const auto m = re.match(QString::fromStdString(info));
  if (m.hasMatch()) return m.captured(1).toStdString();
  const auto m1 =
      QRegularExpression("Page size:\\s+([0-9.]+ x [0-9.]+) pts").match(QString::fromStdString(info));
  return m1.hasMatch() ? m1.captured(1).toStdString() : "";
}

inline int page_count(const std::string& file) {
  const auto m = QRegularExpression("Pages:\\s+(\\d+)").match(QString::fromStdString(pdfinfo(file)));
  return m.hasMatch() ? m.captured(1).toInt() : -1;
}

inline std::string pdftotext(const std::string& file, bool layout = false, int first = 0, int last = 0) {
  QStringList args;
  if (layout) args << "-layout";
  if (first > 0) args << "-f" << QString::number(first);
  if (last > 0) args << "-l" << QString::number(last);
  args << "-enc"
       << "UTF-8" << QString::fromStdString(file) << "-";
  return run_tool("pdftotext", args).out;
}

// qpdf --check succeeds without warnings.
inline bool qpdf_ok(const std::string& file) {
  const ToolRun r = run_tool("qpdf", {"--check", QString::fromStdString(file)});
  return r.exit_code == 0;
}

// The whole file in qpdf's QDF form: content streams uncompressed and readable.
inline std::string qdf(const std::string& file) {
  QTemporaryDir dir;
  const QString out = dir.path() + "/qdf.pdf";
  run_tool("qpdf", {"--qdf", "--object-streams=disable", QString::fromStdString(file), out});
  auto bytes = read_file(out.toStdString());
  return bytes ? *bytes : std::string();
}

inline int count_of(const std::string& text, const std::string& what) {
  int n = 0;
  for (std::size_t p = text.find(what); p != std::string::npos; p = text.find(what, p + what.size())) ++n;
  return n;
}

// The content stream of page 1 in QDF form.
inline std::string page_content(const std::string& file, int page = 1) {
  const std::string all = qdf(file);
  const auto start = all.find("%% Contents for page " + std::to_string(page) + "\n");
  if (start == std::string::npos) return all;
  const auto s = all.find("stream\n", start);
  const auto e = all.find("endstream", s);
  return all.substr(s + 7, e - s - 7);
}

}  // namespace kolvera::testing
