#pragma once
// The boards as web pages, read-only: GET /board lists the stages, GET
// /board/<scene> shows a stage's top 50 (rank, name, lap time) beside its
// minimap, in Korean or English after the browser's Accept-Language. Plain
// HTML and one style sheet: nothing runs in the browser (the pages forbid
// scripts), and every value from the store is escaped. The stages and
// their pictures come from the game's stage catalogue, read once at start:
// a request only ever picks one of them by name, never a file.
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace vexo::backend {

class AsyncLeaderboardStore;

struct WebAnswer {
  int status = 200;
  std::string contentType;
  std::string cacheControl;
  std::string language;  // the page's language ("en", "ko"), empty for pictures and styles
  std::string body;
};

enum class WebLanguage { English, Korean };

// The language a browser asking with `acceptLanguage` reads best of ours (English when it names neither).
WebLanguage PickWebLanguage(std::string_view acceptLanguage);
// `text` with & < > " ' written as character references.
std::string EscapeHtml(std::string_view text);
// A lap of `hundredths` as mm:ss.hh.
std::string FormatLap(long long hundredths);

class WebBoard {
 public:
  static constexpr int kRows = 50;
  // The content security policy every answer carries: no scripts, no frames,
  // styles and pictures from this server only.
  static constexpr std::string_view kSecurityPolicy =
      "default-src 'none'; style-src 'self'; img-src 'self'; base-uri 'none'; form-action 'none'; "
      "frame-ancestors 'none'";

  // The catalogue's stages (no tutorials) with their minimaps under `assets`
  // (a stage whose picture is missing is shown without one). Throws
  // std::runtime_error naming the file when the catalogue cannot be read.
  WebBoard(const std::filesystem::path& catalogue, const std::filesystem::path& assets, AsyncLeaderboardStore& store);

  // Whether `target` (path and query) is one of the board's routes.
  static bool Serves(std::string_view target);
  // Answers a GET of `target` through `done`, exactly once, on the calling thread
  // (at once or from its loop once the store has answered).
  void Get(std::string_view target, std::string_view acceptLanguage, std::function<void(WebAnswer)> done) const;

 private:
  struct Stage {
    int number = 0;        // the board is Stage{number}Leaderboard
    std::string scene;     // the route's name: /board/<scene>
    std::string name[2];   // by WebLanguage
    std::string minimap;   // the PNG's bytes, empty when there is none
  };
  WebAnswer Index(WebLanguage language) const;
  WebAnswer NotFound(WebLanguage language) const;

  std::vector<Stage> stages_;
  std::map<std::string, std::size_t, std::less<>> byScene_;
  AsyncLeaderboardStore& store_;
};

}  // namespace vexo::backend
