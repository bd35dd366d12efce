#pragma once
// The menu being composed, in memory until it is stored. One object per owner: the menu window
// keeps one, the preliminary costing window another, so neither empties the other's menu.
//
// Menu_Variants: the variant names, numbered from 1 (variant v is Menu_Variants()[v - 1]).
// Menu_Rations(v).colBludo(): the dish entries of variant v in the order they were added.
//   A variant's element is created empty at its first use (read or add).
// Dish_Instances(k), k = 1..K, K >= 1: the product lines of dish instance k.
//   When K is 1 and instance 1 holds no line, it is the free slot the next dish takes.
//
// Dish entry (clsProds in a variant's list): FullName = ShortName = dish name, out = output text,
//   ID = instance number k as decimal text ("1", "10"), ID_Price = dish code, Kod = nutrient
//   summary (or unset), SV = extra markup percent of the dish in this variant.
// Product line (clsProds in Dish_Instances(k)): Kod = product code, FullName/ShortName = product
//   names, Brutto/Netto = masses per portion, En = line cost per portion, NameND = dish name,
//   out = output text, ID = recipe base name, Num_Norm / Num_In_Base / ID_MB / ID_Prod / ID_Price
//   = costing-register data.
//
// Invariants kept by the operations below: every entry names an existing instance, no two entries
// share one, instances are numbered 1..K without gaps.
#include "core/config/config.h"
#include "core/model/data_classes.h"

#include <QString>
#include <QStringList>
#include <cstdint>
#include <memory>
#include <vector>

class Menu_Model {
 public:
  // Opening state: no variants, one empty instance (the free slot).
  Menu_Model();

  // ---- variants ----
  const QStringList& Menu_Variants() const { return variants_; }
  int32_t Variant_Count() const { return static_cast<int32_t>(variants_.size()); }
  // Name of variant v (1-based); the empty text outside 1..V.
  QString Variant_Name(int32_t v) const;
  // The first variant whose name equals name without regard to case; 0 when none.
  int32_t Variant_By_Name(const QString& name) const;

  // ---- rations ----
  // The element of variant v (1-based), created empty on first use; the array grows up to v.
  // Throws VtError for v < 1.
  colRation& Menu_Rations(int32_t v);
  // Shortcut for Menu_Rations(v).colBludo().
  std::shared_ptr<colBludo> Ration(int32_t v) { return Menu_Rations(v).colBludo(); }
  // Elements that exist (not grown further by this call).
  int32_t Ration_Count() const { return static_cast<int32_t>(rations_.size()); }
  // The entries of variant v to read only, taking no new stamp and creating nothing; an empty
  // list when there are none yet.
  const colBludo& Read_Ration(int32_t v) const;
  // A stamp of variant v's entries, new whenever they may have changed other than by a dish
  // added at the end (Add_Dish_Entry): each handing out of them by Menu_Rations or Ration, which
  // may be written through, takes one, as does the renumbering of instances. 0 outside the
  // elements that exist.
  uint64_t Ration_Stamp(int32_t v) const;

  // ---- dish instances ----
  int32_t Instance_Count() const { return static_cast<int32_t>(instances_.size()); }
  // The lines of instance k (1-based); throws VtError outside 1..K.
  std::shared_ptr<colBludo> Dish_Instances(int32_t k) const;
  // Instance k, or null outside 1..K (for readers that treat a missing instance as empty).
  std::shared_ptr<colBludo> Find_Instance(int32_t k) const;
  // The lines of instance k to read only, taking no new stamp; null outside 1..K.
  const colBludo* Read_Instance(int32_t k) const;
  // A stamp of instance k, new whenever its lines may have changed: each handing out of them by
  // Dish_Instances or Find_Instance, which may be written through, takes one, as does a new
  // instance. No two instances of any menu ever share one. 0 outside 1..K.
  uint64_t Instance_Stamp(int32_t k) const;
  bool Has_Free_Slot() const;
  // The numbering rule of a new dish: takes the free slot (1) or appends instance K + 1.
  // Returns the number; the caller appends the lines to Dish_Instances(number).
  int32_t New_Instance();

  // ---- whole-menu operations ----
  // Adds a dish entry (empty key) at the end of variant v, takes a new instance by the rule
  // above and sets the entry's ID to its number. Returns the entry; the number is entry->ID.
  std::shared_ptr<clsProds> Add_Dish_Entry(int32_t v, const QString& name, const QString& output);
  // Undoes Add_Dish_Entry of variant v when the dish turned out unusable: the last instance is
  // dropped (or emptied back into the free slot when it is the only one) and the last entry of
  // variant v is removed.
  void Withdraw_Last_Dish(int32_t v);
  // Removes instance k (1-based): later instances move down by one, and in every variant each
  // entry that referred to a moved instance is renumbered; removing the only instance leaves
  // the free slot. Entries that referred to k itself are not touched (the caller removes them).
  // Throws VtError outside 1..K.
  void Remove_Instance(int32_t k);
  // Removes entry position pos (1-based) of variant v together with its instance.
  // Throws VtError when there is no such entry or its ID names no instance.
  void Remove_Dish(int32_t v, int32_t pos);
  // Position (1-based) of the first entry of variant v whose ID, read as a number, equals k;
  // 0 when none.
  int32_t Find_Entry(int32_t v, int32_t k);

  // Clearing: variants become names, one empty ration per name, one empty instance.
  void Clear_Menu(const QStringList& names);
  // Clearing from the settings' Menu_Names.
  void Clear_Menu() { Clear_Menu(Menu_Names); }
  // Variants kept; every ration emptied (one per variant name, at least one); one empty instance.
  // The preliminary costing starts each dish from here and adds it as variant 1.
  void Reset_Dishes();
  // Dish_Instances becomes one empty element (start-up).
  void Reset_Instances();

  // The number of dish entries over every variant.
  int32_t Dish_Count() const;

 private:
  QStringList variants_;
  // The element of variant v without a new stamp, for the operations here that only read the
  // entries or add one at the end.
  colRation& rationOf(int32_t v);

  std::vector<colRation> rations_;
  std::vector<uint64_t> rationStamps_;  // parallel to rations_
  std::vector<std::shared_ptr<colBludo>> instances_;
  mutable std::vector<uint64_t> stamps_;  // parallel to instances_
};
