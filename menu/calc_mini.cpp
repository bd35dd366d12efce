/*
 * Builds the base and dish nodes of a tree and turns the product lines of a dish into the rows of
 * a costing card. Base nodes come first: the dish step finds its base by key and takes the table
 * name stored in that node. The costing gets its settings as one value, read beforehand, so its
 * rows depend on nothing but the lines and that value.
 */
#include "menu/calc_mini.h"

#include "core/config/settings_store.h"
#include "core/model/data_classes.h"
#include "core/pricing/pricing.h"
#include "core/util/error.h"
#include "core/util/helpers.h"
#include "core/util/numtext.h"
#include "menu/node_keys.h"
#include "menu/recipe_tree.h"

#include <QTreeWidget>
#include <cmath>

namespace {
constexpr int kCalc = 15;

std::optional<int32_t> wholeNumber(const QString& text) {
  const auto number = rus::toDouble(text.trimmed());
  if (!number) return std::nullopt;
  try {
    // The conversion throws for a number it cannot hold, and such a setting is then treated like
    // one that is no number.
    return rus::toInt32(*number);
  } catch (const VtError&) {
    return std::nullopt;
  }
}

QTreeWidgetItem* findTopLevel(QTreeWidget* tree, const QString& key) {
  for (int i = 0; i < tree->topLevelItemCount(); ++i)
    if (Node_Key(tree->topLevelItem(i)) == key) return tree->topLevelItem(i);
  return nullptr;
}

// A quotient that is a number to show, or empty.
Variant shown(double value) { return std::isfinite(value) ? Variant(value) : Variant(); }
}  // namespace

void trShowBases(QTreeWidget* tree) {
  if (!tree) return;
  const auto bases = Read_Recipe_Bases();
  tree->setSelectionMode(QAbstractItemView::SingleSelection);
  // Cleared before the result is tested, so a failed read leaves an empty tree rather than nodes
  // of an earlier read.
  tree->clear();
  if (!bases) return;
  QList<QTreeWidgetItem*> nodes;
  int32_t i = 0;
  for (const Recipe_Base& base : *bases) {
    auto* node = new QTreeWidgetItem();
    node->setText(0, base.name);
    Set_Node_Key(node, QStringLiteral("lst") + QString::number(++i));
    node->setData(0, kBaseTableRole, base.table);
    nodes.append(node);
  }
  tree->addTopLevelItems(nodes);
  if (tree->topLevelItemCount() > 0) tree->setCurrentItem(tree->topLevelItem(0));
}

void trShowDishes(QTreeWidget* tree, const QString& baseKey) {
  if (!tree) return;
  QTreeWidgetItem* base = findTopLevel(tree, baseKey);
  if (!base || base->childCount() > 0) return;
  try {
    // The base's position goes into the keys of its dishes: dish 12 of base lst3 gets bld followed
    // by Fmt4(3) and Fmt4(12).
    const int16_t i = Key_Last_Num(baseKey);
    const QString named = base->data(0, kBaseTableRole).toString();
    // A table name from the catalogue is used only when the file holds that table (in its own spelling).
    const QString table = Recipe_Table_Name(named);
    if (table.isEmpty())
      throw VtError(QStringLiteral("В базе рецептур нет таблицы «") + named + QStringLiteral("»"));
    const auto dishes = Read_Dish_Headers(table);
    if (!dishes) return;  // the layer has reported the failed query
    int32_t j = 0;
    for (const Dish_Header& dish : *dishes) {
      ++j;
      // A header row without a name cannot be costed; its position still counts.
      if (!dish.named) continue;
      auto* node = new QTreeWidgetItem(base);
      node->setText(0, Dish_Node_Text(dish));
      Set_Node_Key(node, QStringLiteral("bld") + Fmt4(i) + Fmt4(j));
    }
  } catch (const VtError& e) {
    Show_Err(QStringLiteral("Ошибка формирования списка рецептур!\r") + e.description(), QStringLiteral("mDishes"),
             QStringLiteral("trShowDishes"), e.code());
  }
}

