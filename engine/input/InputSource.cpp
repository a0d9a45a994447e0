/*
 * Produces input frames from scripted state or from a recording, and writes recordings. Each Poll
 * replaces the caller's frame completely. A replay decodes its whole file in the constructor, so a
 * malformed line fails at load and not in the middle of a run.
 */
#include "engine/input/InputSource.h"

#include <algorithm>
#include <stdexcept>

namespace vexo {

void ScriptedInput::SetTouch(int fingerId, Vector2 position) {
  for (auto& t : state_.touches) {
    if (t.fingerId == fingerId) {
      t.position = position;
      return;
    }
  }
  state_.touches.push_back({fingerId, position, false});
}

void ScriptedInput::LiftTouch(int fingerId) {
  std::erase_if(state_.touches, [&](const RawTouch& t) { return t.fingerId == fingerId; });
}

// Only notes the id; the flag and the removal happen in the next Poll that reads the held state.
void ScriptedInput::CancelTouch(int fingerId) { canceledNext_.push_back(fingerId); }

void ScriptedInput::SetControllerButton(ControllerButton button, bool held) {
  // DPadUp is 11, for example, so its mask is 1 shifted left by 11, or 0x800.
  const std::uint32_t bit = 1u << int(button);
  state_.controllerButtons = held ? (state_.controllerButtons | bit) : (state_.controllerButtons & ~bit);
}

void ScriptedInput::Poll(InputFrame& frame) {
  // Queued frames go first and untouched; pending text, cancellations and a quit request wait
  // until the queue is empty.
  if (!queued_.empty()) {
    frame = std::move(queued_.front());
    queued_.pop_front();
    return;
  }
  frame = state_;
  // A cancelled touch is reported once with its flag and is gone from then on.
  for (int id : canceledNext_) {
    for (auto& t : frame.touches) {
      if (t.fingerId == id) t.canceled = true;
    }
    // This removes the finger from the held state, not from the copy already taken, so the copy
    // still reports it.
    LiftTouch(id);
  }
  canceledNext_.clear();
  // Text and quit are one-shot: handed over here, then cleared so that the next frame does not
  // repeat them.
  frame.text = std::move(pendingText_);
  pendingText_.clear();
  frame.quit = quitNext_;
  quitNext_ = false;
}

InputReplay::InputReplay(const std::string& path) {
  std::ifstream in(path);
  if (!in) throw std::runtime_error("cannot read the input recording '" + path + "'");
  std::string line;
  size_t lineNo = 0;
  while (std::getline(in, line)) {
    // Counted before blank lines are skipped, so error messages give the real line in the file.
    ++lineNo;
    if (line.empty()) continue;
    // The header is optional: a first line without this key is decoded as an ordinary frame.
    if (lineNo == 1 && line.find("\"format\"") != std::string::npos) {
      if (line.find("vexo-input/1") == std::string::npos) {
        throw std::runtime_error(path + ": not a vexo input recording");
      }
      continue;
    }
    auto frame = DecodeInputFrame(line);
    if (!frame) throw std::runtime_error(path + ":" + std::to_string(lineNo) + ": malformed input frame");
    frames_.push_back(std::move(*frame));
  }
}

void InputReplay::Poll(InputFrame& frame) {
  if (finished()) {
    frame = InputFrame{};
    return;
  }
  frame = frames_[next_++];
}

InputRecorder::InputRecorder(const std::string& path) : out_(path, std::ios::trunc) {
  if (!out_) throw std::runtime_error("cannot write the input recording '" + path + "'");
  out_ << kInputRecordingHeader << '\n';
}

void InputRecorder::Write(const InputFrame& frame) { out_ << EncodeInputFrame(frame) << '\n'; }

}  // namespace vexo
