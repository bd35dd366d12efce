// The nutrient totals: products added into their totals, retention losses, folding bottom-up.
#include "composition/composition.h"
#include "composition/internal.h"
#include "composition/nutrients.h"
#include "core/util/error.h"
#include "core/util/helpers.h"
#include "core/util/numtext.h"

#include <cmath>
#include <vector>

namespace {

const QString kModule = QStringLiteral("Блюдо_ХС");
const QString kProcedure = QStringLiteral("Summ_Rec_New");

double finite(double v) {
  if (!std::isfinite(v)) throw VtError(QStringLiteral("Переполнение при расчёте пищевой ценности"), 6);
  return v;
}

bool hasParent(const clsProds& t) { return !t.ID_Prod.isEmpty() && t.ID_Prod != QStringLiteral("0"); }

double childCount(const clsProds& t) {
  const auto n = rus::toDouble(t.Num_In_Base);
  if (!n) throw VtError(QStringLiteral("Несоответствие типа: \"%1\" не является числом").arg(t.Num_In_Base), 13);
  return *n;
}

bool isReady(const clsProds& t) { return childCount(t) == 0; }

class Totals {
 public:
  Totals(colBludo& slot, int16_t slotIndex) : slotIndex_(slotIndex) {
    const int32_t n = slot.Count();
    rows_.reserve(static_cast<size_t>(n));
    rowKeys_.reserve(static_cast<size_t>(n));
    for (int32_t k = 1; k <= n; ++k) {
      rows_.push_back(slot.Item(k)->clsProds());
      rowKeys_.push_back(composition::kodText(*rows_.back()));
    }
  }

  void run() {
    // The dish row: the last row whose key begins with "bld".
    size_t dishRow = 0;
    bool haveDish = false;
    for (size_t k = 0; k < rows_.size(); ++k) {
      if (Key_Is_Bld(rowKeys_[k])) {
        dishRow = k;
        haveDish = true;
      }
    }

    HS_Totals.ReDim(1);
    totalKeys_.assign(1, QString());
    // Without a dish row there is nothing to sum into: a blank dish total, an empty summary.
    if (!haveDish) return;
    const clsProds& dish = *rows_[dishRow];
    Init_Total(1, dish);

    for (size_t k = 0; k < rows_.size(); ++k) {
      if (!Key_Is_Pfx(rowKeys_[k])) continue;
      HS_Totals.ReDimPreserve(HS_Totals.UBound() + 1);
      totalKeys_.emplace_back();
      Init_Total(HS_Totals.UBound(), *rows_[k]);
    }

    // A semi-finished product whose chain of parents never reaches the dish would silently
    // take its products out of the dish total: no summary rather than a wrong one.
    if (const QString broken = brokenChain(); !broken.isEmpty()) {
      Show_Err(QStringLiteral("Рецептура '") + dish.FullName + QStringLiteral("': ") + broken +
                   QStringLiteral(". Пищевая ценность блюда не рассчитана."),
               kModule, kProcedure, 0);
      withhold(dish);
      return;
    }

    for (size_t k = 0; k < rows_.size(); ++k)
      if (Key_Is_Pro(rowKeys_[k])) Add_Product(*rows_[k]);

    const int32_t n = HS_Totals.UBound();
    for (int32_t j = 1; j <= n; ++j) {
      const clsProds& t = HS_Totals(j);
      if (!hasParent(t)) continue;
      for (int32_t m = 1; m <= n; ++m) {
        if (totalKeys_[static_cast<size_t>(m - 1)] != t.ID_Prod) continue;
        clsProds& parent = HS_Totals(m);
        parent.Num_In_Base = composition::numberText(childCount(parent) + 1);
      }
    }

    if (!sweep(n)) {
      // Parents that lead back to themselves, or repeated keys: the dish total can never be ready.
      Show_Err(QStringLiteral("Рецептура '") + dish.FullName +
                   QStringLiteral("': полуфабрикаты ссылаются друг на друга по кругу или повторяют ключи. "
                                  "Пищевая ценность блюда не рассчитана."),
               kModule, kProcedure, 0);
      withhold(dish);
      return;
    }

    if (dish.TN_Vid != 5) return;
    for (size_t k = 0; k < rows_.size(); ++k) {
      const clsProds& row = *rows_[k];
      if (!Key_Is_Bld(rowKeys_[k]) || row.AM == 0) continue;
      for (int32_t m = 1; m <= n; ++m) {
        if (totalKeys_[static_cast<size_t>(m - 1)] != rowKeys_[k]) continue;
        clsProds& t = HS_Totals(m);
        t.SV = finite(((100 - row.AM) / 100) * t.SV);
      }
    }
  }

