#include "framework/PakInterfaceBase.h"

#include <atomic>

namespace {
// A process-wide pointer takes the place of the named shared block: every module of the
// process links this one copy, and a pointer of any width fits.
std::atomic<PakInterfaceBase*> gPakInterface{nullptr};
} // namespace

PakInterfaceBase* GetPakInterface() { return gPakInterface.load(std::memory_order_acquire); }

bool PublishPakInterface(PakInterfaceBase* pak)
{
    PakInterfaceBase* expected = nullptr;
    return gPakInterface.compare_exchange_strong(expected, pak, std::memory_order_acq_rel) ||
           expected == pak;
}

void UnpublishPakInterface(PakInterfaceBase* pak)
{
    PakInterfaceBase* expected = pak;
    gPakInterface.compare_exchange_strong(expected, nullptr, std::memory_order_acq_rel);
}
