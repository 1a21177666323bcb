/*
 * Runs a modal picker with two tabs, built-in icons and the pictures of the library folder, and
 * hands the chosen icon back as Base64 text. show_tab fills one model, whose entries decode a
 * picture when it is first asked for, and the delegate paints from that model. select copies the
 * icon and file name into the members that apply, rename_selected and delete_selected read.
 * Import, rename and delete work on the folder or its index first and then rebuild the pictures
 * tab if it is showing, which drops the selection.
 */
#include "library/ui/icon_library_window.h"

#include <QAbstractListModel>
#include <QDir>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QScrollBar>
#include <QStackedWidget>
#include <QStyledItemDelegate>
#include <QVBoxLayout>
#include <QWheelEvent>
#include <cmath>

#include "common/paths.h"
#include "common/text.h"
#include "common/texts.h"
#include "common/theme.h"
#include "library/builtin_icons.h"
#include "library/image_library.h"
#include "widgets/chrome_style.h"
#include "widgets/window_tools.h"

namespace kolvera {
namespace {

QString button_style(const char* bg, const char* fg, int pad_x = 6, int pad_y = 2) {
  return flat_button_style({bg, fg, pad_x, pad_y});
}

// The button is returned without a parent; the layout it is added to passes it to the window,
// which then owns it.
QPushButton* flat_button(const QString& text, const char* bg, const char* fg, double pt, bool bold = false,
                         int pad_x = 6, int pad_y = 2) {
  auto* b = new QPushButton(text);
  b->setStyleSheet(button_style(bg, fg, pad_x, pad_y));
  b->setFont(chrome_font(pt, bold));
  b->setCursor(Qt::PointingHandCursor);
  // Return in a text field would press an auto-default button, so with this off Return confirms
  // only where it is connected.
  b->setAutoDefault(false);
  b->setFlat(true);
  return b;
}

QFrame* rule() {
  auto* f = new QFrame;
  f->setFixedHeight(1);
  f->setStyleSheet(QStringLiteral("background:#2d4a6a;"));
  return f;
}

// kCols is a count, the others are pixels. GridView::relayout measures captions at kCaptionWrap
// and CellDelegate paints them at the same width; if the two differed, the row height would no
// longer fit the wrapped text.
constexpr int kCols = 4;
constexpr int kPreview = 40;
constexpr int kCaptionWrap = 72;
constexpr int kCellPad = 6, kCellGap = 4;

// Every cell keeps the same height for its picture (or the "?" in its place), so the captions of a row
// stand at one height however tall the pictures are.
int picture_slot_height() {
  return std::max(kPreview, QFontMetrics(chrome_font(16)).height());
}

}  // namespace

// One grid entry: the caption and, for a library picture, its file; the 48-pixel icon and the 40-pixel
// preview are made when first needed and kept for the window's life.
class IconLibraryModel : public QAbstractListModel {
 public:
  // `fname` tells the two kinds apart: empty for a built-in icon, whose `b64` show_tab fills in
  // beforehand, set for a library file, whose `b64` is read later. The caches are mutable because
  // the const readers fill them.
  struct Entry {
    std::string label;
    std::optional<std::string> fname;
    // Outer empty means not tried, outer set with inner empty means tried without result, both set
    // holds the icon. A failed read is thus remembered instead of being repeated at every repaint.
    mutable std::optional<std::optional<std::string>> b64;  // outer: computed yet
    // A null pixmap stored here means that no preview could be made.
    mutable std::optional<QPixmap> preview;
  };

  IconLibraryModel(QObject* parent, std::string dir) : QAbstractListModel(parent), dir_(std::move(dir)) {}

  // Replaces the entries together with their cached icons and previews, so a rebuilt tab decodes
  // its pictures again. The reset calls make the view drop its old indexes before it reads the new
  // rows.
  void set_entries(std::vector<Entry> e) {
    beginResetModel();
    entries_ = std::move(e);
    endResetModel();
  }
  const std::vector<Entry>& entries() const { return entries_; }

  // A valid parent asks for the children of a row, and a flat list has none.
  int rowCount(const QModelIndex& parent = {}) const override {
    return parent.isValid() ? 0 : static_cast<int>(entries_.size());
  }

