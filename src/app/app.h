#pragma once
// The program's one main window: owns the project, the editor state and the chrome around the canvas.
// Each operation delegates to the unit of its layer; this class wires them together.
#include <memory>
#include <string>
#include <string_view>

#include <QMainWindow>

#include "app/commands.h"

class QLabel;
class QMenu;
class QFrame;
class QTimer;

namespace kolvera {

class App : public QMainWindow {
  Q_OBJECT

 public:
  explicit App(QWidget* parent = nullptr);
  ~App() override;

  // Shows a message on the status line until the next one.
  void status(const std::string& msg);
  std::string status_text() const;

  // Runs a command by its operation name; errors end in the command's error box, never leave the handler.
  void run(std::string_view op);
  CommandTable& commands() { return commands_; }

  QMenu* recent_menu() const { return recent_menu_; }
  QString icon_path() const { return icon_path_; }

  // The close guard; true when the window may close. Quit and the close button both go through it.
  bool confirm_close();

 protected:
  void closeEvent(QCloseEvent* e) override;

 private:
  void apply_chrome_style();
  void build_menu();
  void build_body();
  void build_statusbar();
  void register_commands();
  void not_available(std::string_view op);

  CommandTable commands_;
  QString icon_path_;
  QMenu* recent_menu_ = nullptr;
  QLabel* status_label_ = nullptr;
  QWidget* body_ = nullptr;
  QWidget* canvas_ = nullptr;
  QFrame* right_ = nullptr;
  QFrame* kunden_frame_ = nullptr;
  QFrame* info_panel_ = nullptr;
  bool closing_ = false;
};

}  // namespace kolvera
