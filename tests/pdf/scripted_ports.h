/*
 * Answers dialogs and records messages in one object, so a test can run a command without windows
 * and then look at what the user would have been shown. Save answers are queued beforehand and
 * taken from the front; messages are appended in the order they appear. The busy depth links the
 * parts: error, warning and info expect it to be zero.
 */
#pragma once
// File chooser, message boxes and status line with scripted answers, recording what the commands show.
#include <gtest/gtest.h>

#include <deque>
#include <optional>
#include <string>
#include <vector>

#include "model/ui_ports.h"

namespace kolvera::testing {

struct ScriptedPorts : FileChooser, MessageBoxes, StatusLine {
  std::deque<std::optional<std::string>> save_answers;  // none left: cancelled
  std::vector<SaveFileRequest> saves;
  std::vector<std::string> errors, warnings, infos, statuses;
  std::vector<std::string> error_titles;
  int busy_depth = 0;  // begin_busy() calls not yet ended
  int busy_spans = 0;  // outermost begin_busy() calls

  std::optional<std::string> open_file(const OpenFileRequest&) override {
    ADD_FAILURE() << "unexpected open dialog";
    return std::nullopt;
  }
  std::optional<std::string> save_file(const SaveFileRequest& r) override {
    // Recorded before the queue is looked at, so a cancelled dialog counts too. A queued nullopt
    // cancels one dialog and leaves later answers in line.
    saves.push_back(r);
    if (save_answers.empty()) return std::nullopt;
    auto a = save_answers.front();
    save_answers.pop_front();
    return a;
  }
  void error(const std::string& title, const std::string& text) override {
    EXPECT_EQ(busy_depth, 0) << "a box under the busy cursor: " << text;
    error_titles.push_back(title);
    errors.push_back(text);
  }
  void warning(const std::string&, const std::string& text) override {
    EXPECT_EQ(busy_depth, 0) << "a box under the busy cursor: " << text;
    warnings.push_back(text);
  }
  void info(const std::string& title, const std::string& text) override {
    EXPECT_EQ(busy_depth, 0) << "a box under the busy cursor: " << text;
    infos.push_back(title + "|" + text);
  }
  bool ask_yes_no(const std::string&, const std::string&) override { return false; }
  Answer ask_yes_no_cancel(const std::string&, const std::string&) override { return Answer::cancel; }
  void show_status(const std::string& text) override { statuses.push_back(text); }
  void begin_busy() override {
    // Only the step from 0 to 1 opens a span: two nested begins make one, two separate pairs make
    // two.
    if (busy_depth++ == 0) ++busy_spans;
  }
  void end_busy() override {
    EXPECT_GT(busy_depth, 0) << "busy ended twice";
    --busy_depth;
  }

  bool silent() const { return errors.empty() && warnings.empty() && infos.empty() && statuses.empty(); }
};

}  // namespace kolvera::testing
