/*
 * Turns a race recording into a compact byte string and back, and holds the rounding that gives a
 * live run and its replay the same numbers. Encoding goes through Writer, then patches in the
 * length and appends the checksum. Decoding checks the envelope first and only then parses the
 * body through Reader, bounding each count before it sizes a vector. Nothing in the bytes names a
 * field, so both directions must keep the same field order and widths.
 */
#include "game/recording/RunRecording.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstring>

namespace vexo {

namespace {

constexpr char kMagic[4] = {'V', 'X', 'R', 'N'};
constexpr std::size_t kMaxText = 64;

const std::array<std::uint32_t, 256>& CrcTable() {
  static const std::array<std::uint32_t, 256> table = [] {
    std::array<std::uint32_t, 256> t{};
    for (std::uint32_t i = 0; i < 256; ++i) {
      std::uint32_t c = i;
      // Bits leave at the low end, so this is the reflected CRC-32 polynomial, and Crc32 has to
      // shift right to match.
      for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
      t[i] = c;
    }
    return t;
  }();
  return table;
}

std::uint32_t Crc32(std::string_view bytes) {
  std::uint32_t c = 0xFFFFFFFFu;
  for (unsigned char b : bytes) c = CrcTable()[(c ^ b) & 0xFF] ^ (c >> 8);
  return c ^ 0xFFFFFFFFu;
}

class Writer {
 public:
  void U8(std::uint8_t v) { out_.push_back(char(v)); }
  void U16(std::uint16_t v) { Little(v, 2); }
  void U32(std::uint32_t v) { Little(v, 4); }
  void U64(std::uint64_t v) { Little(v, 8); }
  void F32(float v) { U32(std::bit_cast<std::uint32_t>(v)); }
  // Seven bits per byte, lowest first, with the top bit set while more follow: 300 becomes AC 02.
  void Var(std::uint32_t v) {
    while (v >= 0x80) {
      U8(std::uint8_t(v | 0x80));
      v >>= 7;
    }
    U8(std::uint8_t(v));
  }
  // Longer text is cut to kMaxText bytes, because Reader::Text refuses a larger length.
  void Text(const std::string& s) {
    const std::size_t n = std::min(s.size(), kMaxText);
    U8(std::uint8_t(n));
    out_.append(s, 0, n);
  }
  std::string& bytes() { return out_; }

 private:
  // Shifts instead of copying memory, so the byte order does not depend on the machine.
  void Little(std::uint64_t v, int n) {
    for (int i = 0; i < n; ++i) out_.push_back(char((v >> (8 * i)) & 0xFF));
  }
  std::string out_;
};

class Reader {
 public:
  explicit Reader(std::string_view in) : in_(in) {}
  bool U8(std::uint8_t& v) {
    if (pos_ >= in_.size()) return false;
    v = std::uint8_t(in_[pos_++]);
    return true;
  }
  template <typename T>
  bool Little(T& v, int n) {
    // Compares with what is left, not pos_ + n with the size; pos_ never passes the end, so the
    // subtraction cannot wrap.
    if (in_.size() - pos_ < std::size_t(n)) return false;
    std::uint64_t x = 0;
    for (int i = 0; i < n; ++i) x |= std::uint64_t(std::uint8_t(in_[pos_ + std::size_t(i)])) << (8 * i);
    pos_ += std::size_t(n);
    v = T(x);
    return true;
  }
  bool U16(std::uint16_t& v) { return Little(v, 2); }
  bool U32(std::uint32_t& v) { return Little(v, 4); }
  bool U64(std::uint64_t& v) { return Little(v, 8); }
  bool F32(float& v) {
    std::uint32_t bits;
    if (!U32(bits)) return false;
    v = std::bit_cast<float>(bits);
    // NaN and infinity count as a failed read, which keeps them out of every decoded float.
    return std::isfinite(v);
  }
  bool Var(std::uint32_t& v) {
    v = 0;
    // Five groups of seven bits cover 32 bits; a fifth byte that still announces another is
    // refused.
    for (int shift = 0; shift < 35; shift += 7) {
      std::uint8_t b;
      if (!U8(b)) return false;
      v |= std::uint32_t(b & 0x7F) << shift;
      if (!(b & 0x80)) return true;
    }
    return false;
  }
  bool Text(std::string& s) {
    std::uint8_t n;
    if (!U8(n) || n > kMaxText || in_.size() - pos_ < n) return false;
    s.assign(in_.substr(pos_, n));
    pos_ += n;
    return true;
  }
  std::size_t position() const { return pos_; }

