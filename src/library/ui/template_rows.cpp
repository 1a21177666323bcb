#include "library/ui/template_rows.h"

#include <algorithm>

#include <QFontMetrics>
#include <QPainter>

#include "common/theme.h"
#include "dialogs/icon_choice.h"
#include "library/templates.h"
#include "view/image_cache.h"
#include "widgets/chrome_style.h"
#include "widgets/window_tools.h"

namespace kolvera {

namespace {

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
  icons_.resize(list_.is_array() ? list_.size() : 0);
}

int TemplateRows::rowCount(const QModelIndex& parent) const {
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
      if (row >= icons_.size()) icons_.resize(list_.size());
      std::optional<QImage>& icon = icons_[row];
      if (!icon) {
        const std::string b64 = template_icon_b64(t);
        icon = b64.empty() ? QImage() : fit_within(decode_picture(b64), kIconSide);
      }
      return icon->isNull() ? QVariant() : QVariant(*icon);
    }
    default:
      return {};
  }
}

void TemplateRows::reload() {
  beginResetModel();
  icons_.assign(list_.is_array() ? list_.size() : 0, std::nullopt);
  endResetModel();
}

void TemplateRowDelegate::paint(QPainter* p, const QStyleOptionViewItem& option,
                                const QModelIndex& index) const {
  p->save();
  const QRect row = option.rect.adjusted(2, kGap, -2, -kGap);
  p->fillRect(row, (option.state & QStyle::State_MouseOver) ? kRowHover : kRowBg);
  int x = row.left();
  const QVariant icon = index.data(TemplateRows::IconRole);
  if (icon.isValid()) {
    const QImage img = icon.value<QImage>();
    x += kIconPad;
    p->drawImage(QPoint(x, row.top() + (row.height() - img.height()) / 2), img);
    x += img.width() + kIconPad;
  }
  QRect text_box(x + kPadX, row.top(), row.right() - x - 2 * kPadX, row.height());
  const QString detail = index.data(TemplateRows::DetailRole).toString();
  if (!detail.isEmpty()) {
    const QFont f = chrome_font(8);
    const QFontMetrics fm(f);
    const int w = std::min(fm.horizontalAdvance(detail), text_box.width() / 2);
    const QRect box(text_box.right() - w + 1, row.top(), w, row.height());
    p->setFont(f);
    p->setPen(kDetailColour);
    p->drawText(box, Qt::AlignVCenter | Qt::AlignLeft, fm.elidedText(detail, Qt::ElideRight, w));
    text_box.setRight(box.left() - 2 * kPadX);
  }
  const QFont f = chrome_font(10, true);
  p->setFont(f);
  p->setPen(kNameColour);
  const QString name = index.data(Qt::DisplayRole).toString();
  p->drawText(text_box, Qt::AlignVCenter | Qt::AlignLeft,
              QFontMetrics(f).elidedText(name, Qt::ElideRight, std::max(0, text_box.width())));
  p->restore();
}

QSize TemplateRowDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex&) const {
  const int text = QFontMetrics(chrome_font(10, true)).height() + 2 * kPadY;
  return QSize(option.rect.width(), std::max(text, kIconSide) + 2 * kGap);
}

}  // namespace kolvera