Calc_Mini_Settings Calc_Mini_Read_Settings() {
  Calc_Mini_Settings s;
  const QString koef = Reg_Read(kCalc, QStringLiteral("dKoefPrice"), QStringLiteral("1"));
  // An empty setting counts as 1, but text that is no whole number leaves k unset, which later
  // empties the norm and price cells.
  s.k = koef.isEmpty() ? std::optional<int32_t>(1) : wholeNumber(koef);
  const QString recalc = Reg_Read(kCalc, QStringLiteral("bReCalcPrice"), QStringLiteral("0"));
  const QString unitCode = Reg_Read(kCalc, QStringLiteral("lCodeReCalc"), QStringLiteral("0"));
  if (recalc != QLatin1String("0") && unitCode != QLatin1String("0")) {
    // A unit the table does not hold has the factor 1: prices stay as they are.
    if (const auto id = wholeNumber(unitCode)) s.unitKoef = Koef_EdI(*id);
  }
  s.vatPercent = pricing::vatPercent();
  s.vat = pricing::vatOn() && s.vatPercent != 0;
  s.summ100bl = Reg_Read(kCalc, QStringLiteral("summ100bl"), QStringLiteral("Общая стоимость сырьевого набора на 100 блюд"));
  s.sale1bl = Reg_Read(kCalc, QStringLiteral("sale1bl"), QStringLiteral("Продажная цена одного блюда"));
  s.outLabel = Reg_Read(kCalc, QStringLiteral("out"), QStringLiteral("Выход в готовом виде"));
  return s;
}

std::vector<Calc_Mini_Row> Calc_Mini_Rows(const colBludo& lines, const Calc_Mini_Settings& settings) {
  std::vector<Calc_Mini_Row> rows;
  // Unset and 0 are treated alike, since k divides the norm.
  const bool kUsable = settings.k && *settings.k != 0;
  const double k = kUsable ? *settings.k : 0;
  double S = 0;
  int32_t i = 0;
  for (const auto& holder : lines) {
    const auto line = holder->clsProds();
    Calc_Mini_Row row;
    row.number = QString::number(++i);
    row.name = line->FullName;
    if (kUsable) {
      // With gross 50, cost 10 and k 1000 the norm is 50 * 100 / 1000 = 5 and the price 10 / 50 *
      // 1000 = 200; a unit Koef of 2 makes that price 100.
      row.norm = shown(line->Brutto * 100 / k);
      if (line->Brutto != 0) {
        const double price = line->En / line->Brutto * k;
        if (!settings.unitKoef)
          row.price = shown(price);
        else if (*settings.unitKoef != 0)
          row.price = shown(price / *settings.unitKoef);
      }
    }
    row.sum = shown(line->En * 100);
    // S is the raw cost of one portion, whereas the sum cell above is for 100.
    S += line->En;
    rows.push_back(row);
  }
  // Appends a total row at the end, so the order of the calls below is the order on the card; norm
  // and price stay empty.
  auto total = [&rows](const QString& label, Variant value) {
    Calc_Mini_Row row;
    row.name = label;
    row.sum = std::move(value);
    row.total = true;
    rows.push_back(row);
  };
  total(settings.summ100bl, shown(100 * S));
  // A preliminary costing carries no dish markup: one portion sells at its raw cost.
  total(settings.sale1bl, shown(S));
  // A raw cost of 50 with VAT at 20 percent gives 50 * 120 / 100 = 60.
  if (settings.vat) total(QStringLiteral("Цена с НДС"), shown(S * (settings.vatPercent + 100) / 100));
  // Item counts from 1, and the count is tested first so that a dish without lines gets an empty
  // output cell.
  const auto first = lines.Count() > 0 ? lines.Item(1)->clsProds() : nullptr;
  total(settings.outLabel, Variant(first ? first->out : QString()));
  return rows;
}
