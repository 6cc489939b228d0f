/*
 * Keeps a fixed table of folder descriptors and names that can be walked without locks or
 * allocation. An entry is claimed through one atomic flag, filled, then made visible through the
 * other.
 */
#include "temporary_files.h"

#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <climits>
#include <cstring>

namespace vexil::host {

namespace {

// A run writes at most six outputs; a few more slots cost nothing.
constexpr int kSlots = 16;

struct Slot {
    std::atomic<bool> used{false};
    std::atomic<bool> live{false};  // folder and name are filled in
    int folder = -1;
    char name[NAME_MAX + 1] = {};
};

Slot slots[kSlots];

}  // namespace

// The descriptor is stored, not duplicated, so the caller keeps it open until the slot is
// forgotten.
int rememberTemporaryFile(int folder, const char* name) {
    if (std::strlen(name) > NAME_MAX) return -1;
    for (int i = 0; i < kSlots; ++i) {
        bool expected = false;
        if (!slots[i].used.compare_exchange_strong(expected, true)) continue;
        slots[i].folder = folder;
        std::strcpy(slots[i].name, name);
        slots[i].live.store(true, std::memory_order_release);
        return i;
    }
    return -1;
}

void forgetTemporaryFile(int slot) {
    if (slot < 0 || slot >= kSlots) return;
    // Hidden before it is freed, so a slot being refilled by its next owner is not still marked
    // live.
    slots[slot].live.store(false, std::memory_order_release);
    slots[slot].used.store(false, std::memory_order_release);
}

void removeTemporaryFiles() {
    for (Slot& slot : slots) {
        if (slot.live.load(std::memory_order_acquire)) unlinkat(slot.folder, slot.name, 0);
    }
}

}  // namespace vexil::host
