#pragma once
// What the step buttons of a shown spin box look like: the shape of the light pixels drawn on each button.
#include <QAbstractSpinBox>
#include <QColor>
#include <QImage>
#include <QStyle>
#include <QStyleOptionSpinBox>
#include <string>
#include <vector>

namespace kolvera::testing {

// "up" when the light marks on the button widen from top to bottom (an arrow pointing up), "down" when they
// narrow, "bar" when every row is as wide as the first (a flat button face), "none" when nothing light is
// drawn there.
inline std::string arrow_shape(const QImage& img, const QRect& button) {
  std::vector<int> widths;
  for (int y = button.top(); y <= button.bottom(); ++y) {
    int w = 0;
    for (int x = button.left(); x <= button.right(); ++x) {
      const QColor c = img.pixelColor(x, y);
      if (c.red() > 160 && c.green() > 160 && c.blue() > 160) ++w;
    }
    if (w > 0) widths.push_back(w);
  }
  if (widths.empty()) return "none";
  bool widening = widths.size() >= 3, narrowing = widths.size() >= 3;
  for (std::size_t i = 1; i < widths.size(); ++i) {
    widening = widening && widths[i] >= widths[i - 1];
    narrowing = narrowing && widths[i] <= widths[i - 1];
  }
  if (widths.front() == widths.back()) return "bar";
  return widening ? "up" : narrowing ? "down" : "other";
}

// The shapes on the up and the down button of `box`, which must be shown and polished: "up/down" when
// both arrows are there.
inline std::string spin_arrows(QAbstractSpinBox* box) {
  const QImage img = box->grab().toImage();
  QStyleOptionSpinBox opt;
  opt.initFrom(box);
  opt.subControls = QStyle::SC_All;
  opt.stepEnabled = QAbstractSpinBox::StepUpEnabled | QAbstractSpinBox::StepDownEnabled;
  opt.buttonSymbols = box->buttonSymbols();
  opt.frame = box->hasFrame();
  const qreal dpr = img.devicePixelRatio();
  auto in_pixels = [&](QStyle::SubControl sc) {
    const QRect r = box->style()->subControlRect(QStyle::CC_SpinBox, &opt, sc, box);
    return QRect(QPoint(int(r.left() * dpr), int(r.top() * dpr)),
                 QPoint(int(r.right() * dpr), int(r.bottom() * dpr)));
  };
  return arrow_shape(img, in_pixels(QStyle::SC_SpinBoxUp)) + "/" +
         arrow_shape(img, in_pixels(QStyle::SC_SpinBoxDown));
}

}  // namespace kolvera::testing
