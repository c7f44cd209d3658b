#pragma once
// The process-wide tables of named content, filled by the engine's loaders and read by name
// everywhere.
#include "engine/content/ContentTable.h"
#include "framework/Color.h"

#include <cstdint>
#include <string>

class Image;
class Font;

extern ContentTable<Image*> gImages;
extern ContentTable<int32_t> gSounds; // sound ids; -1 where loading failed
extern ContentTable<int32_t> gVoices; // voice track ids; -1 where loading failed
extern ContentTable<int32_t> gMusic;  // music track ids; -1 where loading failed
extern ContentTable<Font*> gFonts;    // the empty name holds a copy of the first font
extern ContentTable<int32_t> gIntConstants;
extern ContentTable<float> gRealConstants;
extern ContentTable<Color> gColorConstants; // an undefined colour is opaque black
extern ContentTable<std::wstring> gLocalizedTexts;

int32_t GetSoundId(const std::wstring& name);
int32_t GetIntConstant(const std::wstring& name);
float GetRealConstant(const std::wstring& name);
std::wstring& GetLocalizedText(const std::wstring& name);
