#pragma once
// The print preview: a modal window that shows the chosen PDF export schematically (the single page, or
// the tile grid of the tiled document) and lets the user switch the legend before the file is named.
//
//   bool show_print_preview(parent, doc, geo, options)
//
// true for Export, with options.legend set from the check box; false for Cancel or closing the window,
// options left as they were.
#include <vector>

#include <QWidget>

#include "geometry/geometry.h"
#include "model/document.h"
#include "pdf/ui/preview_draw.h"
#include "view/display_list.h"
#include "view/text_layout.h"
#include "widgets/dialog_base.h"

class QCheckBox;
class QPushButton;

namespace kolvera::pdf {

// The drawing surface: lays the preview out for its own size on every paint.
class PreviewCanvas : public QWidget {
 public:
  PreviewCanvas(const Document& doc, const Geometry& geo, const PdfExportOptions& options,
                QWidget* parent = nullptr);
  void set_legend(bool on);
  bool legend() const { return legend_; }
  // The items of the last layout (for tests); rebuilt for the current size by layout().
  const DisplayList& layout();

 protected:
  void paintEvent(QPaintEvent* e) override;

 private:
  const Document& doc_;
  const Geometry& geo_;
  const PdfExportOptions& options_;
  bool legend_ = false;
  TextLayouter texts_;
  PreviewPictures pictures_;
  DisplayList list_;
  std::vector<PreviewClip> clips_;  // the runs of list_ cut to their tiles' boxes
};

class PrintPreviewDialog : public Dialog {
 public:
  PrintPreviewDialog(QWidget* parent, const Document& doc, const Geometry& geo, PdfExportOptions& options);
  QCheckBox* legend_box() const { return legend_box_; }
  QPushButton* export_button() const { return export_; }
  QPushButton* cancel_button() const { return cancel_; }
  PreviewCanvas* canvas() const { return canvas_; }

 private:
  PdfExportOptions& options_;
  QCheckBox* legend_box_ = nullptr;
  QPushButton* export_ = nullptr;
  QPushButton* cancel_ = nullptr;
  PreviewCanvas* canvas_ = nullptr;
};

bool show_print_preview(QWidget* parent, const Document& doc, const Geometry& geo, PdfExportOptions& options);

}  // namespace kolvera::pdf
