#pragma once
// XML parts of a package: parsing outside XML safely, writing, and the text escapes of cells.
#include <pugixml.hpp>

#include <span>
#include <string>

namespace workbook::detail {

// Parses a part; throws VtError naming the part when it is not well-formed XML or carries a
// DOCTYPE (entity declarations are never accepted from outside files).
void parseXml(const std::string& data, pugi::xml_document& doc, const std::string& partName);
std::string serialize(const pugi::xml_document& doc);
std::string nodeText(pugi::xml_node node);  // the node serialised, as a key

// The child of that name; when there is none, one made in its place among the children the
// schema's order (which names it) puts after it, so readers that check the order accept the part.
pugi::xml_node childInOrder(pugi::xml_node parent, const char* name, std::span<const char* const> order);
// Sets an attribute, adding it when missing.
void setAttr(pugi::xml_node node, const char* name, const char* value);

// Cell text: characters XML cannot hold are written as _xHHHH_, and a literal "_xHHHH_" gets its
// underscore escaped, so the text reads back the same.
std::string encodeEscapes(const std::string& text);
std::string decodeEscapes(const std::string& text);
// The text of a shared string item or inline string: <t> or the <t> of its runs (not phonetics).
std::string richText(pugi::xml_node item);

// The shortest text that reads back as the same double, as the parts hold numbers ("12.5").
std::string numberText(double v);

extern const char* const kDefaultStyles;

}  // namespace workbook::detail
