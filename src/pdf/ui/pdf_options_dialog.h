#pragma once
// The PDF options dialog: paper format, tiled print with its print scale, and the PDF design. Export is
// enabled once a format is chosen; Cancel and the close button end the export.
#include <optional>

#include "pdf/export_command.h"
#include "widgets/dialog_base.h"

class QAbstractButton;
class QCheckBox;
class QDoubleSpinBox;
class QPushButton;
class QRadioButton;

namespace kolvera::pdf {

class PdfOptionsDialog : public Dialog {
 public:
  // `canvas_dark` preselects the design; without `tiled_available` the tiled print cannot be ticked.
  PdfOptionsDialog(QWidget* parent, bool canvas_dark, bool tiled_available);

  // The choices once Export was pressed; none otherwise.
  const std::optional<PdfExportOptions>& answer() const { return answer_; }

  QAbstractButton* a4_button() const { return a4_; }
  QAbstractButton* a3_button() const { return a3_; }
  QCheckBox* multipage_box() const { return multipage_; }
  QDoubleSpinBox* scale_box() const { return scale_; }
  QRadioButton* light_button() const { return light_; }
  QRadioButton* dark_button() const { return dark_; }
  QPushButton* export_button() const { return export_; }
  QPushButton* cancel_button() const { return cancel_; }

 private:
  void on_export();

  QAbstractButton* a4_ = nullptr;
  QAbstractButton* a3_ = nullptr;
  QCheckBox* multipage_ = nullptr;
  QDoubleSpinBox* scale_ = nullptr;
  QRadioButton* light_ = nullptr;
  QRadioButton* dark_ = nullptr;
  QPushButton* export_ = nullptr;
  QPushButton* cancel_ = nullptr;
  std::optional<PdfExportOptions> answer_;
};

// Shows the dialog modally over `parent`.
std::optional<PdfExportOptions> ask_pdf_options(QWidget* parent, bool canvas_dark, bool tiled_available);

}  // namespace kolvera::pdf
