/*
 * Shows a modal preview of a PDF export and reports whether the user confirmed it. The dialog
 * builds its widgets once and passes check box changes to the canvas, which keeps its own legend
 * flag and repaints. Every paint lays the scene out again for the current widget size, then
 * replays the resulting display list, cutting marked runs of items to their boxes. The caller's
 * options are written only when Export is clicked, so a cancelled preview changes nothing.
 * Document, geometry and options are held by reference and must outlive the dialog.
 */
#include "pdf/ui/print_preview.h"

#include <variant>

#include <QCheckBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

#include "common/texts.h"
#include "common/theme.h"
#include "view/replay.h"
#include "widgets/window_tools.h"

namespace kolvera::pdf {

namespace {

QString q(const std::string& s) {
  return QString::fromStdString(s);
}

// Items [begin, end) of the list onto the painter.
void replay_part(const DisplayList& list, std::size_t begin, std::size_t end, QPainter& p,
                 const QRectF& clip) {
  // Neighbouring clips leave an empty run between them. Returning here also keeps the unsigned end
  // - begin below from wrapping to a huge reserve.
  if (begin >= end) return;
  DisplayList part;
  part.reserve(end - begin);
  for (std::size_t i = begin; i < end; ++i)
    std::visit([&](const auto& item) { part.add(item); }, list.items()[i]);
  replay(part, p, clip);
}

}  // namespace

// The legend flag is copied from the options, so toggling it later changes the picture but not the
// export settings.
PreviewCanvas::PreviewCanvas(const Document& doc, const Geometry& geo, const PdfExportOptions& options,
                             QWidget* parent)
    : QWidget(parent), doc_(doc), geo_(geo), options_(options), legend_(options.legend) {
  setObjectName("preview_canvas");
  // Qt no longer erases the background before a paint, so paintEvent has to fill the whole widget
  // itself.
  setAttribute(Qt::WA_OpaquePaintEvent);
  setMinimumSize(200, 150);
}

void PreviewCanvas::set_legend(bool on) {
  legend_ = on;
  update();
}

// Refills list_ and clips_ together, because the clips are index ranges into that list and mean
// nothing for another layout. The size is read at each call, so a resize needs no handler of its
// own.
const DisplayList& PreviewCanvas::layout() {
  const PreviewScene scene{doc_, geo_, options_, legend_, texts_, pictures_};
  draw_preview(list_, scene, CanvasPixels::of(width(), height()), &clips_);
  return list_;
}

void PreviewCanvas::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.fillRect(rect(), QColor(0x1f, 0x29, 0x37));
  try {
    layout();
    if (clips_.empty()) {
      replay(list_, p, QRectF(rect()));
      return;
    }
    // Index of the first item not yet painted. With 40 items and clips [10, 20) and [20, 35),
    // items 0 to 9 are painted uncut, the two clips each in their box, and 35 to 39 uncut. This
    // keeps list order, so later items still cover earlier ones, but it needs clips that are
    // sorted and do not overlap.
    std::size_t done = 0;
    for (const PreviewClip& c : clips_) {
      replay_part(list_, done, c.begin, p, QRectF(rect()));
      const QRectF box(c.box.x, c.box.y, c.box.w, c.box.h);
      // The saved state takes the clip away again; otherwise the following uncut run would be
      // limited to this box.
      p.save();
      p.setClipRect(box);
      replay_part(list_, c.begin, c.end, p, box);
      p.restore();
      done = c.end;
    }
    replay_part(list_, done, list_.size(), p, QRectF(rect()));
  } catch (const std::exception&) {
    // A preview that cannot be drawn stays empty; the export itself reports its own errors.
  }
}

