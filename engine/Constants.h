#pragma once
// The loader of "constants.xml": named integers, reals and colours, and integers that take the
// id of a sound, voice or music entry of the asset tables (read after the assets).
#include "framework/Parser.h"

class Constants : public Parser {
public:
    Constants();

    void OnElementStart(const std::wstring& name) override;
};
