// form1.cpp: the board window's stored layout and its event handlers, the rules of play included.
#include "board/form1.h"

#include "board/form2.h"
#include "board/gamestate.h"
#include "startup/form3.h"

#include <cmath>
#include <iterator>
#include <memory>
#include <string>

namespace {

// The caption of a row that has not been scored, in the layout and after NewGame.
const std::string emptyRowCaption = "0" + std::string(21, ' ') + "0";

const forms::LabelStyle boardLabel{forms::Align::Center, true, {"MS Sans Serif", 8.25f, true, false}};
const forms::LabelStyle underlinedBoardLabel{forms::Align::Center, true, {"MS Sans Serif", 8.25f, true, true}};

// The highest index of a game array, as the scoring counts its columns from it.
template <class Array>
constexpr std::int16_t upperBound(const Array& array)
{
    return static_cast<std::int16_t>(std::size(array) - 1);
}

} // namespace

Form1::Form1()
    : FormOf({.caption = "Tarnwheel",
              .borderStyle = forms::BorderStyle::FixedSingle,
              .maxButton = false,
              .backColor = forms::White,
              .icon = "icon0.ico",
              .client = {3135, 2355, 5415, 5745}})
    //              container   left   top  width height  caption / picture
    , correctLabel(*this,     {1800,  240,  2175,  255}, "Number Correct", boardLabel)
    , colorLabel  (*this,     {1800,  480,  2175,  255}, "Colors:            Position:", underlinedBoardLabel)
    , gamePic     (*this,     { 120,  720,  1575, 3825}, forms::White)
    , imgPlug(40, [this](std::int16_t i) {
          return std::make_unique<forms::Image>(gamePic, forms::Rect{(i % 4) * 375.f, (i / 4) * 375.f, 375, 375}, "hole.bmp");
      })
    , rowLabel(10, [this](std::int16_t r) {
          return std::make_unique<forms::Label>(*this, forms::Rect{1800, 825 + 375.f * r, 2175, 255}, emptyRowCaption, boardLabel);
      })
    , trayPic     (*this,     { 120, 4680,  1575,  825}, forms::White)
    // The palette as stored, ColorID 8 down to 1; the pieces do not overlap, so the order shows nowhere.
    , imgWhite    (trayPic,   {1125,  375,   375,  375}, "piece_white.bmp")
    , imgBlack    (trayPic,   { 750,  375,   375,  375}, "piece_black.bmp")
    , imgLtBlue   (trayPic,   { 375,  375,   375,  375}, "piece_ltblue.bmp")
    , imgPurple   (trayPic,   {   0,  375,   375,  375}, "piece_purple.bmp")
    , imgGreen    (trayPic,   {1125,    0,   375,  375}, "piece_green.bmp")
    , imgYellow   (trayPic,   { 750,    0,   375,  375}, "piece_yellow.bmp")
    , imgBlue     (trayPic,   { 375,    0,   375,  375}, "piece_blue.bmp")
    , imgRed      (trayPic,   {   0,    0,   375,  375}, "piece_red.bmp")
    // Picture stores right of the run-time width, never seen.
    , imgIcon(4, [this](std::int16_t i) {
          return std::make_unique<forms::Image>(*this, forms::Rect{4200 + (i % 2) * 600.f, 600 + (i / 2) * 600.f, 480, 480},
                                                "icon" + std::to_string(i) + ".ico");
      })
    , imgSpare    (*this,     {4560, 2280,   375,  375}, "hole.bmp")
    , Timer1(*this, 200, false)
    , mnuFileItem(*this, "&File", {"&New", "&Exit"})
    , mnuHelpItem(*this, "&Help", {"&About"})
{
    imgRed.onClick = [this] { imgRed_Click(); };
    imgBlue.onClick = [this] { imgBlue_Click(); };
    imgYellow.onClick = [this] { imgYellow_Click(); };
    imgGreen.onClick = [this] { imgGreen_Click(); };
    imgPurple.onClick = [this] { imgPurple_Click(); };
    imgLtBlue.onClick = [this] { imgLtBlue_Click(); };
    imgBlack.onClick = [this] { imgBlack_Click(); };
    imgWhite.onClick = [this] { imgWhite_Click(); };
    Timer1.onTimer = [this] { Timer1_Timer(); };
    mnuFileItem.onClick = [this](std::int16_t Index) { mnuFileItem_Click(Index); };
    mnuHelpItem.onClick = [this](std::int16_t Index) { mnuHelpItem_Click(Index); };
}

void Form1::Form_Load()
{
    setWidth(4215);
    setLeft((forms::Screen::Width() - Width()) / 2);
    setTop((forms::Screen::Height() - Height()) / 2);
    Show();
    gameState.IconFrame = 0;
    NewGame();
}

// Each Resize switches the icon animation, whatever the size or window state:
// minimising and restoring the board start and stop it in turn.
void Form1::Form_Resize()
{
    Timer1.setEnabled(!Timer1.Enabled());
}

void Form1::Timer1_Timer()
{
    setIcon(imgIcon(gameState.IconFrame));
    gameState.IconFrame += 1;
    if (gameState.IconFrame > 3)
        gameState.IconFrame = 0;
}

