#pragma once
// The play time of a board or a profile, advanced one hundredth of a second per update step.
#include <string>

class PlayTime {
public:
    bool started = false;
    int hours = 0;
    int minutes = 0;      // 0..59
    int centiseconds = 0; // 0..5999, within the current minute


    // One update step (10 ms).
    void Advance();
    // started="%d" hours="%d" minutes="%d" centiseconds="%d", the attributes of a profile.
    std::wstring Format() const;
};
