#include "game/data/SerializableHelper.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstdint>
#include <cstring>

namespace vexo::xml_detail {

namespace {

std::string Trimmed(const pugi::xml_node& element) {
  std::string s = Text(element);
  const char* ws = " \t\r\n";
  const auto first = s.find_first_not_of(ws);
  // Blank text has to leave here, as first is npos and cannot start a substring.
  if (first == std::string::npos) return "";
  return s.substr(first, s.find_last_not_of(ws) - first + 1);
}

[[noreturn]] void Bad(const pugi::xml_node& element, const std::string& what, const std::string& text) {
  throw SerializationError("<" + std::string(element.name()) + ">: " + what + " '" + text + "'");
}

// Well-formed UTF-8: no stray continuation bytes, no overlong forms, no
// surrogates, nothing past U+10FFFF.
bool IsUtf8(const std::string& text) {
  const auto* p = reinterpret_cast<const unsigned char*>(text.data());
  const auto* end = p + text.size();
  while (p < end) {
    const unsigned char c = *p;
    int more = 0;
    std::uint32_t code = 0, least = 0;
    if (c < 0x80) {
      ++p;
      continue;
    } else if ((c & 0xE0) == 0xC0) {
      more = 1, code = c & 0x1F, least = 0x80;
    } else if ((c & 0xF0) == 0xE0) {
      more = 2, code = c & 0x0F, least = 0x800;
    } else if ((c & 0xF8) == 0xF0) {
      more = 3, code = c & 0x07, least = 0x10000;
    } else {
      return false;
    }
    if (end - p <= more) return false;
    for (int i = 1; i <= more; ++i) {
      if ((p[i] & 0xC0) != 0x80) return false;
      code = (code << 6) | (p[i] & 0x3F);
    }
    if (code < least || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return false;
    p += more + 1;
  }
  return true;
}

class StringWriter : public pugi::xml_writer {
 public:
  void write(const void* data, size_t size) override { out.append(static_cast<const char*>(data), size); }
  std::string out;
};

}  // namespace

std::string Text(const pugi::xml_node& element) { return element.text().get(); }

int ParseInt(const pugi::xml_node& element) {
  const std::string s = Trimmed(element);
  if (s.empty() || s.find_first_not_of("+-0123456789") != std::string::npos) Bad(element, "not an integer:", s);
  // strtoll sets errno on overflow but does not clear it on success, so an old ERANGE would reject
  // a good number.
  errno = 0;
  char* end = nullptr;
  long long value = std::strtoll(s.c_str(), &end, 10);
  // The character test above still lets "12-3" through; strtoll stops at the second sign, so end
  // is not at the terminator and the text is refused. The range test matters because long long is
  // wider than int.
  if (*end != '\0' || errno == ERANGE || value < INT_MIN || value > INT_MAX) Bad(element, "not an int:", s);
  return int(value);
}

bool ParseBool(const pugi::xml_node& element) {
  const std::string s = Trimmed(element);
  if (s == "true" || s == "1") return true;
  if (s == "false" || s == "0") return false;
  Bad(element, "not a boolean:", s);
}

pugi::xml_node AppendText(pugi::xml_node parent, const char* name, const std::string& text) {
  pugi::xml_node element = parent.append_child(name);
  // An empty string stays an empty element (<id />) rather than <id></id>.
  if (!text.empty()) element.append_child(pugi::node_pcdata).set_value(text.c_str());
  return element;
}

pugi::xml_node StartDocument(pugi::xml_document& doc, const char* rootName) {
  pugi::xml_node decl = doc.append_child(pugi::node_declaration);
  decl.append_attribute("version") = "1.0";
  decl.append_attribute("encoding") = "utf-16";
  pugi::xml_node root = doc.append_child(rootName);
  root.append_attribute("xmlns:xsi") = "http://www.w3.org/2001/XMLSchema-instance";
  root.append_attribute("xmlns:xsd") = "http://www.w3.org/2001/XMLSchema";
  return root;
}

std::string Finish(const pugi::xml_document& doc) {
  StringWriter writer;
  // The flag only stops pugixml from adding its default declaration; the one appended by
  // StartDocument is a node of the document and is still printed.
  doc.save(writer, "  ", pugi::format_indent | pugi::format_no_declaration, pugi::encoding_utf8);
  while (!writer.out.empty() && writer.out.back() == '\n') writer.out.pop_back();
  return writer.out;
}

pugi::xml_node ParseDocument(pugi::xml_document& doc, const std::string& text, const char* rootName) {
  // A record is a few kilobytes; anything near this is not one of ours.
  if (text.size() > kMaxRecordBytes) {
    throw SerializationError("too long for a record (" + std::to_string(text.size()) + " bytes, at most " +
                             std::to_string(kMaxRecordBytes) + ")");
  }
  // Everything the game writes is UTF-8, and every string read out of a
  // record may end up in JSON (the state file, the run report), which takes nothing else.
  if (!IsUtf8(text)) throw SerializationError("not valid UTF-8 text");
  // Taken as decoded text whatever the declaration says. The document type is
  // parsed only to be refused: a record never has one, and its entities are
  // a way to make the reader do far more work than the text's size.
  const unsigned options = pugi::parse_default | pugi::parse_ws_pcdata_single | pugi::parse_doctype;
  pugi::xml_parse_result result = doc.load_buffer(text.data(), text.size(), options, pugi::encoding_utf8);
  if (!result) {
    throw SerializationError(std::string("not readable XML: ") + result.description() + " at offset " +
                             std::to_string(result.offset));
  }
  for (pugi::xml_node node = doc.first_child(); node; node = node.next_sibling()) {
    if (node.type() == pugi::node_doctype) throw SerializationError("a record has no document type (<!DOCTYPE>)");
  }
  pugi::xml_node root = doc.document_element();
  if (!root) throw SerializationError("no root element");
  if (std::strcmp(root.name(), rootName) != 0) {
    throw SerializationError("expected a <" + std::string(rootName) + "> record, found <" + root.name() + ">");
  }
  return root;
}

}  // namespace vexo::xml_detail
