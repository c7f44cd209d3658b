#pragma once
// A reference to an integer a script host publishes by name. It reads 0 when the name was
// not published or once the publishing host's Animator is gone, so a widget that outlives
// its host never reads freed memory.
#include <cstdint>
#include <memory>

struct PublishedInteger {
    const int32_t* value = nullptr;
    std::weak_ptr<const int> owner;

    int32_t Read() const
    {
        const std::shared_ptr<const int> alive = owner.lock();
        return alive && value ? *value : 0;
    }
};
