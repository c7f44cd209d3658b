#pragma once
// Empties every content table, for tests that fill them (an application's destructor frees
// the pictures and fonts first; constants, texts and scripts stay in the tables otherwise).
#include "engine/content/AnimationDefinition.h"
#include "engine/content/ContentTables.h"

namespace enginetest {

inline void ClearContentTables()
{
    gImages.Clear();
    gSounds.Clear();
    gVoices.Clear();
    gMusic.Clear();
    gFonts.Clear();
    gIntConstants.Clear();
    gRealConstants.Clear();
    gColorConstants.Clear();
    gLocalizedTexts.Clear();
    gAnimationDefinitions.Clear();
}

} // namespace enginetest