  QVariant data(const QModelIndex& index, int role) const override {
    if (!index.isValid() || index.row() >= rowCount()) return {};
    const Entry& e = entries_[static_cast<std::size_t>(index.row())];
    if (role == Qt::DisplayRole) return qstr(e.label);
    // Asking for this role is what triggers the decoding, so a picture costs nothing until its
    // cell is painted. A null preview is passed on as an invalid QVariant, which the delegate
    // turns into "?".
    if (role == Qt::DecorationRole) {
      const QPixmap& p = preview(e);
      return p.isNull() ? QVariant() : QVariant(p);
    }
    return {};
  }

  // The row is not checked here: select tests the range first and preview derives the row from an
  // existing entry. The returned reference points into the entry and ends with the next
  // set_entries.
  const std::optional<std::string>& icon_b64(int row) const {
    const Entry& e = entries_[static_cast<std::size_t>(row)];
    if (!e.b64) e.b64 = e.fname ? library_icon_b64(dir_, *e.fname) : std::nullopt;
    return *e.b64;
  }

 private:
  const QPixmap& preview(const Entry& e) const {
    if (!e.preview) {
      // The row comes from the entry's address, so `e` must be an element of entries_ and not a
      // copy; the third entry gives 2.
      const int row = static_cast<int>(&e - entries_.data());
      QPixmap p;
      if (const std::optional<std::string>& b64 = icon_b64(row))
        if (std::optional<QImage> img = image_from_base64(*b64))
          p = QPixmap::fromImage(thumbnail(*img, kPreview, kPreview));
      // Stored even when null, so a picture that cannot be decoded is tried once and not at each
      // repaint.
      e.preview = p;
    }
    return *e.preview;
  }

  std::string dir_;
  std::vector<Entry> entries_;
};

namespace {

// A cell: the preview centred over its caption, on the grid's dark ground, blue when selected.
class CellDelegate : public QStyledItemDelegate {
 public:
  // The view is also the parent, so the delegate does not outlive the pointer it keeps.
  explicit CellDelegate(QListView* view) : QStyledItemDelegate(view), view_(view) {}

  // Every cell fills its grid cell, so the selection shows around the content.
  QSize sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const override { return view_->gridSize(); }

  void paint(QPainter* p, const QStyleOption& opt_base, const QModelIndex& index) const {
    // The cast holds because the override below passes a QStyleOptionViewItem; a different kind of
    // option here would be undefined behaviour.
    const auto& opt = static_cast<const QStyleOptionViewItem&>(opt_base);
    // The gap is taken off on each side: a grid cell of 130 by 80 leaves 122 by 72 for the
    // selection colour.
    const QRect cell = opt.rect.adjusted(kCellGap, kCellGap, -kCellGap, -kCellGap);
    const bool selected = opt.state & QStyle::State_Selected;
    p->fillRect(opt.rect, QColor("#111827"));
    if (selected) p->fillRect(cell, QColor(CHROME.ACTION));
    const QFont cap_font = chrome_font(7);
    const QFontMetrics fm(cap_font);
    const QString caption = index.data(Qt::DisplayRole).toString();
    // The height of 10000 leaves the text free to grow, so the width of 72 alone decides the line
    // breaks. Wrapping anywhere also splits a long caption that has no spaces.
    const QRect cap_box =
        fm.boundingRect(QRect(0, 0, kCaptionWrap, 10000),
                        Qt::AlignHCenter | Qt::TextWrapAnywhere | Qt::TextWordWrap, caption);
    // The content keeps the dark ground; only the margin around it shows the selection.
    const int content_w = std::max(kPreview, cap_box.width());
    const QVariant deco = index.data(Qt::DecorationRole);
    const int pic_h = picture_slot_height();
    const int content_h = pic_h + cap_box.height();
    const QRect content(cell.center().x() - content_w / 2, cell.top() + kCellPad, content_w, content_h);
    p->fillRect(content, QColor("#111827"));
    if (deco.isValid()) {
      const QPixmap pm = deco.value<QPixmap>();
      // Centres the picture in its slot: a preview 20 pixels high in a slot of 40 starts 10 pixels
      // below the top.
      p->drawPixmap(content.center().x() - pm.width() / 2, content.top() + (pic_h - pm.height()) / 2, pm);
    } else {
      p->setFont(chrome_font(16));
      p->setPen(Qt::white);
      p->drawText(QRect(content.left(), content.top(), content_w, pic_h), Qt::AlignCenter,
                  QStringLiteral("?"));
    }
    p->setFont(cap_font);
    p->setPen(QColor("#d1d5db"));
    // The text box is 72 wide around the content's centre even when the content is narrower, so
    // the caption breaks exactly where it was measured.
    p->drawText(
        QRect(content.center().x() - kCaptionWrap / 2, content.top() + pic_h, kCaptionWrap, cap_box.height()),
        Qt::AlignHCenter | Qt::TextWrapAnywhere | Qt::TextWordWrap, caption);
  }
  void paint(QPainter* p, const QStyleOptionViewItem& opt, const QModelIndex& index) const override {
    paint(p, static_cast<const QStyleOption&>(opt), index);
  }

