/*
 * Defines the one table of animation scripts shared by the program.
 */
#include "engine/content/AnimationDefinition.h"

ContentTable<AnimationDefinition> gAnimationDefinitions;