 private:
  std::string_view in_;
  std::size_t pos_ = 0;
};

}  // namespace

// Clamping before scaling keeps the result within 16 bits: 0.5 gives 16384, and 3 gives 32767. A
// non-finite input counts as no input.
std::int16_t QuantizeRunAxis(float value) {
  if (!std::isfinite(value)) return 0;
  return std::int16_t(std::lround(std::clamp(value, -1.0f, 1.0f) * 32767.0f));
}

// A decoded -32768 would come out just below -1, so it is held at -1.
float RunAxisValue(std::int16_t q) { return std::max(-1.0f, float(q) / 32767.0f); }

// Never returns 0, which the decoder refuses in a frame. A 10 s frame is cut to 65535 ticks, about
// 8.53 s.
std::uint16_t RunTicks(double seconds) {
  if (!std::isfinite(seconds) || seconds <= 0) return 1;
  return std::uint16_t(std::clamp(std::llround(seconds * kRunTicksPerSecond), 1ll, 65535ll));
}

double RunTicksSeconds(std::uint16_t ticks) { return double(ticks) / kRunTicksPerSecond; }

// The seed is the starting state, so passing an earlier result continues that hash over further
// bytes.
std::uint64_t Fnv1a64(std::string_view bytes, std::uint64_t seed) {
  std::uint64_t h = seed;
  for (unsigned char b : bytes) {
    h ^= b;
    h *= 0x100000001b3ull;
  }
  return h;
}

// magic, u16 version, u32 total length, the header, the frames as runs of
// equal frames, the poses, the splits, u32 CRC-32 of everything before it.
std::string EncodeRunRecording(const RunRecording& run) {
  Writer w;
  for (char c : kMagic) w.U8(std::uint8_t(c));
  w.U16(RunRecording::kVersion);
  w.U32(0);  // the length, filled in below
  w.Text(run.stage);
  w.Text(run.car);
  w.Text(run.build);
  w.Text(run.player);
  w.U64(run.contentChecksum);
  w.U64(run.seed);
  w.U32(std::uint32_t(run.lapHundredths));
  w.U32(run.finishFrame);
  // The decoder divides by the interval and refuses 0, so 0 is stored as 1.
  w.U16(std::max<std::uint16_t>(1, run.poseInterval));
  // Runs of equal frames: a fixed-step keyboard race is mostly long holds.
  w.U32(std::uint32_t(run.frames.size()));
  // Only neighbouring frames are merged, which keeps their order. 300 equal frames take 11 bytes:
  // two for the count and nine for the frame.
  std::vector<std::pair<std::uint32_t, RunFrame>> runs;
  for (const RunFrame& f : run.frames) {
    if (!runs.empty() && runs.back().second == f) ++runs.back().first;
    else runs.push_back({1, f});
  }
  w.U32(std::uint32_t(runs.size()));
  for (const auto& [count, f] : runs) {
    w.Var(count);
    w.U16(f.ticks);
    w.U16(std::uint16_t(f.throttle));
    w.F32(f.steering);
    w.U8(f.buttons);
  }
  w.U32(std::uint32_t(run.poses.size()));
  for (const RunPose& p : run.poses) {
    w.F32(p.x);
    w.F32(p.y);
    w.F32(p.z);
    w.F32(p.yaw);
    w.F32(p.time);
  }
  w.U32(std::uint32_t(run.splits.size()));
  for (float t : run.splits) w.F32(t);
  std::string& bytes = w.bytes();
  // The 4 counts the checksum, which is not appended yet.
  const std::uint32_t total = std::uint32_t(bytes.size() + 4);
  // The length sits at offset 6, after the magic and version. It must be in place before the
  // checksum is taken, which covers it too.
  for (int i = 0; i < 4; ++i) bytes[6 + std::size_t(i)] = char((total >> (8 * i)) & 0xFF);
  const std::uint32_t crc = Crc32(bytes);
  for (int i = 0; i < 4; ++i) bytes.push_back(char((crc >> (8 * i)) & 0xFF));
  return bytes;
}

RunRecordingRead DecodeRunRecording(std::string_view bytes) {
  RunRecordingRead result;
  // Clears the run as well, so a refusal never hands out half-read data.
  auto fail = [&](const char* why) {
    result.ok = false;
    result.error = why;
    result.run = {};
    return result;
  };
  if (bytes.size() > RunRecording::kMaxBytes) return fail("the recording is too large");
  // 14 bytes are the 10 before the header plus the checksum, so the fixed reads below cannot fail.
  if (bytes.size() < 14 || std::memcmp(bytes.data(), kMagic, 4) != 0) return fail("not a run recording");
  Reader r(bytes);
  std::uint8_t skip;
  for (int i = 0; i < 4; ++i) r.U8(skip);
  std::uint16_t version = 0;
  std::uint32_t total = 0;
  r.U16(version);
  r.U32(total);
  if (version != RunRecording::kVersion) return fail("the recording's format version is not supported");
  // Past these two checks total equals the real size, so total - 4 is where the checksum starts.
  if (total > bytes.size()) return fail("the recording is truncated");
  if (total < bytes.size()) return fail("the recording has trailing bytes");
  std::uint32_t stored = 0;
  for (int i = 0; i < 4; ++i) stored |= std::uint32_t(std::uint8_t(bytes[total - 4 + std::size_t(i)])) << (8 * i);
  if (Crc32(bytes.substr(0, total - 4)) != stored) return fail("the recording's checksum does not match");

  RunRecording& run = result.run;
  Reader body(bytes.substr(0, total - 4));
  for (int i = 0; i < 10; ++i) body.U8(skip);
  std::uint32_t lap = 0, frameCount = 0, runCount = 0, poseCount = 0, splitCount = 0;
  if (!body.Text(run.stage) || !body.Text(run.car) || !body.Text(run.build) || !body.Text(run.player) ||
      !body.U64(run.contentChecksum) || !body.U64(run.seed) || !body.U32(lap) || !body.U32(run.finishFrame) ||
      !body.U16(run.poseInterval) || !body.U32(frameCount) || !body.U32(runCount)) {
    return fail("the recording's header is damaged");
  }
  run.lapHundredths = std::int32_t(lap);
  // Each run holds at least one frame, so there cannot be more runs than frames. The frame limit
  // also caps the reserve below.
  if (run.lapHundredths < -1 || frameCount > RunRecording::kMaxFrames || runCount > frameCount ||
      run.poseInterval == 0 || run.finishFrame > frameCount) {
    return fail("the recording's header is out of range");
  }
  run.frames.reserve(frameCount);
  for (std::uint32_t i = 0; i < runCount; ++i) {
    std::uint32_t count = 0;
    std::uint16_t throttle = 0;
    RunFrame f;
    if (!body.Var(count) || !body.U16(f.ticks) || !body.U16(throttle) || !body.F32(f.steering) || !body.U8(f.buttons) ||
        std::fabs(f.steering) > 16) {
      return fail("the recording's frames are damaged");
    }
    f.throttle = std::int16_t(throttle);
    // Checked before inserting, so a few bytes cannot expand without limit: with 90 of 100 frames
    // read, a run of 11 is refused. It also keeps the subtraction from wrapping.
    if (count == 0 || f.ticks == 0 || count > frameCount - run.frames.size()) return fail("the recording's frames are damaged");
    run.frames.insert(run.frames.end(), count, f);
  }
  if (run.frames.size() != frameCount) return fail("the recording's frames are damaged");
  // The bound follows from the interval, with two poses to spare: 600 frames at interval 6 allow
  // 102.
  if (!body.U32(poseCount) || poseCount > frameCount / run.poseInterval + 2) return fail("the recording's poses are damaged");
  run.poses.resize(poseCount);
  for (RunPose& p : run.poses) {
    if (!body.F32(p.x) || !body.F32(p.y) || !body.F32(p.z) || !body.F32(p.yaw) || !body.F32(p.time)) {
      return fail("the recording's poses are damaged");
    }
  }
  if (!body.U32(splitCount) || splitCount > 256) return fail("the recording's splits are damaged");
  run.splits.resize(splitCount);
  for (float& t : run.splits) {
    if (!body.F32(t)) return fail("the recording's splits are damaged");
  }
  // The body view starts at the magic, so its position compares directly with the checksum's
  // offset.
  if (body.position() != total - 4) return fail("the recording has bytes it does not describe");
  result.ok = true;
  return result;
}

}  // namespace vexo
