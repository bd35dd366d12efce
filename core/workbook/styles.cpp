/*
 * Derives new cell formats from existing ones and hands out their indexes, without editing an
 * entry that cells may already use. A change goes through derive, which clones the format into a
 * scratch document, lets a callback edit the clone and registers it through addShared, where an
 * equal entry is reused. Fonts and borders are cloned and shared the same way, and their index is
 * written into the cloned format. attach has to run first: it fills the node lists and the
 * text-to-index maps the rest works on. After that, document, lists and maps grow together, so a
 * position in a list is also the id in the file.
 */
#include "core/workbook/styles.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

#include "core/util/error.h"
#include "core/workbook/xml_text.h"

namespace workbook::detail {

namespace {
// The built-in number formats that need no numFmt entry.
const std::pair<int, const char*> kBuiltinFormats[] = {
    {0, "General"}, {1, "0"}, {2, "0.00"}, {3, "#,##0"}, {4, "#,##0.00"}, {9, "0%"}, {10, "0.00%"},
    {11, "0.00E+00"}, {12, "# ?/?"}, {13, "# ?\?/?\?"}, {14, "mm-dd-yy"}, {15, "d-mmm-yy"}, {16, "d-mmm"},
    {17, "mmm-yy"}, {18, "h:mm AM/PM"}, {19, "h:mm:ss AM/PM"}, {20, "h:mm"}, {21, "h:mm:ss"},
    {22, "m/d/yy h:mm"}, {37, "#,##0 ;(#,##0)"}, {38, "#,##0 ;[Red](#,##0)"},
    {39, "#,##0.00;(#,##0.00)"}, {40, "#,##0.00;[Red](#,##0.00)"}, {45, "mm:ss"},
    {46, "[h]:mm:ss"}, {47, "mmss.0"}, {48, "##0.0E+0"}, {49, "@"}};

// These names serve both as element names in a border and as part of the change key in edgeOf.
const char* edgeName(Edge e) {
  switch (e) {
    case Edge::Left: return "left";
    case Edge::Right: return "right";
    case Edge::Top: return "top";
    default: return "bottom";
  }
}

void setCount(pugi::xml_node list, size_t n) {
  pugi::xml_attribute a = list.attribute("count");
  if (!a) a = list.append_attribute("count");
  a.set_value(static_cast<unsigned long long>(n));
}

// Gives access by index to nodes that pugixml only links as siblings. The handles stay valid when
// more entries are appended to the list.
std::vector<pugi::xml_node> children(pugi::xml_node list, const char* name) {
  std::vector<pugi::xml_node> v;
  for (pugi::xml_node n = list.child(name); n; n = n.next_sibling(name)) v.push_back(n);
  return v;
}

// CT_Stylesheet keeps its lists in this order.
const char* const kSheetOrder[] = {"numFmts", "fonts", "fills", "borders", "cellStyleXfs", "cellXfs",
                                   "cellStyles", "dxfs", "tableStyles", "colors", "extLst"};

pugi::xml_node ensureList(pugi::xml_node sheet, const char* name) { return childInOrder(sheet, name, kSheetOrder); }
}  // namespace

// The document is kept by pointer and must outlive this object. The maps only gain entries here
// and are not cleared, so one StyleBook serves one document.
void StyleBook::attach(pugi::xml_document* doc) {
  doc_ = doc;
  pugi::xml_node sheet = doc->child("styleSheet");
  if (!sheet) throw VtError(QStringLiteral("часть стилей не распознана"));
  fonts_ = ensureList(sheet, "fonts");
  fills_ = ensureList(sheet, "fills");
  borders_ = ensureList(sheet, "borders");
  cellXfs_ = ensureList(sheet, "cellXfs");
  // Only looked up, since the list is optional; numFmtId creates it with the first custom format.
  numFmts_ = sheet.child("numFmts");
  if (!fonts_.child("font")) {
    pugi::xml_node f = fonts_.append_child("font");
    f.append_child("sz").append_attribute("val") = "11";
    f.append_child("name").append_attribute("val") = "Calibri";
    setCount(fonts_, 1);
    changed_ = true;
  }
  // Two fills, because Excel reserves the first two places for none and gray125 whatever the file
  // says.
  if (!fills_.child("fill")) {
    fills_.append_child("fill").append_child("patternFill").append_attribute("patternType") = "none";
    fills_.append_child("fill").append_child("patternFill").append_attribute("patternType") = "gray125";
    setCount(fills_, 2);
    changed_ = true;
  }
  if (!borders_.child("border")) {
    pugi::xml_node b = borders_.append_child("border");
    for (const char* e : {"left", "right", "top", "bottom", "diagonal"}) b.append_child(e);
    setCount(borders_, 1);
    changed_ = true;
  }
  if (!cellXfs_.child("xf")) {
    pugi::xml_node x = cellXfs_.append_child("xf");
    // Index 0 is valid for the font, fill and border because the steps above made sure each list
    // has an entry.
    for (const char* a : {"numFmtId", "fontId", "fillId", "borderId", "xfId"}) x.append_attribute(a) = "0";
    setCount(cellXfs_, 1);
    changed_ = true;
  }
  // Read after the defaults are in, so none of these lists is empty. clampXf and entryOf rely on
  // that when they fall back to index 0.
  fontList_ = children(fonts_, "font");
  borderList_ = children(borders_, "border");
  xfs_ = children(cellXfs_, "xf");
  // emplace keeps the first of equal entries: if fonts 2 and 5 have the same text, new formats use
  // 2.
  for (size_t i = 0; i < fontList_.size(); ++i) fontIndex_.emplace(nodeText(fontList_[i]), static_cast<int>(i));
  for (size_t i = 0; i < borderList_.size(); ++i) borderIndex_.emplace(nodeText(borderList_[i]), static_cast<int>(i));
  for (size_t i = 0; i < xfs_.size(); ++i) xfIndex_.emplace(nodeText(xfs_[i]), static_cast<int>(i));
}

namespace {
// The entry of items that the format's attribute names; out of range counts as the first.
pugi::xml_node entryOf(const std::vector<pugi::xml_node>& items, pugi::xml_node xf, const char* attr) {
  // A missing attribute also gives 0. items must not be empty.
  int id = xf.attribute(attr).as_int(0);
  if (id < 0 || id >= static_cast<int>(items.size())) id = 0;
  return items[static_cast<size_t>(id)];
}
}  // namespace

// The result is the live entry in the document, shared by each format that names it; copy it
// before editing, as withFont does.
pugi::xml_node StyleBook::font(int xf) const {
  return entryOf(fontList_, xfs_[static_cast<size_t>(clampXf(xf))], "fontId");
}

pugi::xml_node StyleBook::border(int xf) const {
  return entryOf(borderList_, xfs_[static_cast<size_t>(clampXf(xf))], "borderId");
}

int StyleBook::addShared(pugi::xml_node list, std::vector<pugi::xml_node>& items,
                         std::unordered_map<std::string, int>& index, pugi::xml_node proto) {
  // Entries are equal when their nodeText is equal. The node is copied into the list, so proto may
  // live in a scratch document that is gone after the call.
  std::string key = nodeText(proto);
  auto it = index.find(key);
  if (it != index.end()) return it->second;
  items.push_back(list.append_copy(proto));
  int id = static_cast<int>(items.size()) - 1;
  index.emplace(std::move(key), id);
  setCount(list, items.size());
  changed_ = true;
  return id;
}

int StyleBook::addFont(pugi::xml_node proto) { return addShared(fonts_, fontList_, fontIndex_, proto); }
int StyleBook::addBorder(pugi::xml_node proto) { return addShared(borders_, borderList_, borderIndex_, proto); }
int StyleBook::addXf(pugi::xml_node proto) { return addShared(cellXfs_, xfs_, xfIndex_, proto); }

int StyleBook::derive(int xf, const std::string& change,
                      const std::function<void(pugi::xml_node newXf)>& edit) {
  // Clamped before the key is built, so all invalid indexes share the results of format 0.
  xf = clampXf(xf);
  // A key looks like "3|b1". change must spell out everything edit depends on, or a later call
  // with another value would get the earlier result.
  std::string key = std::to_string(xf) + '|' + change;
  auto it = derived_.find(key);
  if (it != derived_.end()) return it->second;
  pugi::xml_document scratch;
  pugi::xml_node copy = scratch.append_copy(xfs_[static_cast<size_t>(xf)]);
  // Runs before addXf, because edit may first add a font or border and then write its index into
  // the copy; the finished copy is what gets compared.
  edit(copy);
  int id = addXf(copy);
  derived_.emplace(std::move(key), id);
  return id;
}

namespace {
void setAttr(pugi::xml_node n, const char* name, int value) {
  detail::setAttr(n, name, std::to_string(value).c_str());
}

// Font flags such as <b/> are on unless val is false/0.
bool flagOn(pugi::xml_node font, const char* name) {
  pugi::xml_node f = font.child(name);
  if (!f) return false;
  pugi::xml_attribute v = f.attribute("val");
  if (!v) return true;
  std::string s = v.value();
  return !(s == "0" || s == "false");
}

}  // namespace

int StyleBook::withFont(int xf, const std::string& change, const std::function<void(pugi::xml_node font)>& edit) {
  // Two clones are nested here: derive's copy of the format and, inside it, a copy of its font. A
  // new font entry appears only if no equal one exists.
  return derive(xf, change, [&](pugi::xml_node x) {
    pugi::xml_document scratch;
    pugi::xml_node f = scratch.append_copy(font(xf));
    edit(f);
    setAttr(x, "fontId", addFont(f));
    setAttr(x, "applyFont", "1");
  });
}

int StyleBook::withBold(int xf, bool on) {
  return withFont(xf, on ? "b1" : "b0", [&](pugi::xml_node f) {
    // Removed in both cases, because a b element with val 0 means not bold. When on, a plain one
    // goes first in the font.
    f.remove_child("b");
    if (on) f.prepend_child("b");
  });
}

int StyleBook::withItalic(int xf, bool on) {
  return withFont(xf, on ? "i1" : "i0", [&](pugi::xml_node f) {
    f.remove_child("i");
    if (on) {
      // Keeps i after b, so a font made bold then italic has the same element order as one made
      // italic then bold.
      if (pugi::xml_node b = f.child("b")) f.insert_child_after("i", b);
      else f.prepend_child("i");
    }
  });
}

int StyleBook::withFontSize(int xf, double size) {
  // Infinity and NaN become 1, and sizes above 409, Excel's largest, become 409. This happens
  // before the key is built, so 500 and 409 share one derived format.
  if (!std::isfinite(size) || size < 1) size = 1;
  if (size > 409) size = 409;
  std::string sizeText = numberText(size);
  return withFont(xf, "sz" + sizeText, [&](pugi::xml_node f) {
    pugi::xml_node sz = f.child("sz");
    if (!sz) {
      // A missing sz is placed before color, or else before name, to keep the usual order of font
      // elements.
      if (pugi::xml_node color = f.child("color")) sz = f.insert_child_before("sz", color);
      else if (pugi::xml_node name = f.child("name")) sz = f.insert_child_before("sz", name);
      else sz = f.append_child("sz");
    }
    setAttr(sz, "val", sizeText.c_str());
  });
}

int StyleBook::numFmtId(const std::string& code) {
  for (const auto& [id, text] : kBuiltinFormats)
    if (code == text) return id;
  // Ids below 164 are left to built-in formats, so the first custom one gets 163 + 1 = 164.
  int maxId = 163;
  std::vector<int> used;
  for (pugi::xml_node n = numFmts_.child("numFmt"); n; n = n.next_sibling("numFmt")) {
    // A code the file already defines keeps its id, so no second entry is added for it.
    if (code == n.attribute("formatCode").value()) return n.attribute("numFmtId").as_int();
    maxId = std::max(maxId, n.attribute("numFmtId").as_int());
    used.push_back(n.attribute("numFmtId").as_int());
  }
  // A template may already use the largest id: then the lowest free custom id is taken
  // (checked before adding one, which would overflow).
  int id = 164;
  if (maxId < std::numeric_limits<int>::max()) {
    id = maxId + 1;
  } else {
    // Sorted, one pass finds the gap: with 164, 165 and 2147483647 in use, id goes to 165, then
    // 166, and the last value ends the loop. Values below id, repeats included, change nothing.
    std::sort(used.begin(), used.end());
    for (int u : used)
      if (u == id) ++id;
      else if (u > id) break;
  }
  if (!numFmts_) numFmts_ = ensureList(doc_->child("styleSheet"), "numFmts");
  pugi::xml_node n = numFmts_.append_child("numFmt");
  n.append_attribute("numFmtId") = id;
  n.append_attribute("formatCode") = code.c_str();
  setCount(numFmts_, children(numFmts_, "numFmt").size());
  changed_ = true;
  return id;
}

int StyleBook::withNumberFormat(int xf, const std::string& code) {
  // numFmtId runs only when this pair of format and code is new, so repeated calls do not search
  // the list.
  return derive(xf, "nf" + code, [&](pugi::xml_node x) {
    setAttr(x, "numFmtId", numFmtId(code));
    setAttr(x, "applyNumberFormat", "1");
  });
}

int StyleBook::withEdge(int xf, Edge e, EdgeStyle style) {
  xf = clampXf(xf);
  // Edge and style each fit in four bits and the format index sits above them: format 5, Top (2),
  // Medium (2) gives 5*256 + 2*16 + 2 = 1314. A hit here avoids building derive's text key.
  const uint64_t key = static_cast<uint64_t>(xf) << 8 | static_cast<uint64_t>(e) << 4 | static_cast<uint64_t>(style);
  if (auto found = edgeDerived_.find(key); found != edgeDerived_.end()) return found->second;
  const int id = edgeOf(xf, e, style);
  edgeDerived_.emplace(key, id);
  return id;
}

int StyleBook::edgeOf(int xf, Edge e, EdgeStyle style) {
  // Other has no name to write, so it clears the edge just as None does.
  const char* styleName = style == EdgeStyle::Thin ? "thin" : style == EdgeStyle::Medium ? "medium" : nullptr;
  return derive(xf, std::string("e") + edgeName(e) + (styleName ? styleName : "none"), [&](pugi::xml_node x) {
    pugi::xml_document scratch;
    pugi::xml_node b = scratch.append_copy(border(xf));
    const char* name = edgeName(e);
    pugi::xml_node edge = b.child(name);
    // Some files name the side edges start and end; an existing one is reused, so the border does
    // not get two elements for one side.
    if (!edge && e == Edge::Left) edge = b.child("start");
    if (!edge && e == Edge::Right) edge = b.child("end");
    if (!edge) {
      // CT_Border: start/left, end/right, top, bottom, diagonal, vertical, horizontal
      static const char* const order[] = {"left", "start", "right", "end", "top", "bottom",
                                          "diagonal", "vertical", "horizontal"};
      int pos = 0;
      while (std::string(order[pos]) != name) ++pos;
      pugi::xml_node next;
      // Finds the nearest later element that exists. Adding right to a border with left and top
      // skips end and inserts before top; with nothing later the edge goes last.
      for (int k = pos + 1; k < 9 && !next; ++k) next = b.child(order[k]);
      edge = next ? b.insert_child_before(name, next) : b.append_child(name);
    }
    while (edge.first_child()) edge.remove_child(edge.first_child());
    // The old line's children and style are gone by now, so without a new style the edge stays as
    // an empty element, which draws no line.
    edge.remove_attribute("style");
    if (styleName) {
      edge.append_attribute("style") = styleName;
      edge.append_child("color").append_attribute("auto") = "1";
    }
    setAttr(x, "borderId", addBorder(b));
    setAttr(x, "applyBorder", "1");
  });
}

int StyleBook::withAlignment(int xf, const char* attribute, const std::string& value) {
  return derive(xf, std::string("al") + attribute + '=' + value, [&](pugi::xml_node x) {
    // CT_Xf: alignment comes before protection and extLst.
    pugi::xml_node a = x.child("alignment");
    if (!a) a = x.prepend_child("alignment");
    // Removed first so that the attribute cannot appear twice; the other alignment attributes
    // stay.
    a.remove_attribute(attribute);
    if (!value.empty()) a.append_attribute(attribute) = value.c_str();
    // An alignment that lost its last attribute is dropped, so the format does not carry an empty
    // element.
    if (!a.first_attribute()) x.remove_child(a);
    setAttr(x, "applyAlignment", "1");
  });
}

bool StyleBook::bold(int xf) const { return flagOn(font(xf), "b"); }
bool StyleBook::italic(int xf) const { return flagOn(font(xf), "i"); }

double StyleBook::fontSize(int xf) const {
  pugi::xml_node sz = font(xf).child("sz");
  // A font without a size takes that of the first font, and 11 when that has none either. A size
  // that is zero, negative or not finite also reads as 11.
  if (!sz) sz = fontList_[0].child("sz");
  double v = sz ? sz.attribute("val").as_double(11) : 11;
  return std::isfinite(v) && v > 0 ? v : 11;
}

std::string StyleBook::numberFormat(int xf) const {
  int id = xfs_[static_cast<size_t>(clampXf(xf))].attribute("numFmtId").as_int(0);
  // The file's own entries come before the built-in table, so a file that redefines a built-in id
  // is read its way. Id 14 without an entry gives "mm-dd-yy"; an id found in neither, such as 5,
  // gives "General".
  for (pugi::xml_node n = numFmts_.child("numFmt"); n; n = n.next_sibling("numFmt"))
    if (n.attribute("numFmtId").as_int(-1) == id) return n.attribute("formatCode").value();
  for (const auto& [bid, text] : kBuiltinFormats)
    if (bid == id) return text;
  return "General";
}

EdgeStyle StyleBook::edge(int xf, Edge e) const {
  pugi::xml_node b = border(xf);
  pugi::xml_node n = b.child(edgeName(e));
  if (!n && e == Edge::Left) n = b.child("start");
  if (!n && e == Edge::Right) n = b.child("end");
  // A missing edge is a null node, whose style reads as an empty text and so as None. Any other
  // line, such as dashed, is reported as Other.
  std::string s = n.attribute("style").value();
  if (s.empty() || s == "none") return EdgeStyle::None;
  if (s == "thin") return EdgeStyle::Thin;
  if (s == "medium") return EdgeStyle::Medium;
  return EdgeStyle::Other;
}

}  // namespace workbook::detail

