#include "menu/price_correct.h"

#include "core/config/config.h"
#include "core/db/db.h"
#include "core/model/menu_model.h"
#include "core/pricing/pricing.h"
#include "core/util/dialogs.h"
#include "core/util/entry_limits.h"
#include "core/util/error.h"
#include "core/util/helpers.h"
#include "core/util/numtext.h"
#include "menu/frm_menu.h"
#include "menu/node_keys.h"

#include <QTreeWidget>

#include <algorithm>
#include <cmath>

namespace {

const QString kCR = QStringLiteral("\r");
const QString kZeroGross = QStringLiteral("Масса брутто продукта равна 0: цену за единицу определить нельзя");
constexpr int kDivisionByZero = 11;
constexpr int kOverflow = 6;

// A divisor that data or the user made 0 stops the correction before anything is asked or written.
double divisor(double value, const QString& why) {
  if (value == 0) throw VtError(why, kDivisionByZero);
  return value;
}

double checkedNumber(double value) {
  if (!std::isfinite(value)) throw VtError(QStringLiteral("Переполнение: результат не является числом"), kOverflow);
  return value;
}

void report(const QString& message) { Show_Err(message, QString(), QString(), 0); }

// The tree rebuilt from the model, with the node the user worked on selected again.
void rebuildAndSelect(frmMenu& w, const QString& key) {
  w.Generate_Tree_Menu();
  if (QTreeWidgetItem* node = Find_Node(w.trvMenu, key)) w.trvMenu->setCurrentItem(node);
  w.trvMenu->setFocus();
}

void correctProduct(frmMenu& w, QTreeWidgetItem* node) {
  using namespace price_correct;
  QTreeWidgetItem* dishNode = node->parent();
  if (!dishNode) return;
  const QString key = Node_Key(node);
  const int32_t k = Key_Last_Num(Node_Key(dishNode));
  const int32_t n = Key_Last_Num(key);
  const auto line = w.model().Dish_Instances(k)->Item(n)->clsProds();
  const int32_t kod = line->Kod.toInt32();
  const double cost = line->En;
  const double gross = line->Brutto;
  divisor(gross, kZeroGross);

  const int32_t salePoint = w.Selected_Sale_Point();
  if (salePoint < 0) return;  // the box has said why

  const auto row = Find_Supplier_Price(kod);
  if (!row) {
    report(QStringLiteral("Продукт не найден в базе цен!"));
    return;
  }
  const double P0 = Offered_Unit_Price(cost, gross, row->Koef, row->Price);

  const auto answer = dlg::input(QStringLiteral("Введите новую цену за ") + row->Pref,
                                 QStringLiteral("Корректировка цены в меню"), rus::fromDouble(P0));
  // A typed or pasted "." is the decimal comma.
  const auto typed = answer ? rus::toDouble(*answer, true) : std::nullopt;
  if (!typed) {
    report(QStringLiteral("Необходимо указать число!"));
    return;
  }
  const double x = *typed;
  if (x == 0) {
    report(QStringLiteral("Не допускается значения 0"));
    return;
  }
  if (const auto why = limits::priceError(x)) {
    report(*why);
    return;
  }
  if (x == P0) {
    report(QStringLiteral("Значение не изменено!"));
    return;
  }

  // Worked out before the write, so a cost that cannot be a number stops it.
  const auto costs = Recost_Product_Lines(w.model(), kod, P0, x, row->Koef);
  Store_Product_Price(kod, salePoint, *row, P0, x, QDate::currentDate());
  for (const auto& c : costs) c.line->En = c.En;
  rebuildAndSelect(w, key);
}

void correctDish(frmMenu& w, QTreeWidgetItem* node) {
  QTreeWidgetItem* section = node->parent();
  QTreeWidgetItem* variantNode = section ? section->parent() : nullptr;
  if (!variantNode) return;
  const QString dishKey = Node_Key(node);
  const int32_t v = FIndex(Node_Key(variantNode));
  const int32_t k = SIndex(dishKey);
  const int32_t pos = w.model().Find_Entry(v, k);
  if (pos < 1) {
    report(QStringLiteral("Рецептура не обнаружена в массиве!"));
    return;
  }
  const auto entry = w.model().Ration(v)->Item(pos)->clsProds();

  // The new markup is measured against the price without markup, so the typed price is reached.
  const double base = Get_Price_Bludo(w.model(), k, 0);
  if (base == 0) {
    report(QStringLiteral("Стоимость блюда равна 0: наценку рассчитать невозможно!"));
    return;
  }
  const double current = Get_Price_Bludo(w.model(), k, entry->SV);
  const auto answer = dlg::input(QStringLiteral("Введите стоимость готового изделия:"),
                                 QStringLiteral("Корректировка цены"), rus::format(current, QStringLiteral("0.00")));
  if (!answer || answer->isEmpty()) return;
  const auto typed = rus::toDouble(*answer, true);
  if (!typed) {
    report(QStringLiteral("Цена может быть указана только числом!"));
    return;
  }
  if (const auto why = limits::priceError(*typed)) {
    report(*why);
    return;
  }
  const double markup = price_correct::Markup_For_Sale_Price(*typed, base).value();  // base is not 0 here
  if (const auto why = limits::markupError(markup)) {
    report(*why);
    return;
  }
  entry->SV = markup;
  rebuildAndSelect(w, dishKey);
}

}  // namespace

