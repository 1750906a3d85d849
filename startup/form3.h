// form3.h: the About box.
#pragma once

#include "platform/forms.h"

#include <cstdint>
#include <string>

class Form3 : public forms::FormOf<Form3> {
public:
    Form3();

    // The text that the Load event puts into Label1.
    static const std::string AboutText;

    // The controls, in the order of the stored layout, which is also their tab order.
    forms::Frame Frame1;
    forms::Label Label1;
    forms::CommandButton cmdOK;

protected:
    void Form_Load() override;
    void Form_Unload(std::int16_t& Cancel) override;

private:
    void cmdOK_Click();
};
