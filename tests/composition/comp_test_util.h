#pragma once
// Small helpers for the composition tests: recipe rows built in memory, error reports read back.
#include "composition/composition.h"
#include "core/util/dialogs.h"

#include <gtest/gtest.h>

#include <QString>
#include <QStringList>

namespace comp_test {

// Appends a row to a slot and returns its record.
inline clsProds& addRow(colBludo& slot, const QString& kod, const QString& parent) {
  clsProds& r = *slot.Add(QString())->clsProds();
  r.Kod = Variant(kod);
  r.ID_Prod = parent;
  return r;
}

// The text Show_Err puts into its box.
inline QString errText(const QString& message, const QString& module, const QString& procedure) {
  return message + "\r" + module + "\r" + procedure + "\r" + QStringLiteral("Код: 0");
}

// Queues n answers for the error reports a call is expected to show.
inline void expectReports(int n) {
  for (int k = 0; k < n; ++k) dlg::testing::queueAnswer(dlg::Answer::Ok);
}

// The texts of every box shown so far.
inline QStringList shownTexts() {
  QStringList texts;
  for (const auto& s : dlg::testing::shown()) texts << s.text;
  return texts;
}

}  // namespace comp_test
