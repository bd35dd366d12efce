/*
 * Keeps a menu as one ration of dish entries per variant, plus a single list of dish instances
 * that all variants share. An entry refers to its instance by a 1-based number stored as text in
 * its ID, so removing an instance means renumbering entries in every ration. The constructor and
 * the resets leave one empty instance, which the first new dish takes. Rations and instances have
 * stamps in parallel vectors; these are renewed when changeable access is handed out, so a reader
 * can compare stamps to learn whether its earlier reading may be stale.
 */
#include "core/model/menu_model.h"

#include "core/util/error.h"

#include <algorithm>
#include <atomic>

namespace {
// An entry's ID read as an instance number; 0 when it is not a plain number.
int32_t entryNumber(const clsProds& entry) {
  bool ok = false;
  // " 3 " gives 3, while "3a" gives 0, which matches no instance because numbering starts at 1.
  const int32_t k = entry.ID.trimmed().toInt(&ok);
  return ok ? k : 0;
}

uint64_t newStamp() {
  // One counter serves all models and starts at 1, so stamps never repeat and 0 is left to mean
  // "no such element".
  static std::atomic<uint64_t> clock{0};
  return ++clock;
}

VtError badInstance(int32_t k) { return VtError(QStringLiteral("Неверный номер блюда в меню: %1").arg(k)); }
}  // namespace

Menu_Model::Menu_Model() { Reset_Instances(); }

QString Menu_Model::Variant_Name(int32_t v) const {
  if (v < 1 || v > Variant_Count()) return QString();
  return variants_[v - 1];
}

int32_t Menu_Model::Variant_By_Name(const QString& name) const {
  for (int32_t i = 0; i < Variant_Count(); ++i)
    if (variants_[i].compare(name, Qt::CaseInsensitive) == 0) return i + 1;
  return 0;
}

colRation& Menu_Model::rationOf(int32_t v) {
  if (v < 1) throw VtError(QStringLiteral("Неверный номер варианта меню: %1").arg(v));
  // Asking for variant 4 when one ration exists creates 2, 3 and 4. An existing ration keeps its
  // stamp here; Menu_Rations renews it.
  while (static_cast<size_t>(v) > rations_.size()) {
    rations_.emplace_back();
    rationStamps_.push_back(newStamp());
  }
  return rations_[v - 1];
}

colRation& Menu_Model::Menu_Rations(int32_t v) {
  colRation& ration = rationOf(v);
  rationStamps_[v - 1] = newStamp();
  return ration;
}

const colBludo& Menu_Model::Read_Ration(int32_t v) const {
  static const colBludo none;
  const colBludo* held = v >= 1 && v <= Ration_Count() ? rations_[v - 1].Held() : nullptr;
  return held ? *held : none;
}

uint64_t Menu_Model::Ration_Stamp(int32_t v) const {
  if (v < 1 || v > Ration_Count()) return 0;
  return rationStamps_[v - 1];
}

std::shared_ptr<colBludo> Menu_Model::Dish_Instances(int32_t k) const {
  auto found = Find_Instance(k);
  if (!found) throw badInstance(k);
  return found;
}

std::shared_ptr<colBludo> Menu_Model::Find_Instance(int32_t k) const {
  if (k < 1 || k > Instance_Count()) return nullptr;
  // The caller can change the list through the returned pointer, so the stamp is renewed even if
  // it only reads. Read_Instance leaves it alone.
  stamps_[k - 1] = newStamp();
  return instances_[k - 1];
}

const colBludo* Menu_Model::Read_Instance(int32_t k) const {
  if (k < 1 || k > Instance_Count()) return nullptr;
  return instances_[k - 1].get();
}

uint64_t Menu_Model::Instance_Stamp(int32_t k) const {
  if (k < 1 || k > Instance_Count()) return 0;
  return stamps_[k - 1];
}

bool Menu_Model::Has_Free_Slot() const {
  return instances_.size() == 1 && instances_[0]->Count() == 0;
}

int32_t Menu_Model::New_Instance() {
  if (instances_.empty()) Reset_Instances();
  // Reusing the lone empty instance gives the first dish number 1 instead of 2.
  if (Has_Free_Slot()) return 1;
  instances_.push_back(std::make_shared<colBludo>());
  stamps_.push_back(newStamp());
  return Instance_Count();
}

