#pragma once
// File chooser, message boxes and status line with scripted answers, recording what the commands show.
#include <gtest/gtest.h>

#include <deque>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "model/ui_ports.h"

namespace kolvera::testing {

// Message boxes that record every box and answer questions from a script.
struct ScriptedBoxes : MessageBoxes {
  struct Shown {
    std::string kind;  // error, warning, info, yes_no or yes_no_cancel
    std::string title, text;
    // "kind|title|text", for comparing a whole box at once.
    std::string line() const { return kind + "|" + title + "|" + text; }
  };
  std::vector<Shown> shown;
  // Answers in order; once they are used up, the default answers, or a failure when `strict`.
  std::deque<bool> yes_no;
  std::deque<Answer> yes_no_cancel;
  bool yes_no_default = false;
  Answer yes_no_cancel_default = Answer::cancel;
  bool strict = false;
  const int* window_busy = nullptr;  // the window's busy depth, when given: no box may wait under it

  void error(const std::string& t, const std::string& x) override { show({"error", t, x}); }
  void warning(const std::string& t, const std::string& x) override { show({"warning", t, x}); }
  void info(const std::string& t, const std::string& x) override { show({"info", t, x}); }
  bool ask_yes_no(const std::string& t, const std::string& x) override {
    return answer({"yes_no", t, x}, yes_no, yes_no_default);
  }
  Answer ask_yes_no_cancel(const std::string& t, const std::string& x) override {
    return answer({"yes_no_cancel", t, x}, yes_no_cancel, yes_no_cancel_default);
  }

  std::vector<std::string> kinds() const {
    std::vector<std::string> out;
    for (const Shown& b : shown) out.push_back(b.kind);
    return out;
  }
  std::vector<std::string> lines() const {
    std::vector<std::string> out;
    for (const Shown& b : shown) out.push_back(b.line());
    return out;
  }
  // "kind|title" of every box, for tests that leave the texts to others.
  std::vector<std::string> titles() const {
    std::vector<std::string> out;
    for (const Shown& b : shown) out.push_back(b.kind + "|" + b.title);
    return out;
  }

 private:
  void show(Shown b) {
    if (window_busy) {
      EXPECT_EQ(*window_busy, 0) << "a box under the busy cursor: " << b.text;
    }
    shown.push_back(std::move(b));
  }
  template <class A>
  A answer(Shown b, std::deque<A>& script, A fallback) {
    shown.push_back(std::move(b));
    if (script.empty()) {
      if (strict) ADD_FAILURE() << "unexpected question: " << shown.back().text;
      return fallback;
    }
    A a = script.front();
    script.pop_front();
    return a;
  }
};

// File chooser, message boxes and status line in one, for commands that take all three.
struct ScriptedPorts : FileChooser, ScriptedBoxes, StatusLine {
  std::deque<std::optional<std::string>> save_answers;  // none left: cancelled
  std::vector<SaveFileRequest> saves;
  std::vector<std::string> errors, warnings, infos, statuses;  // infos as "title|text"
  std::vector<std::string> error_titles;
  int busy_depth = 0;  // begin_busy() calls not yet ended
  int busy_spans = 0;  // outermost begin_busy() calls

  ScriptedPorts() { window_busy = &busy_depth; }
  ScriptedPorts(const ScriptedPorts&) = delete;
  ScriptedPorts& operator=(const ScriptedPorts&) = delete;

  std::optional<std::string> open_file(const OpenFileRequest&) override {
    ADD_FAILURE() << "unexpected open dialog";
    return std::nullopt;
  }
  std::optional<std::string> save_file(const SaveFileRequest& r) override {
    saves.push_back(r);
    if (save_answers.empty()) return std::nullopt;
    auto a = save_answers.front();
    save_answers.pop_front();
    return a;
  }
  void error(const std::string& title, const std::string& text) override {
    ScriptedBoxes::error(title, text);
    error_titles.push_back(title);
    errors.push_back(text);
  }
  void warning(const std::string& title, const std::string& text) override {
    ScriptedBoxes::warning(title, text);
    warnings.push_back(text);
  }
  void info(const std::string& title, const std::string& text) override {
    ScriptedBoxes::info(title, text);
    infos.push_back(title + "|" + text);
  }
  void show_status(const std::string& text) override { statuses.push_back(text); }
  void begin_busy() override {
    if (busy_depth++ == 0) ++busy_spans;
  }
  void end_busy() override {
    EXPECT_GT(busy_depth, 0) << "busy ended twice";
    --busy_depth;
  }

  bool silent() const { return errors.empty() && warnings.empty() && infos.empty() && statuses.empty(); }
};

}  // namespace kolvera::testing
