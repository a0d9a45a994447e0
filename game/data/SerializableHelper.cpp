/*
 * The pugixml side of the save records: it builds and prints the document on writing, and checks
 * the root and converts element text on reading. Writing runs StartDocument, AppendText for the
 * leaf values, then Finish; reading runs ParseDocument, then the Parse functions or Text per
 * element. Unreadable input ends in a SerializationError.
 */
#include "game/data/SerializableHelper.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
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

// The returned node is a handle into doc, so doc must outlive it.
pugi::xml_node ParseDocument(pugi::xml_document& doc, const std::string& text, const char* rootName) {
  // Taken as decoded text whatever the declaration says.
  const unsigned options = pugi::parse_default | pugi::parse_ws_pcdata_single;
  // The single-whitespace option keeps blank text that is an element's only content, so a string
  // of spaces survives loading, while indentation between elements is dropped.
  pugi::xml_parse_result result = doc.load_buffer(text.data(), text.size(), options, pugi::encoding_utf8);
  if (!result) {
    throw SerializationError(std::string("not readable XML: ") + result.description() + " at offset " +
                             std::to_string(result.offset));
  }
  pugi::xml_node root = doc.document_element();
  if (!root) throw SerializationError("no root element");
  if (std::strcmp(root.name(), rootName) != 0) {
    throw SerializationError("expected a <" + std::string(rootName) + "> record, found <" + root.name() + ">");
  }
  return root;
}

}  // namespace vexo::xml_detail
