#include "menu/export_menu.h"

#include "core/config/config.h"
#include "core/config/settings_store.h"
#include "core/model/menu_model.h"
#include "core/pricing/pricing.h"
#include "core/util/app_state.h"
#include "core/util/error.h"
#include "core/util/helpers.h"
#include "core/util/numtext.h"
#include "core/workbook/cell_ref.h"
#include "core/workbook/workbook.h"
#include "menu/export_card.h"
#include "menu/node_keys.h"

#include <QFileInfo>
#include <QRegularExpression>
#include <QTreeWidget>
#include <algorithm>
#include <cmath>
#include <vector>

namespace {

constexpr int kCalc = 15;
const QString kModule = QStringLiteral("frmMenu");
int skippedSteps = 0;

// One step of the export; a failing step is skipped and the export goes on.
template <typename F>
void step(F&& f) {
  try {
    f();
  } catch (const std::exception&) {
    ++skippedSteps;
  }
}

// A setting read as a whole number; a text that is no number counts as 0 (the step that would
// convert it is skipped and leaves the flag off).
int wholeFlag(const char* key, const char* defaultValue) {
  const auto v = rus::toDouble(Reg_Read(kCalc, QString::fromUtf8(key), QString::fromUtf8(defaultValue)));
  if (!v || std::fabs(*v) > 2147483647.0) return 0;
  return rus::toInt32(*v);
}

// The recipe base of a dish: the base name on the first line of its instance.
QString baseOf(const Menu_Model& menu, const clsProds& entry) {
  const colBludo* lines = menu.Read_Instance(export_card::instanceOf(entry));
  if (!lines || lines->Count() == 0) return QString();
  return lines->Item(1)->clsProds()->ID;
}

struct Group {
  QString name;
  int count = 0;
};

// The bases in the order of their first dish, each with its number of dishes.
std::vector<Group> groupList(const std::vector<QString>& bases) {
  std::vector<Group> groups;
  for (const QString& base : bases) {
    const auto g = std::find_if(groups.begin(), groups.end(), [&](const Group& x) { return x.name == base; });
    if (g != groups.end())
      ++g->count;
    else
      groups.push_back({base, 1});
  }
  return groups;
}

void report(const QString& text) { Show_Err(text, kModule, QStringLiteral("Preview_Menu"), 0); }

// A layout that points outside the sheet would save menus without their rows or prices.
void checkLayout() {
  using workbook::detail::kMaxColumns;
  using workbook::detail::kMaxRows;
  const Menu_Layout_t& l = Menu_Layout;
  const std::pair<const char*, int> rows[] = {{"ПерваяСтрока", l.ПерваяСтрока}};
  const std::pair<const char*, int> columns[] = {
      {"ПерваяКолонка", l.ПерваяКолонка}, {"КолонкаИмя", l.КолонкаИмя}, {"КолонкаВыход", l.КолонкаВыход},
      {"КолонкаЦена", l.КолонкаЦена}};
  for (const auto& [key, value] : rows)
    if (value < 1 || value > kMaxRows) throw export_card::badSetting(QString::fromUtf8(key), QString::number(value));
  for (const auto& [key, value] : columns)
    if (value < 1 || value > kMaxColumns)
      throw export_card::badSetting(QString::fromUtf8(key), QString::number(value));
}

void writeVariant(workbook::Workbook& wb, Menu_Model& menu, int32_t v, const QDate& date, bool showHs,
                  bool showGroups, const QString& priceFormat) {
  const Menu_Layout_t& layout = Menu_Layout;
  int row = layout.ПерваяСтрока;
  step([&] { wb.cell(QStringLiteral("a5")).setText(rus::dateText(date)); });

  std::vector<std::shared_ptr<clsProds>> dishes;
  for (const auto& holder : menu.Read_Ration(v)) dishes.push_back(holder->clsProds());
  std::vector<QString> bases;
  for (const auto& d : dishes) bases.push_back(baseOf(menu, *d));
  const std::vector<Group> groups = groupList(bases);

  for (const Group& g : groups) {
    if (showGroups) {
      step([&] {
        workbook::Cell c = wb.cell(row, layout.КолонкаИмя);
        c.setText(g.name);
        c.setBold(layout.ВыделятьЖГруппы);
      });
      ++row;
    }
    for (size_t j = 1; j <= dishes.size(); ++j) {
      if (bases[j - 1] != g.name) continue;
      const clsProds& dish = *dishes[j - 1];
      step([&] {
        wb.cell(row, layout.ПерваяКолонка)
            .setFormula(QStringLiteral("=\"%1/%2\"").arg(g.count).arg(static_cast<qulonglong>(j)));
      });
      step([&] { wb.cell(row, layout.КолонкаИмя).setText(dish.FullName); });
      step([&] { wb.cell(row, layout.КолонкаВыход).setText(dish.out); });
      step([&] {
        const double price = Get_Price_Bludo(menu, export_card::instanceOf(dish), dish.SV);
        const auto rub = rus::toDouble(Reg_Read(kCalc, QStringLiteral("bShowRUB"), QStringLiteral("0")));
        const QString text = rub && *rub == 1 ? Money_Text(price, true) : export_menu::priceText(price, priceFormat);
        wb.cell(row, layout.КолонкаЦена).setText(text);
      });
      ++row;
      const QString summary = dish.Kod.toText();
      if (showHs && !summary.isEmpty()) {
        step([&] {
          workbook::Cell c = wb.cell(row, layout.КолонкаИмя);
          c.setText(summary);
          c.growFontSize(-2);
          c.setItalic(true);
        });
        ++row;
      }
    }
  }
}

}  // namespace