 private:
  // The dish total started afresh without an output: the summary stays empty rather than partial.
  void withhold(const clsProds& dish) {
    HS_Totals(1) = clsProds();
    Init_Total(1, dish);
    HS_Totals(1).out.clear();
  }

  QString semiName(int32_t j) const {
    return QStringLiteral("полуфабрикат '") + HS_Totals(j).FullName + QStringLiteral("' (") +
           totalKeys_[static_cast<size_t>(j - 1)] + QStringLiteral(") не входит в блюдо: ");
  }

  // Why the first semi-finished total whose parents do not lead to the dish total stays out of
  // it; empty when every one leads there.
  QString brokenChain() const {
    const int32_t n = HS_Totals.UBound();
    for (int32_t j = 2; j <= n; ++j) {
      std::vector<bool> seen(static_cast<size_t>(n) + 1, false);
      int32_t cur = j;
      for (;;) {
        const clsProds& t = HS_Totals(cur);
        // The total where the chain breaks is named; in a circle, the one it started from.
        if (!hasParent(t)) return semiName(cur) + QStringLiteral("не указан его родительский полуфабрикат");
        const int32_t m = findTotal(t.ID_Prod);
        if (m == 0) return semiName(cur) + QStringLiteral("не нашли 'родительский' п/ф - ") + t.ID_Prod;
        if (m == 1) break;
        seen[static_cast<size_t>(cur)] = true;
        if (seen[static_cast<size_t>(m)])
          return semiName(j) + QStringLiteral("его родительские полуфабрикаты ссылаются друг на друга по кругу");
        cur = m;
      }
    }
    return QString();
  }

  // Losses pass then fold pass, until the dish total has had its losses. False when a sweep
  // folds nothing before that: the recipe would never finish.
  bool sweep(int32_t n) {
    for (;;) {
      for (int32_t j = 1; j <= n; ++j) {
        clsProds& t = HS_Totals(j);
        if (t.HS_Full || !isReady(t)) continue;
        Apply_Losses(j);
        if (Key_Is_Bld(totalKeys_[static_cast<size_t>(j - 1)])) return true;
      }
      bool repeat = false;
      bool folded = false;
      for (int32_t j = 1; j <= n; ++j) {
        clsProds& t = HS_Totals(j);
        if (!t.HS_Full && hasParent(t) && isReady(t)) {
          Fold_Into_Parent(j);
          t.HS_Full = true;
          folded = true;
        } else {
          repeat = true;
        }
      }
      if (!repeat || !folded) return false;
    }
  }

  void Init_Total(int32_t index, const clsProds& r) {
    clsProds& t = HS_Totals(index);
    t.Kod = r.Kod;
    t.ID_Prod = r.ID_Prod;
    t.Num_In_Base = QStringLiteral("0");
    t.FullName = r.FullName;
    t.ShortName = r.ShortName;
    t.out = r.out;
    t.Brutto = r.Brutto;
    t.Netto = r.Netto;
    t.Expand = r.Expand;
    t.HS_Full = false;
    t.ID = r.ID;
    t.ID_MB = r.ID_MB;
    t.ID_Price = r.ID_Price;
    t.NameND = r.NameND;
    t.ND = r.ND;
    t.Num_Norm = r.Num_Norm;
    t.Oform = r.Oform;
    t.TN_Vid = slotIndex_;
    totalKeys_[static_cast<size_t>(index - 1)] = composition::kodText(t);
  }

