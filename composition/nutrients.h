#pragma once
// The one table of nutrient members: which list element feeds each member, which members the
// totals sum and fold, and how the retention percentages act on them. The reader, the sums, the
// losses and the folding all walk this table.
#include "core/model/data_classes.h"

#include <array>
#include <cstdint>

namespace composition {

enum class Loss : uint8_t {
  Standard,  // new = (total / 100) * retention
  SvRule,    // SV has its own rule
  None,      // left alone by the losses
};

struct Nutrient {
  double clsProds::*member;
  const char* name;
  int16_t element;   // nutrient-list element that feeds the member
  int16_t element2;  // a later element that replaces the first when not empty, -1 for none
  Loss loss;
  bool summed;  // added into totals and folded into parents (every member but Hol)
};

inline constexpr std::array<Nutrient, 84> kNutrients{{
    {&clsProds::Bel, "Bel", 1, -1, Loss::Standard, true},
    {&clsProds::BelG, "BelG", 2, 40, Loss::Standard, true},
    {&clsProds::BelR, "BelR", 3, 41, Loss::Standard, true},
    {&clsProds::cGir, "cGir", 12, -1, Loss::Standard, true},
    {&clsProds::CUg, "CUg", 13, -1, Loss::Standard, true},
    {&clsProds::Gir_SV, "Gir_SV", 15, -1, Loss::None, true},
    {&clsProds::UG_SV, "UG_SV", 14, -1, Loss::None, true},
    {&clsProds::Gir, "Gir", 4, -1, Loss::Standard, true},
    {&clsProds::GirG, "GirG", 5, 45, Loss::Standard, true},
    {&clsProds::GirR, "GirR", 6, 46, Loss::Standard, true},
    {&clsProds::MD, "MD", 7, -1, Loss::Standard, true},
    {&clsProds::Kl, "Kl", 9, -1, Loss::Standard, true},
    {&clsProds::Kr, "Kr", 8, -1, Loss::Standard, true},
    {&clsProds::SV, "SV", 0, -1, Loss::SvRule, true},
    {&clsProds::AM, "AM", 11, 50, Loss::Standard, true},
    {&clsProds::AO, "AO", 10, 51, Loss::Standard, true},
    {&clsProds::En, "En", 38, -1, Loss::Standard, true},
    {&clsProds::a, "a", 32, -1, Loss::Standard, true},
    {&clsProds::b, "b", 33, -1, Loss::Standard, true},
    {&clsProds::B1, "B1", 34, -1, Loss::Standard, true},
    {&clsProds::B2, "B2", 35, -1, Loss::Standard, true},
    {&clsProds::c, "c", 37, -1, Loss::Standard, true},
    {&clsProds::PP, "PP", 36, -1, Loss::Standard, true},
    {&clsProds::Ca, "Ca", 28, -1, Loss::Standard, true},
    {&clsProds::Fe, "Fe", 31, -1, Loss::Standard, true},
    {&clsProds::K, "K", 27, -1, Loss::Standard, true},
    {&clsProds::Mg, "Mg", 29, -1, Loss::Standard, true},
    {&clsProds::Na, "Na", 26, -1, Loss::Standard, true},
    {&clsProds::P, "P", 30, -1, Loss::Standard, true},
    {&clsProds::Org, "Org", 24, -1, Loss::Standard, true},
    {&clsProds::Zola, "Zola", 25, -1, Loss::Standard, true},
    {&clsProds::NGK, "NGK", 42, -1, Loss::Standard, true},
    {&clsProds::PNGK, "PNGK", 43, -1, Loss::Standard, true},
    {&clsProds::MGK, "MGK", 92, -1, Loss::Standard, true},
    {&clsProds::Voda, "Voda", 39, -1, Loss::Standard, true},
    {&clsProds::РПВ, "РПВ", 93, -1, Loss::Standard, true},
    {&clsProds::НПВ, "НПВ", 94, -1, Loss::Standard, true},
    {&clsProds::RE, "RE", 47, -1, Loss::Standard, true},
    {&clsProds::NE, "NE", 49, -1, Loss::Standard, true},
    {&clsProds::TE, "TE", 48, -1, Loss::Standard, true},
    {&clsProds::PH, "PH", 97, -1, Loss::Standard, true},
    {&clsProds::Аденин, "Аденин", 95, -1, Loss::Standard, true},
    {&clsProds::Гуанин, "Гуанин", 96, -1, Loss::Standard, true},
    {&clsProds::валин, "валин", 52, -1, Loss::Standard, true},
    {&clsProds::изолейцин, "изолейцин", 53, -1, Loss::Standard, true},
    {&clsProds::лейцин, "лейцин", 54, -1, Loss::Standard, true},
    {&clsProds::лизин, "лизин", 55, -1, Loss::Standard, true},
    {&clsProds::метионин, "метионин", 56, -1, Loss::Standard, true},
    {&clsProds::треонин, "треонин", 57, -1, Loss::Standard, true},
    {&clsProds::триптофан, "триптофан", 58, -1, Loss::Standard, true},
    {&clsProds::фенилаланин, "фенилаланин", 59, -1, Loss::Standard, true},
    {&clsProds::аланин, "аланин", 60, -1, Loss::Standard, true},
    {&clsProds::аргинин, "аргинин", 61, -1, Loss::Standard, true},
    {&clsProds::аспарагиновая, "аспарагиновая", 62, -1, Loss::Standard, true},
    {&clsProds::гистидин, "гистидин", 63, -1, Loss::Standard, true},
    {&clsProds::глицин, "глицин", 64, -1, Loss::Standard, true},
    {&clsProds::глутаминовая, "глутаминовая", 65, -1, Loss::Standard, true},
    {&clsProds::оксипролин, "оксипролин", 66, -1, Loss::Standard, true},
    {&clsProds::пролин, "пролин", 67, -1, Loss::Standard, true},
    {&clsProds::серин, "серин", 68, -1, Loss::Standard, true},
    {&clsProds::тирозин, "тирозин", 69, -1, Loss::Standard, true},
    {&clsProds::цистин, "цистин", 70, -1, Loss::Standard, true},
    {&clsProds::масляная, "масляная", 71, -1, Loss::Standard, true},
    {&clsProds::капроновая, "капроновая", 72, -1, Loss::Standard, true},
    {&clsProds::каприловая, "каприловая", 73, -1, Loss::Standard, true},
    {&clsProds::каприновая, "каприновая", 74, -1, Loss::Standard, true},
    {&clsProds::лауриновая, "лауриновая", 75, -1, Loss::Standard, true},
    {&clsProds::миристиновая, "миристиновая", 76, -1, Loss::Standard, true},
    {&clsProds::пентадекановая, "пентадекановая", 77, -1, Loss::Standard, true},
    {&clsProds::пальмитиновая, "пальмитиновая", 78, -1, Loss::Standard, true},
    {&clsProds::маргариновая, "маргариновая", 79, -1, Loss::Standard, true},
    {&clsProds::стеариновая, "стеариновая", 80, -1, Loss::Standard, true},
    {&clsProds::арахиновая, "арахиновая", 81, -1, Loss::Standard, true},
    {&clsProds::бегеновая, "бегеновая", 82, -1, Loss::Standard, true},
    {&clsProds::лигноцериновая, "лигноцериновая", 83, -1, Loss::Standard, true},
    {&clsProds::миристолеиновая, "миристолеиновая", 84, -1, Loss::Standard, true},
    {&clsProds::пальмитолеиновая, "пальмитолеиновая", 85, -1, Loss::Standard, true},
    {&clsProds::олеиновая, "олеиновая", 86, -1, Loss::Standard, true},
    {&clsProds::гадолеиновая, "гадолеиновая", 87, -1, Loss::Standard, true},
    {&clsProds::эруковая, "эруковая", 88, -1, Loss::Standard, true},
    {&clsProds::линоленовая, "линоленовая", 90, -1, Loss::Standard, true},
    {&clsProds::линолевая, "линолевая", 89, -1, Loss::Standard, true},
    {&clsProds::арахидоновая, "арахидоновая", 91, -1, Loss::Standard, true},
    // Read from the list but never summed: a total's Hol stays 0.
    {&clsProds::Hol, "Hol", 44, -1, Loss::None, false},
}};

// The highest list element that feeds a member; a full list has kListElements elements or more.
inline constexpr int kListElements = 98;

// Member fed by list element k (0..97), null for the elements nothing reads (16 to 23).
double clsProds::*memberOfElement(int element);

}  // namespace composition