namespace export_menu {

QString priceText(double price, const QString& format) {
  if (!std::isfinite(price)) return QString();
  try {
    return rus::format(price, format);
  } catch (const VtError&) {
    // A richer format ("#,##0.00 р."): keep its count of decimals.
    const QRegularExpressionMatch m = QRegularExpression(QStringLiteral("\\.([0#]+)")).match(format);
    const int decimals = m.hasMatch() ? static_cast<int>(m.capturedLength(1)) : 0;
    return rus::format(price, decimals ? QStringLiteral("0.") + QString(decimals, u'0') : QStringLiteral("0"));
  }
}

int lastSkippedSteps() { return skippedSteps; }

}  // namespace export_menu

void Preview_Menu(Menu_Model& menu, const QTreeWidget* trvMenu, const QDate& date, const QString& sKeyMenu) {
  try {
    WaitCursor wait;
    skippedSteps = 0;
    const bool showHs = wholeFlag("bShowHSMenu", "0") != 0;
    const bool showGroups = wholeFlag("bShowGroupMenu", "1") != 0;
    const QString priceFormat = Reg_Read(kCalc, QStringLiteral("RoundPriceMenu"), QStringLiteral("0.00"));
    try {
      checkLayout();
      Start_Excel();
    } catch (const std::exception& e) {
      report(errorText(e));
      return;
    }
    const QString path = config::templatePath(QStringLiteral("menucalc.xltx"));
    for (int32_t v = 1; v <= menu.Variant_Count(); ++v) {
      const QString key = QStringLiteral("mmn") + Fmt4(static_cast<int32_t>(v));
      if (!sKeyMenu.isEmpty() && sKeyMenu != key) continue;
      if (trvMenu) {
        const QTreeWidgetItem* node = Find_Node(trvMenu, key);
        if (!node || node->childCount() == 0) continue;
      }
      if (menu.Read_Ration(v).Count() == 0) continue;
      if (!QFileInfo(path).isFile()) {
        report(QStringLiteral("Нет шаблона меню"));
        break;
      }
      workbook::Workbook* wb = nullptr;
      try {
        wb = &Excel_App->Open(path);
      } catch (const std::exception& e) {
        report(QStringLiteral("Нет шаблона меню\r") + errorText(e));
        break;
      }
      writeVariant(*wb, menu, v, date, showHs, showGroups, priceFormat);
      step([&] { wb->setDocumentName(QStringLiteral("Меню"), menu.Variant_Name(v)); });
    }
    // Each finished workbook is saved and opened; the save writes a temporary file first, so a
    // failure leaves no half-made file. Workbooks that cannot be opened are reported once, at
    // the end, so no box stands between one variant and the next.
    QStringList saved, unopened;
    for (int i = 1; i <= Excel_App->Count(); ++i) {
      QString file;
      try {
        file = Excel_App->Item(i).saveToOutput();
      } catch (const std::exception& e) {
        report(errorText(e));
        continue;
      }
      saved << file;
      if (!workbook::openFile(file)) unopened << file;
    }
    // The status line only: letting window events run here could close the window that owns the menu.
    // A file no program opened is still saved, so that is said there too, not as a failure.
    if (!saved.isEmpty()) app_state::writeStatus(QStringLiteral("Меню сохранено: ") + saved.join(QStringLiteral("; ")));
    if (!unopened.isEmpty())
      app_state::writeStatus(
          workbook::unopenedText(unopened, QStringLiteral("Меню сохранено"), QStringLiteral("Меню сохранены")));
  } catch (const std::exception& e) {
    report(errorText(e));
  }
}

void Preview_Select_Menu(Menu_Model& menu, const QTreeWidget* trvMenu, const QDate& date) {
  QString key;
  if (const QTreeWidgetItem* node = trvMenu ? trvMenu->currentItem() : nullptr) {
    const QString own = Node_Key(node);
    if (own.startsWith(QLatin1String("blu")) && node->parent() && node->parent()->parent())
      key = Node_Key(node->parent()->parent());
    else if (own.startsWith(QLatin1String("smn")) && node->parent())
      key = Node_Key(node->parent());
    else if (own.startsWith(QLatin1String("mmn")))
      key = own;
  }
  Preview_Menu(menu, trvMenu, date, key);
}

void Preview_All_Menu(Menu_Model& menu, const QTreeWidget* trvMenu, const QDate& date) {
  Preview_Menu(menu, trvMenu, date, QString());
}
