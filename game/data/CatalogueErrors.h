#pragma once
#include <stdexcept>

#include "engine/scene/Reflect.h"

namespace vexo {

// A write to a catalogue, which is read-only once loaded.
class NotSupportedError : public std::logic_error {
 public:
  using std::logic_error::logic_error;
};

// A lookup by an id the catalogue does not hold.
class KeyNotFoundError : public std::out_of_range {
 public:
  using std::out_of_range::out_of_range;
};

// An authored catalogue that cannot be used (a missing or duplicate id). A
// FieldError, so that loading the asset names its file.
class CatalogueError : public FieldError {
 public:
  using FieldError::FieldError;
};

}  // namespace vexo
