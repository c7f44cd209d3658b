/*
 * Keeps a last-error value per thread, ERROR_SUCCESS until set; reading leaves it unchanged.
 */
#include "platform/win32/Errors.h"

namespace {
thread_local DWORD tLastError = ERROR_SUCCESS;
} // namespace

DWORD GetLastError() { return tLastError; }
void SetLastError(DWORD error) { tLastError = error; }
