#pragma once
// The Win32 stand-in as one include, for code that uses several areas of it.
#include "platform/win32/WinTypes.h"
#include "platform/win32/Debug.h"
#include "platform/win32/Errors.h"
#include "platform/win32/Files.h"
#include "platform/win32/Modules.h"
#include "platform/win32/PathMap.h"
#include "platform/win32/Runtime.h"
#include "platform/win32/Shell.h"
#include "platform/win32/SystemInfo.h"
#include "platform/win32/Threads.h"
#include "platform/win32/Time.h"
#include "platform/win32/Version.h"
