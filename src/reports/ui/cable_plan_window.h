#pragma once
// The cable plan window: every cable in one table that filters as the user types, sorts by a click on a
// heading, and opens the cable editor on a double-click; a summary per cable type below it.
#include <cstdint>
#include <functional>
#include <vector>

#include <QAbstractTableModel>

#include "model/document.h"
#include "reports/cable_plan.h"
#include "widgets/dialog_base.h"

class QLabel;
class QLineEdit;
class QPushButton;
class QTableView;

namespace kolvera {

// The rows a view shows: indices into the cable plan rows, in shown order.
class CablePlanModel : public QAbstractTableModel {
  Q_OBJECT
 public:
  using QAbstractTableModel::QAbstractTableModel;
  void set_rows(std::vector<CablePlanRow> rows, std::vector<std::size_t> shown);
  void set_shown(std::vector<std::size_t> shown);
  const std::vector<CablePlanRow>& rows() const { return rows_; }
  const std::vector<std::size_t>& shown() const { return shown_; }
  // The cable of a shown row.
  std::int64_t cable_id(int row) const { return rows_[shown_[static_cast<std::size_t>(row)]].id; }

  int rowCount(const QModelIndex& parent = {}) const override;
  int columnCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  QVariant headerData(int section, Qt::Orientation o, int role) const override;

 private:
  std::vector<CablePlanRow> rows_;
  std::vector<std::size_t> shown_;
};

class CablePlanWindow : public Dialog {
  Q_OBJECT
 public:
  using DocFn = std::function<const Document&()>;
  // Opens the cable editor on a cable; true when it changed the cable.
  using EditFn = std::function<bool(std::int64_t conn_id)>;
  CablePlanWindow(QWidget* parent, DocFn doc, EditFn edit);

  // Rows, count and summary from the model as it is now, with the current filter, in model order.
  void refresh();
  // A heading click.
  void sort_by(int column);
  // A double-click on a shown row (-1: no row): the cable editor, then a refresh.
  void open_row(int row);

  QLineEdit* filter() const { return filter_; }
  QTableView* table() const { return table_; }
  CablePlanModel* model() const { return model_; }
  QLabel* count_label() const { return count_; }
  const std::vector<QLabel*>& summary() const { return summary_; }
  QPushButton* close_button() const { return close_; }

 private:
  void apply_filter();

  DocFn doc_;
  EditFn edit_;
  CablePlanSort sort_;
  QLineEdit* filter_ = nullptr;
  QTableView* table_ = nullptr;
  CablePlanModel* model_ = nullptr;
  QLabel* count_ = nullptr;
  std::vector<QLabel*> summary_;
  QPushButton* close_ = nullptr;
};

// Opens the window over `parent`, holding the input of the other windows, and returns at once; the window
// deletes itself when closed.
CablePlanWindow* show_cable_plan(QWidget* parent, CablePlanWindow::DocFn doc, CablePlanWindow::EditFn edit);

}  // namespace kolvera
