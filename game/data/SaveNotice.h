#pragma once
// What the player is told about their save when the game starts: the title
// shows it once, as a notice (see TitleScreen). The load notes each repair it
// made; the most serious one is shown.
namespace vexo {

struct SaveNotice {
  enum Kind {
    None = 0,
    Restored,    // a good copy from before came back; at most the last changes are gone
    PartlyLost,  // a part could not be brought back and was mended or started again
    New,         // nothing could be brought back: a new save
  };

  static void Note(Kind kind) {
    if (kind > pending_) pending_ = kind;
  }
  static Kind Pending() { return pending_; }
  // The pending notice, which is then cleared.
  static Kind Take() {
    const Kind kind = pending_;
    pending_ = None;
    return kind;
  }
  // The text key of a notice in the dynamic text tables; empty for None.
  static const char* TextKey(Kind kind) {
    switch (kind) {
      case Restored: return "saveRestoredText";
      case PartlyLost: return "savePartlyLostText";
      case New: return "saveNewText";
      case None: break;
    }
    return "";
  }

 private:
  static inline Kind pending_ = None;
};

}  // namespace vexo
