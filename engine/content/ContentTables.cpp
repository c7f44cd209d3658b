/*
 * Defines the shared content tables and short readers for four of them. The readers go through
 * operator[], so asking for a missing name enters it with 0 or an empty text.
 */
#include "engine/content/ContentTables.h"

ContentTable<Image*> gImages;
ContentTable<int32_t> gSounds;
ContentTable<int32_t> gVoices;
ContentTable<int32_t> gMusic;
ContentTable<Font*> gFonts;
ContentTable<int32_t> gIntConstants;
ContentTable<float> gRealConstants;
ContentTable<Color> gColorConstants;
ContentTable<std::wstring> gLocalizedTexts;

int32_t GetSoundId(const std::wstring& name) { return gSounds[name]; }
int32_t GetIntConstant(const std::wstring& name) { return gIntConstants[name]; }
float GetRealConstant(const std::wstring& name) { return gRealConstants[name]; }
std::wstring& GetLocalizedText(const std::wstring& name) { return gLocalizedTexts[name]; }
