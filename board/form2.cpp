// form2.cpp: the lose dialog's stored layout and its event handlers.
#include "board/form2.h"

#include "board/form1.h"
#include "board/gamestate.h"

#include <memory>

Form2::Form2()
    // The design's position is never seen: the Load event centres the dialog first.
    : FormOf({.caption = "You Lose!!!",
              .borderStyle = forms::BorderStyle::FixedDialog,
              .minButton = false,
              .maxButton = false,
              .showInTaskbar = false,
              .backColor = forms::White,
              .icon = "icon0.ico",
              .client = {0, 0, 4065, 2715}})
    //              container  left   top  width height  caption / picture
    , Label1      (*this,    { 120,  120, 3495,  255}, "I'm sorry. You failed to guess the correct answer!",
                   {forms::Align::Left, true})
    , Label2      (*this,    { 120,  360, 3495,  255}, "The correct answer is:", {forms::Align::Center, true})
    , imgPlug(4, [this](std::int16_t i) {
          return std::make_unique<forms::Image>(*this, forms::Rect{1130 + 375.f * i, 720, 375, 375}, "hole.bmp");
      })
    , imgButton   (*this,    {1560, 1200,  615,  375}, "button_up.bmp")
    // Picture stores below the run-time height, never seen.
    , imgUpSpare  (*this,    {1200, 1800,  615,  375}, "button_up.bmp")
    , imgDownSpare(*this,    {1920, 1800,  615,  375}, "button_down.bmp")
{
    imgButton.onMouseDown = [this](std::int16_t Button, std::int16_t Shift, float X, float Y) {
        imgButton_MouseDown(Button, Shift, X, Y);
    };
    imgButton.onMouseUp = [this](std::int16_t Button, std::int16_t Shift, float X, float Y) {
        imgButton_MouseUp(Button, Shift, X, Y);
    };
}

// The board goes disabled first: the wait after a loss starts only once this load
// has returned, and it ends as soon as it finds the board enabled.
void Form2::Form_Load()
{
    Form1::instance().setEnabled(false);
    setWidth(3795);
    setHeight(2100);
    setLeft((forms::Screen::Width() - Width()) / 2);
    setTop((forms::Screen::Height() - Height()) / 2);
    forms::Beep();

    // The holes share the palette's own picture objects. A value outside 1 to 8
    // assigns nothing and leaves the empty hole.
    Form1& board = Form1::instance();
    for (std::int16_t i = 0; i <= 3; ++i) {
        switch (gameState.Answer[i]) {
        case 1: imgPlug(i).setPicture(board.imgRed.Picture()); break;
        case 2: imgPlug(i).setPicture(board.imgBlue.Picture()); break;
        case 3: imgPlug(i).setPicture(board.imgYellow.Picture()); break;
        case 4: imgPlug(i).setPicture(board.imgGreen.Picture()); break;
        case 5: imgPlug(i).setPicture(board.imgPurple.Picture()); break;
        case 6: imgPlug(i).setPicture(board.imgLtBlue.Picture()); break;
        case 7: imgPlug(i).setPicture(board.imgBlack.Picture()); break;
        case 8: imgPlug(i).setPicture(board.imgWhite.Picture()); break;
        default: break;
        }
    }
    Show();
}

// However the dialog closes, the board takes input again and the game goes on.
void Form2::Form_Unload([[maybe_unused]] std::int16_t& Cancel)
{
    Form1::instance().setEnabled(true);
}

// Any button presses the picture button.
void Form2::imgButton_MouseDown([[maybe_unused]] std::int16_t Button, [[maybe_unused]] std::int16_t Shift,
                                [[maybe_unused]] float X, [[maybe_unused]] float Y)
{
    imgButton.setPicture(imgDownSpare.Picture());
}

// Any release closes the dialog, wherever the pointer is by then.
void Form2::imgButton_MouseUp([[maybe_unused]] std::int16_t Button, [[maybe_unused]] std::int16_t Shift,
                                [[maybe_unused]] float X, [[maybe_unused]] float Y)
{
    imgButton.setPicture(imgUpSpare.Picture());
    Form2::Unload();
}
