/*
 * Answers the leaderboard web pages: an index of stages, one page per stage, a stylesheet and
 * minimap pictures. The constructor loads the catalogue and the pictures into memory and throws
 * when the catalogue is unusable; requests then only read that data. Get picks the language,
 * resolves the path to a stage and answers at once, except for a stage's page, which is built in a
 * callback when the store replies. That callback refers to a Stage inside the board, so the board
 * must outlive requests in flight. Names from the catalogue and from players pass through
 * EscapeHtml on their way into a page.
 */
#include "server/WebBoard.h"

#include <cctype>
#include <charconv>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <nlohmann/json.hpp>
#include <sstream>
#include <stdexcept>

#include "game/services/protocol/AsyncLeaderboardStore.h"
#include "game/services/protocol/StageBoards.h"

namespace vexo::backend {

namespace {

// Every text of the pages, by WebLanguage.
struct Texts {
  // Goes into the html tag as well as the answer's language.
  const char* lang;
  const char* title;
  const char* stages;
  const char* rank;
  const char* name;
  const char* time;
  const char* empty;
  const char* minimap;
  const char* back;
  const char* notFound;
  const char* unavailable;
};
// Indexed by the numeric value of WebLanguage, so the rows must keep the enum's order. The texts
// are matched to the fields by position, so a new field needs its text at the same place in both
// rows.
constexpr Texts kTexts[] = {
    {"en", "Vexo leaderboards", "Stages", "Rank", "Name", "Time", "No times yet.", "Minimap of the stage",
     "All stages", "There is no such stage.", "The leaderboards cannot be read right now. Try again soon."},
    {"ko", "Vexo 리더보드", "스테이지", "순위", "이름", "기록", "아직 기록이 없습니다.", "스테이지 미니맵",
     "모든 스테이지", "그런 스테이지는 없습니다.", "지금은 리더보드를 읽을 수 없습니다. 잠시 후 다시 시도하세요."},
};
const Texts& TextsOf(WebLanguage language) { return kTexts[int(language)]; }

constexpr std::string_view kRoot = "/board";
// Lies below "/board/" like the stage pages, so Get must test it before it looks for a scene. No
// scene can take this route, as the constructor refuses dots in scene names.
constexpr std::string_view kStyleRoute = "/board/board.css";
constexpr std::string_view kMinimapSuffix = "/minimap.png";
// A cached page may trail the store by up to 30 seconds.
constexpr const char* kPageCache = "public, max-age=30";
constexpr const char* kFileCache = "public, max-age=86400";

constexpr std::string_view kStyle = R"(body{font-family:"NanumGothic",sans-serif;margin:2em auto;max-width:44em;padding:0 1em;background:#10141c;color:#e8ecf4}
a{color:#8cc8ff}
h1{font-size:1.6em;margin:0 0 .6em}
.stage{display:flex;gap:2em;flex-wrap:wrap;align-items:flex-start}
.minimap{max-width:16em;border:1px solid #39424f;background:#1a202b}
table{border-collapse:collapse;min-width:20em}
th,td{padding:.25em .8em;text-align:left;border-bottom:1px solid #2a313d}
td.rank,td.time{font-variant-numeric:tabular-nums}
td.time{text-align:right}
ul.stages{list-style:none;padding:0}
ul.stages li{margin:.4em 0}
)";

// A file that cannot be opened gives an empty string, which the rest of the code treats as "no
// picture".
std::string ReadWhole(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  if (!in) return {};
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// The name the game gives a player who never chose one.
std::string UnnamedPlayer(const std::string& playerId) {
  std::string tag;
  for (char c : playerId) {
    // Takes the first six letters or digits and skips the rest: "ab-12cd9f" becomes "RacerAB12CD".
    // An id without them gives just "Racer".
    if (tag.size() == 6) break;
    // The casts matter: isalnum and toupper are undefined for the negative values a plain char can
    // have.
    if (std::isalnum(static_cast<unsigned char>(c))) tag += char(std::toupper(static_cast<unsigned char>(c)));
  }
  return "Racer" + tag;
}

// Leaves the body open; callers append their content and the closing tags. The title is escaped
// here, so it must come in raw, or "&" would show as "&amp;".
std::string PageHead(const Texts& t, const std::string& title) {
  return std::string("<!DOCTYPE html>\n<html lang=\"") + t.lang +
         "\"><head><meta charset=\"utf-8\"><meta name=\"viewport\" content=\"width=device-width\"><title>" +
         EscapeHtml(title) + "</title><link rel=\"stylesheet\" href=\"" + std::string(kStyleRoute) +
         "\"></head><body>\n";
}

WebAnswer Page(int status, WebLanguage language, std::string body) {
  WebAnswer answer;
  answer.status = status;
  answer.contentType = "text/html; charset=utf-8";
  // A 503 must not be stored, or caches would go on showing the outage after the store is back. A
  // 404 is cached like a normal page.
  answer.cacheControl = status == 503 ? "no-store" : kPageCache;
  answer.language = TextsOf(language).lang;
  answer.body = std::move(body);
  return answer;
}

// The returned view points into `scratch` and holds only until that string changes or dies, so the
// caller owns it.
std::string_view Lowered(std::string_view text, std::string& scratch) {
  scratch.assign(text);
  for (char& c : scratch) c = char(std::tolower(static_cast<unsigned char>(c)));
  return scratch;
}

std::string_view Trimmed(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
  return text;
}

}  // namespace

// Takes the header apart at the commas and keeps the best range so far. For "fr, ko;q=0.8,
// en;q=0.5", fr is skipped, ko wins with 0.8 and en stays below it, so the page is Korean. An
// empty header, or one naming neither language, gives English.
WebLanguage PickWebLanguage(std::string_view acceptLanguage) {
  // The first of the highest weight among the ranges naming one of ours; "*" is English.
  WebLanguage best = WebLanguage::English;
  // Together with the strict comparison below, starting at zero means a range with q=0 is never
  // chosen.
  double bestWeight = 0;
  std::string scratch;
  while (!acceptLanguage.empty()) {
    const std::size_t comma = acceptLanguage.find(',');
    std::string_view item = acceptLanguage.substr(0, comma);
    // The last item must empty the view explicitly: npos + 1 wraps to 0, and the loop would read
    // the same text forever.
    acceptLanguage = comma == std::string_view::npos ? std::string_view() : acceptLanguage.substr(comma + 1);
    const std::size_t semicolon = item.find(';');
    const std::string_view range = Lowered(Trimmed(item.substr(0, semicolon)), scratch);
    double weight = 1;
    if (semicolon != std::string_view::npos) {
      std::string_view parameter = Trimmed(item.substr(semicolon + 1));
      if (parameter.starts_with("q=")) {
        parameter.remove_prefix(2);
        // strtod needs a terminated string, which a view into the header is not.
        const std::string value(parameter);
        char* end = nullptr;
        weight = std::strtod(value.c_str(), &end);
        // Text that is no number, a weight outside 0 to 1, and NaN (which the negated comparison
        // catches) all count as 0, which rules the range out.
        if (end == value.c_str() || !(weight >= 0) || weight > 1) weight = 0;
      }
    }
    // Only the part before the hyphen counts: "ko-kr" matches as "ko".
    const std::string_view primary = range.substr(0, range.find('-'));
    WebLanguage language;
    if (primary == "ko") {
      language = WebLanguage::Korean;
    } else if (primary == "en" || primary == "*") {
      language = WebLanguage::English;
    } else {
      continue;
    }
    // On equal weights the earlier range stays: "en,ko" gives English.
    if (weight > bestWeight) {
      best = language;
      bestWeight = weight;
    }
  }
  return best;
}

// Replaces quotes too, so the result also fits inside an attribute value. Each input character is
// looked at once, so the "&" of an inserted entity is not escaped again; UTF-8 bytes pass
// unchanged.
std::string EscapeHtml(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (char c : text) {
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += "&quot;"; break;
      case '\'': out += "&#39;"; break;
      default: out += c;
    }
  }
  return out;
}

// A minute has 6000 hundredths: 12345 gives 2 minutes, 123 % 60 = 3 seconds and 45 hundredths,
// "02:03.45". From 100 minutes on the first part just grows wider.
std::string FormatLap(long long hundredths) {
  // Without this the remainders of a negative value would put minus signs inside the text.
  if (hundredths < 0) hundredths = 0;
  char text[32];
  std::snprintf(text, sizeof text, "%02lld:%02lld.%02lld", hundredths / 6000, hundredths / 100 % 60, hundredths % 100);
  return text;
}

WebBoard::WebBoard(const std::filesystem::path& catalogue, const std::filesystem::path& assets,
                   AsyncLeaderboardStore& store)
    : store_(store) {
  std::ifstream in(catalogue);
  if (!in) throw std::runtime_error("stage catalogue " + catalogue.string() + ": cannot be read");
  // With exceptions off, broken JSON yields a discarded value; that is no object, so it ends in
  // the "no levels" error below.
  const nlohmann::json json = nlohmann::json::parse(in, nullptr, false);
  // Always throws, so code after a failed check is not reached and may rely on what was checked.
  const auto fail = [&](const std::string& why) {
    throw std::runtime_error("stage catalogue " + catalogue.string() + ": " + why);
  };
  if (!json.is_object() || !json.contains("fields") || !json["fields"].is_object() ||
      !json["fields"].contains("levels") || !json["fields"]["levels"].is_array()) {
    fail("no levels");
  }
  for (const auto& level : json["fields"]["levels"]) {
    // Tutorial levels get no stage, hence neither an index entry nor a page.
    if (!level.is_object() || level.value("tutorial", false)) continue;
    const auto numbering = level.find("levelNumbering");
    const auto scene = level.find("sceneName");
    if (numbering == level.end() || !numbering->is_number_integer()) fail("a level has no levelNumbering");
    if (scene == level.end() || !scene->is_string() || scene->get<std::string>().empty()) fail("a level has no sceneName");
    Stage stage;
    stage.number = numbering->get<int>();
    stage.scene = scene->get<std::string>();
    for (char c : stage.scene) {
      // The scene becomes a URL segment and the lookup key. Without slashes and dots it cannot be
      // confused with the minimap suffix or the stylesheet's route.
      if (!std::isalnum(static_cast<unsigned char>(c)) && c != '_' && c != '-') fail("a sceneName is not a plain name");
    }
    // The scene name stands in for each language the catalogue gives no name for.
    stage.name[int(WebLanguage::English)] = stage.name[int(WebLanguage::Korean)] = stage.scene;
    if (const auto name = level.find("name"); name != level.end() && name->is_object() && name->contains("contents") &&
                                              (*name)["contents"].is_array()) {
      for (const auto& content : (*name)["contents"]) {
        if (!content.is_object() || !content.value("content", nlohmann::json()).is_string()) continue;
        const std::string target = content.value("targetLanguage", "");
        const std::string text = content["content"].get<std::string>();
        // If a language appears twice, the later entry wins.
        if (target == "English") stage.name[int(WebLanguage::English)] = text;
        if (target == "Korean") stage.name[int(WebLanguage::Korean)] = text;
      }
    }
    if (const auto minimap = level.find("minimap"); minimap != level.end() && minimap->is_object() &&
                                                    minimap->value("asset", nlohmann::json()).is_string()) {
      const std::filesystem::path asset = (*minimap)["asset"].get<std::string>() + ".png";
      // The catalogue names a picture under the assets; nothing above them.
      const auto normal = asset.lexically_normal();
      // Normalising leaves a climb out of the folder only at the front: "a/../b.png" becomes
      // "b.png" and is read, while "a/../../b.png" becomes "../b.png" and is skipped.
      if (asset.is_relative() && !normal.empty() && *normal.begin() != "..") {
        // A picture that cannot be read is no error; the stage just has no minimap.
        stage.minimap = ReadWhole(assets / normal);
      }
    }
    if (byScene_.contains(stage.scene)) fail("two levels share the sceneName " + stage.scene);
    // Must come before the push: the current size is the index this stage is about to get, and the
    // move below empties stage.scene. An index stays valid when the vector reallocates, where a
    // pointer would not.
    byScene_.emplace(stage.scene, stages_.size());
    stages_.push_back(std::move(stage));
  }
  // A catalogue holding only tutorials fails at construction as well.
  if (stages_.empty()) fail("no stage has a board");
}

// The query is cut off first, so "/board?x=1" is served. The slash in the prefix keeps
// "/boardgame" out. Get relies on a target that passed this test.
bool WebBoard::Serves(std::string_view target) {
  const std::string_view path = target.substr(0, target.find('?'));
  return path == kRoot || path.starts_with(std::string(kRoot) + "/");
}

WebAnswer WebBoard::Index(WebLanguage language) const {
  const Texts& t = TextsOf(language);
  std::string html = PageHead(t, t.title);
  html += std::string("<h1>") + EscapeHtml(t.title) + "</h1>\n<h2>" + EscapeHtml(t.stages) + "</h2>\n<ul class=\"stages\">\n";
  for (const Stage& stage : stages_) {
    html += "<li><a href=\"" + std::string(kRoot) + "/" + EscapeHtml(stage.scene) + "\">" +
            EscapeHtml(stage.name[int(language)]) + "</a></li>\n";
  }
  html += "</ul>\n</body></html>\n";
  return Page(200, language, std::move(html));
}

WebAnswer WebBoard::NotFound(WebLanguage language) const {
  const Texts& t = TextsOf(language);
  std::string html = PageHead(t, t.title);
  html += std::string("<h1>") + EscapeHtml(t.notFound) + "</h1>\n<p><a href=\"" + std::string(kRoot) + "\">" +
          EscapeHtml(t.back) + "</a></p>\n</body></html>\n";
  WebAnswer answer = Page(404, language, std::move(html));
  return answer;
}

// Calls `done` before returning, except for a stage's page, where it runs in the store's callback.
// The target must satisfy Serves.
void WebBoard::Get(std::string_view target, std::string_view acceptLanguage,
                   std::function<void(WebAnswer)> done) const {
  const WebLanguage language = PickWebLanguage(acceptLanguage);
  const std::string_view path = target.substr(0, target.find('?'));
  if (path == kRoot || path == std::string(kRoot) + "/") return done(Index(language));
  if (path == kStyleRoute) {
    WebAnswer answer;
    answer.contentType = "text/css; charset=utf-8";
    answer.cacheControl = kFileCache;
    answer.body = std::string(kStyle);
    return done(std::move(answer));
  }
  // Skips "/board/". The bare root has been answered above, so with Serves true the path has at
  // least these 7 characters; substr would throw on a shorter one.
  std::string_view rest = path.substr(kRoot.size() + 1);
  const bool minimap = rest.ends_with(kMinimapSuffix);
  // "/board/S1/minimap.png" leaves "S1", so the page and its picture share one lookup.
  if (minimap) rest.remove_suffix(kMinimapSuffix.size());
  const auto found = byScene_.find(rest);
  if (found == byScene_.end()) return done(NotFound(language));
  const Stage& stage = stages_[found->second];
  if (minimap) {
    // A known stage without a picture answers like an unknown one.
    if (stage.minimap.empty()) return done(NotFound(language));
    WebAnswer answer;
    answer.contentType = "image/png";
    answer.cacheControl = kFileCache;
    // Copies the picture, as the answer owns its body and the stage keeps its own for later
    // requests.
    answer.body = stage.minimap;
    return done(std::move(answer));
  }
  // The board is named by the stage's number, not its scene: number 3 reads "Stage3Leaderboard".
  // Capturing `stage` by reference works because stages_ no longer changes after construction;
  // `done` is moved in, since Get has returned by the time a late reply comes.
  store_.Top("Stage" + std::to_string(stage.number) + "Leaderboard", 0, kRows,
             [&stage, language, done = std::move(done)](StoreAnswer<std::vector<LeaderboardRow>> rows) {
               const Texts& t = TextsOf(language);
               // Kept raw: PageHead escapes it for the title, and the heading escapes it
               // separately.
               const std::string title = stage.name[int(language)];
               std::string html = PageHead(t, title + " - " + t.title);
               html += "<p><a href=\"" + std::string(kRoot) + "\">" + EscapeHtml(t.back) + "</a></p>\n<h1>" +
                       EscapeHtml(title) + "</h1>\n";
               // No value means the store could not answer, which differs from an empty board:
               // that one has a value without rows and gets status 200.
               if (!rows.value) {
                 html += std::string("<p>") + EscapeHtml(t.unavailable) + "</p>\n</body></html>\n";
                 return done(Page(503, language, std::move(html)));
               }
               html += "<div class=\"stage\">\n";
               // Without a picture the image route answers 404, so the tag is left out.
               if (!stage.minimap.empty()) {
                 html += "<img class=\"minimap\" src=\"" + std::string(kRoot) + "/" + EscapeHtml(stage.scene) +
                         std::string(kMinimapSuffix) + "\" alt=\"" + EscapeHtml(t.minimap) + "\">\n";
               }
               if (rows.value->empty()) {
                 html += std::string("<p class=\"empty\">") + EscapeHtml(t.empty) + "</p>\n";
               } else {
                 html += std::string("<table id=\"board\"><thead><tr><th>") + EscapeHtml(t.rank) + "</th><th>" +
                         EscapeHtml(t.name) + "</th><th>" + EscapeHtml(t.time) + "</th></tr></thead><tbody>\n";
                 for (const LeaderboardRow& row : *rows.value) {
                   // Only an absent name is replaced by one made from the id.
                   const std::string name = row.displayName ? *row.displayName : UnnamedPlayer(row.playerId);
                   // Positions start at 0 in the store and at 1 on the page. The stored value is a
                   // score, so it is converted to hundredths before FormatLap sees it.
                   html += "<tr><td class=\"rank\">" + std::to_string(row.position + 1) + "</td><td class=\"name\">" +
                           EscapeHtml(name) + "</td><td class=\"time\">" +
                           EscapeHtml(FormatLap(LapHundredthsOfScore(row.statValue))) + "</td></tr>\n";
                 }
                 html += "</tbody></table>\n";
               }
               html += "</div>\n</body></html>\n";
               done(Page(200, language, std::move(html)));
             });
}

}  // namespace vexo::backend
