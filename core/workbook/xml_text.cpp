/*
 * Turns the bytes of a package part into a pugixml tree and back, and converts cell text to and
 * from its escaped form. Parsing looks for a DOCTYPE twice, in the raw bytes before the parser
 * runs and in the finished tree, because each check sees cases the other cannot. encodeEscapes and
 * decodeEscapes are a pair and have to change together, or text would no longer survive a round
 * trip. The functions share no state and need no order of calls.
 */
#include "core/workbook/xml_text.h"

#include <QString>
#include <cctype>
#include <charconv>
#include <cstdio>
#include <cstring>

#include "core/util/error.h"

namespace workbook::detail {

namespace {
struct StringWriter : pugi::xml_writer {
  std::string out;
  void write(const void* data, size_t size) override { out.append(static_cast<const char*>(data), size); }
};

// Looks only at direct children, where a document's DOCTYPE sits. It depends on parse_doctype
// being among the flags in parseXml; without that flag pugixml drops the node and nothing would be
// found here.
bool hasDoctype(pugi::xml_node node) {
  for (pugi::xml_node n = node.first_child(); n; n = n.next_sibling())
    if (n.type() == pugi::node_doctype) return true;
  return false;
}

// Scans every byte regardless of letter case and of XML context, so the words also count inside a
// comment or a CDATA section.
bool rawDoctype(const std::string& data) {
  // also catches a DOCTYPE that the parser would skip; the bytes of UTF-16 parts are checked by hasDoctype
  static const char kDoctype[] = "<!doctype";
  static const char kEntity[] = "<!entity";
  for (size_t i = 0; i + 2 < data.size(); ++i) {
    if (data[i] != '<' || data[i + 1] != '!') continue;
    auto matches = [&](const char* word) {
      size_t n = std::strlen(word);
      if (i + n > data.size()) return false;
      for (size_t k = 0; k < n; ++k)
        if (std::tolower(static_cast<unsigned char>(data[i + k])) != word[k]) return false;
      return true;
    };
    if (matches(kDoctype) || matches(kEntity)) return true;
  }
  return false;
}

bool isHex(char c) { return std::isxdigit(static_cast<unsigned char>(c)) != 0; }

// Writes one to three bytes, which covers everything four hex digits can express. For 0x416 the
// two-byte branch gives 0xD0 (0xC0 | 0x10) and 0x96 (0x80 | 0x16).
void appendUtf8(std::string& out, unsigned cp) {
  if (cp < 0x80) out += static_cast<char>(cp);
  else if (cp < 0x800) { out += static_cast<char>(0xC0 | (cp >> 6)); out += static_cast<char>(0x80 | (cp & 0x3F)); }
  else { out += static_cast<char>(0xE0 | (cp >> 12)); out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F)); out += static_cast<char>(0x80 | (cp & 0x3F)); }
}
}  // namespace

// to_chars ignores the locale, so the decimal separator is a point everywhere. It writes no
// terminating zero, hence the string is cut at r.ptr.
std::string numberText(double v) {
  char buf[32];
  auto r = std::to_chars(buf, buf + sizeof buf, v);
  return std::string(buf, r.ptr);
}

void parseXml(const std::string& data, pugi::xml_document& doc, const std::string& partName) {
  QString part = QString::fromUtf8(partName.c_str());
  if (rawDoctype(data))
    throw VtError(QStringLiteral("часть %1 содержит объявление DOCTYPE, такие файлы не принимаются").arg(part));
  // Declaration, comments and processing instructions are kept so that serialize can write them
  // back. parse_ws_pcdata_single keeps whitespace that is an element's only content, so the space
  // in <t> </t> is not lost.
  unsigned flags = pugi::parse_default | pugi::parse_declaration | pugi::parse_doctype |
                   pugi::parse_ws_pcdata_single | pugi::parse_comments | pugi::parse_pi;
  pugi::xml_parse_result r = doc.load_buffer(data.data(), data.size(), flags, pugi::encoding_auto);
  if (!r) throw VtError(QStringLiteral("часть %1 повреждена (%2)").arg(part, QString::fromUtf8(r.description())));
  if (hasDoctype(doc))
    throw VtError(QStringLiteral("часть %1 содержит объявление DOCTYPE, такие файлы не принимаются").arg(part));
}

std::string nodeText(pugi::xml_node node) {
  StringWriter w;
  node.print(w, "", pugi::format_raw, pugi::encoding_utf8);
  return w.out;
}

// Names up to and including the wanted one are passed over; the first later name that the parent
// has marks the insertion point. With the order a, b, c, d and a parent holding a and d, asking
// for b finds no c and inserts before d. A name that is not in the order, or has no later sibling
// present, is appended.
pugi::xml_node childInOrder(pugi::xml_node parent, const char* name, std::span<const char* const> order) {
  if (pugi::xml_node n = parent.child(name)) return n;
  bool after = false;
  for (const char* next : order) {
    if (after)
      if (pugi::xml_node n = parent.child(next)) return parent.insert_child_before(name, n);
    if (std::strcmp(next, name) == 0) after = true;
  }
  return parent.append_child(name);
}

