/*
 * Checks the public leaderboard pages over HTTP against a server process started for each test.
 * Laps go in through the backend's own protocol (login, display name, statistics), and the pages
 * come back through hand-written HTTP requests, so status, headers and body can be compared as
 * text. The tests cover row order and escaping of names, the choice of language, which routes are
 * served, and what a headless browser makes of the page.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <optional>

#include "game/services/BackendTransport.h"
#include "game/services/protocol/BackendProtocol.h"
#include "server/WebBoard.h"
#include "tests/server/ServerProcess.h"

namespace vexo {
namespace {

using namespace vexo::testing;

struct Page {
  int status = 0;
  std::string headers;  // lowercased names and values
  std::string body;
  // The search is a plain substring match on lowercased text, so the argument must be written in
  // lowercase to match.
  bool Has(const std::string& header) const { return headers.find(header) != std::string::npos; }
};

// Packs a lap as minutes, seconds and hundredths in decimal digit pairs, negated so that a faster
// lap has the higher score. 7089 hundredths is 01:10.89, which gives -11089.
int ScoreOfLap(int hundredths) {
  return -(hundredths / 6000 * 10000 + hundredths / 100 % 60 * 100 + hundredths % 100);
}

// Opened in binary so that a picture's bytes compare equal to the body the server sent.
std::string Slurp(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// The board pages of a real vexo-backend process (SQLite) on 127.0.0.1.
class WebBoardTest : public ::testing::Test {
 protected:
  // GoogleTest builds a new fixture for each test, so no test shares a server process with
  // another.
  void SetUp() override { server.emplace(dir.path(), std::vector<std::string>{"--address-account-rate", "0"}); }

  // The expectation covers the transport alone. The HTTP status is left to the caller, and an
  // empty ticket is used for the login, which is the call that yields one.
  backend::WireResponse Send(const std::string& path, const std::string& body, const std::string& ticket = "") {
    auto transport = MakeHttpTransport(server->url());
    TransportResult result = transport->Send({path, body, ticket}, 5000);
    EXPECT_EQ(result.errorCode, 0) << result.error;
    return result.response;
  }
  // A player named `name` whose best on `board` is `hundredths`.
  void Post(const std::string& credential, const std::string& name, const std::string& board, int hundredths) {
    auto login = Send(backend::kLoginPath, backend::Encode(backend::LoginRequest{credential, "VEXO", true, true}));
    ASSERT_EQ(login.status, 200) << login.body;
    // The login has to come first: its ticket is what ties the name and the score that follow to
    // the same player.
    const std::string ticket = backend::Decode<backend::LoginAnswer>(login.body).value().ticket;
    ASSERT_EQ(Send(backend::kDisplayNamePath, backend::Encode(backend::DisplayNameRequest{name}), ticket).status, 200)
        << name;
    ASSERT_EQ(Send(backend::kStatisticsPath,
                   backend::Encode(backend::StatisticsRequest{{{board, ScoreOfLap(hundredths)}}}), ticket)
                  .status,
              200);
  }
  // The request is written out by hand so that the path goes into the request line exactly as
  // given; a client library might tidy dot segments before sending them. An empty acceptLanguage
  // sends no such header at all.
  Page Get(const std::string& path, const std::string& acceptLanguage = "", const std::string& method = "GET") {
    std::string request = method + " " + path + " HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n";
    if (!acceptLanguage.empty()) request += "Accept-Language: " + acceptLanguage + "\r\n";
    if (method == "POST") request += "Content-Length: 0\r\n";
    const RawAnswer raw = RawExchange(server->port(), request + "\r\n");
    Page page;
    page.status = raw.status;
    const auto split = raw.text.find("\r\n\r\n");
    // Without the blank line that ends the headers, just the status is filled in, and headers and
    // body stay empty.
    if (split == std::string::npos) return page;
    page.headers = raw.text.substr(0, split);
    // The cast matters because std::tolower is undefined for negative values, which a plain char
    // can hold.
    for (char& c : page.headers) c = char(std::tolower(static_cast<unsigned char>(c)));
    page.body = raw.text.substr(split + 4);
    return page;
  }

  // Declared before the server so that it is destroyed after it: members go in reverse order, and
  // the server was given this directory.
  TempDir dir{"web-board"};
  std::optional<BackendServer> server;
};

// The names as the page must show them (text, never markup) and the rows of a table in order.
const std::vector<std::string> kMarkupNames = {"<script>alert(1)</script>", "\"><img src=x>", "Tom & 'Jerry'"};
// Matches kMarkupNames index by index. The server escapes quotes and apostrophes as well as angle
// brackets and ampersands.
const std::vector<std::string> kMarkupNamesEscaped = {"&lt;script&gt;alert(1)&lt;/script&gt;",
                                                      "&quot;&gt;&lt;img src=x&gt;", "Tom &amp; &#39;Jerry&#39;"};

TEST_F(WebBoardTest, AStagePageShowsTheTopFiftyInOrderWithEveryNameAsText) {
  // 53 players on the first stage: the markup names are the three fastest.
  for (int i = 0; i < 53; ++i) {
    const std::string name = i < 3 ? kMarkupNames[std::size_t(i)] : "Driver" + std::to_string(i);
    // Each lap is 137 hundredths slower than the one before, so there are no ties and player i
    // must take rank i + 1.
    Post("web-board-credential-" + std::to_string(1000 + i), name, "Stage2Leaderboard", 6000 + i * 137);
  }
  // At 20 seconds this lap would head the table if the two boards were mixed up.
  Post("web-board-credential-other", "OtherStage", "Stage3Leaderboard", 2000);

  const Page page = Get("/board/Stage01");
  ASSERT_EQ(page.status, 200) << page.body;
  EXPECT_TRUE(page.Has("content-type: text/html; charset=utf-8"));
  EXPECT_TRUE(page.Has("content-security-policy: default-src 'none';")) << page.headers;
  EXPECT_EQ(page.headers.find("script-src"), std::string::npos) << "no scripts, from anywhere";
  EXPECT_TRUE(page.Has("cache-control: public, max-age=")) << page.headers;
  EXPECT_EQ(page.body.find("<script"), std::string::npos);
  EXPECT_EQ(page.body.find("<img src=x"), std::string::npos);
  EXPECT_EQ(page.body.find("OtherStage"), std::string::npos) << "another stage's board";

  // Every row, in order: rank, the escaped name, mm:ss.hh.
  std::size_t at = 0;
  for (int i = 0; i < 50; ++i) {
    const int lap = 6000 + i * 137;
    char time[16];
    // For i = 2 the lap is 6274 hundredths, shown as 01:02.74; from i = 44 on, the laps pass two
    // minutes.
    std::snprintf(time, sizeof time, "%02d:%02d.%02d", lap / 6000, lap / 100 % 60, lap % 100);
    const std::string name = i < 3 ? kMarkupNamesEscaped[std::size_t(i)] : "Driver" + std::to_string(i);
    const std::string row = "<tr><td class=\"rank\">" + std::to_string(i + 1) + "</td><td class=\"name\">" + name +
                            "</td><td class=\"time\">" + time + "</td></tr>";
    // Searching from the end of the previous row is what proves the order: a row that appears too
    // early is not found.
    const auto found = page.body.find(row, at);
    ASSERT_NE(found, std::string::npos) << "row " << i + 1 << ": " << row << "\n" << page.body;
    at = found + row.size();
  }
  // Driver50 would be rank 51, the first one past the cut.
  EXPECT_EQ(page.body.find("Driver50"), std::string::npos) << "only the top 50";
  EXPECT_EQ(page.body.find("Driver52"), std::string::npos);

  // The minimap: linked from the page, served as the catalogue's picture.
  EXPECT_NE(page.body.find("<img class=\"minimap\" src=\"/board/Stage01/minimap.png\""), std::string::npos);
  const Page minimap = Get("/board/Stage01/minimap.png");
  ASSERT_EQ(minimap.status, 200);
  EXPECT_TRUE(minimap.Has("content-type: image/png"));
  EXPECT_EQ(minimap.body, Slurp(fs::path(VEXO_ASSETS_DIR) / "sprites/minimaps/Stage01.png"));
  const Page style = Get("/board/board.css");
  EXPECT_EQ(style.status, 200);
  EXPECT_TRUE(style.Has("content-type: text/css"));

  // A stage nobody has driven yet.
  const Page empty = Get("/board/Stage05");
  // An empty board is still a page of its own, not a 404.
  EXPECT_EQ(empty.status, 200);
  EXPECT_NE(empty.body.find("No times yet."), std::string::npos);
}

TEST_F(WebBoardTest, TheBrowsersLanguagePicksKoreanOrEnglish) {
  struct Case {
    const char* acceptLanguage;
    const char* lang;
    const char* stageName;
  };
  // The cases cover a missing header, weights that favour either language, unsupported languages
  // ahead of an uppercase KO, Korean ruled out by a weight of zero, a wildcard, and a weight that
  // is not a number. In the last, Korean is passed over and English wins despite its weight of
  // 0.1.
  for (const Case& c : {Case{"", "en", "Snowfield Dash"}, Case{"ko-KR,ko;q=0.9,en;q=0.8", "ko", "눈밭 질주"},
                        Case{"en-US,en;q=0.9,ko;q=0.5", "en", "Snowfield Dash"},
                        Case{"fr-FR, de;q=0.9, KO;q=0.3", "ko", "눈밭 질주"}, Case{"ko;q=0, en", "en", "Snowfield Dash"},
                        Case{"de, *;q=0.5", "en", "Snowfield Dash"}, Case{"ko;q=bogus, en;q=0.1", "en", "Snowfield Dash"}}) {
    SCOPED_TRACE(c.acceptLanguage);
    const Page index = Get("/board", c.acceptLanguage);
    ASSERT_EQ(index.status, 200);
    EXPECT_NE(index.body.find(std::string("<html lang=\"") + c.lang + "\">"), std::string::npos);
    EXPECT_NE(index.body.find(std::string("<a href=\"/board/Stage01\">") + c.stageName + "</a>"), std::string::npos)
        << index.body;
    EXPECT_TRUE(index.Has(std::string("content-language: ") + c.lang));
    // The same address serves two languages, so caches have to be told that the answer depends on
    // this request header.
    EXPECT_TRUE(index.Has("vary: accept-language"));
    const Page stage = Get("/board/Stage01", c.acceptLanguage);
    EXPECT_NE(stage.body.find(std::string("<h1>") + c.stageName + "</h1>"), std::string::npos);
  }
  EXPECT_NE(Get("/board/Stage01", "ko").body.find("아직 기록이 없습니다."), std::string::npos);
}

TEST_F(WebBoardTest, OnlyCatalogueStagesAndTheirPicturesAreServed) {
  // Stage names must match exactly, including case, with nothing added after them. The tutorial
  // has neither page nor picture, and dot segments lead nowhere, whether plain or percent-encoded.
  for (const char* path : {"/board/Stage99", "/board/Tutorial", "/board/stage01", "/board/Stage01/", "/board/..",
                           "/board/../assets/sprites/minimaps/Stage01.png", "/board/Stage01/../../README.md",
                           "/board/%2e%2e/README.md", "/board/Stage01/minimap.png/x", "/board/Tutorial/minimap.png"}) {
    SCOPED_TRACE(path);
    const Page page = Get(path);
    EXPECT_EQ(page.status, 404);
    EXPECT_TRUE(page.Has("content-security-policy: default-src 'none'"));
    // A PNG file carries these letters in its signature, so their absence shows that no picture
    // came back under an error status.
    EXPECT_EQ(page.body.find("PNG"), std::string::npos);
  }
  EXPECT_EQ(Get("/board/Stage01?lang=ko").status, 200) << "a query is no part of the route";
  const Page posted = Get("/board/Stage01", "", "POST");
  EXPECT_EQ(posted.status, 405);
  EXPECT_TRUE(posted.Has("allow: get"));
  EXPECT_EQ(Get("/v1/leaderboard").status, 405) << "the API is still POST only";
}

// The page as a browser builds it: headless Chromium, which runs no script
// here and shows what the DOM holds.
TEST_F(WebBoardTest, ChromiumShowsTheRowsAndTheMarkupNamesAsText) {
  // The shell's own lookup decides: a nonzero result means no such command, and the test is
  // skipped instead of failed.
  if (std::system("command -v chromium >/dev/null 2>&1") != 0) {
    GTEST_SKIP() << "chromium is not installed (make deps installs Debian's chromium package)";
  }
  Post("web-board-credential-a", kMarkupNames[0], "Stage2Leaderboard", 6123);
  Post("web-board-credential-b", kMarkupNames[1], "Stage2Leaderboard", 6456);
  Post("web-board-credential-c", "한글이름", "Stage2Leaderboard", 7089);

  // A profile inside the test's directory keeps the run apart from any browser profile of the
  // user.
  const fs::path profile = dir.path() / "chromium-profile";
  const fs::path dom = dir.path() / "dom.html";
  const char* keep = std::getenv("VEXO_SCREENSHOT_DIR");
  // With the variable set, the picture is written outside the test's temporary directory.
  const fs::path screenshot = keep ? fs::path(keep) / "web-board.png" : dir.path() / "web-board.png";
  // A browser that hangs is stopped after 90 seconds, and timeout's nonzero exit status then fails
  // the assertion.
  const std::string chromium = "timeout 90 chromium --headless --no-sandbox --disable-gpu --no-first-run "
                               "--user-data-dir=" + profile.string() + " ";
  const std::string url = server->url() + "/board/Stage01";
  ASSERT_EQ(std::system((chromium + "--dump-dom " + url + " >" + dom.string() + " 2>" +
                         (dir.path() / "chromium.log").string()).c_str()),
            0)
      << ReadFile(dir.path() / "chromium.log");
  // Serialised text nodes escape angle brackets and ampersands but leave double quotes as they
  // are, so the second name differs here from its form in kMarkupNamesEscaped.
  const std::string html = ReadFile(dom);
  // Serialised from the DOM: a text node's markup comes back escaped, an element would not.
  const std::vector<std::string> rows = {
      "<tr><td class=\"rank\">1</td><td class=\"name\">&lt;script&gt;alert(1)&lt;/script&gt;</td><td "
      "class=\"time\">01:01.23</td></tr>",
      "<tr><td class=\"rank\">2</td><td class=\"name\">\"&gt;&lt;img src=x&gt;</td><td class=\"time\">01:04.56</td></tr>",
      "<tr><td class=\"rank\">3</td><td class=\"name\">한글이름</td><td class=\"time\">01:10.89</td></tr>"};
  std::size_t at = 0;
  for (const std::string& row : rows) {
    const auto found = html.find(row, at);
    ASSERT_NE(found, std::string::npos) << row << "\n" << html;
    at = found + row.size();
  }
  EXPECT_EQ(html.find("<script"), std::string::npos) << html;
  // The serialiser puts quotes around attribute values, so a real image element would appear in
  // this form, not as the name was typed.
  EXPECT_EQ(html.find("<img src=\"x\""), std::string::npos) << html;

  // A second run of the browser takes the picture; its log is appended so that the first run's
  // messages are kept.
  ASSERT_EQ(std::system((chromium + "--hide-scrollbars --window-size=900,700 --screenshot=" + screenshot.string() +
                         " " + url + " >>" + (dir.path() / "chromium.log").string() + " 2>&1")
                            .c_str()),
            0)
      << ReadFile(dir.path() / "chromium.log");
  // The first byte of a PNG signature is not a letter, so the check starts at the second.
  EXPECT_EQ(ReadFile(screenshot).substr(1, 3), "PNG");
}

}  // namespace
}  // namespace vexo
