#pragma once
// Menus kept in the costing base's menu table: one row per product line of each dish of a
// variant, for a date and a sale point. Each variant is replaced whole in one transaction, so a
// stored variant is always either the old one or the new one; variants of one name are one
// stored variant. Rows carry the dish's number within its variant (NumBl) and load by that
// number and the dish it names, so two like dishes load back as two; rows stored without it are
// grouped by base, dish name and dish-level values.
#include "core/model/menu_model.h"

#include <QDate>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <optional>

class frmMenu;
class QComboBox;

// The popup's "&Сохранить": every variant name of the window's menu whose variants have dishes
// is stored (once) for the window's date and sale point; a name without dishes gets the box
// "В меню: ... нет рецептур". A failure ends the store with one report naming the variants not
// stored, the cause and the file.
void Save_All_Menu(frmMenu& w);
// The load button: the menu stored for the date chosen in cboMenu and the sale point of cboReal
// replaces the window's menu; nothing happens without a chosen date or without stored rows. Rows
// read with changed values are named in one box after the load.
void cmdReadMenu_Click(frmMenu& w);
// The dates that have a stored menu, one item per date and sale point, none chosen. With no
// stored menu (or a failed query) the list is left as it is.
void Load_Menu_Dates(QComboBox* cboMenu);

// Variant v of the model for the date and sale point, after the replace question when rows are
// stored for it already. Variants are stored by name: every variant of v's name is stored with
// it as one. A failure is reported with the variant's name, cause and file, and the stored rows
// stay as they were. Returns whether the variant was written.
bool SaveMenuToBase(Menu_Model& model, const QDate& date, int32_t salePoint, int32_t v);
// The writing alone: in one transaction, the stored rows of variant v's name for the date and
// sale point are deleted and the rows of every variant of that name written, the dishes numbered
// on across them. Throws VtError after rolling back.
void Store_Menu_Variant(Menu_Model& model, const QDate& date, int32_t salePoint, int32_t v);

// The variant names stored for the date and sale point, in the order they were stored; one
// empty name when there is none (or the query failed, after the layer's report).
QStringList MenuReadNames(const QDate& date, int32_t salePoint);
// The first variant whose name equals name without regard to case; -1 when none.
int32_t GetIDMenuGromName(const Menu_Model& model, const QString& name);
// Adds the dishes stored under variant name `name` for the date and sale point to variant v of
// the model, in the order they were stored, each line in its recipe order. False (the layer has
// reported why) when the rows cannot be read. Rows that do not load as they are stored (text in
// a number column, a register code that is no whole number, one dish's rows disagreeing on its
// values) are loaded as far as they can be, and changed gets one line for the variant:
// "«name»: dish, dish".
bool ReadMenuFromBase(Menu_Model& model, const QDate& date, int32_t salePoint, const QString& name, int32_t v,
                      QStringList* changed = nullptr);
// The whole stored menu of the date and sale point: one variant per stored name. nullopt when
// nothing is stored there or the rows cannot be read.
std::optional<Menu_Model> Read_Stored_Menu(const QDate& date, int32_t salePoint, QStringList* changed = nullptr);