void setAttr(pugi::xml_node node, const char* name, const char* value) {
  pugi::xml_attribute a = node.attribute(name);
  if (!a) a = node.append_attribute(name);
  a.set_value(value);
}

std::string serialize(const pugi::xml_document& doc) {
  StringWriter w;
  w.out.reserve(4096);
  doc.save(w, "", pugi::format_raw, pugi::encoding_utf8);
  return w.out;
}

std::string encodeEscapes(const std::string& text) {
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    unsigned char c = static_cast<unsigned char>(text[i]);
    // Tab and newline stay as they are, while a carriage return becomes _x000D_. That form is
    // seven characters, so with the terminator it exactly fills buf.
    if ((c < 0x20 && c != '\t' && c != '\n') || c == 0x7F) {
      char buf[8];
      std::snprintf(buf, sizeof buf, "_x%04X_", c);
      out += buf;
    } else if (c == 0xEF && i + 2 < text.size() && static_cast<unsigned char>(text[i + 1]) == 0xBF &&
               (static_cast<unsigned char>(text[i + 2]) & 0xFE) == 0xBE) {
      // U+FFFE and U+FFFF are no XML characters: other readers refuse the whole part
      out += static_cast<unsigned char>(text[i + 2]) == 0xBE ? "_xFFFE_" : "_xFFFF_";
      i += 2;
    } else if (c == '_' && i + 6 < text.size() && text[i + 1] == 'x' && isHex(text[i + 2]) && isHex(text[i + 3]) &&
               isHex(text[i + 4]) && isHex(text[i + 5]) && text[i + 6] == '_') {
      // Only the underscore is replaced; the following characters are copied by later passes. The
      // closing underscore is thus examined as a possible start too: "_x0041_x0042_" becomes
      // "_x005F_x0041_x005F_x0042_".
      out += "_x005F_";
    } else {
      out += static_cast<char>(c);
    }
  }
  return out;
}

std::string decodeEscapes(const std::string& text) {
  if (text.find("_x") == std::string::npos) return text;
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '_' && i + 6 < text.size() && text[i + 1] == 'x' && isHex(text[i + 2]) && isHex(text[i + 3]) &&
        isHex(text[i + 4]) && isHex(text[i + 5]) && text[i + 6] == '_') {
      unsigned cp = static_cast<unsigned>(std::stoul(text.substr(i + 2, 4), nullptr, 16));
      // Surrogate values have no valid UTF-8 form, so each one becomes the replacement character
      // U+FFFD.
      if (cp >= 0xD800 && cp <= 0xDFFF) cp = 0xFFFD;
      appendUtf8(out, cp);
      // Skips the whole escape so that its result is not read again: "_x005F_x0041_" gives "_" and
      // then the plain text "x0041_", not "A".
      i += 6;
    } else {
      out += text[i];
    }
  }
  return out;
}

std::string richText(pugi::xml_node item) {
  std::string s;
  if (pugi::xml_node t = item.child("t")) s += t.text().get();
  for (pugi::xml_node r = item.child("r"); r; r = r.next_sibling("r")) s += r.child("t").text().get();
  return decodeEscapes(s);
}

// A minimal stylesheet with one cell format, index 0, whose ids all point at entry 0 of the other
// lists. Spreadsheet programs reserve the first two fills, none and gray125, so both must stay in
// front. Each count has to match its number of children.
const char* const kDefaultStyles =
    "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
    "<styleSheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\">"
    "<fonts count=\"1\"><font><sz val=\"11\"/><name val=\"Calibri\"/><family val=\"2\"/>"
    "<charset val=\"204\"/></font></fonts>"
    "<fills count=\"2\"><fill><patternFill patternType=\"none\"/></fill><fill><patternFill patternType=\"gray125\"/></fill></fills>"
    "<borders count=\"1\"><border><left/><right/><top/><bottom/><diagonal/></border></borders>"
    "<cellStyleXfs count=\"1\"><xf numFmtId=\"0\" fontId=\"0\" fillId=\"0\" borderId=\"0\"/></cellStyleXfs>"
    "<cellXfs count=\"1\"><xf numFmtId=\"0\" fontId=\"0\" fillId=\"0\" borderId=\"0\" xfId=\"0\"/></cellXfs>"
    "<cellStyles count=\"1\"><cellStyle name=\"Normal\" xfId=\"0\" builtinId=\"0\"/></cellStyles>"
    "<dxfs count=\"0\"/><tableStyles count=\"0\"/>"
    "</styleSheet>";

}  // namespace workbook::detail