 private:
  QListView* view_;
};

// The grid: four columns spread over the width; the wheel moves by whole units, accumulated so touchpads
// scroll too.
class GridView : public QListView {
 public:
  explicit GridView(QWidget* parent) : QListView(parent) {
    setViewMode(QListView::IconMode);
    setFlow(QListView::LeftToRight);
    setWrapping(true);
    setResizeMode(QListView::Adjust);
    setMovement(QListView::Static);
    setUniformItemSizes(true);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The scroll bar then counts in pixels, the unit in which relayout sets the single step and
    // wheelEvent computes its distance.
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    setFrameShape(QFrame::NoFrame);
    setStyleSheet(QStringLiteral("QListView{background:#111827;border:none;}"));
    setItemDelegate(new CellDelegate(this));
    setEditTriggers(QAbstractItemView::NoEditTriggers);
  }

  // Row height from the tallest caption, so no caption is ever cut.
  void relayout() {
    const QFontMetrics fm(chrome_font(7));
    // One line is the minimum, which also covers a view that has no model or no rows yet.
    int cap_h = fm.height();
    if (model())
      for (int r = 0; r < model()->rowCount(); ++r) {
        const QString c = model()->index(r, 0).data(Qt::DisplayRole).toString();
        // Font, width and wrap flags match those in CellDelegate::paint; change them together.
        cap_h = std::max(cap_h, fm.boundingRect(QRect(0, 0, kCaptionWrap, 10000),
                                                Qt::TextWrapAnywhere | Qt::TextWordWrap, c)
                                    .height());
      }
    // Two gaps, two paddings, the picture slot and the tallest caption: with a slot of 40 and a
    // caption of 22 that is 8 + 12 + 40 + 22 = 82.
    row_h_ = kCellGap * 2 + kCellPad * 2 + picture_slot_height() + cap_h;
    // Rounding down keeps four cells within the viewport: 530 pixels give 132 each and leave 2
    // over. The minimum of 1 matters because Qt treats an empty grid size as no grid.
    const int w = std::max(1, viewport()->width() / kCols);
    setGridSize(QSize(w, row_h_));
    verticalScrollBar()->setSingleStep(row_h_ / 4 + 1);
  }

 protected:
  // The cell width depends on the viewport, so the grid is computed again whenever the size
  // changes.
  void resizeEvent(QResizeEvent* e) override {
    QListView::resizeEvent(e);
    relayout();
  }
  void wheelEvent(QWheelEvent* e) override {
    wheel_acc_ += e->angleDelta().y();
    // One unit is 120, an ordinary wheel notch, and the remainder stays between 0 and 119. Deltas
    // of 40, 40 and 40 scroll up once, at the third. A first delta of -40 rounds down to -1,
    // scrolls down at once and leaves 80, so the next two bring no further step.
    const int units = -static_cast<int>(std::floor(wheel_acc_ / 120.0));
    if (units != 0) {
      wheel_acc_ += units * 120;
      // A unit moves a tenth of the visible height, 30 pixels for 300. setValue clamps to the
      // bar's range, so the ends need no test.
      verticalScrollBar()->setValue(verticalScrollBar()->value() +
                                    units * std::max(1, viewport()->height() / 10));
    }
    // Accepted even when nothing moved, so that the event is not passed on to the parent widget.
    e->accept();
  }

