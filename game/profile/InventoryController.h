#pragma once
// The player's profile, held in memory for the whole process.
namespace game {

class InventoryController {
public:
    // The working sound switch (true = sound on).
    static inline bool m_SoundOption = true;
};

}  // namespace game
