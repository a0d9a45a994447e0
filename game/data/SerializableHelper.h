#pragma once
// XML text of the save records, in the form the game has always stored:
//
//   <?xml version="1.0" encoding="utf-16"?>
//   <PlayerState xmlns:xsi="http://www.w3.org/2001/XMLSchema-instance" xmlns:xsd="http://www.w3.org/2001/XMLSchema">
//     <ownCars>
//       <string>001</string>
//     </ownCars>
//     <selectedCarId>001</selectedCarId>
//   </PlayerState>
//
// The root is named after the record, each field is a child element in
// declaration order, an absent (nullopt) string is left out, list items are
// <string>, <boolean> or record elements. The declared "utf-16" is historical
// (the text was produced in memory); readers take the text as it is.
//
// Reading starts from a default-constructed record and lets every element
// that is present overwrite its field, in any order; unknown elements and all
// attributes are ignored. A list takes exactly the stored items.
//
// A record type declares:
//   static constexpr const char* kXmlName = "PlayerState";
//   static void XmlFields(XmlFieldTable<PlayerState>& t) { t.Field("ownCars", &PlayerState::ownCars)...; }
#include <concepts>
#include <functional>
#include <optional>
#include <pugixml.hpp>
#include <stdexcept>
#include <string>
#include <vector>

namespace vexo {

// Text that is not a readable record of the requested type.
class SerializationError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

template <typename T>
class XmlFieldTable;

template <typename T>
concept XmlRecord = requires(XmlFieldTable<T>& t) {
  T::XmlFields(t);
  { T::kXmlName } -> std::convertible_to<const char*>;
};

namespace xml_detail {
// The longest text read as a record.
inline constexpr std::size_t kMaxRecordBytes = 1 << 20;
int ParseInt(const pugi::xml_node& element);
bool ParseBool(const pugi::xml_node& element);
std::string Text(const pugi::xml_node& element);
pugi::xml_node AppendText(pugi::xml_node parent, const char* name, const std::string& text);
pugi::xml_node StartDocument(pugi::xml_document& doc, const char* rootName);
std::string Finish(const pugi::xml_document& doc);
pugi::xml_node ParseDocument(pugi::xml_document& doc, const std::string& text, const char* rootName);
}  // namespace xml_detail

template <typename M, typename = void>
struct XmlCodec;

template <typename T>
class XmlFieldTable {
 public:
  struct Entry {
    std::string name;
    std::function<void(pugi::xml_node parent, const T&)> write;
    std::function<void(const pugi::xml_node& element, T&)> read;
  };

  template <typename M>
  XmlFieldTable& Field(const char* name, M T::*member) {
    std::string n = name;
    entries.push_back({n, [n, member](pugi::xml_node parent, const T& o) { XmlCodec<M>::Write(parent, n.c_str(), o.*member); },
                       [member](const pugi::xml_node& e, T& o) { XmlCodec<M>::Read(e, o.*member); }});
    return *this;
  }

  std::vector<Entry> entries;
};

template <XmlRecord T>
const XmlFieldTable<T>& XmlFieldsOf() {
  static const XmlFieldTable<T> table = [] {
    XmlFieldTable<T> t;
    T::XmlFields(t);
    return t;
  }();
  return table;
}

// Element names of list items, as the format has them.
template <typename X>
struct XmlItemName;
template <>
struct XmlItemName<bool> {
  static constexpr const char* value = "boolean";
};
template <>
struct XmlItemName<int> {
  static constexpr const char* value = "int";
};
template <>
struct XmlItemName<std::string> {
  static constexpr const char* value = "string";
};
template <XmlRecord X>
struct XmlItemName<X> {
  static constexpr const char* value = X::kXmlName;
};

template <>
struct XmlCodec<int> {
  static void Write(pugi::xml_node parent, const char* name, int v) { xml_detail::AppendText(parent, name, std::to_string(v)); }
  static void Read(const pugi::xml_node& e, int& v) { v = xml_detail::ParseInt(e); }
};

template <>
struct XmlCodec<bool> {
  static void Write(pugi::xml_node parent, const char* name, bool v) {
    xml_detail::AppendText(parent, name, v ? "true" : "false");
  }
  static void Read(const pugi::xml_node& e, bool& v) { v = xml_detail::ParseBool(e); }
};

template <>
struct XmlCodec<std::string> {
  static void Write(pugi::xml_node parent, const char* name, const std::string& v) { xml_detail::AppendText(parent, name, v); }
  static void Read(const pugi::xml_node& e, std::string& v) { v = xml_detail::Text(e); }
};

// An absent string is not written; a present element (even empty) is a string.
template <>
struct XmlCodec<std::optional<std::string>> {
  static void Write(pugi::xml_node parent, const char* name, const std::optional<std::string>& v) {
    if (v) xml_detail::AppendText(parent, name, *v);
  }
  static void Read(const pugi::xml_node& e, std::optional<std::string>& v) { v = xml_detail::Text(e); }
};

template <XmlRecord R>
struct XmlCodec<R> {
  static void Write(pugi::xml_node parent, const char* name, const R& v) {
    pugi::xml_node element = parent.append_child(name);
    for (auto& entry : XmlFieldsOf<R>().entries) entry.write(element, v);
  }
  static void Read(const pugi::xml_node& e, R& v) {
    v = R();
    const auto& table = XmlFieldsOf<R>();
    for (pugi::xml_node child = e.first_child(); child; child = child.next_sibling()) {
      if (child.type() != pugi::node_element) continue;
      for (auto& entry : table.entries) {
        if (entry.name == child.name()) {
          entry.read(child, v);
          break;
        }
      }
    }
  }
};

template <typename X>
struct XmlCodec<std::vector<X>> {
  static void Write(pugi::xml_node parent, const char* name, const std::vector<X>& v) {
    pugi::xml_node list = parent.append_child(name);
    for (const auto& item : v) XmlCodec<X>::Write(list, XmlItemName<X>::value, X(item));
  }
  static void Read(const pugi::xml_node& e, std::vector<X>& v) {
    std::vector<X> items;
    for (pugi::xml_node child = e.first_child(); child; child = child.next_sibling()) {
      if (child.type() != pugi::node_element || std::string(child.name()) != XmlItemName<X>::value) continue;
      X item{};
      XmlCodec<X>::Read(child, item);
      items.push_back(std::move(item));
    }
    v = std::move(items);
  }
};

struct SerializableHelper {
  SerializableHelper() = delete;

  template <XmlRecord T>
  static std::string Serialize(const T& record) {
    pugi::xml_document doc;
    pugi::xml_node root = xml_detail::StartDocument(doc, T::kXmlName);
    for (auto& entry : XmlFieldsOf<T>().entries) entry.write(root, record);
    return xml_detail::Finish(doc);
  }

  // Throws SerializationError for text that is not XML, is not UTF-8, is
  // longer than kMaxRecordBytes or has a document type, whose root is not T's
  // element, or whose values cannot be read.
  template <XmlRecord T>
  static T Deserialize(const std::string& text) {
    pugi::xml_document doc;
    pugi::xml_node root = xml_detail::ParseDocument(doc, text, T::kXmlName);
    T record;
    XmlCodec<T>::Read(root, record);
    return record;
  }
};

}  // namespace vexo
