#pragma once
// The side panel at the right edge of the window, 300 pixels wide: the project box with the customer data
// and its edit button "✏", and below it the properties panel with the text on the selection, its edit and
// delete buttons and the legends of the cable types and device states. Every text from the project is
// shown as plain text.
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include <QFrame>

#include "app/properties_text.h"
#include "model/document.h"

class QPushButton;
class QTextEdit;
class QVBoxLayout;

namespace kolvera {

// One row of the project box: the fixed caption (without its colon) and the field's text.
struct ProjectRow {
  std::string_view caption;
  std::string value;
  bool operator==(const ProjectRow&) const = default;
};
// The non-empty fields in the box's order: Firma, Ersteller, Kunde, AP, Adresse, Tel., E-Mail, Rev., Info.
std::vector<ProjectRow> project_box_rows(const Project& p);

// The device states of the status legend with their colours, in legend order.
struct StatusLegendRow {
  std::string_view color;
  std::string_view name;
};
std::span<const StatusLegendRow> status_legend();

using PanelCommandFn = std::function<void(const std::string& op)>;

// The project box. "✏" runs "edit_project".
class ProjectBox : public QFrame {
  Q_OBJECT
 public:
  explicit ProjectBox(PanelCommandFn run, QWidget* parent = nullptr);
  // Replaces the whole content with the rows of `p`, or the no-data label when every field is empty.
  void rebuild(const Project& p);
  QPushButton* edit_button() const { return edit_btn_; }
  // The (caption with colon, value) pairs shown; empty while the no-data label is shown.
  std::vector<std::pair<std::string, std::string>> shown_rows() const;
  // The no-data label's text while it is shown, else "".
  std::string no_data_text() const;

 private:
  PanelCommandFn run_;
  QVBoxLayout* layout_ = nullptr;
  QWidget* content_ = nullptr;
  QPushButton* edit_btn_ = nullptr;
};

// The properties panel. Its buttons run "edit_selected" and "delete_selected".
class PropertiesPanel : public QFrame {
  Q_OBJECT
 public:
  explicit PropertiesPanel(PanelCommandFn run, QWidget* parent = nullptr);
  // Describes the selected device, else the selected cable, else nothing; enables the two buttons only
  // when something is described. Ids are resolved in `doc` now.
  void update_info(const Document& doc, std::optional<std::int64_t> node_id,
                   std::optional<std::int64_t> conn_id);
  // Shows the runs, each as plain text in its tag's look.
  void show_runs(const std::vector<InfoRun>& runs, bool buttons_enabled);

  QTextEdit* info_text() const { return info_text_; }
  QPushButton* edit_btn() const { return edit_btn_; }
  QPushButton* del_btn() const { return del_btn_; }

 private:
  PanelCommandFn run_;
  QTextEdit* info_text_ = nullptr;
  QPushButton* edit_btn_ = nullptr;
  QPushButton* del_btn_ = nullptr;
};

// The whole column: the project box above the properties panel.
class SidePanel : public QFrame {
  Q_OBJECT
 public:
  explicit SidePanel(PanelCommandFn run, QWidget* parent = nullptr);
  ProjectBox* kunden_frame() const { return kunden_; }
  PropertiesPanel* info_panel() const { return info_; }
  void build_kunden_box(const Project& p) { kunden_->rebuild(p); }
  void update_info(const Document& doc, std::optional<std::int64_t> node_id,
                   std::optional<std::int64_t> conn_id) {
    info_->update_info(doc, node_id, conn_id);
  }

 private:
  ProjectBox* kunden_ = nullptr;
  PropertiesPanel* info_ = nullptr;
};

}  // namespace kolvera
