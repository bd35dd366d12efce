#pragma once
// Nutrient composition: reads a whole recipe into a dish slot, sums its nutrient totals bottom-up
// through the semi-finished products and gives the one-line summary of the dish total.
// Everything runs on the user-interface thread; the state below is process-wide.
#include "core/model/data_classes.h"

#include <QDate>
#include <QString>
#include <cstdint>
#include <memory>
#include <vector>

namespace composition {

// 1-based array of dish slots. An element that was never assigned reads as an empty collection.
class SlotArray {
 public:
  int32_t UBound() const { return static_cast<int32_t>(slots_.size()); }
  // Elements 1..upper, all empty (upper 0 leaves none).
  void ReDim(int32_t upper);
  // Grows or shrinks to 1..upper keeping the elements that remain.
  void ReDimPreserve(int32_t upper);
  // Element at index; throws VtError outside 1..UBound.
  colBludo& operator()(int32_t index);
  std::shared_ptr<colBludo> at(int32_t index);

 private:
  std::vector<std::shared_ptr<colBludo>> slots_;
};

// 1-based array of nutrient totals. An element that was never assigned reads as a blank record.
class TotalArray {
 public:
  int32_t UBound() const { return static_cast<int32_t>(totals_.size()); }
  void ReDim(int32_t upper);
  void ReDimPreserve(int32_t upper);
  // Element at index; throws VtError outside 1..UBound.
  clsProds& operator()(int32_t index);
  std::shared_ptr<clsProds> at(int32_t index);

 private:
  std::vector<std::shared_ptr<clsProds>> totals_;
};

// Drops every slot and total, for tests.
void reset();

// True for the date that stands for "no version filter": a null QDate or 30.12.1899.
bool isZeroDate(const QDate& date);

}  // namespace composition

// The dish slots: one recipe per element, one clsBludo (holding the row's clsProds) per recipe row.
extern composition::SlotArray Bludo_Slots;
// The totals of the recipe last summed: element 1 the dish, then one per semi-finished row.
extern composition::TotalArray HS_Totals;

// Reads every row of the recipe `name` from the recipe table `table` on Conn_Dish into
// Bludo_Slots(slot), scaling product rows from the recipe output to `output`.
// slot -1 asks for a new slot (its index is written back); an empty baseFile is set to
// Dish_Base_File; a zero versionDate means no version filter (otherwise l26 = versionDate as
// dd.mm.yyyy and l27 = versionValue); an empty output is set to the recipe output.
// Leaves Conn_Dish current with the reader's record set. Faults of the recipe data are reported
// (Show_Err) and leave the slot empty; a slot index outside Bludo_Slots or a requested output
// that is not a number throws VtError before the slot changes.
void Base_Bl_Read3(QString& name, int16_t& ration, QString& table, int16_t& slot, QString& baseFile,
                   QDate& versionDate, QString& versionValue, QString& output);

// Rebuilds HS_Totals from the recipe in Bludo_Slots(slot). Missing parents are reported through
// Show_Err and the work goes on; a slot index outside Bludo_Slots or an unreadable output text
// throws VtError.
void Summ_Rec_New(int32_t& slot);

// "белки - P г, жиры - F г, углеводы - C г, калорийность - E ккал." for HS_Totals(1), for the
// output `output` (empty: the dish total's own output). Empty text when the dish total's output
// is empty or sums to 0.
QString HS_Text(QString& output);
