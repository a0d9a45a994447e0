/*
 * Holds each authored car as a shared pointer to a const record, so a lookup shares the record
 * instead of copying it. Reflection copies the records out as plain values and, on the way in,
 * replaces the whole list.
 */
#include "game/data/NiboCarList.h"

namespace vexo {

NiboCarList::NiboCarList(std::vector<NiboCarDataSet> cars) {
  for (auto& car : cars) cars_.push_back(std::make_shared<const NiboCarDataSet>(std::move(car)));
}

NiboCarList::Car NiboCarList::GetCarDataSet(const std::string& id) const {
  for (auto& car : cars_) {
    if (car && car->id == id) return car;
  }
  return nullptr;
}

void NiboCarList::Reflect(FieldTable<NiboCarList>& t) {
  t.Property<std::vector<NiboCarDataSet>>(
      "cars",
      [](const NiboCarList& list) {
        std::vector<NiboCarDataSet> values;
        for (auto& car : list.cars_) values.push_back(*car);
        return values;
      },
      [](NiboCarList& list, std::vector<NiboCarDataSet> values) { list = NiboCarList(std::move(values)); });
}

}  // namespace vexo
