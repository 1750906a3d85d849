// form1.h: the board window, with the palette, the rules of play and the icon animation.
#pragma once

#include "platform/forms.h"

#include <cstdint>

// Plays a colour-guessing game in one window. A palette click hands its image and colour number to
// AddSelection, which fills the current row and, at the fourth piece, has PrintResults score it
// against the answer drawn by AIPicker. NewGame clears the counters and the board at load, from
// the menu, and after a win or a loss.
class Form1 : public forms::FormOf<Form1> {
public:
    Form1();

    void AddSelection(forms::Image& imgPiece, std::int16_t ColorID);
    void PrintResults();
    void AIPicker();
    void NewGame();

    // The controls, in the order of the stored layout.
    forms::Label correctLabel;
    forms::Label colorLabel;
    // A container must stay declared before the controls inside it: members are built in this
    // order, and imgPlug places its holes in gamePic.
    forms::PictureBox gamePic;
    forms::ControlArray<forms::Image> imgPlug;
    forms::ControlArray<forms::Label> rowLabel;
    forms::PictureBox trayPic;
    forms::Image imgWhite;
    forms::Image imgBlack;
    forms::Image imgLtBlue;
    forms::Image imgPurple;
    forms::Image imgGreen;
    forms::Image imgYellow;
    forms::Image imgBlue;
    forms::Image imgRed;
    forms::ControlArray<forms::Image> imgIcon;
    forms::Image imgSpare;
    forms::Timer Timer1;
    forms::MenuArray mnuFileItem;
    forms::MenuArray mnuHelpItem;

protected:
    void Form_Load() override;
    void Form_Resize() override;

private:
    void imgRed_Click();
    void imgBlue_Click();
    void imgYellow_Click();
    void imgGreen_Click();
    void imgPurple_Click();
    void imgLtBlue_Click();
    void imgBlack_Click();
    void imgWhite_Click();
    void Timer1_Timer();
    void mnuFileItem_Click(std::int16_t Index);
    void mnuHelpItem_Click(std::int16_t Index);
};
