// Presses that SDL reports within one poll: the game must see both edges.
#include "engine/input/SdlInputSource.h"

#include <gtest/gtest.h>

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

  // Tapped again right after a quick tap: held, then let go once.
  PushKey(SDL_KEYDOWN, SDLK_a);
  PushKey(SDL_KEYUP, SDLK_a);
  EXPECT_TRUE(Poll().Holds(KeyCode::A));
  PushKey(SDL_KEYDOWN, SDLK_a);
  PushKey(SDL_KEYUP, SDLK_a);
  EXPECT_TRUE(Poll().Holds(KeyCode::A));
  EXPECT_FALSE(Poll().Holds(KeyCode::A));
}

}  // namespace
}  // namespace vexo
