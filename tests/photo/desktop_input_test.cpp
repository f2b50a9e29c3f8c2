// The desktop's keys and window stand in for the handheld's buttons.
#include <gtest/gtest.h>

#include <cstdlib>

#include "desktop_input.h"

namespace {

// Checks PollInput's translation of desktop events. Key presses and releases become device 0
// joystick button events, numbered by ButtonForKey. Closing the window becomes a press of button
// 8. Other events pass through unchanged. The suite starts SDL once with the dummy video driver
// and a 320x240 window, and each test pushes one event and reads it back.
class DesktopInputTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        setenv("SDL_VIDEODRIVER", "dummy", 1);
        ASSERT_EQ(SDL_Init(SDL_INIT_VIDEO), 0);
        ASSERT_NE(SDL_SetVideoMode(320, 240, 32, 0), nullptr);
    }
    static void TearDownTestSuite() { SDL_Quit(); }

    static SDL_Event Through(SDL_Event event)
    {
        EXPECT_EQ(SDL_PushEvent(&event), 0);
        SDL_Event out{};
        // With the event just pushed, PollInput must report one event read.
        EXPECT_EQ(PollInput(&out), 1);
        return out;
    }

    static SDL_Event Key(Uint8 type, SDLKey key)
    {
        SDL_Event event{};
        event.key.type = type;
        event.key.state = type == SDL_KEYDOWN ? SDL_PRESSED : SDL_RELEASED;
        event.key.keysym.sym = key;
        return event;
    }
};

TEST_F(DesktopInputTest, KeyMapCoversEveryButton)
{
    struct Binding {
        SDLKey key;
        int button;
    };
    // Buttons 1 and 18 each have two keys. A key with no button maps to -1.
    for (const Binding b : {Binding{SDLK_UP, 0}, {SDLK_KP7, 1}, {SDLK_HOME, 1}, {SDLK_LEFT, 2}, {SDLK_KP1, 3},
                            {SDLK_DOWN, 4}, {SDLK_PAGEDOWN, 5}, {SDLK_RIGHT, 6}, {SDLK_KP9, 7}, {SDLK_ESCAPE, 8},
                            {SDLK_p, 9}, {SDLK_SPACE, 10}, {SDLK_BACKSPACE, 11}, {SDLK_z, 12}, {SDLK_x, 13},
                            {SDLK_TAB, 14}, {SDLK_a, 15}, {SDLK_s, 16}, {SDLK_d, 17}, {SDLK_RETURN, 18},
                            {SDLK_KP5, 18}, {SDLK_q, -1}})
        EXPECT_EQ(ButtonForKey(b.key), b.button) << b.key;
}

TEST_F(DesktopInputTest, KeysArriveAsTheHandheldsButtonEvents)
{
    const SDL_Event down = Through(Key(SDL_KEYDOWN, SDLK_x));
    EXPECT_EQ(down.type, SDL_JOYBUTTONDOWN);
    EXPECT_EQ(down.jbutton.which, 0);
    EXPECT_EQ(down.jbutton.button, 13);
    const SDL_Event up = Through(Key(SDL_KEYUP, SDLK_x));
    EXPECT_EQ(up.type, SDL_JOYBUTTONUP);
    EXPECT_EQ(up.jbutton.button, 13);
    // Keys without a button pass as they are, and are ignored by the programs.
    EXPECT_EQ(Through(Key(SDL_KEYDOWN, SDLK_q)).type, SDL_KEYDOWN);
}

TEST_F(DesktopInputTest, ClosingTheWindowIsButtonEight)
{
    SDL_Event quit{};
    quit.type = SDL_QUIT;
    const SDL_Event out = Through(quit);
    EXPECT_EQ(out.type, SDL_JOYBUTTONDOWN);
    EXPECT_EQ(out.jbutton.button, 8);
}

// An event that is already a joystick button, here button 18 released, comes out with its type and
// button unchanged.
TEST_F(DesktopInputTest, JoystickEventsPassUnchanged)
{
    SDL_Event press{};
    press.jbutton.type = SDL_JOYBUTTONUP;
    press.jbutton.which = 0;
    press.jbutton.button = 18;
    const SDL_Event out = Through(press);
    EXPECT_EQ(out.type, SDL_JOYBUTTONUP);
    EXPECT_EQ(out.jbutton.button, 18);
}

}  // namespace