 private:
  int row_h_ = 80;
  int wheel_acc_ = 0;
};

}  // namespace

IconLibraryWindow::IconLibraryWindow(QWidget* parent, std::string dir, IconLibraryPorts ports)
    : Dialog(parent), dir_(std::move(dir)), ports_(std::move(ports)) {
  setWindowTitle(qstr(T("lib_title")));
  setStyleSheet(QString("QDialog{background:%1;}").arg(CHROME.PANEL));
  auto_size_dialog(this, 560, 440);
  setMinimumSize(400, 320);
  set_icon(this, parent);

  auto* root = new QVBoxLayout(this);
  root->setContentsMargins(0, 0, 0, 0);
  root->setSpacing(0);
  auto* heading = new QLabel(qstr(T("lib_title")).toUpper());
  heading->setFont(chrome_font(11, true));
  heading->setStyleSheet(QString("color:%1;").arg(CHROME.ACCENT));
  heading->setAlignment(Qt::AlignHCenter);
  root->addSpacing(12);
  root->addWidget(heading);
  root->addSpacing(2 + 4);
  // Wraps a widget in a row with side margins, because the root layout has none of its own.
  auto pad = [](QWidget* w, int side) {
    auto* row = new QHBoxLayout;
    row->setContentsMargins(side, 0, side, 0);
    row->addWidget(w);
    return row;
  };
  root->addLayout(pad(rule(), 14));
  root->addSpacing(4);

  auto* tab_bar = new QHBoxLayout;
  tab_bar->setContentsMargins(14, 0, 14, 0);
  tab_bar->setSpacing(0);
  b_icons_ = flat_button(qstr(T("lib_tab_icons")), CHROME.FIELD, "white", 9, false, 10, 3);
  b_bilder_ = flat_button(qstr(T("lib_tab_bilder")), CHROME.FIELD, "white", 9, false, 10, 3);
  connect(b_icons_, &QPushButton::clicked, this, [this] { switch_tab(Tab::icons); });
  connect(b_bilder_, &QPushButton::clicked, this, [this] { switch_tab(Tab::bilder); });
  tab_bar->addWidget(b_icons_);
  tab_bar->addSpacing(4);
  tab_bar->addWidget(b_bilder_);
  tab_bar->addSpacing(4 + 8);
  auto* import = flat_button(qstr(T("lib_import")), CHROME.CONFIRM, "white", 8);
  connect(import, &QPushButton::clicked, this, [this] { import_images(); });
  tab_bar->addWidget(import);
  tab_bar->addStretch(1);
  auto* folder = flat_button(qstr(T("lib_folder")), CHROME.FIELD, CHROME.HINT, 8);
  connect(folder, &QPushButton::clicked, this, [this] { open_folder(); });
  tab_bar->addWidget(folder);
  root->addLayout(tab_bar);
  root->addSpacing(8);

  content_ = new QStackedWidget;
  grid_ = new GridView(content_);
  // setModel does not take ownership; the window, as parent, deletes the model.
  model_ = new IconLibraryModel(this, dir_);
  grid_->setModel(model_);
  connect(grid_, &QListView::clicked, this, [this](const QModelIndex& i) { select(i.row()); });
  notice_ = new QLabel;
  notice_->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
  notice_->setTextFormat(Qt::PlainText);
  notice_->setFont(chrome_font(9));
  notice_->setContentsMargins(0, 30, 0, 30);
  content_->addWidget(grid_);
  content_->addWidget(notice_);
  auto* content_row = new QHBoxLayout;
  content_row->setContentsMargins(14, 0, 14, 0);
  content_row->addWidget(content_);
  root->addLayout(content_row, 1);
  root->addSpacing(4 + 4);
  root->addLayout(pad(rule(), 14));
  root->addSpacing(8);

  auto* bf = new QHBoxLayout;
  bf->addStretch(1);
  auto* apply_btn = flat_button(qstr(T("lib_apply")), CHROME.ACTION, "white", 9, true);
  connect(apply_btn, &QPushButton::clicked, this, [this] { apply(); });
  auto* cancel = flat_button(QStringLiteral("Abbrechen"), CHROME.FIELD, "white", 9);
  connect(cancel, &QPushButton::clicked, this, [this] { reject(); });
  rename_btn_ = flat_button(qstr(T("lib_rename")), CHROME.FIELD, "white", 9);
  connect(rename_btn_, &QPushButton::clicked, this, [this] { rename_selected(); });
  del_btn_ = flat_button(qstr(T("lib_delete")), CHROME.DANGER, "white", 9);
  connect(del_btn_, &QPushButton::clicked, this, [this] { delete_selected(); });
  rename_btn_->setEnabled(false);
  del_btn_->setEnabled(false);
  bf->addSpacing(6);
  bf->addWidget(apply_btn);
  bf->addSpacing(6 + 4);
  bf->addWidget(cancel);
  bf->addSpacing(4 + 16);
  bf->addWidget(rename_btn_);
  bf->addSpacing(4);
  bf->addWidget(del_btn_);
  bf->addStretch(1);
  root->addLayout(bf);
  root->addSpacing(8);

  // Has to stay last: it uses the tab buttons, the model, the grid, the notice and the rename and
  // delete buttons created above.
  switch_tab(Tab::icons);
}

IconLibraryWindow::~IconLibraryWindow() = default;

// Falls back to the window's own Qt prompt, so import and rename need no null test for this port,
// unlike `boxes` and `files`.
NamePrompt& IconLibraryWindow::names() {
  return ports_.names ? *ports_.names : qt_names_;
}

void IconLibraryWindow::switch_tab(Tab which) {
  // A new style sheet replaces the old one completely, so the padding of 10 and 3 from the
  // constructor is repeated; the defaults would make the tabs shrink when switched.
  b_icons_->setStyleSheet(button_style(which == Tab::icons ? CHROME.ACTION : CHROME.FIELD, "white", 10, 3));
  b_bilder_->setStyleSheet(button_style(which == Tab::bilder ? CHROME.ACTION : CHROME.FIELD, "white", 10, 3));
  active_tab_ = which;
  show_tab(which);
}

// Rebuilds the tab from scratch and is also the refresh after a change to the folder. The
// selection is dropped first, because it may refer to a file that has since been renamed in the
// index or deleted.
void IconLibraryWindow::show_tab(Tab which) {
  selected_b64_.reset();
  selected_file_.reset();
  update_buttons();
  std::vector<IconLibraryModel::Entry> entries;
  if (which == Tab::icons) {
    for (std::string_view type : BUILTIN_ICON_TYPES) {
      std::string b64 = generate_builtin_icon(type);
      // A type for which no icon is produced gets no cell at all.
      if (b64.empty()) continue;
      IconLibraryModel::Entry e{std::string(type), std::nullopt, {}, {}};
      // Filled in now because the entry has no file: icon_b64 would otherwise record it as having
      // no icon.
      e.b64 = std::optional<std::string>(std::move(b64));
      entries.push_back(std::move(e));
    }
  } else {
    // Read again on each rebuild, so a name saved just before by import or rename appears.
    const LibraryIndex meta = load_meta(dir_);
    for (const std::string& name : list_library_files(dir_)) {
      // The header is read now; the picture itself is decoded when its cell is first shown.
      if (!looks_like_picture(dir_ + "/" + name)) continue;
      entries.push_back({display_name(meta, name), name, {}, {}});
    }
  }
  model_->set_entries(std::move(entries));
  // Must follow set_entries, since the row height is taken from the captions now in the model.
  static_cast<GridView*>(grid_)->relayout();
  grid_->clearSelection();
  // The page chosen here is also what captions and notice look at to tell a filled tab from an
  // empty one.
  if (model_->rowCount() == 0) {
    notice_->setText(qstr(T("lib_empty")));
    notice_->setStyleSheet(QStringLiteral("color:#6b7280;background:#111827;"));
    content_->setCurrentWidget(notice_);
  } else {
    content_->setCurrentWidget(grid_);
  }
}

void IconLibraryWindow::update_buttons() {
  const bool picture = selected_file_.has_value();
  rename_btn_->setEnabled(picture);
  del_btn_->setEnabled(picture);
}

// Serves clicks and direct calls alike, hence the range test and the explicit setCurrentIndex.
void IconLibraryWindow::select(int index) {
  if (index < 0 || index >= model_->rowCount()) return;
  grid_->setCurrentIndex(model_->index(index));
  // Makes the icon now if no repaint has done so yet. For an unreadable picture it stays empty
  // while the file name is set, so rename and delete work but apply shows its hint.
  selected_b64_ = model_->icon_b64(index);
  selected_file_ = model_->entries()[static_cast<std::size_t>(index)].fname;
  update_buttons();
}

// Gives an empty list while the notice is on show.
std::vector<std::string> IconLibraryWindow::captions() const {
  std::vector<std::string> out;
  if (content_->currentWidget() != grid_) return out;
  for (const auto& e : model_->entries()) out.push_back(e.label);
  return out;
}

QString IconLibraryWindow::notice() const {
  return content_->currentWidget() == notice_ ? notice_->text() : QString();
}

void IconLibraryWindow::import_images() {
  if (!ports_.files) return;
  OpenFileRequest req{
      T("lib_import_title"), {{"Bilder", "*.png *.jpg *.jpeg *.gif *.bmp *.ico"}, {"Alle", "*"}}, dir_};
  const std::vector<std::string> chosen = ports_.files->open_files(req);
  if (chosen.empty()) return;
  // Loaded once for the whole batch and extended in the loop, so each save writes the names given
  // so far as well.
  LibraryIndex meta = load_meta(dir_);
  std::vector<std::string> problems;
  for (const std::string& fp : chosen) {
    // The first call does not replace a different picture of the same name but reports `exists`.
    // On Yes the call is repeated with the flag set; on No the state stays `exists` and the naming
    // below applies to the picture already there.
    ImportCheck c = import_into_library(dir_, fp);
    if (c.state == ImportState::exists && ports_.boxes) {
      const bool replace = ports_.boxes->ask_yes_no(
          "Bild ersetzen", "In der Bibliothek gibt es schon ein anderes Bild „" + c.fname +
                               "“.\n\nJa ersetzt es durch das gewählte, Nein behält das vorhandene.");
      if (replace) c = import_into_library(dir_, fp, true);
    }
    if (c.state == ImportState::not_picture || c.state == ImportState::failed) {
      problems.push_back(c.error);
      // A bad file is noted and skipped, and the remaining files are still processed.
      continue;
    }
    const std::optional<std::string> typed =
        names().name_for_import(this, c.fname, display_name(meta, c.fname));
    // Cancelling the prompt skips only the naming; the import has already run and is not undone.
    if (!typed) continue;
    std::string name = trim(*typed);
    // A blank entry falls back to the file name's stem, so no empty caption is stored.
    if (name.empty()) name = file_stem(c.fname);
    meta.map[c.fname] = name;
    // A failed save does not end the loop; the name stays in `meta` and the next save tries it
    // again.
    if (Status st = save_meta(dir_, meta); !st) problems.push_back(st.error);
  }
  if (!meta.kept_notice.empty()) problems.push_back(meta.kept_notice);
  if (!problems.empty() && ports_.boxes) {
    std::string text;
    // Joins the messages with line breaks into one warning, so a batch with three bad files brings
    // up one box and not three.
    for (const std::string& p : problems) text += (text.empty() ? "" : "\n") + p;
    ports_.boxes->warning("Hinweis", text);
  }
  // On the icons tab nothing shown has changed, and a rebuild would lose the user's selection.
  if (active_tab_ == Tab::bilder) show_tab(Tab::bilder);
}

void IconLibraryWindow::apply() {
  if (!selected_b64_) {
    if (ports_.boxes) ports_.boxes->warning("Hinweis", T("lib_select_hint"));
    return;
  }
  // Set before accept, because run_icon_library asks for the choice as soon as the dialog has
  // ended.
  chosen_ = selected_b64_;
  accept();
}

void IconLibraryWindow::rename_selected() {
  if (!selected_file_) return;
  const std::string fname = *selected_file_;
  LibraryIndex meta = load_meta(dir_);
  const std::optional<std::string> typed = names().rename(this, display_name(meta, fname));
  // Cancelling leaves the tab and its selection as they are; a blank name saves nothing but still
  // rebuilds the tab below.
  if (!typed) return;
  const std::string name = trim(*typed);
  if (!name.empty()) {
    meta.map[fname] = name;
    const Status st = save_meta(dir_, meta);
    // A failed save reports its error, a successful one passes on whatever notice load or save
    // left in `meta`; empty text shows no box.
    const std::string& said = st ? meta.kept_notice : st.error;
    if (!said.empty() && ports_.boxes) ports_.boxes->warning("Hinweis", said);
  }
  show_tab(Tab::bilder);
}

void IconLibraryWindow::delete_selected() {
  if (!selected_file_) return;
  const std::string fname = *selected_file_;
  // Without message boxes there is no confirmation and so no deletion; past this line `boxes` is
  // known to be set.
  if (!ports_.boxes || !ports_.boxes->ask_yes_no("Löschen", "'" + fname + "' " + T("lib_delete_confirm")))
    return;
  if (Status st = delete_from_library(dir_, fname); !st) ports_.boxes->warning("Hinweis", st.error);
  // Rebuilt after a failure too, so the grid shows what the folder really holds.
  show_tab(Tab::bilder);
}

void IconLibraryWindow::open_folder() {
  show_folder(dir_, ports_.boxes, ports_.open_folder);
}

namespace {

// The small naming dialogs: a label, an entry and an OK button.
std::optional<std::string> ask_name(QWidget* parent, const QString& title, const QString& label, int min_w,
                                    int min_h, int chars, const std::string& preset, bool return_is_ok,
                                    bool focus) {
  Dialog dlg(parent);
  dlg.setWindowTitle(title);
  dlg.setStyleSheet(QString("QDialog{background:%1;}").arg(CHROME.PANEL));
  auto_size_dialog(&dlg, min_w, min_h);
  set_icon(&dlg, parent);
  auto* lay = new QVBoxLayout(&dlg);
  lay->setContentsMargins(14, 12, 14, 6);
  auto* lbl = new QLabel(label);
  lbl->setTextFormat(Qt::PlainText);
  lbl->setAlignment(Qt::AlignHCenter);
  lbl->setFont(chrome_font(9));
  lbl->setStyleSheet(QString("color:%1;").arg(CHROME.HINT));
  lay->addWidget(lbl);
  auto* entry = new QLineEdit(qstr(preset));
  entry->setFont(chrome_font(10));
  entry->setStyleSheet(QString("QLineEdit{background:%1;color:white;border:none;}").arg(CHROME.FIELD));
  // A minimum in digit widths: 30 characters at 8 pixels make 240.
  entry->setMinimumWidth(QFontMetrics(entry->font()).horizontalAdvance(QLatin1Char('0')) * chars);
  lay->addWidget(entry);
  auto* ok = flat_button(QStringLiteral("OK"), CHROME.ACTION, "white", 9, true);
  lay->addWidget(ok, 0, Qt::AlignHCenter);
  QObject::connect(ok, &QPushButton::clicked, &dlg, &QDialog::accept);
  // The OK button is not auto-default, so this connection is what lets Return confirm.
  if (return_is_ok) QObject::connect(entry, &QLineEdit::returnPressed, &dlg, &QDialog::accept);
  if (focus) {
    entry->selectAll();
    entry->setFocus();
  }
  // Cancelling gives no value, while OK on an empty field gives an empty string; import treats the
  // two differently.
  if (dlg.exec() != QDialog::Accepted) return std::nullopt;
  // Read here while `dlg` still exists, since the entry is its child and is destroyed with it.
  return entry->text().toStdString();
}

}  // namespace

// Return does not confirm and the preset is not selected here, unlike in rename.
std::optional<std::string> QtNamePrompt::name_for_import(QWidget* parent, const std::string& fname,
                                                         const std::string& preset) {
  return ask_name(parent, QStringLiteral("Name vergeben"), QStringLiteral("Name für:\n") + qstr(fname), 320,
                  120, 30, preset, false, false);
}

std::optional<std::string> QtNamePrompt::rename(QWidget* parent, const std::string& preset) {
  return ask_name(parent, qstr(T("lib_rename_title")), qstr(T("lib_rename_label")), 300, 110, 28, preset,
                  true, true);
}

// Gives no value both when the folder is unavailable and when the window is cancelled; the first
// case also shows an error if there are message boxes.
std::optional<std::string> run_icon_library(QWidget* parent, IconLibraryPorts ports) {
  std::string dir;
  try {
    dir = library_dir();
  } catch (const std::exception& e) {
    // Without its folder the library has nothing to show or import into; say why instead of doing nothing.
    if (ports.boxes)
      ports.boxes->error("Fehler",
                         std::string("Die Icon-Bibliothek kann nicht geöffnet werden:\n") + e.what());
    return std::nullopt;
  }
  // `ports` is moved only now, because the error path above still needs its message boxes.
  IconLibraryWindow w(parent, dir, std::move(ports));
  w.exec();
  return w.chosen();
}

}  // namespace kolvera
