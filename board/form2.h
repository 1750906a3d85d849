// form2.h: the lose dialog, which shows the answer of the game just lost.
#pragma once

#include "platform/forms.h"

#include <cstdint>

class Form2 : public forms::FormOf<Form2> {
public:
    Form2();

    // The controls, in the order of the stored layout.
    forms::Label Label1;
    forms::Label Label2;
    forms::ControlArray<forms::Image> imgPlug;
    forms::Image imgButton;
    forms::Image imgUpSpare;
    forms::Image imgDownSpare;

protected:
    void Form_Load() override;
    void Form_Unload(std::int16_t& Cancel) override;

private:
    void imgButton_MouseDown(std::int16_t Button, std::int16_t Shift, float X, float Y);
    void imgButton_MouseUp(std::int16_t Button, std::int16_t Shift, float X, float Y);
};
