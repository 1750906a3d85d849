// qt_access.h: the toolkit objects behind forms and controls, for tests only.
#pragma once

#include "platform/detail.h"

namespace forms {

inline QWidget* widgetOf(const Control& control)
{
    return control.impl().widget.data();
}

inline QWidget* windowOf(const Form& form)
{
    return form.formImpl().window.data();
}

// The client area, the part inside border, caption bar and menu bar.
inline QWidget* clientOf(const Form& form)
{
    return form.formImpl().client;
}

inline QMenuBar* menuBarOf(const Form& form)
{
    return form.formImpl().menuBar;
}

} // namespace forms
