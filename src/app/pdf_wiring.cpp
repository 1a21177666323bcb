// The PDF and PNG export commands of the main window.
#include "app/app.h"
#include "pdf/export_command.h"
#include "pdf/tiled_document.h"
#include "pdf/ui/pdf_options_dialog.h"
#include "pdf/ui/png_snapshot.h"
#include "pdf/ui/print_preview.h"
#include "view/canvas_widget.h"

namespace kolvera {

// The PDF command gathers its inputs for each run and hands over the options dialog, the preview
// and the tiled writer as steps for export_pdf to call. The PNG command keeps one snapshot object
// and starts it again for each export.
void App::register_pdf_commands() {
  commands_.add("export_pdf", [this] {
    // Built on each run, so the path, the dark mode and the suggested name are those at the time
    // of the export.
    pdf::PdfExportContext ctx{doc(),
                              *geo_,
                              session_->file_path(),
                              state_.dark_mode,
                              [this] { return session_->get_projekt_dir(); },
                              session_->export_suggested_name(".pdf")};
    pdf::PdfExportSteps steps;
    steps.ask_options = [this](bool canvas_dark, bool tiled) {
      return pdf::ask_pdf_options(this, canvas_dark, tiled);
    };
    steps.preview = [this](pdf::PdfExportOptions& o) {
      return pdf::show_print_preview(this, doc(), *geo_, o);
    };
    steps.write_tiled = [this](const std::string& path, const pdf::PdfExportOptions& o) {
      return pdf::write_tiled_pdf(doc(), *geo_, o, session_->file_path(), path);
    };
    pdf::export_pdf(ctx, steps, {*files_, *boxes_, *this});
  });

  // Made on first use: the canvas exists only once the body is built.
  commands_.add("export_png", [this] {
    // Later exports find the first snapshot again among the window's direct children. This relies
    // on the object carrying exactly this name; otherwise every export would create another one.
    auto* snapshot = findChild<pdf::PngSnapshot*>("png_snapshot", Qt::FindDirectChildrenOnly);
    if (!snapshot) {
      pdf::SnapshotHooks hooks;
      hooks.has_content = [this] {
        return !doc().nodes.empty() || !doc().textboxes.empty() || !doc().zones.empty();
      };
      hooks.clear_selection = [this] {
        // Clearing the fields directly repaints nothing; the selection leaves the screen only with
        // the redraw hook.
        state_.selected_node.reset();
        state_.selected_conn.reset();
        state_.selected_tb.reset();
        state_.selected_zone.reset();
      };
      hooks.redraw = [this] { redraw(); };
      hooks.project_dir = [this] { return session_->get_projekt_dir(); };
      hooks.suggested_name = [this] { return session_->export_suggested_name(".png"); };
      snapshot = new pdf::PngSnapshot(canvas_, std::move(hooks), {*files_, *boxes_, *this}, this);
    }
    snapshot->start();
  });
}

}  // namespace kolvera
