#pragma once
// The tutorial's text popup: a raised menu over the picture of a script text, with an ok
// button near its bottom that starts disabled and reports its clicks to the tutorial.
#include "engine/Menu.h"

class TextboxPopup : public Menu {
public:
    ButtonWidget* okButton = nullptr; // null when the application makes no buttons

    // The picture belongs to the script text it was built for.
    TextboxPopup(int x, int y, Image* picture, ButtonListener* listener);
    ~TextboxPopup() override;
};
