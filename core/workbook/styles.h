#pragma once
// The cell formats of a workbook's styles part: new formats are made by cloning a cell's format
// and changing one thing, so the rest of the template's look stays. Equal formats are shared.
#include <pugixml.hpp>

#include <cstdint>
#include <functional>
#include <string>
#include <unordered_map>
#include <vector>

namespace workbook::detail {

enum class Edge { Left, Right, Top, Bottom };
enum class EdgeStyle { None, Thin, Medium, Other };

class StyleBook {
 public:
  // Binds to the styles document, completing the lists a cell format needs (a default font,
  // fill, border and format). Throws VtError when the document is not a styles part.
  void attach(pugi::xml_document* doc);
  bool changed() const { return changed_; }

  int xfCount() const { return static_cast<int>(xfs_.size()); }
  // A valid format index for the cell attribute s (out of range counts as 0).
  int clampXf(int xf) const { return xf >= 0 && xf < xfCount() ? xf : 0; }

  int withBold(int xf, bool on);
  int withItalic(int xf, bool on);
  int withFontSize(int xf, double size);
  int withNumberFormat(int xf, const std::string& code);
  int withEdge(int xf, Edge edge, EdgeStyle style);
  // An attribute of the cell format's alignment ("horizontal", "shrinkToFit"); an empty value removes it.
  int withAlignment(int xf, const char* attribute, const std::string& value);

  bool bold(int xf) const;
  bool italic(int xf) const;
  double fontSize(int xf) const;
  std::string numberFormat(int xf) const;
  EdgeStyle edge(int xf, Edge e) const;

 private:
  pugi::xml_document* doc_ = nullptr;
  pugi::xml_node numFmts_, fonts_, fills_, borders_, cellXfs_;
  std::vector<pugi::xml_node> fontList_, borderList_, xfs_;
  std::unordered_map<std::string, int> fontIndex_, borderIndex_, xfIndex_;
  std::unordered_map<std::string, int> derived_;  // (xf, change) -> xf, so repeats cost nothing
  std::unordered_map<uint64_t, int> edgeDerived_;  // the same for edges, asked for cell by cell
  bool changed_ = false;

  pugi::xml_node font(int xf) const;
  pugi::xml_node border(int xf) const;
  // proto's index in items, appended to list when no equal entry is there yet.
  int addShared(pugi::xml_node list, std::vector<pugi::xml_node>& items,
                std::unordered_map<std::string, int>& index, pugi::xml_node proto);
  int addFont(pugi::xml_node proto);
  int addBorder(pugi::xml_node proto);
  int addXf(pugi::xml_node proto);
  int derive(int xf, const std::string& change, const std::function<void(pugi::xml_node newXf)>& edit);
  int withFont(int xf, const std::string& change, const std::function<void(pugi::xml_node font)>& edit);
  int numFmtId(const std::string& code);
  int edgeOf(int xf, Edge edge, EdgeStyle style);
};

}  // namespace workbook::detail
