#pragma once
// The templates as rows of a list view, for the picker and the manager. Texts and icons are made only for
// the rows a view asks about, and texts are cut to what a row can show, so a list of any length and a
// name of any size open at once.
#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include <QAbstractListModel>
#include <QImage>
#include <QStyledItemDelegate>

#include "common/json.h"
#include "library/templates.h"

namespace kolvera {

class TemplateRows : public QAbstractListModel {
  Q_OBJECT
 public:
  enum Role { DetailRole = Qt::UserRole + 1, IconRole };
  // `list` is the templates array and must outlive the model; `prefix` goes before each name.
  TemplateRows(const Json& list, bool with_icons, QString prefix, QObject* parent = nullptr);

  int rowCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  // After the list changed: every row is asked for again.
  void reload();

 private:
  const Json& list_;
  bool with_icons_;
  QString prefix_;
  mutable std::vector<std::optional<QImage>> icons_;  // per row, decoded when first shown
};

// Paints a picker row: the icon, the name in bold and the short detail on the right, on a background
// that lights up under the mouse. Every row has the same height, so the view measures only one.
class TemplateRowDelegate : public QStyledItemDelegate {
  Q_OBJECT
 public:
  // Where a row's parts go and the texts as drawn (cut where they do not fit), in the view's pixels.
  struct Layout {
    QRect row;
    QPoint icon_at;
    QImage icon;
    QRect name_box, detail_box;
    QString name, detail;
  };
  static Layout layout(const QRect& rect, const QModelIndex& index);

  using QStyledItemDelegate::QStyledItemDelegate;
  void paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
  QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
};

}  // namespace kolvera