std::shared_ptr<clsProds> Menu_Model::Add_Dish_Entry(int32_t v, const QString& name,
                                                     const QString& output) {
  // Added at the end: what readers took of the earlier entries still holds.
  auto list = rationOf(v).colBludo();
  // rationOf has already thrown for a bad variant, so no instance is added without an entry.
  const int32_t k = New_Instance();
  auto entry = list->Add()->clsProds();
  entry->FullName = name;
  entry->ShortName = name;
  entry->out = output;
  entry->ID = QString::number(k);
  return entry;
}

// Undoes the latest Add_Dish_Entry, provided v is the variant that received it: the last instance
// and the last entry of v go together. A sole instance is reset, not popped, so the list does not
// become empty.
void Menu_Model::Withdraw_Last_Dish(int32_t v) {
  if (instances_.size() <= 1) {
    Reset_Instances();
  } else {
    instances_.pop_back();
    stamps_.pop_back();
  }
  auto list = Ration(v);
  if (list->Count() > 0) list->Remove(list->Count());
}

void Menu_Model::Remove_Instance(int32_t k) {
  const int32_t count = Instance_Count();
  if (k < 1 || k > count) throw badInstance(k);
  if (count == 1) {
    Reset_Instances();
    return;
  }
  // Entries of the instances above k move down by one, in every variant.
  for (auto& stamp : rationStamps_) stamp = newStamp();
  // Removing 2 of 4 turns IDs 3 and 4 into 2 and 3. Lower numbers and IDs that are not numbers
  // stay.
  for (auto& ration : rations_) {
    for (const auto& item : *ration.colBludo()) {
      auto entry = item->clsProds();
      const int32_t n = entryNumber(*entry);
      if (n > k && n <= count) entry->ID = QString::number(n - 1);
    }
  }
  // Erasing the same index from both lists keeps each later instance with its own stamp.
  instances_.erase(instances_.begin() + (k - 1));
  stamps_.erase(stamps_.begin() + (k - 1));
}

int32_t Menu_Model::Find_Entry(int32_t v, int32_t k) {
  auto list = rationOf(v).colBludo();
  for (int32_t pos = 1; pos <= list->Count(); ++pos)
    if (entryNumber(*list->Item(pos)->clsProds()) == k) return pos;
  return 0;
}

void Menu_Model::Remove_Dish(int32_t v, int32_t pos) {
  auto list = Ration(v);
  if (pos < 1 || pos > list->Count())
    throw VtError(QStringLiteral("Неверная позиция блюда в меню: %1").arg(pos));
  // The number is read and checked before the entry is removed, so a bad ID throws with the entry
  // still in place.
  const int32_t k = entryNumber(*list->Item(pos)->clsProds());
  if (k < 1 || k > Instance_Count())
    throw badInstance(k);
  // Take the entry out first so the renumbering below does not see it.
  list->Remove(pos);
  Remove_Instance(k);
}

void Menu_Model::Clear_Menu(const QStringList& names) {
  variants_ = names;
  rations_.clear();
  rationStamps_.clear();
  if (!names.isEmpty()) rationOf(static_cast<int32_t>(names.size()));
  Reset_Instances();
}

void Menu_Model::Reset_Dishes() {
  rations_.clear();
  rationStamps_.clear();
  // Growing to the last variant creates all the earlier ones. At least one ration is made even
  // without names, whereas Clear_Menu with no names leaves none.
  rationOf(std::max<int32_t>(1, Variant_Count()));
  Reset_Instances();
}

void Menu_Model::Reset_Instances() {
  instances_.clear();
  instances_.push_back(std::make_shared<colBludo>());
  stamps_.assign(1, newStamp());
}

int32_t Menu_Model::Dish_Count() const {
  int32_t total = 0;
  for (const auto& ration : rations_) {
    // colBludo() creates the held list on first read; the copy keeps this const.
    colRation copy = ration;
    // The copy shares a list that is already held, so its real count is added; otherwise it makes
    // an empty one of its own and adds 0.
    total += copy.colBludo()->Count();
  }
  return total;
}
