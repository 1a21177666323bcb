/*
 * Prepares a picture file for placement and asks what to do with a placed picture. Loading decodes
 * the file, shrinks it to the target size and returns it as Base64 PNG text with its final
 * measurements, or an error text. The menu builds its border entries from the label list and only
 * returns the choice, so applying it is left to the caller.
 */
#include "dialogs/picture_tool.h"

#include <QBuffer>
#include <QFileInfo>
#include <QImage>
#include <QImageReader>
#include <QMenu>

#include "common/base64.h"
#include "common/theme.h"
#include "widgets/chrome_style.h"

namespace kolvera {

std::pair<int, int> picture_target_size(int w, int h) {
  if (w > PICTURE_MAX_WIDTH) {
    // Both measures use one factor, so the ratio holds up to truncation: 800 × 16000 becomes 400 ×
    // 8000 here, and the height limit then makes it 200 × 4000.
    const double r = static_cast<double>(PICTURE_MAX_WIDTH) / w;
    h = static_cast<int>(h * r);
    w = static_cast<int>(w * r);
  }
  if (h > PICTURE_MAX_HEIGHT) {
    const double r = static_cast<double>(PICTURE_MAX_HEIGHT) / h;
    w = static_cast<int>(w * r);
    h = PICTURE_MAX_HEIGHT;
  }
  // Truncation can reach 0 on extreme shapes: 8000 × 10 gives a height of int(0.5), which is
  // raised to 1.
  return {std::max(w, 1), std::max(h, 1)};
}

Result<LoadedPicture> load_picture_file(const std::string& path) {
  QImageReader reader(qstr(path));
  // The limit is static in QImageReader, so it also holds for later readers in the process.
  reader.setAllocationLimit(PICTURE_DECODE_LIMIT_MB);
  // The orientation stored in the file is applied on reading, so the size limits see the picture
  // as it is shown.
  reader.setAutoTransform(true);
  if (!reader.canRead()) {
    return Error{"Die Datei ist kein lesbares Bild:\n" + path + "\n" + reader.errorString().toStdString()};
  }
  QImage img = reader.read();
  if (img.isNull()) {
    return Error{"Das Bild konnte nicht geladen werden:\n" + path + "\n" +
                 reader.errorString().toStdString()};
  }
  img = img.convertToFormat(QImage::Format_RGBA8888);
  const auto [w, h] = picture_target_size(img.width(), img.height());
  if (w != img.width() || h != img.height())
    img = img.scaled(w, h, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
  QByteArray png;
  QBuffer buf(&png);
  buf.open(QIODevice::WriteOnly);
  if (!img.save(&buf, "PNG")) return Error{"Das Bild konnte nicht als PNG gespeichert werden:\n" + path};
  LoadedPicture out;
  out.png_b64 = base64_encode(std::string_view(png.constData(), static_cast<std::size_t>(png.size())));
  out.width = img.width();
  out.height = img.height();
  out.filename = QFileInfo(qstr(path)).fileName().toStdString();
  return out;
}

std::vector<std::string> border_menu_labels(const std::optional<std::string>& border) {
  std::vector<std::string> out;
  for (const BorderPreset& p : PICTURE_BORDER_PRESETS) {
    // The match is on exact text, so a colour outside the presets leaves every entry unmarked.
    const bool current = p.color ? (border && *border == *p.color) : !border.has_value();
    out.push_back((current ? "✓ " : "  ") + std::string(p.label));
  }
  return out;
}

std::optional<PictureMenuChoice> QtPictureMenu::show(const std::optional<std::string>& border, int global_x,
                                                     int global_y) {
  QMenu menu(parent_);
  const QString look = QString(
                           "QMenu { background: %1; color: white; }"
                           " QMenu::item:selected { background: %2; color: white; }")
                           .arg(CHROME.PANEL)
                           .arg(CHROME.FIELD);
  menu.setStyleSheet(look);
  // The menu reads the same in both languages.
  QMenu* sub = menu.addMenu("🎨  Rahmenfarbe");
  sub->setStyleSheet(look);
  std::optional<PictureMenuChoice> choice;
  const std::vector<std::string> labels = border_menu_labels(border);
  for (std::size_t i = 0; i < labels.size(); ++i) {
    // The labels keep the preset order, so i is also the preset's index; it is captured by value
    // because the action fires after the loop, inside exec().
    QObject::connect(sub->addAction(qstr(labels[i])), &QAction::triggered, &menu, [&choice, i] {
      choice = PictureMenuChoice{PictureMenuChoice::Kind::Preset, i};
    });
  }
  QObject::connect(menu.addAction("🎨  Eigene Farbe …"), &QAction::triggered, &menu, [&choice] {
    choice = PictureMenuChoice{PictureMenuChoice::Kind::Custom, 0};
  });
  menu.addSeparator();
  QObject::connect(menu.addAction("🗑  Bild löschen"), &QAction::triggered, &menu, [&choice] {
    choice = PictureMenuChoice{PictureMenuChoice::Kind::Delete, 0};
  });
  menu.exec(QPoint(global_x, global_y));
  return choice;
}

}  // namespace kolvera
