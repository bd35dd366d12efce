#pragma once
// Shared pieces of the database layer tests: bases in a temporary folder and dialog checks.
#include "core/config/config.h"
#include "core/db/db.h"
#include "core/util/dialogs.h"
#include "tests/support/db_fixture.h"
#include "tests/support/test_env.h"

#include <gtest/gtest.h>

#include <QDir>
#include <functional>

namespace dbtest {

inline QString calcPath() { return config::basePath(Calc_Base_File); }
inline QString prodPath() { return config::basePath(Prod_Base_File); }
inline QString dishPath() { return config::basePath(Dish_Base_File); }

// Runs the action expecting exactly the given number of message boxes, answered OK; returns them.
inline std::vector<dlg::Shown> expectMessages(std::size_t count, const std::function<void()>& action) {
  dlg::testing::clear();
  for (std::size_t i = 0; i < count; ++i) dlg::testing::queueAnswer(dlg::Answer::Ok);
  action();
  std::vector<dlg::Shown> shown = dlg::testing::shown();
  EXPECT_EQ(shown.size(), count);
  EXPECT_EQ(dlg::testing::pendingAnswers(), 0u);
  dlg::testing::clear();
  return shown;
}

// One layer message (OK, no icon, the application's title); returns its text.
inline QString expectLayerMessage(const std::function<void()>& action) {
  const auto shown = expectMessages(1, action);
  if (shown.empty()) return {};
  EXPECT_EQ(shown[0].buttons, dlg::Buttons::Ok);
  EXPECT_EQ(shown[0].icon, dlg::Icon::None);
  EXPECT_EQ(shown[0].title, QString::fromUtf8(dlg::kAppTitle));
  return shown[0].text;
}

using db_fixture::columnNames;

// Bases from the schema plus the test's own rows; the three connections as start-up opens them.
class Bases : public ::testing::Test {
 protected:
  void SetUp() override {
    DB_Reset();
    dir_ = testing_env::tempDir();
  }
  void TearDown() override { DB_Reset(); }
  void make(const QString& calc = {}, const QString& prod = {}, const QString& dish = {}) {
    db_fixture::makeBases(dir_, calc, prod, dish);
  }
  void connect() { db_fixture::connectAll(); }
  QString dir_;
};

}  // namespace dbtest
