// form3.cpp: the About box's stored layout and its event handlers.
#include "startup/form3.h"

#include "board/form1.h"

#include <array>

namespace {

std::string joinLines(const std::array<const char*, 10>& lines)
{
    std::string text;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (i > 0)
            text += "\r\n";
        text += lines[i];
    }
    return text;
}

} // namespace

const std::string Form3::AboutText = joinLines({
    "Tarnwheel For Windows '95 and Windows NT 4.0",
    "Copyright (C) 2026 the Tarnwheel authors",
    "",
    "Warning:",
    "",
    "",
    "",
    "",
    "",
    "",
});

Form3::Form3()
    // The design's position is never seen: the Load event centres the box over the
    // board first. No back colour is stored, so the box keeps the window default.
    : FormOf({.caption = "About Tarnwheel",
              .borderStyle = forms::BorderStyle::FixedSingle,
              .minButton = false,
              .maxButton = false,
              .icon = "icon0.ico",
              .client = {2190, 2700, 4350, 3270}})
    //        container  left   top  width height  caption
    , Frame1(*this,    { 120,  120, 4095, 2535}, "Tarnwheel")
    , Label1(Frame1,   { 240,  360, 3615, 1935}, "Label1")
    , cmdOK (*this,    {1627, 2780, 1215,  375}, "&OK")
{
    cmdOK.onClick = [this] { cmdOK_Click(); };
}

// The box centres itself over the board's whole window, wherever the board is and
// even where that puts part of the box off the screen.
void Form3::Form_Load()
{
    Form1::instance().setEnabled(false);
    Form3::instance().setLeft(
        (Form1::instance().Left() + Form1::instance().Width() - Form3::instance().Width() + Form1::instance().Left()) / 2);
    Form3::instance().setTop(
        (Form1::instance().Top() + Form1::instance().Height() - Form3::instance().Height() + Form1::instance().Top()) / 2);
    Label1.setCaption(AboutText);
    Form3::instance().Show();
}

// However the box closes, the board takes input again.
void Form3::Form_Unload([[maybe_unused]] std::int16_t& Cancel)
{
    Form1::instance().setEnabled(true);
}

void Form3::cmdOK_Click()
{
    Form3::Unload();
}
