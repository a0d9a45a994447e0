// A seeded mutation loop for the fuzz targets (the same entry point libFuzzer
// calls, LLVMFuzzerTestOneInput). It mutates the seed files it is given, feeds
// every input to the target, and stops at the first crash, hang or refused
// invariant (the target aborts), leaving that input in the crash folder.
//
//   fuzz_x [--seconds S] [--runs N] [--seed N] [--max-len N] [--timeout S]
//          [--dict FILE] [--crash-dir DIR] SEED_DIR_OR_FILE...
//   fuzz_x --replay FILE...    runs each file once (to reproduce a finding)
#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

// The sanitizer runtime's hook for its own crash reports, when one is linked
// in (a sanitizer build); without one the weak reference stays null. Whether
// the header exists says nothing about that.
extern "C" void __sanitizer_set_death_callback(void (*callback)(void)) __attribute__((weak));

// Defined by the target that is linked in. A target reports a failure by aborting, so a normal
// return counts as a pass and RunOne ignores the result.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, size_t size);
extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv);  // every target has one

namespace {

using Bytes = std::vector<std::uint8_t>;

// The input under test, kept where a signal handler can write it out.
Bytes g_current;
// A fixed buffer, so the signal handler can read the path without allocating. While it is empty,
// WriteCurrentInput does nothing.
char g_crashPath[4096] = "";

// Runs inside signal handlers, so it keeps to plain system calls and avoids streams and
// allocation. It may run twice for one failure; O_TRUNC then makes the second pass rewrite the
// same bytes instead of adding to them.
void WriteCurrentInput() {
  if (!g_crashPath[0]) return;
  const int fd = ::open(g_crashPath, O_WRONLY | O_CREAT | O_TRUNC, 0644);
  if (fd < 0) return;
  size_t done = 0;
  // One write may take only part of the data, so the loop goes on from what is done and gives up
  // on an error.
  while (done < g_current.size()) {
    const ssize_t n = ::write(fd, g_current.data() + done, g_current.size() - done);
    if (n <= 0) break;
    done += size_t(n);
  }
  ::close(fd);
  const char note[] = "fuzz: the failing input is in ";
  [[maybe_unused]] ssize_t w = ::write(2, note, sizeof note - 1);
  w = ::write(2, g_crashPath, std::strlen(g_crashPath));
  w = ::write(2, "\n", 1);
}

// Saves the input, then puts the default action back before raising again; otherwise the raise
// would land here for ever. The process so ends with the real signal as its exit reason, except
// that a time-out ends as SIGABRT.
void OnFatalSignal(int sig) {
  if (sig == SIGALRM) {
    const char note[] = "fuzz: an input ran past its time limit (a hang)\n";
    [[maybe_unused]] ssize_t w = ::write(2, note, sizeof note - 1);
  }
  // After a time-out, SIGABRT still has this handler, so the raise below enters it a second time.
  // That pass saves the same input again, resets SIGABRT and ends the process.
  WriteCurrentInput();
  ::signal(sig, SIG_DFL);
  ::raise(sig == SIGALRM ? SIGABRT : sig);
}

void InstallCrashHandlers() {
  for (int sig : {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT, SIGALRM}) ::signal(sig, OnFatalSignal);
  if (__sanitizer_set_death_callback) __sanitizer_set_death_callback(WriteCurrentInput);
}

// A file that can't be opened gives empty bytes, not an error, and so becomes an empty seed.
Bytes ReadFile(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  return Bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// libFuzzer's dictionary format: one "token" a line (\\, \" and \xNN escapes), # comments.
std::vector<Bytes> ReadDictionary(const std::filesystem::path& p) {
  std::vector<Bytes> tokens;
  std::ifstream in(p);
  std::string line;
  while (std::getline(in, line)) {
    // The first and last quote bound the token, so a name before it, as in kw="abc", is dropped
    // and an escaped quote inside stays in. A line with a single quote has open equal to close and
    // is skipped.
    const size_t open = line.find('"');
    const size_t close = line.rfind('"');
    if (line.empty() || line[0] == '#' || open == std::string::npos || close <= open) continue;
    Bytes token;
    for (size_t i = open + 1; i < close; ++i) {
      if (line[i] == '\\' && i + 1 < close) {
        // Both hex digits must lie before the closing quote. For "\x41B" the backslash is at index
        // 1: substr(3, 2) gives 0x41, i moves to 4, and the loop's own step brings it to B at 5.
        if (line[i + 1] == 'x' && i + 3 < close) {
          token.push_back(std::uint8_t(std::stoi(line.substr(i + 2, 2), nullptr, 16)));
          i += 3;
        } else {
          token.push_back(std::uint8_t(line[++i]));
        }
      } else {
        token.push_back(std::uint8_t(line[i]));
      }
    }
    if (!token.empty()) tokens.push_back(std::move(token));
  }
  return tokens;
}

// Builds each input from a fresh copy of a seed; mutated inputs never join the seeds. It keeps
// references to both lists, so they must outlive it, and the seed list must not be empty because
// Next indexes it without a check. Equal seed number, limits and lists give the same sequence
// again with the same standard library.
class Mutator {
 public:
  Mutator(std::uint64_t seed, size_t maxLen, const std::vector<Bytes>& seeds, const std::vector<Bytes>& dict)
      : rng_(seed), maxLen_(maxLen), seeds_(seeds), dict_(dict) {}

  Bytes Next() {
    Bytes b = seeds_[Pick(seeds_.size())];
    const int steps = 1 + int(Pick(4));
    for (int i = 0; i < steps; ++i) MutateOnce(b);
    // The insertions don't all watch the limit, so the final cut is what guarantees it.
    if (b.size() > maxLen_) b.resize(maxLen_);
    return b;
  }

 private:
  // Uniform over 0 to n - 1. Zero is answered directly, since n - 1 would wrap round to the
  // largest size_t.
  size_t Pick(size_t n) { return n ? std::uniform_int_distribution<size_t>(0, n - 1)(rng_) : 0; }

  void MutateOnce(Bytes& b) {
    static const std::uint8_t kInteresting[] = {0,   1,   0x7f, 0x80, 0xff, '"', '\\', '{', '}', '[', ']', ',',
                                                ':', '<', '>',  '/',  '&',  '-', '0',  '9', 'e', '.', ' ', '\n'};
    // One more than the size, so an insertion can also land at the very end.
    const size_t at = Pick(b.size() + 1);
    // Empty input can only take the two insertions; every other case needs at least one byte to
    // index.
    switch (Pick(b.empty() ? 2 : 9)) {
      case 0: {  // insert a dictionary token (or a random byte without one)
        if (!dict_.empty()) {
          const Bytes& t = dict_[Pick(dict_.size())];
          b.insert(b.begin() + long(at), t.begin(), t.end());
        } else {
          b.insert(b.begin() + long(at), std::uint8_t(Pick(256)));
        }
        break;
      }
      case 1:  // insert random bytes
        for (size_t n = 1 + Pick(8); n > 0; --n) b.insert(b.begin() + long(at), std::uint8_t(Pick(256)));
        break;
      case 2:  // flip a bit
        b[Pick(b.size())] ^= std::uint8_t(1u << Pick(8));
        break;
      case 3:  // an interesting byte
        b[Pick(b.size())] = kInteresting[Pick(sizeof kInteresting)];
        break;
      case 4: {  // erase a range
        const size_t from = Pick(b.size());
        // The length is capped by what is left after from. With 10 bytes and from 7, the cap is 3,
        // so n is 1 to 3 and from + n never passes 10.
        const size_t n = 1 + Pick(std::min<size_t>(64, b.size() - from));
        b.erase(b.begin() + long(from), b.begin() + long(from + n));
        break;
      }
      case 5: {  // repeat a range (deep nesting, long lists)
        const size_t from = Pick(b.size());
        const size_t n = 1 + Pick(std::min<size_t>(128, b.size() - from));
        // Copied out first, because inserting into b invalidates iterators that point into it.
        const Bytes chunk(b.begin() + long(from), b.begin() + long(from + n));
        // The size is tested before each copy, so the last one can overshoot maxLen_ by up to 127
        // bytes until Next cuts it.
        for (size_t k = 1 + Pick(16); k > 0 && b.size() < maxLen_; --k) b.insert(b.begin() + long(from), chunk.begin(), chunk.end());
        break;
      }
      case 6: {  // splice in part of another seed
        const Bytes& other = seeds_[Pick(seeds_.size())];
        if (other.empty()) break;
        const size_t from = Pick(other.size());
        const size_t n = 1 + Pick(std::min<size_t>(256, other.size() - from));
        b.insert(b.begin() + long(at), other.begin() + long(from), other.begin() + long(from + n));
        break;
      }
      case 7:  // truncate
        // Picks 0 to size - 1, so the input always gets shorter and may become empty.
        b.resize(Pick(b.size()));
        break;
      case 8: {  // replace a number-ish run with an extreme one
        static const char* kNumbers[] = {"-1", "0", "2147483648", "-2147483649", "1e999", "-0", "NaN", "99999999999999999999", "0.5"};
        const char* n = kNumbers[Pick(std::size(kNumbers))];
        size_t from = Pick(b.size());
        size_t to = from;
        while (to < b.size() && (std::isdigit(b[to]) || b[to] == '-' || b[to] == '.')) ++to;
        // The run starts at from, not at the number's first digit. In x:120} with from at the 2,
        // only 20 goes, and -1 makes it x:1-1}. If from is not on a digit, minus or dot, nothing
        // is erased and the number is simply inserted.
        b.erase(b.begin() + long(from), b.begin() + long(to));
        b.insert(b.begin() + long(from), n, n + std::strlen(n));
        break;
      }
    }
  }

  std::mt19937_64 rng_;
  size_t maxLen_;
  const std::vector<Bytes>& seeds_;
  const std::vector<Bytes>& dict_;
};

// The copy into g_current must come before the call, so that a crash saves exactly the bytes the
// target was reading. The alarm covers this one input and is cancelled afterwards; a timeout of 0
// sets no alarm, hence no limit.
void RunOne(const Bytes& input, unsigned timeoutSeconds) {
  g_current = input;
  ::alarm(timeoutSeconds);
  LLVMFuzzerTestOneInput(g_current.data(), g_current.size());
  ::alarm(0);
}

int Usage() {
  std::cerr << "usage: fuzz_x [--seconds S] [--runs N] [--seed N] [--max-len N] [--timeout S] [--dict FILE]\n"
               "              [--crash-dir DIR] SEEDS...   |   fuzz_x --replay FILE...\n";
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  // Runs before the crash handlers are installed, so a failure in the target's own setup leaves no
  // crash file.
  LLVMFuzzerInitialize(&argc, &argv);
  double seconds = 5;
  // Negative means that the time limit decides; zero or more makes the loop count inputs and
  // ignore the seconds.
  long long runs = -1;
  std::uint64_t seed = 1;
  size_t maxLen = 64 * 1024;
  unsigned timeout = 10;
  bool replay = false;
  std::filesystem::path crashDir = std::filesystem::temp_directory_path();
  std::vector<Bytes> dict;
  std::vector<std::filesystem::path> inputs;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    // Moves i past the option's value, so the loop doesn't take it for a seed path.
    auto value = [&]() -> std::string { return i + 1 < argc ? argv[++i] : ""; };
    if (a == "--seconds") seconds = std::atof(value().c_str());
    else if (a == "--runs") runs = std::atoll(value().c_str());
    else if (a == "--seed") seed = std::strtoull(value().c_str(), nullptr, 10);
    else if (a == "--max-len") maxLen = size_t(std::atoll(value().c_str()));
    else if (a == "--timeout") timeout = unsigned(std::atoi(value().c_str()));
    else if (a == "--dict") dict = ReadDictionary(value());
    else if (a == "--crash-dir") crashDir = value();
    else if (a == "--replay") replay = true;
    else if (!a.empty() && a[0] == '-') return Usage();
    else inputs.emplace_back(a);
  }
  if (inputs.empty()) return Usage();
  InstallCrashHandlers();
  // Process id and seed number keep fuzzers that run side by side from overwriting each other's
  // finding.
  std::snprintf(g_crashPath, sizeof g_crashPath, "%s/fuzz-crash-%d-%llu", crashDir.c_str(), int(::getpid()),
                static_cast<unsigned long long>(seed));

  std::vector<Bytes> seeds;
  for (const auto& p : inputs) {
    if (std::filesystem::is_directory(p)) {
      std::vector<std::filesystem::path> files;
      for (const auto& e : std::filesystem::recursive_directory_iterator(p)) {
        if (e.is_regular_file()) files.push_back(e.path());
      }
      // Directory iteration has no fixed order, and the mutator picks seeds by index.
      std::sort(files.begin(), files.end());  // the same seed order, the same run
      for (const auto& f : files) seeds.push_back(ReadFile(f));
    } else {
      seeds.push_back(ReadFile(p));
    }
  }
  // Folders without files still leave one empty seed, which Mutator::Next needs.
  if (seeds.empty()) seeds.emplace_back();

  // Every seed as it is first, then mutations.
  long long count = 0;
  for (const Bytes& s : seeds) {
    RunOne(s, timeout);
    ++count;
  }
  if (replay) {
    std::cout << "fuzz: replayed " << count << " inputs\n";
    return 0;
  }
  Mutator mutator(seed, maxLen, seeds, dict);
  const auto start = std::chrono::steady_clock::now();
  const auto until = start + std::chrono::duration<double>(seconds);
  // The count already includes the seeds: with 10 seeds, --runs 100 makes 90 mutated inputs, and
  // --runs 5 makes none although all 10 seeds have run.
  while (runs < 0 ? std::chrono::steady_clock::now() < until : count < runs) {
    RunOne(mutator.Next(), timeout);
    ++count;
  }
  // The clock started after the seeds, so the time covers the mutated inputs only, while the count
  // covers both.
  const double took = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  std::cout << "fuzz: " << count << " inputs in " << took << " s (seed " << seed << "), no failure\n";
  return 0;
}
