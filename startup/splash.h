// splash.h: the start-up form, which shows the artwork and then opens the board.
#pragma once

#include "platform/forms.h"

class Splash : public forms::FormOf<Splash> {
public:
    Splash();

protected:
    void Form_Load() override;
};
