#pragma once
// The car catalogue: an authored data asset; catalogue order is the order of
// the shop and of the profile's car browser.
#include <memory>
#include <string>
#include <vector>

#include "engine/scene/Reflect.h"
#include "game/data/NiboCarDataSet.h"

namespace vexo {

class NiboCarList {
 public:
  using Car = std::shared_ptr<const NiboCarDataSet>;

  NiboCarList() = default;
  explicit NiboCarList(std::vector<NiboCarDataSet> cars);

  const std::vector<Car>& cars() const { return cars_; }
  // First car, in order, with this id; null when none.
  Car GetCarDataSet(const std::string& id) const;

  // Authored field "cars".
  static void Reflect(FieldTable<NiboCarList>& t);

 private:
  std::vector<Car> cars_;
};

}  // namespace vexo
