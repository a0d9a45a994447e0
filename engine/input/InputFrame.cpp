/*
 * Keeps a frame's held keys as a sorted set, and turns a whole frame into one line of JSON and
 * back. The decoder begins with a default frame and overwrites only the groups present in the
 * line, so the encoder can omit a group without losing anything. Both sides must agree on the
 * short keys and on the order inside each array.
 */
#include "engine/input/InputFrame.h"

#include <algorithm>
#include <nlohmann/json.hpp>

namespace vexo {

void InputFrame::Hold(KeyCode key) {
  // The search finds the key's sorted place: with 32 and 97 held, 48 goes in before 97, while
  // holding 97 again changes nothing. Holds depends on this order for its binary search.
  auto it = std::lower_bound(keysHeld.begin(), keysHeld.end(), key);
  if (it == keysHeld.end() || *it != key) keysHeld.insert(it, key);
}

void InputFrame::Release(KeyCode key) {
  auto it = std::lower_bound(keysHeld.begin(), keysHeld.end(), key);
  if (it != keysHeld.end() && *it == key) keysHeld.erase(it);
}

bool InputFrame::Holds(KeyCode key) const { return std::binary_search(keysHeld.begin(), keysHeld.end(), key); }

// Short keys keep a recording of a long run small; fields at their defaults are left out.
std::string EncodeInputFrame(const InputFrame& f) {
  nlohmann::json j = nlohmann::json::object();
  if (f.deltaTime > 0) j["dt"] = f.deltaTime;
  if (!f.keysHeld.empty()) {
    auto& keys = j["k"] = nlohmann::json::array();
    for (KeyCode k : f.keysHeld) keys.push_back(int(k));
  }
  if (f.mousePosition != Vector2(0) || f.mouseButtons) {
    // Position and buttons share one array read back by index, so either being non-default writes
    // all three.
    j["m"] = {f.mousePosition.x, f.mousePosition.y, f.mouseButtons};
  }
  if (f.mouseScroll != Vector2(0)) j["w"] = {f.mouseScroll.x, f.mouseScroll.y};
  if (!f.touches.empty()) {
    auto& touches = j["t"] = nlohmann::json::array();
    for (auto& t : f.touches) touches.push_back({t.fingerId, t.position.x, t.position.y, t.canceled ? 1 : 0});
  }
  if (std::any_of(f.controllerAxes.begin(), f.controllerAxes.end(), [](float v) { return v != 0; })) {
    j["a"] = f.controllerAxes;
  }
  if (f.controllerButtons) j["b"] = f.controllerButtons;
  if (!f.text.empty()) {
    auto& text = j["x"] = nlohmann::json::array();
    for (auto& t : f.text) text.push_back({int(t.kind), t.text, t.start, t.length});
  }
  // Only the presence of this key matters to the decoder, not its value.
  if (f.quit) j["q"] = 1;
  // Replace invalid UTF-8 instead of throwing: text comes from outside.
  return j.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

std::optional<InputFrame> DecodeInputFrame(const std::string& line) {
  // The false argument makes bad syntax yield a discarded value instead of an exception. Wrong
  // types and short arrays still throw below and are caught there.
  nlohmann::json j = nlohmann::json::parse(line, nullptr, false);
  if (j.is_discarded() || !j.is_object()) return std::nullopt;
  InputFrame f;
  try {
    if (j.contains("dt")) f.deltaTime = j["dt"].get<double>();
    if (j.contains("k")) {
      // Going through Hold restores the sorted, unique order even if the line lists keys out of
      // order or twice.
      for (auto& k : j["k"]) f.Hold(KeyCode(k.get<int>()));
    }
    if (j.contains("m")) {
      auto& m = j["m"];
      f.mousePosition = {m.at(0).get<float>(), m.at(1).get<float>()};
      f.mouseButtons = m.at(2).get<std::uint8_t>();
    }
    if (j.contains("w")) f.mouseScroll = {j["w"].at(0).get<float>(), j["w"].at(1).get<float>()};
    if (j.contains("t")) {
      for (auto& t : j["t"]) {
        f.touches.push_back({t.at(0).get<int>(), {t.at(1).get<float>(), t.at(2).get<float>()}, t.at(3).get<int>() != 0});
      }
    }
    if (j.contains("a")) {
      auto& a = j["a"];
      // Bounded by both lengths: a list of four values leaves the last two axes at 0, and surplus
      // values are ignored.
      for (size_t i = 0; i < f.controllerAxes.size() && i < a.size(); ++i) f.controllerAxes[i] = a[i].get<float>();
    }
    if (j.contains("b")) f.controllerButtons = j["b"].get<std::uint32_t>();
    if (j.contains("x")) {
      for (auto& t : j["x"]) {
        f.text.push_back({TextInputEvent::Kind(t.at(0).get<int>()), t.at(1).get<std::string>(), t.at(2).get<int>(),
                          t.at(3).get<int>()});
      }
    }
    f.quit = j.contains("q");
  } catch (const nlohmann::json::exception&) {
    // One bad field rejects the whole line, so a half-filled frame is not returned.
    return std::nullopt;
  }
  return f;
}

}  // namespace vexo
