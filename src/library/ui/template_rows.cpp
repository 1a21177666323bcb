/*
 * Presents the templates array as list rows and paints them for the picker. A view asks data() for
 * a name, a detail or an icon by role; icons are decoded on first request and kept by row number,
 * so reload() must follow each change to the array. The delegate's layout() turns those answers
 * into boxes and shortened texts, and paint() only draws what it returns.
 */
#include "library/ui/template_rows.h"

#include <algorithm>
#include <cmath>

#include <QFontMetrics>
#include <QFontMetricsF>
#include <QPainter>

#include "common/theme.h"
#include "dialogs/icon_choice.h"
#include "library/templates.h"
#include "view/image_cache.h"
#include "widgets/chrome_style.h"
#include "widgets/window_tools.h"

namespace kolvera {

namespace {

// Icons are fitted into a square of this side, which also sets the least row height: 28 + 2 * 3 =
// 34.
constexpr int kIconSide = 28;
constexpr int kGap = 3;      // around each row, inside the list
constexpr int kPadX = 8;     // beside the texts
constexpr int kPadY = 7;     // above and below the name
constexpr int kIconPad = 6;  // beside the icon
const QColor kRowBg("#1a2236");
const QColor kRowHover(CHROME.ACTION);
const QColor kNameColour("#e2e8f0");
const QColor kDetailColour("#6b7280");

}  // namespace

TemplateRows::TemplateRows(const Json& list, bool with_icons, QString prefix, QObject* parent)
    : QAbstractListModel(parent), list_(list), with_icons_(with_icons), prefix_(std::move(prefix)) {
  // Anything but an array counts as an empty list, here as in rowCount() and reload().
  icons_.resize(list_.is_array() ? list_.size() : 0);
}

int TemplateRows::rowCount(const QModelIndex& parent) const {
  // A flat list has no children, so a valid parent has no rows.
  if (parent.isValid() || !list_.is_array()) return 0;
  return static_cast<int>(std::min<std::size_t>(list_.size(), INT_MAX));
}

QVariant TemplateRows::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || index.row() >= rowCount()) return {};
  const auto row = static_cast<std::size_t>(index.row());
  const Json& t = list_[row];
  switch (role) {
    case Qt::DisplayRole:
      return prefix_ + qstr(template_row_name(t));
    case DetailRole:
      return qstr(template_picker_detail(t));
    case IconRole: {
      if (!with_icons_) return {};
      // Covers an array that grew without a reload(). It comes before the reference below, which a
      // resize could invalidate.
      if (row >= icons_.size()) icons_.resize(list_.size());
      std::optional<QImage>& icon = icons_[row];
      // No value means not tried yet; a null image means no usable icon. Storing the null image
      // keeps a failed decode from being repeated on each repaint.
      if (!icon) {
        const std::string b64 = template_icon_b64(t);
        icon = b64.empty() ? QImage() : fit_within(decode_picture(b64), kIconSide);
      }
      // An invalid variant tells layout() to reserve no space for an icon.
      return icon->isNull() ? QVariant() : QVariant(*icon);
    }
    default:
      return {};
  }
}

void TemplateRows::reload() {
  beginResetModel();
  // The cache goes by row number, so after a move or a removal the old pictures would sit beside
  // the wrong names.
  icons_.assign(list_.is_array() ? list_.size() : 0, std::nullopt);
  endResetModel();
}

TemplateRowDelegate::Layout TemplateRowDelegate::layout(const QRect& rect, const QModelIndex& index) {
  Layout l;
  // A 300 by 34 rectangle at the origin leaves a row from x 2 to 297, 28 high.
  l.row = rect.adjusted(2, kGap, -2, -kGap);
  int x = l.row.left();
  const QVariant icon = index.data(TemplateRows::IconRole);
  if (icon.isValid()) {
    l.icon = icon.value<QImage>();
    x += kIconPad;
    l.icon_at = QPoint(x, l.row.top() + (l.row.height() - l.icon.height()) / 2);
    x += l.icon.width() + kIconPad;
  }
  // In that row a 28 wide icon moves x from 2 to 42, so the name box runs from 50 to 288.
  l.name_box = QRect(x + kPadX, l.row.top(), l.row.right() - x - 2 * kPadX, l.row.height());
  const QString detail = index.data(TemplateRows::DetailRole).toString();
  if (!detail.isEmpty()) {
    const QFontMetrics fm(chrome_font(8));
    // Eliding measures in fractions of a pixel: a box of the rounded advance can be too narrow.
    const int whole = static_cast<int>(std::ceil(QFontMetricsF(chrome_font(8)).horizontalAdvance(detail)));
    // The detail gets at most half of the name box, 119 of 239 pixels, so a long one cannot crowd
    // out the name.
    const int w = std::min(whole, l.name_box.width() / 2);
    // QRect::right() is the last pixel inside, hence the + 1: a width of 60 covers 229 to 288, and
    // the name then ends at 213.
    l.detail_box = QRect(l.name_box.right() - w + 1, l.row.top(), w, l.row.height());
    l.detail = fm.elidedText(detail, Qt::ElideRight, w);
    l.name_box.setRight(l.detail_box.left() - 2 * kPadX);
  }
  // The width can turn negative in a very narrow list, so it is held at 0.
  l.name = QFontMetrics(chrome_font(10, true))
               .elidedText(index.data(Qt::DisplayRole).toString(), Qt::ElideRight,
                           std::max(0, l.name_box.width()));
  return l;
}

void TemplateRowDelegate::paint(QPainter* p, const QStyleOptionViewItem& option,
                                const QModelIndex& index) const {
  const Layout l = layout(option.rect, index);
  // The view uses one painter for its rows, so font and pen are put back afterwards.
  p->save();
  p->fillRect(l.row, (option.state & QStyle::State_MouseOver) ? kRowHover : kRowBg);
  if (!l.icon.isNull()) p->drawImage(l.icon_at, l.icon);
  if (!l.detail.isEmpty()) {
    p->setFont(chrome_font(8));
    p->setPen(kDetailColour);
    p->drawText(l.detail_box, Qt::AlignVCenter | Qt::AlignLeft, l.detail);
  }
  p->setFont(chrome_font(10, true));
  p->setPen(kNameColour);
  p->drawText(l.name_box, Qt::AlignVCenter | Qt::AlignLeft, l.name);
  p->restore();
}

// Ignores the index, as uniform item sizes require. A font height of 16 gives max(30, 28) + 6 =
// 36.
QSize TemplateRowDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex&) const {
  const int text = QFontMetrics(chrome_font(10, true)).height() + 2 * kPadY;
  return QSize(option.rect.width(), std::max(text, kIconSide) + 2 * kGap);
}

}  // namespace kolvera
