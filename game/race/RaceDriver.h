#pragma once
// What the driver does in one frame, as the driving page turns keys, touches
// and a controller into the car's input. A run recorder (or a replay) sits
// between the page and the car: the page hands each frame's input to the
// installed tap before it uses it, so a recording holds exactly what the car
// was given and a replay gives it the same.
namespace vexo {

struct RaceDriverFrame {
  float throttle = 0;  // what the page gives the car's motor, -1..1
  float steering = 0;  // -1..1
  bool pedal = false;  // throttle held (the first one of a run starts the race)
  bool skill1 = false, skill2 = false;  // skill buttons held
};

class RaceDriverTap {
 public:
  virtual ~RaceDriverTap() = default;
  // The page's input for this frame: a recorder rounds it to what it stores,
  // a replay replaces it.
  virtual void Tap(RaceDriverFrame& frame) = 0;
  // A replay drives alone: the page ignores the devices (and the pause key).
  virtual bool Replaying() const = 0;

  // One tap for the process (a recorder or a replay); null when none.
  static void Install(RaceDriverTap* tap);
  static RaceDriverTap* Current();
};

}  // namespace vexo