void Price_Prod_Correct(frmMenu& window) {
  QTreeWidgetItem* node = window.trvMenu->currentItem();
  if (!isPro(node)) return;
  try {
    correctProduct(window, node);
  } catch (const price_correct::Query_Failed&) {
    // Shown by the database layer; nothing was written.
  } catch (const std::exception& e) {
    const auto* vt = dynamic_cast<const VtError*>(&e);
    Show_Err(QStringLiteral("Ошибка выполнения функции:") + kCR + errorText(e), QStringLiteral("frmMenu"),
             QStringLiteral("Price_Prod_Correct"), vt ? vt->code() : 0);
  }
}

void CorPrice(frmMenu& window) {
  QTreeWidgetItem* node = window.trvMenu->currentItem();
  if (!node || !isBl(node)) return;
  correctDish(window, node);
}

namespace price_correct {

namespace {
// A stored value as a number; Null and text that is not a number count as empty.
std::optional<double> numberOf(const Variant& value) {
  if (value.isNumber()) return value.numberRef();
  if (value.isText()) return rus::toDouble(value.textRef(), true);
  return std::nullopt;
}

void query(const QString& sql, const std::vector<Variant>& params) {
  if (!DB_Query(sql, params)) throw Query_Failed{};
}
}  // namespace

std::optional<Supplier_Price> Find_Supplier_Price(int32_t kod) {
  DB_Select(QString::fromLatin1(Conn_Calc));
  query(QStringLiteral("SELECT P.ID AS ID, P.Price AS Price, P.EdI AS EdI, U.Pref AS Pref, U.Koef AS Koef FROM ") +
            DB_Ident(Price_Table) + QStringLiteral(" AS P, ") + DB_Ident(Client_Table) + QStringLiteral(" AS C, ") +
            DB_Ident(EDI_Table) +
            QStringLiteral(" AS U WHERE P.KodProd = ? AND C.ID = P.ID_Sel AND U.ID = P.EdI ORDER BY P.ID"),
        {Variant(kod)});
  if (DB_Count() < 1) return std::nullopt;
  DB_MoveFirst();
  Supplier_Price row;
  row.ID = DB_Field(QStringLiteral("ID")).toInt32();
  row.Price = numberOf(DB_Field(QStringLiteral("Price"))).value_or(0);
  row.EdI = DB_Field(QStringLiteral("EdI"));
  row.Pref = DB_Field(QStringLiteral("Pref")).toText();
  row.Koef = numberOf(DB_Field(QStringLiteral("Koef"))).value_or(1);
  return row;
}

double Line_Unit_Price(double cost, double gross, double koef) {
  divisor(gross, kZeroGross);
  divisor(koef, QStringLiteral("Коэффициент единицы измерения равен 0: цену за единицу определить нельзя"));
  // Times the reciprocal: 1 / 0.001 is exactly 1000, so a line priced per 1000 mass units gives
  // cost / gross * 1000 to the last bit, and a line at the supplier's own price meets it exactly.
  return checkedNumber(cost / gross * (1 / koef));
}

double Offered_Unit_Price(double cost, double gross, double koef, double m) {
  const double P0 = Line_Unit_Price(cost, gross, koef);
  // The line's cost went through a product and a division: a line at the supplier's own price
  // comes back a few units in the last place away from it.
  if (std::fabs(P0 - m) <= 1e-9 * std::max(std::fabs(P0), std::fabs(m))) return m;
  return P0;
}

std::vector<Line_Cost> Recost_Product_Lines(const Menu_Model& menu, int32_t kod, double P0, double x, double koef) {
  std::vector<Line_Cost> costs;
  for (int32_t k = 1; k <= menu.Instance_Count(); ++k) {
    const colBludo& read = *menu.Read_Instance(k);
    const auto isProduct = [kod](const std::shared_ptr<clsBludo>& line) {
      const auto code = numberOf(line->Record().Kod);
      return code && *code == kod;
    };
    // Only the instances with the product are taken for writing, so the others stay as shown.
    if (std::none_of(read.begin(), read.end(), isProduct)) continue;
    const auto lines = menu.Dish_Instances(k);
    for (const auto& item : *lines) {
      if (!isProduct(item)) continue;
      auto line = item->clsProds();
      const double En = (P0 == 0 || line->En == 0) ? line->Brutto * x * koef : line->En * x / P0;
      costs.push_back({line, checkedNumber(En)});
    }
  }
  return costs;
}

Price_Write Store_Product_Price(int32_t kod, int32_t salePoint, const Supplier_Price& row, double P0, double x,
                                const QDate& today) {
  DB_Select(QString::fromLatin1(Conn_Calc));
  const QString table = DB_Ident(Price_Table);
  query(QStringLiteral("SELECT * FROM ") + table + QStringLiteral(" WHERE  ID_Real = ? AND KodProd = ? ORDER BY ID"),
        {Variant(salePoint), Variant(kod)});
  Price_Write written = Price_Write::Markup_Row_Added;
  if (DB_Count() > 0) {
    written = Price_Write::Markup_Row_Edited;
  } else if (P0 == row.Price) {
    // The line is costed at the supplier's own price (Offered_Unit_Price took it as such), so
    // that price is replaced.
    query(QStringLiteral("SELECT * FROM ") + table + QStringLiteral(" WHERE ID = ?"), {Variant(row.ID)});
    if (DB_Count() < 1) throw VtError(QStringLiteral("Строка цены поставщика не найдена в базе цен"));
    DB_MoveFirst();
    DB_Edit();
    DB_Set_Field(QStringLiteral("Price"), Variant(x));
    DB_Update();
    return Price_Write::Supplier_Row_Overwritten;
  }

  const double m = divisor(row.Price, QStringLiteral("Цена поставщика равна 0: наценку определить нельзя"));
  const double nac = checkedNumber(x / m * 100 - 100);
  // The markup-row query above is the record set the new row is added to.
  if (written == Price_Write::Markup_Row_Edited) {
    DB_MoveFirst();
    DB_Edit();
  } else {
    DB_AddNew();
  }
  DB_Set_Field(QStringLiteral("KodProd"), Variant(kod));
  DB_Set_Field(QStringLiteral("ID_Real"), Variant(salePoint));
  DB_Set_Field(QStringLiteral("EdI"), row.EdI);
  DB_Set_Field(QStringLiteral("Nac"), Variant(nac));
  DB_Set_Field(QStringLiteral("Date"), Variant(rus::dateText(today)));
  DB_Update();
  return written;
}

std::optional<double> Markup_For_Sale_Price(double price, double base) {
  if (base == 0) return std::nullopt;
  return checkedNumber(price / base * 100 - 100);
}

}  // namespace price_correct