  // The first total with this key, 0 for none.
  int32_t findTotal(const QString& key) const {
    for (size_t m = 0; m < totalKeys_.size(); ++m)
      if (totalKeys_[m] == key) return static_cast<int32_t>(m + 1);
    return 0;
  }

  void Add_Product(const clsProds& r) {
    const int32_t m = findTotal(r.ID_Prod);
    if (m == 0) {
      Show_Err(QStringLiteral("Не обнаружен полуфабрикат (") + r.ID_Prod + QStringLiteral(")") +
                   QStringLiteral(" к которому подчинен продукт: ") + r.FullName,
               QString(), QString(), 0);
      return;
    }
    clsProds& t = HS_Totals(m);
    t.Brutto = finite(t.Brutto + r.Brutto);
    t.Netto = finite(t.Netto + r.Netto);
    if (!r.out.isEmpty())
      t.out = composition::numberText(finite(composition::outValue(t.out) + composition::outValue(r.out)));
    for (const auto& nu : composition::kNutrients)
      if (nu.summed) t.*nu.member = finite(t.*nu.member + r.*nu.member);
  }

  void Apply_Losses(int32_t j) {
    clsProds& t = HS_Totals(j);
    const QString& key = totalKeys_[static_cast<size_t>(j - 1)];
    const clsProds* row = nullptr;
    for (size_t k = 0; k < rows_.size(); ++k) {
      if (rowKeys_[k] == key) {
        row = rows_[k].get();
        break;
      }
    }
    if (!row) {
      Show_Err(QStringLiteral("Не обнаружен полуфабрикат: ") + t.FullName + QStringLiteral(" (") + key +
                   QStringLiteral(")"),
               kModule, kProcedure, 0);
      return;
    }
    const clsProds& r = *row;
    for (const auto& nu : composition::kNutrients) {
      double& x = t.*nu.member;
      switch (nu.loss) {
        case composition::Loss::None:
          break;
        case composition::Loss::Standard:
          x = finite((x / 100) * (r.*nu.member));
          break;
        case composition::Loss::SvRule:
          if (!t.NameND.isEmpty() && r.SV == 100) {
            if (x != 0) {
              const double q = x / 100;
              x = finite(((((composition::outValue(r.out) * r.Brutto) / 100) * q) / x) * 100);
            }
          } else {
            x = finite((x / 100) * r.SV);
          }
          break;
      }
    }
  }

  void Fold_Into_Parent(int32_t j) {
    clsProds& t = HS_Totals(j);
    const int32_t m = findTotal(t.ID_Prod);
    if (m == 0) {
      Show_Err(QStringLiteral("Не нашли 'родительский' п/ф - ") + t.ID_Prod, kModule, kProcedure, 0);
      return;
    }
    clsProds& p = HS_Totals(m);
    p.Num_In_Base = composition::numberText(childCount(p) - 1);
    if (t.out.isEmpty()) t.out = QStringLiteral("0");
    // A compound output still on a semi-finished total counts as the sum of its parts.
    p.Netto = finite(p.Netto + composition::outValue(t.out));
    for (const auto& nu : composition::kNutrients)
      if (nu.summed) p.*nu.member = finite(p.*nu.member + t.*nu.member);
  }

  int16_t slotIndex_;
  std::vector<std::shared_ptr<clsProds>> rows_;
  std::vector<QString> rowKeys_;
  std::vector<QString> totalKeys_;  // Kod of each total as text, 0-based
};

}  // namespace

void Summ_Rec_New(int32_t& slot) {
  colBludo& rows = Bludo_Slots(slot);  // outside the array: the caller's error
  if (slot > 32767) throw VtError(QStringLiteral("Переполнение: номер рецептуры %1").arg(slot), 6);
  Totals(rows, static_cast<int16_t>(slot)).run();
}
