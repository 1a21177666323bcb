#pragma once
// The statistics window: the project's figures computed once when it opens, in a scrolling list.
#include <vector>

#include "reports/statistics.h"
#include "widgets/dialog_base.h"

class QPushButton;
class QWidget;

namespace kolvera {

class StatisticsWindow : public Dialog {
  Q_OBJECT
 public:
  StatisticsWindow(QWidget* parent, const Statistics& stats);
  const std::vector<StatsLine>& lines() const { return lines_; }
  QWidget* list() const { return list_; }
  QPushButton* close_button() const { return close_; }

 private:
  std::vector<StatsLine> lines_;
  QWidget* list_ = nullptr;
  QPushButton* close_ = nullptr;
};

// Computes the figures, opens the window modally over `parent` and returns when it is closed.
void show_statistics(QWidget* parent, const Document& doc);

}  // namespace kolvera
