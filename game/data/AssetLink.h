#pragma once
// A reference to an asset by path, loaded when it is first used rather than
// when the record holding it is read. Data records use it for asset types that
// belong to modules above them (car templates, skills, pictures): the type
// only needs to be complete where Get() is called.
//
// Authored like any asset reference: {"asset": "prefabs/cars/nibo_001"} or null.
#include <memory>
#include <string>

#include "engine/scene/AssetDatabase.h"
#include "engine/scene/Reflect.h"

namespace vexo {

template <typename A>
class AssetLink {
 public:
  AssetLink() = default;
  explicit AssetLink(std::string path) : path_(std::move(path)) {}

  const std::string& path() const { return path_; }
  bool empty() const { return path_.empty(); }
  explicit operator bool() const { return !empty(); }

  // The asset (cached by the database after the first load); null when the
  // link is empty. Throws AssetError naming the path when it cannot be loaded.
  std::shared_ptr<const A> Get() const {
    if (path_.empty()) return nullptr;
    return AssetDatabase::Load<A>(path_);
  }

  bool operator==(const AssetLink&) const = default;

 private:
  std::string path_;
};

template <typename A>
struct Codec<AssetLink<A>> {
  static void Read(const Json& j, AssetLink<A>& v, LoadContext&) {
    if (j.is_null()) {
      v = AssetLink<A>();
      return;
    }
    if (!j.is_object() || !j.contains("asset") || !j["asset"].is_string() || j["asset"].get<std::string>().empty()) {
      throw FieldError("expected an asset {\"asset\": \"path\"}, got " + codec_detail::TypeName(j));
    }
    v = AssetLink<A>(j["asset"].get<std::string>());
  }
  static Json Write(const AssetLink<A>& v, SaveContext&) {
    return v.empty() ? Json(nullptr) : Json{{"asset", v.path()}};
  }
};

}  // namespace vexo
