#pragma once
// Bases for the product window, and the window itself for its tests: seven products whose codes
// are not their positions, two suppliers, two units, supplier and markup rows, and a recipe base
// with one dish.
#include "refdata/frm_prod_new.h"

#include <gtest/gtest.h>

#include <QList>
#include <QSize>
#include <QString>
#include <QStringList>
#include <memory>

namespace prod_fixture {

// Codes in record order: 11 Молоко коровье, 12 Говядина молодая, 15 Картофель (seasonal),
// 20 Капуста белокочанная, 21 Сметана, 30 (no full name), 31 Кефир. Product 31 has a supplier row
// and a markup row; 30 has none; the others one supplier row each.
void makeBases(const QString& extraCalcSql = {}, const QString& extraProdSql = {});
// The same bases with an empty product table.
void makeEmptyBases();

// Rows of a query on the product base or the costing base, each value as text ("" for Null).
QList<QStringList> prodRows(const QString& sql);
QList<QStringList> calcRows(const QString& sql);

// A product window of its own; after each test it goes, with the popup chooser and the bases.
class Window_Test : public ::testing::Test {
 protected:
  void TearDown() override;
  // A new window, shown (its stored placement first), then given that size and made active.
  frmProdNew& show(const QSize& size);
  std::unique_ptr<frmProdNew> window;
};

}  // namespace prod_fixture
