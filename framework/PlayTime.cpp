/*
 * Counts play time, carrying 6000 hundredths into a minute and 60 minutes into an hour: 0:59 plus
 * 5999 hundredths steps to 1:00.
 */
#include "framework/PlayTime.h"

#include "framework/StringUtils.h"

void PlayTime::Advance()
{
    if (++centiseconds >= 6000) {
        centiseconds -= 6000;
        if (++minutes >= 60) {
            minutes -= 60;
            ++hours;
        }
    }
}

std::wstring PlayTime::Format() const
{
    return WStrFormat(L"started=\"%d\" hours=\"%d\" minutes=\"%d\" centiseconds=\"%d\"",
                      started ? 1 : 0, hours, minutes, centiseconds);
}
