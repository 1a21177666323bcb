#pragma once
// Start-up: prepares the process, creates the main window, runs the event loop and reports a failed start.
#include <exception>
#include <string>
#include <string_view>

namespace kolvera {

// Starts the program and runs its event loop; returns the process exit code: 0 after a normal end and
// after the start error box, 1 when set-up itself fails or the box cannot be shown.
int run_program(int argc, char** argv);

// What the start error box tells about an error.
struct ErrorDescription {
  std::string type_name;  // demangled C++ type, e.g. "kolvera::FolderError", "std::runtime_error"
  std::string message;    // empty when the error carries none
  // Stands in for a call-stack listing: the place it was thrown (when known), then a last line
  // "type: message" ("type" alone when the message is empty).
  std::string report;
};

ErrorDescription describe_exception(std::exception_ptr error);

// A demangled type name, without the library's inline-namespace noise ("::__cxx11").
std::string demangle_type_name(const char* mangled);

inline constexpr std::string_view kStartErrorTitle = "Kolvera – Startfehler";
// The start error box's text: a fixed German opening, "type: message", a blank line and the last 600
// characters (code points) of the report.
std::string start_error_text(std::string_view type_name, std::string_view message, std::string_view report);

}  // namespace kolvera
