// main.cpp: the program's entry point, which only starts the forms run time with the splash.
#include "platform/forms.h"
#include "startup/splash.h"

int main()
{
    return forms::Run<Splash>();
}
