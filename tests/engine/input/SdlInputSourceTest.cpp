// Presses that SDL reports within one poll: the game must see both edges.
#include "engine/input/SdlInputSource.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vexo {
namespace {

void PushKey(Uint32 type, SDL_Keycode key) {
  SDL_Event e{};
  e.type = type;
  e.key.keysym.sym = key;
  SDL_PushEvent(&e);
}

void PushButton(Uint32 type) {
  SDL_Event e{};
  e.type = type;
  e.button.button = SDL_BUTTON_LEFT;
  e.button.x = 10;
  e.button.y = 10;
  SDL_PushEvent(&e);
}

void PushFinger(Uint32 type, SDL_FingerID finger) {
  SDL_Event e{};
  e.type = type;
  e.tfinger.fingerId = finger;
  e.tfinger.x = 0.5f;
  e.tfinger.y = 0.5f;
  SDL_PushEvent(&e);
}

class SdlInputSourceTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_EQ(SDL_Init(SDL_INIT_EVENTS), 0) << SDL_GetError(); }
  void TearDown() override { SDL_Quit(); }
  InputFrame Poll() {
    InputFrame frame;
    source_.Poll(frame);
    return frame;
  }
  SdlInputSource source_;
};

TEST_F(SdlInputSourceTest, PressAndReleaseBetweenTwoPollsIsHeldForOneFrame) {
  PushKey(SDL_KEYDOWN, SDLK_SPACE);
  PushKey(SDL_KEYUP, SDLK_SPACE);
  PushButton(SDL_MOUSEBUTTONDOWN);
  PushButton(SDL_MOUSEBUTTONUP);
  PushFinger(SDL_FINGERDOWN, 77);
  PushFinger(SDL_FINGERUP, 77);
  // A second finger coming down in the same poll gets an id of its own.
  PushFinger(SDL_FINGERDOWN, 78);
  InputFrame first = Poll();
  EXPECT_TRUE(first.Holds(KeyCode::Space));
  EXPECT_EQ(first.mouseButtons, 1);
  ASSERT_EQ(first.touches.size(), 2u);
  EXPECT_NE(first.touches[0].fingerId, first.touches[1].fingerId);

  InputFrame second = Poll();
  EXPECT_FALSE(second.Holds(KeyCode::Space));
  EXPECT_EQ(second.mouseButtons, 0);
  ASSERT_EQ(second.touches.size(), 1u);
  EXPECT_EQ(second.touches[0].fingerId, first.touches[1].fingerId);
}

TEST_F(SdlInputSourceTest, ReleaseInALaterPollIsImmediate) {
  PushKey(SDL_KEYDOWN, SDLK_UP);
  EXPECT_TRUE(Poll().Holds(KeyCode::UpArrow));
  EXPECT_TRUE(Poll().Holds(KeyCode::UpArrow));
  PushKey(SDL_KEYUP, SDLK_UP);
  EXPECT_FALSE(Poll().Holds(KeyCode::UpArrow));
}

// A key or button pressed again in the poll that lets it go: the game sees
// it let go for a frame and then the second press, never one long hold (a
// script's second Escape right after the first one was lost that way).
TEST_F(SdlInputSourceTest, APressInThePollThatLetsGoComesOneFrameLater) {
  struct Case {
    const char* name;
    std::vector<std::string> polls;  // 'd' down, 'u' up, per poll
    std::string held;                // '1' held in that poll's frame
  };
  const Case cases[] = {
      {"a tap, then a tap in the next poll", {"du", "du", "", ""}, "1010"},
      {"two taps in one poll", {"dudu", "", "", ""}, "1010"},
      {"held, let go and pressed again in one poll", {"d", "", "ud", "", "u"}, "11010"},
      {"a tap, then a press held on", {"du", "d", "", "u", ""}, "10100"},
  };
  for (const bool button : {false, true}) {
    for (const Case& c : cases) {
      std::string held;
      for (const std::string& poll : c.polls) {
        for (const char edge : poll) {
          const bool down = edge == 'd';
          if (button) {
            PushButton(down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP);
          } else {
            PushKey(down ? SDL_KEYDOWN : SDL_KEYUP, SDLK_ESCAPE);
          }
        }
        const InputFrame frame = Poll();
        held += (button ? (frame.mouseButtons & 1) != 0 : frame.Holds(KeyCode::Escape)) ? '1' : '0';
      }
      EXPECT_EQ(held, c.held) << c.name << (button ? " (mouse button)" : " (key)");
    }
  }
}

}  // namespace
}  // namespace vexo
