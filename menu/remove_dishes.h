#pragma once
// Taking dishes out of the menu being composed: one dish ("<", Delete), every dish under a
// section or a variant of the menu tree. Dish instances stay numbered 1..K without gaps.
// Nothing is written to the database; a stored menu stays as stored.
#include <QString>

class Menu_Model;
class frmMenu;

// Removes the dish whose menu-tree node has the key "blu" + v + k: the entry of variant v that
// refers to instance k, with the instance; the later instances move down and every entry that
// referred to one of them is renumbered. False, with nothing removed, when the key names no
// variant, no instance or no entry of that variant.
bool Remove_Dish_By_Key(Menu_Model& model, const QString& dishKey);

// "<" on the selected node of the menu tree: a dish node is removed (the tree is rebuilt unless a
// group removal holds it back), any other node goes to Del_Group; nothing selected, nothing done.
void cmdDel_Click(frmMenu& w);
// Every dish under the selected section or variant node, the last first; the tree is rebuilt
// once per section. Afterwards a section's variant node is selected, and a variant stays selected.
void Del_Group(frmMenu& w);
