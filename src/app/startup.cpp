#include "app/startup.h"

#include <cxxabi.h>

#include <cstdio>
#include <cstdlib>
#include <memory>

#include <QApplication>
#include <QGuiApplication>
#include <QMainWindow>
#include <QMessageBox>
#include <QString>

#include "app/main_window_factory.h"
#include "app/qt_language.h"
#include "common/errors.h"
#include "common/text.h"
#include "common/texts.h"

namespace kolvera {

namespace {

constexpr std::size_t kReportTail = 600;  // code points of the report the box shows

void erase_all(std::string& s, std::string_view part) {
  for (std::size_t at = s.find(part); at != std::string::npos; at = s.find(part, at))
    s.erase(at, part.size());
}

// The source path from "src/" on, so the report stays short and readable.
std::string_view short_source_path(std::string_view file) {
  const std::size_t at = file.rfind("/src/");
  return at == std::string_view::npos ? file : file.substr(at + 1);
}

std::string last_line(const std::string& type_name, const std::string& message) {
  return message.empty() ? type_name : type_name + ": " + message;
}

// The taskbar groups a program's windows by this key; Qt uses it as the Wayland app id and the
// window class hint, which is what Linux desktops group by.
void set_app_user_model_id() {
  QGuiApplication::setDesktopFileName(QStringLiteral("kolvera"));
}

void write_report(const ErrorDescription& error) {
  std::fprintf(stderr, "%s\n", error.report.c_str());
}

void show_start_error(const ErrorDescription& error) {
  const std::string text = start_error_text(error.type_name, error.message, error.report);
  // No parent: the box stands on its own, also when the main window was never built.
  QMessageBox box(QMessageBox::Critical, QString::fromUtf8(kStartErrorTitle.data(), kStartErrorTitle.size()),
                  QString::fromStdString(text), QMessageBox::Ok);
  box.setTextFormat(Qt::PlainText);  // messages may hold text from files
  box.exec();
}

}  // namespace

std::string demangle_type_name(const char* mangled) {
  if (mangled == nullptr) return "unknown";
  int status = 0;
  std::unique_ptr<char, void (*)(void*)> plain(abi::__cxa_demangle(mangled, nullptr, nullptr, &status),
                                               std::free);
  std::string name = (status == 0 && plain) ? std::string(plain.get()) : std::string(mangled);
  erase_all(name, "::__cxx11");
  return name;
}

ErrorDescription describe_exception(std::exception_ptr error) {
  ErrorDescription d;
  try {
    std::rethrow_exception(error);
  } catch (const LocatedError& e) {
    d.type_name = demangle_type_name(typeid(e).name());
    d.message = e.what();
    const std::source_location& at = e.where();
    d.report = "  at " + std::string(short_source_path(at.file_name())) + ":" + std::to_string(at.line()) +
               " in " + at.function_name() + "\n" + last_line(d.type_name, d.message);
  } catch (const std::exception& e) {
    d.type_name = demangle_type_name(typeid(e).name());
    d.message = e.what();
    d.report = last_line(d.type_name, d.message);
  } catch (...) {
    const std::type_info* type = abi::__cxa_current_exception_type();
    d.type_name = demangle_type_name(type != nullptr ? type->name() : nullptr);
    d.report = d.type_name;
  }
  return d;
}

std::string start_error_text(std::string_view type_name, std::string_view message, std::string_view report) {
  const std::size_t length = cp_length(report);
  const std::string tail = length > kReportTail ? cp_mid(report, length - kReportTail) : std::string(report);
  std::string text = "Das Tool konnte nicht gestartet werden:\n\n";
  text.append(type_name);
  text += ": ";
  text.append(message);
  text += "\n\n";
  text += tail;
  return text;
}

int run_program(int argc, char** argv) {
  // Set-up. A failure here ends the process before any window exists.
  std::unique_ptr<QApplication> app;
  try {
    set_app_user_model_id();
    app = std::make_unique<QApplication>(argc, argv);
    // The imaging and PDF libraries are linked into the program, so there is nothing to probe.
    // Everything looked up before the main window reads the settings is German.
    set_language("de");
    // "Segoe UI" is the program's font everywhere; where it is missing, the fallbacks stand in.
    install_ui_fonts();
  } catch (...) {
    write_report(describe_exception(std::current_exception()));
    return 1;
  }

  // Kept outside the try block: a window that exists when an error occurs stays until the process ends.
  std::unique_ptr<QMainWindow> window;
  try {
    window = create_main_window();
    // The window has read the configured language; Qt's own dialogs and buttons follow it.
    install_qt_translation(language());
    if (!window->isVisible()) window->show();
    QApplication::exec();
  } catch (...) {
    const ErrorDescription error = describe_exception(std::current_exception());
    try {
      show_start_error(error);
    } catch (...) {
      write_report(error);
      return 1;
    }
  }
  return 0;
}

}  // namespace kolvera
