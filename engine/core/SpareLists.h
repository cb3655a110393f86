#pragma once
// Room kept for the lists that short-lived components fill as they run: a ball's sparks and
// trail come and go with every level, and the next ball takes the list its predecessor grew
// instead of growing a fresh one from the heap. Only capacity passes on, never contents.
#include <cstddef>
#include <utility>
#include <vector>

namespace engine {

template <class T>
class SpareLists {
public:
    // Gives `list` the room of a kept list, if one is kept and `list` has none.
    static void Take(std::vector<T>& list) {
        auto& spares = Spares();
        if (list.capacity() != 0 || spares.empty()) return;
        list.swap(spares.back());
        spares.pop_back();
        list.clear();
    }
    // Keeps the room of `list` for a later Take; a few are enough for what is alive at once.
    // When as many are kept, it takes the place of the smallest if it is larger.
    static void Give(std::vector<T>& list) noexcept {
        auto& spares = Spares();
        if (list.capacity() == 0) return;
        list.clear();
        if (spares.size() < kKept) {
            spares.push_back(std::move(list));
            return;
        }
        auto smallest = spares.begin();
        for (auto it = spares.begin(); it != spares.end(); ++it)
            if (it->capacity() < smallest->capacity()) smallest = it;
        if (smallest->capacity() < list.capacity()) smallest->swap(list);
    }

private:
    static constexpr std::size_t kKept = 32;
    // Room for kKept from the start, so keeping one never grows this list. Never freed: a
    // component let go of during the program's exit may still give its list back.
    static std::vector<std::vector<T>>& Spares() {
        static std::vector<std::vector<T>>* spares = [] {
            auto* v = new std::vector<std::vector<T>>();
            v->reserve(kKept);
            return v;
        }();
        return *spares;
    }
};

}  // namespace engine