void Form1::mnuFileItem_Click(std::int16_t Index)
{
    switch (Index) {
    case 0:
        NewGame();
        break;
    case 1:
        Form1::Unload();
        break;
    default:
        break;
    }
}

void Form1::mnuHelpItem_Click(std::int16_t Index)
{
    if (Index == 0)
        Form3::Load();
}

void Form1::imgRed_Click() { AddSelection(imgRed, 1); }
void Form1::imgBlue_Click() { AddSelection(imgBlue, 2); }
void Form1::imgYellow_Click() { AddSelection(imgYellow, 3); }
void Form1::imgGreen_Click() { AddSelection(imgGreen, 4); }
void Form1::imgPurple_Click() { AddSelection(imgPurple, 5); }
void Form1::imgLtBlue_Click() { AddSelection(imgLtBlue, 6); }
void Form1::imgBlack_Click() { AddSelection(imgBlack, 7); }
void Form1::imgWhite_Click() { AddSelection(imgWhite, 8); }

// A uniform draw of four different colours by rejection. The clock seeds the
// generator anew for every game.
void Form1::AIPicker()
{
    std::int16_t n = 0;
    forms::Randomize();
    while (n < 4) {
        const float r = forms::Rnd();
        // In double precision, so that a value just below 1 still gives 8.
        const auto c = static_cast<std::int16_t>(std::floor(static_cast<double>(r) * 8 + 1));
        bool drawnBefore = false;
        for (std::int16_t k = 0; k < n; ++k) {
            if (gameState.Answer[k] == c) {
                drawnBefore = true;
                break;
            }
        }
        if (!drawnBefore) {
            gameState.Answer[n] = c;
            n += 1;
        }
    }
}

// IconFrame and Guess keep their values: a new game neither restarts the icon
// animation nor needs Guess cleared, as each entry is written before it is read.
void Form1::NewGame()
{
    gameState.PieceCount = 0;
    gameState.CurRow = 0;
    gameState.ColorsRight = 0;
    gameState.PositionsRight = 0;
    AIPicker();
    for (std::int16_t i = 0; i <= 9; ++i) {
        rowLabel(i).setCaption(emptyRowCaption);
        for (std::int16_t j = 0; j <= 3; ++j)
            imgPlug(i * 4 + j).setPicture(imgSpare.Picture());
    }
}

void Form1::AddSelection(forms::Image& imgPiece, std::int16_t ColorID)
{
    // A hole holds a colour exactly when it shows that palette image's very picture
    // object. The hole of column PieceCount is compared too: it shows the empty
    // hole, which no palette picture equals.
    bool refused = false;
    const std::int16_t p = gameState.PieceCount;
    for (std::int16_t i = 0; i <= p; ++i) {
        const std::int32_t hole = imgPlug(gameState.CurRow * 4 + i).Picture().Handle();
        const std::int32_t piece = imgPiece.Picture().Handle();
        if (hole == piece) {
            refused = true;
            break;
        }
    }

    if (!refused) {
        // Fetched anew for every piece, and played to its end before the piece
        // shows. The fetched bytes are this call's own copy, released on leaving
        // the block. Without the sound the piece is placed all the same.
        if (const auto sound = forms::LoadResData("PopSound", "WAVE"))
            forms::sndPlaySoundA(*sound, forms::SND_MEMORY);
        forms::Image& hole = imgPlug(gameState.CurRow * 4 + gameState.PieceCount);
        hole.setPicture(imgPiece.Picture());
        hole.Refresh();
        gameState.Guess[gameState.PieceCount] = ColorID;
        gameState.PieceCount += 1;
    }

    if (gameState.PieceCount < 4)
        return;
    gameState.PieceCount = 0;
    PrintResults();

    if (gameState.PositionsRight == 4) {
        forms::MsgBox("Great Job. You got the correct answer in " + std::to_string(gameState.CurRow + 1) + " tries",
                      forms::vbQuestion, "You Win!!!");
        NewGame();
        return;
    }

    gameState.ColorsRight = 0;
    gameState.PositionsRight = 0;
    gameState.CurRow += 1;
    if (gameState.CurRow < 10)
        return;

    // The lose dialog disables the board while it loads and enables it again as it
    // unloads; the next game starts once it has gone.
    Form2::Load();
    // Mended: this wait used to call the event pump in a loop without pause, which
    // kept a processor core busy for as long as the dialog stayed open. It now
    // sleeps until an event arrives; what the player sees is the same.
    while (!Enabled())
        forms::WaitForEvents();
    NewGame();
}

// Counts every pair of columns with equal colours, the pairs in the same column
// included. The counts start from the zeros that NewGame and AddSelection leave.
void Form1::PrintResults()
{
    for (std::int16_t i = 0; i <= upperBound(gameState.Guess) - 1; ++i) {
        if (gameState.Guess[i] == gameState.Answer[i])
            gameState.PositionsRight += 1;
        for (std::int16_t j = 0; j <= upperBound(gameState.Answer) - 1; ++j) {
            if (gameState.Guess[i] == gameState.Answer[j])
                gameState.ColorsRight += 1;
        }
    }
    rowLabel(gameState.CurRow)
        .setCaption(std::to_string(gameState.ColorsRight) + std::string(21, ' ') + std::to_string(gameState.PositionsRight));
}
