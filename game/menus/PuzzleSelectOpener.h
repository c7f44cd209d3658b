#pragma once
// Opens the puzzle selection of a set after the puzzle being played was abandoned; the play
// screen's owner supplies it to the options dialog.
class PuzzleSelectOpener {
public:
    virtual void OpenPuzzleSelect(int mode, int set) = 0;

protected:
    ~PuzzleSelectOpener() = default;
};
