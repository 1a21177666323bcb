/*
 * Takes one PDF export from the options to the final report. Options, preview, project folder and
 * file choice run in that order, and a cancelled step ends the command silently. After that either
 * the tiled writer or render_single_page produces the file. Failed results and exceptions both end
 * up in an error box through failure_text.
 */
#include "pdf/export_command.h"

#include <exception>
#include <string_view>

#include "common/errors.h"
#include "common/text.h"
#include "common/texts.h"
#include "model/project_names.h"
#include "pdf/single_page.h"

namespace kolvera::pdf {

namespace {

constexpr std::string_view kError = "Fehler";

// The error box text: what failed, then where, as far as the error knows it.
std::string failure_text(const std::string& message, const std::string& trace) {
  std::string text = "PDF fehlgeschlagen:\n" + message;
  // A long trace keeps its last 600 code points: with 1000, the text starts at 400.
  if (!trace.empty()) {
    const std::size_t n = cp_length(trace);
    text += "\n\n" + (n > 600 ? cp_mid(trace, n - 600) : trace);
  }
  return text;
}

std::string trace_of(const std::exception& e) {
  // The pointer cast yields null for other exceptions, so they get an empty trace and failure_text
  // adds no location.
  if (const auto* located = dynamic_cast<const LocatedError*>(&e)) {
    const auto& w = located->where();
    return std::string(w.file_name()) + ":" + std::to_string(w.line()) + " in " + w.function_name();
  }
  return {};
}

}  // namespace

void export_pdf(const PdfExportContext& ctx, const PdfExportSteps& steps, PdfExportPorts ports) {
  try {
    std::optional<PdfExportOptions> opt =
        steps.ask_options
            ? steps.ask_options(ctx.canvas_dark, static_cast<bool>(steps.write_tiled))
            : std::optional<PdfExportOptions>(PdfExportOptions{"A3", false, 1.5, ctx.canvas_dark, true});
    if (!opt) return;
    // Calling an empty std::function would throw, so without a tiled writer the export falls back
    // to the single page.
    if (opt->multipage && !steps.write_tiled) opt->multipage = false;
    if (steps.preview) {
      if (!steps.preview(*opt)) return;
    } else {
      opt->legend = true;
    }

    // Asked for after options and preview, so cancelling there creates no folder.
    Result<std::string> dir = ctx.project_dir();
    if (!dir) {
      ports.boxes.error(std::string(kError), failure_text(dir.error(), {}));
      return;
    }
    SaveFileRequest req{"PDF exportieren", {{"PDF", "*.pdf"}}, *dir, ctx.suggested_name, ".pdf"};
    std::optional<std::string> chosen = ports.files.save_file(req);
    if (!chosen || chosen->empty()) return;
    const std::string path = with_default_extension(*chosen, ".pdf");

    if (opt->multipage) {
      // The lambda ends the BusyScope before a result box opens, and also when the writer throws.
      Result<TiledWriteResult> r = [&] {
        BusyScope busy(ports.status);
        return steps.write_tiled(path, *opt);
      }();
      if (!r) {
        ports.boxes.error(std::string(kError), failure_text(r.error(), {}));
        return;
      }
      if (!r->written) {
        // A tiled print of a project without devices has no page to print.
        ports.status.show_status("PDF mehrseitig (" + opt->fmt + "): nichts geschrieben");
        ports.boxes.warning("Hinweis", "Keine Geräte – es wurde keine PDF-Datei geschrieben.");
        return;
      }
      ports.status.show_status("PDF mehrseitig (" + opt->fmt + "): " + path);
      ports.boxes.info("PDF", T("pdf_saved_multi") + "\n" + path);
      return;
    }

    SinglePageOptions sp;
    sp.pageformat = opt->fmt;
    sp.show_legend = opt->legend;
    sp.dark_mode = opt->dark_mode;
    // An unsaved project passes an empty path, which gives the title "Kolvera".
    sp.file_path = ctx.file_path.value_or("");
    const Status written = [&] {
      BusyScope busy(ports.status);
      return render_single_page(path, ctx.doc, ctx.geo, sp);
    }();
    if (Status st = written; !st) {
      ports.boxes.error(std::string(kError), failure_text(st.error, {}));
      return;
    }
    ports.status.show_status("PDF (" + opt->fmt + "): " + path);
    ports.boxes.info("PDF",
                     opt->fmt + " " + T("pdf_landscape") + " – " + T("pdf_saved_single") + ":\n" + path);
  } catch (const std::exception& e) {
    ports.boxes.error(std::string(kError), failure_text(e.what(), trace_of(e)));
  } catch (...) {
    ports.boxes.error(std::string(kError), failure_text("Unbekannter Fehler.", {}));
  }
}

}  // namespace kolvera::pdf
