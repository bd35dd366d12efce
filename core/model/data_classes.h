#pragma once
// The records the whole system passes around: clsProds (recipe row, dish entry, product line,
// nutrient total) and its holders. Reference semantics: elements are shared, never copied.
#include "core/util/variant.h"

#include <QString>
#include <cstdint>
#include <memory>
#include <vector>

struct clsProds {
  bool Expand = false;
  QString ID_Prod;
  QString ID;
  QString NameND;
  QString ID_Price;
  bool HS_Full = false;
  QString Oform;
  int32_t ID_MB = 0;
  int16_t TN_Vid = 0;
  QString Num_Norm;
  QString out;
  double En = 0;
  double PH = 0;
  double РПВ = 0;
  double НПВ = 0;
  double Аденин = 0;
  double Гуанин = 0;
  double валин = 0;
  double изолейцин = 0;
  double лейцин = 0;
  double лизин = 0;
  double метионин = 0;
  double треонин = 0;
  double триптофан = 0;
  double фенилаланин = 0;
  double аланин = 0;
  double аргинин = 0;
  double аспарагиновая = 0;
  double гистидин = 0;
  double глицин = 0;
  double глутаминовая = 0;
  double оксипролин = 0;
  double пролин = 0;
  double серин = 0;
  double тирозин = 0;
  double цистин = 0;
  double масляная = 0;
  double капроновая = 0;
  double каприловая = 0;
  double каприновая = 0;
  double лауриновая = 0;
  double миристиновая = 0;
  double пентадекановая = 0;
  double пальмитиновая = 0;
  double маргариновая = 0;
  double стеариновая = 0;
  double арахиновая = 0;
  double бегеновая = 0;
  double лигноцериновая = 0;
  double миристолеиновая = 0;
  double пальмитолеиновая = 0;
  double олеиновая = 0;
  double гадолеиновая = 0;
  double эруковая = 0;
  double линолевая = 0;
  double линоленовая = 0;
  double арахидоновая = 0;
  double c = 0;
  double i = 0;
  double RE = 0;
  double TE = 0;
  double NE = 0;
  double PP = 0;
  double B2 = 0;
  double B1 = 0;
  double b = 0;
  double a = 0;
  double Fe = 0;
  double P = 0;
  double Mg = 0;
  double Ca = 0;
  double K = 0;
  double Na = 0;
  double Zola = 0;
  double Zn = 0;
  double Org = 0;
  double AO = 0;
  double AM = 0;
  double cGir = 0;
  double CUg = 0;
  double UG_SV = 0;
  double Gir_SV = 0;
  double NGK = 0;
  double PNGK = 0;
  double MGK = 0;
  double Hol = 0;
  double Kl = 0;
  double Kr = 0;
  double MD = 0;
  double GirR = 0;
  double GirG = 0;
  double Gir = 0;
  double BelR = 0;
  double BelG = 0;
  double Bel = 0;
  double SV = 0;
  double Voda = 0;
  double Netto = 0;
  double Brutto = 0;
  QString ND;
  QString Num_In_Base;
  Variant Kod;
  bool OkRead = false;
  QString FullName;
  QString ShortName;

  int16_t Form_Num() const { return 0; }
};

// Holds one clsProds, created on the first read.
class clsBludo {
 public:
  std::shared_ptr<::clsProds> clsProds();
  void setClsProds(std::shared_ptr<::clsProds> record);
  // The held record read without taking a share of it, for walks over many lines (a share is
  // an atomic count per line); an empty record when none is held.
  const ::clsProds& Record() const;

 private:
  std::shared_ptr<::clsProds> held_;
};

// Ordered, optionally keyed collection of clsBludo; positions are 1-based and dense.
// Item/Remove outside 1..Count or with an unknown key, and Add with a key already held,
// throw VtError and leave the collection unchanged.
class colBludo {
 public:
  std::shared_ptr<clsBludo> Add(const QString& sKey = QString());
  std::shared_ptr<clsBludo> Item(int32_t position) const;
  std::shared_ptr<clsBludo> Item(const QString& key) const;
  int32_t Count() const { return static_cast<int32_t>(items_.size()); }
  void Remove(int32_t position);
  void Remove(const QString& key);
  // Enumeration in position order.
  auto begin() const { return items_.begin(); }
  auto end() const { return items_.end(); }

 private:
  std::vector<std::shared_ptr<clsBludo>> items_;
  std::vector<QString> keys_;  // parallel to items_; empty for an element without a key
};

// Holds the colBludo of one menu variant, created on the first read.
class colRation {
 public:
  std::shared_ptr<::colBludo> colBludo();
  void setColBludo(std::shared_ptr<::colBludo> collection);
  // The held collection without creating one; null when none is held yet.
  const ::colBludo* Held() const { return held_.get(); }

 private:
  std::shared_ptr<::colBludo> held_;
};