PrintPreviewDialog::PrintPreviewDialog(QWidget* parent, const Document& doc, const Geometry& geo,
                                       PdfExportOptions& options)
    : Dialog(parent), options_(options) {
  setObjectName("print_preview");
  setWindowTitle(q(preview_window_title(options)));
  setModal(true);
  // The #names in the selectors match the object names set on the dialog, frame and buttons, so
  // renaming one silently drops its style. The arguments fill %1, %2 and %3 in that order,
  // whatever their position in the text.
  setStyleSheet(
      QString(
          "QDialog#print_preview { background: %1; }"
          "QLabel { background: %1; font-family: 'Segoe UI'; }"
          "QCheckBox { color: #c9d8ec; font-family: 'Segoe UI'; font-size: 8pt; }"
          "QFrame#preview_frame { background: #111827; border: 2px inset #111827; }"
          "QPushButton { color: white; border: none; padding: 4px 12px; }"
          "QPushButton#export { background: %3; font-family: 'Segoe UI'; font-size: 9pt; font-weight: bold; }"
          "QPushButton#cancel { background: %2; }")
          .arg(CHROME.PANEL)
          .arg(CHROME.FIELD)
          .arg(CHROME.CONFIRM));
  set_icon(this, parent);
  // Sized before the content exists, so the window opens at its minimum size.
  auto_size_dialog(this, 700, 580);

  auto* v = new QVBoxLayout(this);
  v->setContentsMargins(0, 0, 0, 0);
  v->setSpacing(0);

  auto* header = new QLabel(q(preview_header(options)));
  header->setStyleSheet(QString("color: %1; font-size: 10pt; font-weight: bold;").arg(CHROME.ACCENT));
  header->setAlignment(Qt::AlignHCenter);
  header->setContentsMargins(0, 10, 0, 2);
  v->addWidget(header);

  auto* info = new QLabel(q(preview_info_line(options)));
  info->setStyleSheet("color: #6b7280; font-size: 8pt;");
  info->setAlignment(Qt::AlignHCenter);
  v->addWidget(info);

  auto* options_row = new QHBoxLayout;
  options_row->setContentsMargins(18, 4, 18, 0);
  legend_box_ = new QCheckBox(q(T("pdf_legend_check")));
  legend_box_->setObjectName("legend");
  legend_box_->setChecked(options.legend);
  legend_box_->setCursor(Qt::PointingHandCursor);
  options_row->addWidget(legend_box_);
  options_row->addStretch(1);
  v->addLayout(options_row);

  auto* frame = new QFrame;
  frame->setObjectName("preview_frame");
  auto* fl = new QVBoxLayout(frame);
  fl->setContentsMargins(2, 2, 2, 2);
  canvas_ = new PreviewCanvas(doc, geo, options, frame);
  fl->addWidget(canvas_);
  auto* frame_row = new QHBoxLayout;
  frame_row->setContentsMargins(16, 6, 16, 6);
  frame_row->addWidget(frame);
  // Only this row has a stretch factor, so extra height goes to the canvas and not to the labels
  // or buttons.
  v->addLayout(frame_row, 1);

  auto* buttons = new QHBoxLayout;
  buttons->setContentsMargins(0, 8, 0, 8);
  buttons->addStretch(1);
  export_ = new QPushButton("Exportieren");
  export_->setObjectName("export");
  cancel_ = new QPushButton("Abbrechen");
  cancel_->setObjectName("cancel");
  for (QPushButton* b : {export_, cancel_}) {
    b->setCursor(Qt::PointingHandCursor);
    buttons->addSpacing(6);
    buttons->addWidget(b);
  }
  buttons->addStretch(1);
  v->addLayout(buttons);
  disable_default_buttons();

  // Connected after setChecked above, so the initial state sends no signal; the canvas has already
  // taken the same value from the options.
  connect(legend_box_, &QCheckBox::toggled, canvas_, [this](bool on) { canvas_->set_legend(on); });
  connect(export_, &QPushButton::clicked, this, [this] {
    options_.legend = legend_box_->isChecked();
    accept();
  });
  connect(cancel_, &QPushButton::clicked, this, &QDialog::reject);
}

// The dialog lives on the stack and exec() blocks until it closes, so the references it holds need
// to last only for this call.
bool show_print_preview(QWidget* parent, const Document& doc, const Geometry& geo,
                        PdfExportOptions& options) {
  PrintPreviewDialog dlg(parent, doc, geo, options);
  return dlg.exec() == QDialog::Accepted;
}

}  // namespace kolvera::pdf
