// splash.cpp: the splash window's stored design and the program's first steps.
#include "startup/splash.h"

#include "board/form1.h"

Splash::Splash()
    // The caption shows nowhere, as the window has no caption bar; the design's
    // position is never seen, as the Load event centres the window first.
    : FormOf({.caption = "Form4",
              .borderStyle = forms::BorderStyle::None,
              .showInTaskbar = false,
              .picture = "splash.bmp",
              .client = {0, 0, 7185, 5400}})
{
}

// The splash stays up, painted, for the whole pause: Show paints before it
// returns, and nothing is handled until the board is open and the splash gone.
void Splash::Form_Load()
{
    setLeft((forms::Screen::Width() - Width()) / 2);
    setTop((forms::Screen::Height() - Height()) / 2);
    Show();
    forms::Sleep(3000);
    Form1::Load();
    Splash::Unload();
}
